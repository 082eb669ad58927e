// Texts and text styles.
#include "records/ArxText.h"

#include <cmath>

#include "entity/ArxEntity.h"

// Creates single-line texts, finds or makes text styles, reads their fonts, and measures or
// resizes text in the working database. Both creation overloads share one helper that sets up the
// entity before handing it to model space. Style lookups go through the text style table, and the
// table and each record opened from it are closed again before the method returns. Measuring adds
// a real text to model space, reads its extents and removes it within a transaction, so it touches
// the drawing while it runs.
VARNOX_DEFINE_UTILITY_CLASS(ArxText)

namespace {

AcDbDatabase* workingDb() { return acdbHostApplicationServices()->workingDatabase(); }

// Both outputs are set on each path, which the caller relies on because it passes them
// uninitialised. Mode 1 has no case of its own and takes the default, as do 0 and 8. No pair is
// left with baseline, the one combination for which AcDbText is placed by its position rather than
// its alignment point.
void alignment(int mode, AcDb::TextHorzMode& h, AcDb::TextVertMode& v) {
  switch (mode) {
    case 2:
      h = AcDb::kTextCenter, v = AcDb::kTextVertMid;
      break;
    case 3:
      h = AcDb::kTextRight, v = AcDb::kTextVertMid;
      break;
    case 4:
      h = AcDb::kTextCenter, v = AcDb::kTextBottom;
      break;
    case 5:
      h = AcDb::kTextCenter, v = AcDb::kTextTop;
      break;
    case 6:
      h = AcDb::kTextRight, v = AcDb::kTextBottom;
      break;
    case 7:
      h = AcDb::kTextLeft, v = AcDb::kTextBottom;
      break;
    default:
      h = AcDb::kTextLeft, v = AcDb::kTextVertMid;
      break;
  }
}

// A null style leaves the entity's text style alone; the overload that takes a style passes the
// address of its own parameter. textId is cleared on entry and again on failure, so a caller never
// sees a stale identifier.
int createText(AcGePoint3d pt, const CString& text, double height, double rotation, int mode, int colorIndex,
               const AcDbObjectId* style, AcDbObjectId& textId) {
  textId.setNull();
  auto* t = new AcDbText(pt, text, AcDbObjectId::kNull, 0.0, 0.0);
  t->setHeight(height);
  AcDb::TextHorzMode h;
  AcDb::TextVertMode v;
  alignment(mode, h, v);
  t->setHorizontalMode(h);
  t->setVerticalMode(v);
  t->setRotation(rotation);
  if (style) t->setTextStyle(*style);
  t->setAlignmentPoint(pt);
  t->setWidthFactor(0.7);
  t->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  Acad::ErrorStatus es = ArxEntity::Arx_addToModelSpace(t, textId);
  // Closing a text the drawing did not take deletes it.
  t->close();
  if (es != Acad::eOk) textId.setNull();
  return es == Acad::eOk ? 1 : 0;
}

}  // namespace

int ArxText::Arx_CreateText(AcGePoint3d pt, CString text, double height, double rotation, int mode,
                            int colorIndex, AcDbObjectId& textId) {
  return createText(pt, text, height, rotation, mode, colorIndex, nullptr, textId);
}

int ArxText::Arx_CreateText(AcGePoint3d pt, CString text, double height, double rotation, int mode,
                            int colorIndex, AcDbObjectId style, AcDbObjectId& textId) {
  return createText(pt, text, height, rotation, mode, colorIndex, &style, textId);
}

int ArxText::Arx_GetTextStyle(CString name, AcDbObjectId& styleId) {
  styleId.setNull();
  AcDbTextStyleTable* table = nullptr;
  if (workingDb()->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk) return 0;
  Acad::ErrorStatus es = table->getAt(name, styleId);
  // Only a missing name leads to creation; another lookup error goes straight to the failure
  // return. The add overwrites es and fills styleId, so the final test covers the found and the
  // created case alike. A style that exists is returned with its font and size unchanged.
  if (es == Acad::eKeyNotFound) {
    auto* rec = new AcDbTextStyleTableRecord();
    rec->setName(name);
    rec->setFont(L"宋体", false, false, 0, 0);
    rec->setTextSize(4.0);
    es = table->add(styleId, rec);
    // Closing a record the table refused deletes it.
    rec->close();
  }
  table->close();
  if (es != Acad::eOk) styleId.setNull();
  return es == Acad::eOk ? 1 : 0;
}

int ArxText::Arx_GetTextStyleFontName(CString styleName, CString& fontName) {
  // Assigned before the table is opened, so the caller holds this name even when the open fails
  // and the result is 0.
  fontName = L"txt.shx";
  AcDbTextStyleTable* table = nullptr;
  if (workingDb()->getTextStyleTable(table, AcDb::kForWrite) != Acad::eOk) return 0;
  AcDbTextStyleTableRecord* rec = nullptr;
  if (table->getAt(styleName, rec, AcDb::kForRead) == Acad::eOk) {
    ACHAR* typeface = nullptr;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    rec->font(typeface, bold, italic, charset, pitch);
    // The typeface string belongs to the caller of font, so it is copied before being freed. A
    // style based on a shape file has an empty typeface, and the file name and then the big font
    // name are tried.
    fontName = typeface ? typeface : L"";
    acutDelString(typeface);
    const ACHAR* file = nullptr;
    if (fontName.IsEmpty() && rec->fileName(file) == Acad::eOk) fontName = file ? file : L"";
    if (fontName.IsEmpty() && rec->bigFontFileName(file) == Acad::eOk) fontName = file ? file : L"";
    rec->close();
  }
  table->close();
  return fontName.IsEmpty() ? 0 : 1;
}

int ArxText::Arx_getTextStyleFromId(AcGiTextStyle& giStyle, AcDbObjectId styleId) {
  AcDbTextStyleTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, styleId, AcDb::kForRead) != Acad::eOk) return 0;
  ACHAR* typeface = nullptr;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  rec->font(typeface, bold, italic, charset, pitch);
  giStyle.setFont(typeface, bold, italic, charset, pitch);
  acutDelString(typeface);
  giStyle.setTextSize(rec->textSize());
  giStyle.setXScale(rec->xScale());
  giStyle.setObliquingAngle(rec->obliquingAngle());
  rec->close();
  // Loading works from the properties set above, so it has to come after them.
  giStyle.loadStyleRec();
  return 1;
}

double ArxText::Arx_GetTextLength(CString text) {
  double length = 10.0;
  // The temporary text goes in inside a transaction of its own: when the
  // drawing refuses to erase it again (its layer, the current one, is
  // locked), aborting takes it out.
  AcDbTransactionManager* tm = workingDb()->transactionManager();
  // Each path below ends or aborts this transaction exactly once; a new early return must do the
  // same.
  tm->startTransaction();
  auto* t = new AcDbText();
  t->setRotation(0.0);
  t->setTextString(text);
  t->setPosition(AcGePoint3d(0.0, 0.0, 0.0));
  AcDbObjectId id;
  if (ArxEntity::Arx_addToModelSpace(t, id) != Acad::eOk) {
    delete t;
    tm->abortTransaction();
    return 10.0;
  }
  // Closed first, because an entity still open for write cannot be opened for reading. With
  // rotation 0 the X extent is the text's length.
  t->close();
  AcDbEntity* ent = nullptr;
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForRead) == Acad::eOk) {
    AcDbExtents ext;
    if (ent->getGeomExtents(ext) == Acad::eOk) length = ext.maxPoint().x - ext.minPoint().x;
    ent->close();
  }
  if (ArxEntity::Arx_EraseEntity(id))
    tm->endTransaction();
  else
    tm->abortTransaction();
  return std::fabs(length);
}

int ArxText::Arx_ChangeTextHeight(AcDbObjectId id, double height) {
  AcDbEntity* ent = nullptr;
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForWrite) != Acad::eOk) return 0;
  // This starting value makes an entity that matches neither cast report failure. AcDbMText does
  // not derive from AcDbText, hence the second cast and its own height setter.
  Acad::ErrorStatus es = Acad::eNotThatKindOfClass;
  if (auto* text = AcDbText::cast(ent))
    es = text->setHeight(height);
  else if (auto* mtext = AcDbMText::cast(ent))
    es = mtext->setTextHeight(height);
  ent->close();
  return es == Acad::eOk ? 1 : 0;
}

void ArxText::Arx_GetCTextStyleNameArr(CStringArray& names) {
  names.RemoveAll();
  AcDbTextStyleTable* table = nullptr;
  if (workingDb()->getTextStyleTable(table, AcDb::kForRead) != Acad::eOk) return;
  AcDbTextStyleTableIterator* it = nullptr;
  Acad::ErrorStatus es = table->newIterator(it);
  // The iterator works without the table being open, but it belongs to this method and is deleted
  // after the loop.
  table->close();
  if (es != Acad::eOk) return;
  for (it->start(); !it->done(); it->step()) {
    AcDbTextStyleTableRecord* rec = nullptr;
    if (it->getRecord(rec, AcDb::kForRead) != Acad::eOk) continue;
    CString name;
    rec->getName(name);
    names.Add(name);
    rec->close();
  }
  delete it;
}
