// Transactions: a nest of units of work on one database. Objects opened
// through a transaction stay open until it ends; ending the outermost
// transaction closes them and keeps every change, aborting a transaction
// undoes every change made while it was the innermost active one
// (including objects added, which disappear, and objects erased, which
// come back), whether the objects were opened through it or directly.
#pragma once

#include "db/dbobject.h"

class VXHOST_API AcTransaction : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcTransaction);
  // Opens an object for the life of the transaction: opening it again
  // through the transaction gives the same pointer, upgraded to write when
  // asked. Status and refusals as for acdbOpenObject.
  Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                              bool openErased = false);
  int numOpenedObjects() const;
  Acad::ErrorStatus getAllObjects(AcArray<AcDbObject*>& objects) const;

  struct Impl;
  explicit AcTransaction(Impl* impl) : impl_(impl) {}
  ~AcTransaction() override;
  Impl* impl() const { return impl_; }

 private:
  Impl* impl_;
};

class VXHOST_API AcDbTransactionManager : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbTransactionManager);
  explicit AcDbTransactionManager(AcDbDatabase* db) : db_(db) {}
  virtual AcTransaction* startTransaction();
  virtual Acad::ErrorStatus endTransaction();
  virtual Acad::ErrorStatus abortTransaction();
  virtual int numActiveTransactions() const;
  virtual AcTransaction* topTransaction() const;
  // Opens through the top transaction (eNoActiveTransactions without one).
  virtual Acad::ErrorStatus getObject(AcDbObject*& obj, AcDbObjectId id, AcDb::OpenMode mode,
                                      bool openErased = false);
  // Hands an object just added to the database to the top transaction, which
  // then closes it when it ends (and removes it when it is aborted).
  virtual Acad::ErrorStatus addNewlyCreatedDBRObject(AcDbObject* obj, bool add = true);
  AcDbDatabase* database() const { return db_; }

 private:
  AcDbDatabase* db_;
};

// The transaction manager of the working database.
VXHOST_API AcDbTransactionManager* vxhostWorkingTransactionManager();
#define acdbTransactionManager vxhostWorkingTransactionManager()
