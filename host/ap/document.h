// Documents: the open drawings of the host, one of them current. On first
// use there is one document holding a new default drawing, which is also
// the working database.
#pragma once

#include "db/database.h"
#include "db/transaction.h"

class VXHOST_API AcTransactionManager : public AcDbTransactionManager {
 public:
  explicit AcTransactionManager(AcDbDatabase* db) : AcDbTransactionManager(db) {}
  // Graphics of objects changed in transactions are queued and flushed;
  // the host records the number of flushes.
  virtual Acad::ErrorStatus queueForGraphicsFlush();
  virtual Acad::ErrorStatus flushGraphics();
  virtual bool enableGraphicsFlush(bool enable);
};

class VXHOST_API AcApDocument : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcApDocument);
  AcDbDatabase* database() const { return db_; }
  const ACHAR* fileName() const;
  const ACHAR* docTitle() const;
  AcTransactionManager* transactionManager() const { return tm_; }
  bool isQuiescent() const { return true; }

  // Host internals.
  explicit AcApDocument(AcDbDatabase* db);
  ~AcApDocument() override;
  void vxReplaceDatabase(AcDbDatabase* db);

 private:
  AcDbDatabase* db_;
  AcTransactionManager* tm_;
};

class VXHOST_API AcApDocManager : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcApDocManager);
  AcApDocument* curDocument() const;
  AcApDocument* mdiActiveDocument() const { return curDocument(); }
  AcApDocument* document(const AcDbDatabase* db) const;
  int documentCount() const;
  Acad::ErrorStatus lockDocument(AcApDocument* doc, int mode = 0, const ACHAR* globalCmdName = nullptr,
                                 const ACHAR* localCmdName = nullptr, bool prompt = true);
  Acad::ErrorStatus unlockDocument(AcApDocument* doc);
};

VXHOST_API AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()
VXHOST_API AcApDocument* curDoc();

namespace vxhost {
// How many times graphics were flushed through a document's transactions.
VXHOST_API int graphicsFlushCount();
}  // namespace vxhost
