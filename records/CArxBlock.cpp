// Block definitions and references.
#include "records/CArxBlock.h"

#include <memory>

#include "frame/scoped_open_internal.h"

// Definitions come from a drawing file or from copied entities, and references to them are placed
// in model space. The insert overloads look the name up, load the file only if the name is
// unknown, and then build the reference the same way as the plain add. Throughout, a new object is
// deleted by hand until the database has accepted it and is closed after that. Calls on existing
// references open them through ScopedOpen, and the two name listings share one walk over the block
// table.
VARNOX_DEFINE_UTILITY_CLASS(CArxBlock)

using varnox::detail::ScopedOpen;

namespace {

AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

// The share mode of the platform's deny-write access.
constexpr int kShareDenyWrite = 0x20;

// Sets the reference up completely before it enters model space, so a refused block, scale,
// position or rotation costs only a delete and leaves the drawing untouched. Until
// appendAcDbEntity succeeds the reference belongs to this function; afterwards the database owns
// it, and it must be closed and not deleted.
AcDbObjectId addReference(AcDbObjectId blockId, const AcGePoint3d& pt, const AcGeScale3d& scale,
                          double rotation) {
  auto* ref = new AcDbBlockReference();
  // A reference to nothing or with a zero factor would damage the drawing.
  if (ref->setBlockTableRecord(blockId) != Acad::eOk || ref->setScaleFactors(scale) != Acad::eOk ||
      ref->setPosition(pt) != Acad::eOk || ref->setRotation(rotation) != Acad::eOk) {
    delete ref;
    return AcDbObjectId::kNull;
  }
  AcDbBlockTable* table = nullptr;
  if (workingDb()->getSymbolTable(table, AcDb::kForRead) != Acad::eOk) {
    delete ref;
    return AcDbObjectId::kNull;
  }
  AcDbBlockTableRecord* space = nullptr;
  // This form of getAt opens the record itself, so the table can be closed straight away whatever
  // the outcome.
  Acad::ErrorStatus es = table->getAt(ACDB_MODEL_SPACE, space, AcDb::kForWrite);
  table->close();
  if (es != Acad::eOk) {
    delete ref;
    return AcDbObjectId::kNull;
  }
  AcDbObjectId refId;
  es = space->appendAcDbEntity(refId, ref);
  space->close();
  if (es != Acad::eOk) {
    delete ref;
    return AcDbObjectId::kNull;
  }
  ref->close();
  return refId;
}

AcDbObjectId insertBlock(const CString& fileName, const CString& blockName, const AcGePoint3d& pt,
                         const AcGeScale3d& scale, double rotation) {
  AcDbBlockTable* table = nullptr;
  if (workingDb()->getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return AcDbObjectId::kNull;
  AcDbObjectId blockId;
  Acad::ErrorStatus es = table->getAt(blockName, blockId);
  // Closed before a possible load, since Arx_wblockInster adds a definition to this same table.
  table->close();
  // Only a name that is really absent leads to the file. Another lookup error gives null, so that
  // it is not mistaken for a missing block.
  if (es == Acad::eKeyNotFound)
    blockId = CArxBlock::Arx_wblockInster(fileName, blockName);
  else if (es != Acad::eOk)
    blockId.setNull();
  if (blockId.isNull()) return AcDbObjectId::kNull;
  return addReference(blockId, pt, scale, rotation);
}

// Adds the record to the table while it is still empty and fills it afterwards. From the
// successful add on there is no way back: entities that fail are skipped, so the identifier
// returned may belong to a definition with fewer entities than ids, or with none.
AcDbObjectId makeBlock(const CString& blockName, const AcGePoint3d* basePoint, const AcDbObjectIdArray& ids) {
  auto* rec = new AcDbBlockTableRecord();
  if (rec->setName(blockName) != Acad::eOk) {
    delete rec;
    return AcDbObjectId::kNull;
  }
  AcDbBlockTable* table = nullptr;
  if (workingDb()->getSymbolTable(table, AcDb::kForWrite) != Acad::eOk) {
    delete rec;
    return AcDbObjectId::kNull;
  }
  AcDbObjectId blockId;
  Acad::ErrorStatus es = table->add(blockId, rec);
  table->close();
  if (es != Acad::eOk) {
    delete rec;
    return AcDbObjectId::kNull;
  }
  for (const AcDbObjectId& id : ids) {
    ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) continue;
    AcDbEntity* copy = nullptr;
    // The identity matrix keeps the coordinates as they are, and the origin set below gives them
    // their meaning. With basePoint (10, 5), a point at (12, 5) appears 2 units to the right of
    // the insertion point of an unscaled, unrotated reference.
    if (ent->getTransformedCopy(AcGeMatrix3d::kIdentity, copy) != Acad::eOk || !copy) continue;
    // An accepted copy belongs to the record and is only closed; a refused one still belongs to
    // this loop.
    if (rec->appendAcDbEntity(copy) == Acad::eOk)
      copy->close();
    else
      delete copy;
  }
  if (basePoint) rec->setOrigin(*basePoint);
  rec->close();
  return blockId;
}

// The names of the block table's records, in order: every record that
// opens, with its name; false when the table cannot be walked.
template <typename Fn>
bool eachBlockName(Fn&& visit, bool& anyRead) {
  // Stays false until a record has been opened, also when the table cannot be walked.
  // Arx_getAllBlockName takes its result from this flag and ignores the return value.
  anyRead = false;
  AcDbBlockTable* table = nullptr;
  if (workingDb()->getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return false;
  AcDbBlockTableIterator* raw = nullptr;
  // The two flags start the walk at the beginning of the table and skip erased records.
  Acad::ErrorStatus es = table->newIterator(raw, true, true);
  table->close();
  if (es != Acad::eOk || !raw) return false;
  std::unique_ptr<AcDbBlockTableIterator> it(raw);
  for (; !it->done(); it->step()) {
    AcDbBlockTableRecord* rec = nullptr;
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    CString name;
    rec->getName(name);
    // Closed before visit runs, so the callback works on the name alone with no record held open.
    rec->close();
    anyRead = true;
    visit(name);
  }
  return true;
}

}  // namespace

AcDbObjectId CArxBlock::Arx_wblockInster(CString fileName, CString blockName) {
  // The first false leaves out the default drawing contents, which a database about to be filled
  // by readDwgFile must not have.
  auto source = std::make_unique<AcDbDatabase>(false, false);
  // A file that does not read would make an empty definition.
  if (source->readDwgFile(fileName, kShareDenyWrite, false, nullptr) != Acad::eOk) return AcDbObjectId::kNull;
  AcDbObjectId blockId;
  // The last argument makes the host copy from the source and keep it intact, so the unique_ptr
  // can still destroy it normally.
  if (workingDb()->insert(blockId, blockName, source.get(), true) != Acad::eOk) return AcDbObjectId::kNull;
  return blockId;
}

AcDbObjectId CArxBlock::Arx_addblockspace(AcDbObjectId blockId, AcGePoint3d pt, double scale,
                                          double rotation) {
  return addReference(blockId, pt, AcGeScale3d(scale, scale, scale), rotation);
}

AcDbObjectId CArxBlock::Arx_addblockspace(AcDbObjectId blockId, AcGePoint3d pt, double xScale, double yScale,
                                          double rotation) {
  return addReference(blockId, pt, AcGeScale3d(xScale, yScale, 1.0), rotation);
}

AcDbObjectId CArxBlock::Arx_InsertBlock(CString fileName, CString blockName, AcGePoint3d pt, double scale,
                                        double rotation) {
  return insertBlock(fileName, blockName, pt, AcGeScale3d(scale, scale, scale), rotation);
}

AcDbObjectId CArxBlock::Arx_InsertBlock(CString fileName, CString blockName, AcGePoint2d pt, double scale,
                                        double rotation) {
  return insertBlock(fileName, blockName, AcGePoint3d(pt.x, pt.y, 0.0), AcGeScale3d(scale, scale, scale),
                     rotation);
}

AcDbObjectId CArxBlock::Arx_InsertBlock(CString fileName, CString blockName, AcGePoint3d pt, double xScale,
                                        double yScale, double rotation) {
  return insertBlock(fileName, blockName, pt, AcGeScale3d(xScale, yScale, 1.0), rotation);
}

AcDbObjectId CArxBlock::Arx_MakeBlock(CString blockName, AcDbObjectIdArray ids) {
  return makeBlock(blockName, nullptr, ids);
}

AcDbObjectId CArxBlock::Arx_MakeBlock(CString blockName, AcGePoint3d basePoint, AcDbObjectIdArray ids) {
  return makeBlock(blockName, &basePoint, ids);
}

int CArxBlock::Arx_WBlock(CString fileName, AcGePoint3d basePoint, AcDbObjectIdArray ids) {
  if (ids.isEmpty()) return 0;
  AcDbDatabase* raw = nullptr;
  if (workingDb()->wblock(raw, ids, basePoint) != Acad::eOk || !raw) {
    delete raw;
    return 0;
  }
  // The database made by wblock belongs to this function; it is freed on return whether or not the
  // save succeeds.
  std::unique_ptr<AcDbDatabase> out(raw);
  return out->saveAs(fileName, nullptr) == Acad::eOk ? 1 : 0;
}

int CArxBlock::Arx_GetBlockInsertPoint(AcDbObjectId refId, AcGePoint3d& pt) {
  ScopedOpen<AcDbBlockReference> ref(refId, AcDb::kForRead);
  if (!ref) return 0;
  pt = ref->position();
  return 1;
}

int CArxBlock::Arx_ModifyBlockRefPoint(AcDbObjectId refId, double scale) {
  ScopedOpen<AcDbBlockReference> ref(refId, AcDb::kForWrite);
  if (!ref) return 0;
  return ref->setScaleFactors(AcGeScale3d(scale, scale, scale)) == Acad::eOk ? 1 : 0;
}

int CArxBlock::Arx_ReplaceBlockID(AcDbObjectId refId, AcDbObjectId blockId) {
  ScopedOpen<AcDbBlockReference> ref(refId, AcDb::kForWrite);
  if (!ref) return 0;
  // Only the link to the definition changes; the reference keeps its position, scale factors and
  // rotation.
  return ref->setBlockTableRecord(blockId) == Acad::eOk ? 1 : 0;
}

int CArxBlock::Arx_getBlockFromName(CString blockName, AcDbObjectId& blockId) {
  blockId.setNull();
  AcDbBlockTable* table = nullptr;
  if (workingDb()->getSymbolTable(table, AcDb::kForRead) != Acad::eOk) return 0;
  // With false, an erased definition does not count as found.
  Acad::ErrorStatus es = table->getAt(blockName, blockId, false);
  table->close();
  if (es != Acad::eOk) blockId.setNull();
  return es == Acad::eOk ? 1 : 0;
}

int CArxBlock::Arx_getBlockName(AcDbObjectId refId, CString& blockName) {
  blockName = L"";
  AcDbObjectId blockId;
  {
    ScopedOpen<AcDbBlockReference> ref(refId, AcDb::kForRead);
    if (!ref) return 0;
    // For a dynamic block reference with changed properties this is an anonymous definition, so
    // the name returned can be one like *U12 and not the name of the original block.
    blockId = ref->blockTableRecord();
  }
  ScopedOpen<AcDbBlockTableRecord> rec(blockId, AcDb::kForRead);
  if (!rec) return 0;
  return rec->getName(blockName) == Acad::eOk ? 1 : 0;
}

int CArxBlock::Arx_getAllBlockName(CStringArray& names) {
  names.RemoveAll();
  bool anyRead = false;
  eachBlockName(
      [&](const CString& name) {
        // The tests run on a trimmed, upper-cased copy while the name itself is added untouched:
        // "*Paper_Space0" is recognised and left out, and "Door" is listed as "Door".
        CString test = name;
        test.Trim();
        test.MakeUpper();
        if (test.IsEmpty() || test.Find(L"*MODEL_SPACE") >= 0 || test.Find(L"*PAPER_SPACE") >= 0) return;
        names.Add(name);
      },
      anyRead);
  return anyRead ? 1 : 0;
}

void CArxBlock::Arx_GetCBlockNameArr(CStringArray& names) {
  names.RemoveAll();
  bool anyRead = false;
  eachBlockName(
      [&](const CString& name) {
        // Differs from Arx_getAllBlockName in three ways: the upper-cased copy is what gets added,
        // blank names are not filtered, and the match needs no asterisk. A block called
        // "Old_Model_Space" is therefore left out here but listed there.
        CString test = name;
        test.MakeUpper();
        if (test.Find(L"PAPER_SPACE") >= 0 || test.Find(L"MODEL_SPACE") >= 0) return;
        names.Add(test);
      },
      anyRead);
}
