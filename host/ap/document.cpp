// The document manager and the host's start-up drawing.
#include "ap/document.h"

#include "rx/rx_internal.h"
#include "testing/host_testing.h"

namespace {

// Keeps the host's single document, created with a new default drawing when first asked for, and
// counts graphics flushes. The accessors all reach the document through current(), and newDrawing
// swaps the database inside it, so document pointers stay good while database and transaction
// manager pointers do not.
struct DocState {
  AcApDocument* current = nullptr;
  int flushes = 0;
};

// Allocated once and never freed, so the state outlives static destruction.
DocState& docs() {
  static auto* s = new DocState();
  return *s;
}

AcApDocument* current() {
  DocState& s = docs();
  if (!s.current) s.current = new AcApDocument(new AcDbDatabase(true));
  return s.current;
}

}  // namespace

Acad::ErrorStatus AcTransactionManager::queueForGraphicsFlush() { return Acad::eOk; }
Acad::ErrorStatus AcTransactionManager::flushGraphics() {
  ++docs().flushes;
  return Acad::eOk;
}
bool AcTransactionManager::enableGraphicsFlush(bool) { return true; }

VXHOST_DEFINE_MEMBERS(AcApDocument, AcRxObject, nullptr, nullptr)
VXHOST_DEFINE_MEMBERS(AcApDocManager, AcRxObject, nullptr, nullptr)

namespace {

// The documents' classes, handed to the run-time system so that they are in
// the class dictionary from the start.
void registerDocumentClasses() {
  AcApDocument::desc();
  AcApDocManager::desc();
}

const vxhost::HostClasses kDocumentClasses(&registerDocumentClasses);

}  // namespace

AcApDocument::AcApDocument(AcDbDatabase* db) : db_(db), tm_(new AcTransactionManager(db)) {}
AcApDocument::~AcApDocument() {
  delete tm_;
  delete db_;
}

// Takes ownership of db, which must not be the database already held, as that one is deleted
// first. The transaction manager is bound to its database, so it goes too.
void AcApDocument::vxReplaceDatabase(AcDbDatabase* db) {
  delete tm_;
  delete db_;
  db_ = db;
  tm_ = new AcTransactionManager(db);
}

const ACHAR* AcApDocument::fileName() const {
  const ACHAR* name = L"";
  db_->getFilename(name);
  return name;
}
const ACHAR* AcApDocument::docTitle() const { return L"Drawing1.dwg"; }

AcApDocument* AcApDocManager::curDocument() const { return current(); }
// Null for a database other than the current document's.
AcApDocument* AcApDocManager::document(const AcDbDatabase* db) const {
  return current()->database() == db ? current() : nullptr;
}
int AcApDocManager::documentCount() const { return 1; }
Acad::ErrorStatus AcApDocManager::lockDocument(AcApDocument*, int, const ACHAR*, const ACHAR*, bool) {
  return Acad::eOk;
}
Acad::ErrorStatus AcApDocManager::unlockDocument(AcApDocument*) { return Acad::eOk; }

AcApDocManager* acDocManagerPtr() {
  static auto* mgr = new AcApDocManager();
  return mgr;
}
AcApDocument* curDoc() { return current(); }

namespace vxhost {

AcDbDatabase*& workingDatabaseSlot();

AcDbDatabase* currentDocumentDatabase() { return current()->database(); }

AcDbDatabase* newDrawing() {
  AcApDocument* doc = current();
  AcDbDatabase*& working = workingDatabaseSlot();
  // Must come before the swap, which deletes the old database and would leave the slot dangling.
  if (working == doc->database()) working = nullptr;
  doc->vxReplaceDatabase(new AcDbDatabase(true));
  // Set in any case, so a separate database that was the working one is displaced but not deleted.
  working = doc->database();
  return working;
}

int graphicsFlushCount() { return docs().flushes; }

}  // namespace vxhost
