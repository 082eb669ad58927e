// Layouts and page setups, kept as their files give them.
#include "db/layout.h"

#include <memory>

#include "db/database.h"
#include "db/dictionary.h"
#include "db/entity_geom_internal.h"
#include "db/kept_fields_internal.h"
#include "db/symtab.h"

namespace {

// Points of the records with two coordinates.
bool plotTwoD(int) { return false; }
// The limits, groups 10 and 11, are written with two coordinates; the layout's other points, such
// as 12 to 17, keep three.
bool layoutTwoD(int code) { return code == 10 || code == 11; }

// Each call appends, so the order of these lines is the order in which a new page setup is
// written; that is why 7 stands between 74 and 75. The chain must be empty on entry: a second run
// would add duplicates, which the accessors never see because they take the first group of a code.
void defaultPlotGroups(vxhost::KeptFields& k) {
  k.addString(1, L"");
  k.addString(2, L"none_device");
  k.addString(4, L"");
  k.addString(6, L"");
  for (int c : {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 140, 141}) k.addReal(c, 0.0);
  k.addReal(142, 1.0);
  k.addReal(143, 1.0);
  k.addInt(70, 688);
  k.addInt(72, 0);
  k.addInt(73, 0);
  k.addInt(74, 5);
  k.addString(7, L"");
  k.addInt(75, 16);
  k.addReal(147, 1.0);
  k.addReal(148, 0.0);
  k.addReal(149, 0.0);
}

// Starts a sheet with limits from (0, 0) to (420, 297), tab order 1 and a null block id. Group 331
// is not added, so activeViewportId gives a null id until a record that has the group is read.
void defaultLayoutGroups(vxhost::KeptFields& k) {
  k.addString(1, L"Layout1");
  k.addInt(70, 1);
  k.addInt(71, 1);
  k.addPoint(10, 0, 0);
  k.addPoint(11, 420, 297);
  k.addPoint(12, 0, 0);
  k.addPoint(14, 0, 0);
  k.addPoint(15, 0, 0);
  k.addReal(146, 0.0);
  k.addPoint(13, 0, 0);
  k.addPoint(16, 1, 0);
  k.addPoint(17, 0, 1);
  k.addInt(76, 0);
  k.addId(330, AcDbObjectId());
}

// When the marker is not there, k is left as the caller prepared it and the filer's status is
// returned. Otherwise the read stops at the next subclass marker and pushes it back, which leaves
// it for the derived class to find.
Acad::ErrorStatus readSubclass(AcDbDxfFiler* filer, const ACHAR* marker, vxhost::KeptFields& k) {
  if (!filer->atSubclassData(marker)) return filer->filerStatus();
  return k.read(filer);
}

}  // namespace

// ---- AcDbPlotSettings ----

VXHOST_DEFINE_MEMBERS(AcDbPlotSettings, AcDbObject, L"PLOTSETTINGS", VXHOST_CREATOR(AcDbPlotSettings))

AcDbPlotSettings::AcDbPlotSettings() : plot_(new vxhost::KeptFields()) { defaultPlotGroups(*plot_); }
AcDbPlotSettings::~AcDbPlotSettings() = default;

Acad::ErrorStatus AcDbPlotSettings::getPlotSettingsName(const ACHAR*& name) const {
  assertReadEnabled();
  // Code 1 is the page setup's name here and the layout's name in layout_; the two chains are
  // separate because the subclasses reuse codes. A missing group reads as an empty string, not
  // null.
  name = plot_->text(1);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::setPlotSettingsName(const ACHAR* name) {
  // A null name is refused but an empty one is accepted, unlike in setLayoutName.
  return vxhost::writeChange(this, name == nullptr, [&] { plot_->setText(1, name); });
}
Acad::ErrorStatus AcDbPlotSettings::getPlotCfgName(const ACHAR*& name) const {
  assertReadEnabled();
  name = plot_->text(2);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCanonicalMediaName(const ACHAR*& name) const {
  assertReadEnabled();
  name = plot_->text(4);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCurrentStyleSheet(const ACHAR*& name) const {
  assertReadEnabled();
  name = plot_->text(7);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotPaperSize(double& width, double& height) const {
  assertReadEnabled();
  width = plot_->real(44);
  height = plot_->real(45);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotPaperMargins(double& left, double& bottom, double& right,
                                                        double& top) const {
  assertReadEnabled();
  left = plot_->real(40);
  bottom = plot_->real(41);
  right = plot_->real(42);
  top = plot_->real(43);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getPlotOrigin(double& x, double& y) const {
  assertReadEnabled();
  x = plot_->real(46);
  y = plot_->real(47);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbPlotSettings::getCustomPrintScale(double& numerator, double& denominator) const {
  assertReadEnabled();
  // The fallback of 1.0 makes a record without these groups read as 1:1. A zero that is stored
  // comes back as zero, so test the denominator before dividing.
  numerator = plot_->real(142, 1.0);
  denominator = plot_->real(143, 1.0);
  return Acad::eOk;
}
AcDbPlotSettings::PlotPaperUnits AcDbPlotSettings::plotPaperUnits() const {
  assertReadEnabled();
  long long u = plot_->integer(72, 1);
  // Values outside the enum are not cast: 2 gives kPixels, while 5, or a record without group 72,
  // gives kMillimeters.
  return u >= 0 && u <= 2 ? static_cast<PlotPaperUnits>(u) : kMillimeters;
}
AcDbPlotSettings::PlotRotation AcDbPlotSettings::plotRotation() const {
  assertReadEnabled();
  long long r = plot_->integer(73, 0);
  // The stored number counts quarter turns: 3 gives k270degrees, and 4 or a negative value falls
  // back to k0degrees.
  return r >= 0 && r <= 3 ? static_cast<PlotRotation>(r) : k0degrees;
}

Acad::ErrorStatus AcDbPlotSettings::dwgOutFields(AcDbDwgFiler* filer) const {
  // The base class's data goes first, and dwgInFields must read in the same order.
  AcDbObject::dwgOutFields(filer);
  plot_->dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPlotSettings::dwgInFields(AcDbDwgFiler* filer) {
  AcDbObject::dwgInFields(filer);
  plot_->dwgIn(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbPlotSettings::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbObject::dxfOutFields(filer);
  // The chain holds no marker of its own, so it is written here. The callback answers false for
  // each group because the setters change the chain itself, which leaves no separate value to
  // substitute.
  filer->writeSubclassMarker(L"AcDbPlotSettings");
  return plot_->write(
      filer, [](const resbuf&) { return false; }, plotTwoD);
}
Acad::ErrorStatus AcDbPlotSettings::dxfInFields(AcDbDxfFiler* filer) {
  AcDbObject::dxfInFields(filer);
  // Drops the constructor's defaults, so that they do not mix with the groups of the file. If the
  // marker is then not found, the chain stays empty and the accessors give their fallbacks.
  plot_->clear();
  return readSubclass(filer, L"AcDbPlotSettings", *plot_);
}
void AcDbPlotSettings::vxCollectReferences(AcDbObjectIdArray& ids) const { plot_->collect(ids); }

// ---- AcDbLayout ----

VXHOST_DEFINE_MEMBERS(AcDbLayout, AcDbPlotSettings, L"LAYOUT", VXHOST_CREATOR(AcDbLayout))

AcDbLayout::AcDbLayout() : layout_(new vxhost::KeptFields()) { defaultLayoutGroups(*layout_); }
AcDbLayout::~AcDbLayout() = default;

Acad::ErrorStatus AcDbLayout::getLayoutName(const ACHAR*& name) const {
  assertReadEnabled();
  name = layout_->text(1);
  return Acad::eOk;
}
Acad::ErrorStatus AcDbLayout::setLayoutName(const ACHAR* name) {
  return vxhost::writeChange(this, !name || !*name, [&] { layout_->setText(1, name); });
}
int AcDbLayout::getTabOrder() const {
  assertReadEnabled();
  return static_cast<int>(layout_->integer(71, 0));
}
Acad::ErrorStatus AcDbLayout::setTabOrder(int order) {
  return vxhost::writeChange(this, order < 0, [&] { layout_->setInt(71, order); });
}
AcDbObjectId AcDbLayout::getBlockTableRecordId() const {
  assertReadEnabled();
  return layout_->id(330);
}
Acad::ErrorStatus AcDbLayout::setBlockTableRecordId(AcDbObjectId id) {
  // No value is refused here: a null id detaches the layout from its block.
  return vxhost::writeChange(this, [&] { layout_->setId(330, id); });
}
AcDbObjectId AcDbLayout::activeViewportId() const {
  assertReadEnabled();
  return layout_->id(331);
}
Acad::ErrorStatus AcDbLayout::getLimits(AcGePoint2d& min, AcGePoint2d& max) const {
  assertReadEnabled();
  const resbuf* lo = layout_->find(10);
  const resbuf* hi = layout_->find(11);
  // A limit whose group is missing becomes a default point; the call still returns eOk.
  min = lo ? AcGePoint2d(lo->resval.rpoint[0], lo->resval.rpoint[1]) : AcGePoint2d();
  max = hi ? AcGePoint2d(hi->resval.rpoint[0], hi->resval.rpoint[1]) : AcGePoint2d();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLayout::dwgOutFields(AcDbDwgFiler* filer) const {
  AcDbPlotSettings::dwgOutFields(filer);
  layout_->dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbLayout::dwgInFields(AcDbDwgFiler* filer) {
  AcDbPlotSettings::dwgInFields(filer);
  layout_->dwgIn(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbLayout::dxfOutFields(AcDbDxfFiler* filer) const {
  AcDbPlotSettings::dxfOutFields(filer);
  filer->writeSubclassMarker(L"AcDbLayout");
  return layout_->write(
      filer, [](const resbuf&) { return false; }, layoutTwoD);
}
Acad::ErrorStatus AcDbLayout::dxfInFields(AcDbDxfFiler* filer) {
  // The base part must be read first: it stops at the AcDbLayout marker, which readSubclass then
  // looks for.
  AcDbPlotSettings::dxfInFields(filer);
  layout_->clear();
  return readSubclass(filer, L"AcDbLayout", *layout_);
}
void AcDbLayout::vxCollectReferences(AcDbObjectIdArray& ids) const {
  // Without this call, the ids held among the page setup's groups would be left out.
  AcDbPlotSettings::vxCollectReferences(ids);
  layout_->collect(ids);
}

// ---- the layout of a block ----

AcDbObjectId AcDbBlockTableRecord::getLayoutId() const {
  // The block keeps no link to its layout here, so the answer is found by searching the layout
  // dictionary for the entry whose group 330 names this block. The cost grows with the number of
  // layouts.
  assertReadEnabled();
  AcDbDatabase* db = database();
  // The test for a null id also prevents a false match: a new layout has a null block id, which
  // would equal that of a block not yet in a database.
  if (!db || objectId().isNull()) return AcDbObjectId();
  // Read in place: the dictionaries and layouts may be open elsewhere.
  auto peek = [](AcDbObjectId id) -> AcDbObject* {
    // Erased objects count as absent, so an erased dictionary ends the search and an erased layout
    // is passed over.
    vxhost::Slot* s = vxhost::lookupSlot(id);
    return s && !s->obj->isErased() ? s->obj : nullptr;
  };
  auto* nod = AcDbDictionary::cast(peek(db->namedObjectsDictionaryId()));
  if (!nod) return AcDbObjectId();
  AcDbObjectId dictId;
  {
    // The inner scope ends this read of the named objects dictionary before the layouts are
    // visited.
    vxhost::PeekRead r(nod);
    if (nod->getAt(L"ACAD_LAYOUT", dictId) != Acad::eOk) return AcDbObjectId();
  }
  auto* dict = AcDbDictionary::cast(peek(dictId));
  if (!dict) return AcDbObjectId();
  // This one lasts until the function returns, covering the whole walk; the iterator is declared
  // after it and so is destroyed before it.
  vxhost::PeekRead r(dict);
  std::unique_ptr<AcDbDictionaryIterator> it(dict->newIterator());
  AcDbObjectId found;
  for (; !it->done() && found.isNull(); it->next()) {
    auto* l = AcDbLayout::cast(peek(it->objectId()));
    if (!l) continue;
    // getBlockTableRecordId asserts that the object is open for read, so each layout needs its own
    // read before the comparison.
    vxhost::PeekRead lr(l);
    if (l->getBlockTableRecordId() == objectId()) found = it->objectId();
  }
  return found;
}
