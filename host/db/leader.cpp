// Leaders.
#include "db/leader.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/cstring.h"
#include "db/curves.h"
#include "db/database.h"
#include "db/db_internal.h"
#include "db/entity_geom_internal.h"
#include "db/kept_layout_internal.h"
#include "db/symtab.h"

namespace {

// Holds a leader's vertices, flags, directions, annotation id and dimension style, answers
// geometry queries from them, and files them to DWG and DXF. The state sits in one heap-allocated
// Data record. Several setters also set a bit in a presence mask, which the DXF reader rebuilds
// from the groups it meets; the DXF writer consults it to decide whether a value equal to its
// default is still written. Extents, explode and intersections start from the same choice between
// a fitted spline and straight segments.
int presentBit(int code) {
  switch (code) {
    case 71:
      return 1 << 0;
    case 72:
      return 1 << 1;
    case 73:
      return 1 << 2;
    case 74:
      return 1 << 3;
    case 75:
      return 1 << 4;
    case 40:
      return 1 << 5;
    case 41:
      return 1 << 6;
    case 77:
      return 1 << 7;
    case 210:
      return 1 << 8;
    case 211:
      return 1 << 9;
    case 212:
      return 1 << 10;
    case 213:
      return 1 << 11;
    case 340:
      return 1 << 12;
    default:
      return 0;
  }
}

// The group codes the leader claims in its subclass data. The reader skips codes outside this
// table and the writer hands it to writeKept, so a newly supported group needs an entry here as
// well as a case in both switches.
const vxhost::KeptLayout& leaderLayout() {
  static const vxhost::KeptLayout layout{
      {L"AcDbLeader",
       {3, 71, 72, 73, 74, 75, 40, 41, 76, 10, 77, 340, 210, 211, 221, 231, 212, 222, 232, 213, 223, 233}}};
  return layout;
}

}  // namespace

struct AcDbLeader::Data {
  vxhost::KeptRecord kept;
  AcDbObjectId style;
  // The style's name as read from DXF, held only while no record matches it. Keeping it beside the
  // id lets an unresolved name be written out again.
  std::wstring styleName;
  std::vector<AcGePoint3d> verts;
  // These defaults are also the values the DXF writer leaves out when no bit is set: a new leader
  // has arrow 1, path 0 and creation 3, so emit writes no group 71, 72 or 73.
  int arrow = 1, path = 0, creation = 3, hookDir = 0, hook = 0, color = 0;
  double height = 0.0, width = 0.0;
  AcDbObjectId annotation;
  AcGeVector3d normal = AcGeVector3d::kZAxis, horizontal = AcGeVector3d::kXAxis;
  AcGeVector3d blockOffset, annoOffset;
  // One bit for each code known to presentBit. The mask is filed to DWG as a plain integer, so
  // moving a bit there would change the meaning of masks already saved.
  int present = 0;
  bool has(int code) const { return (present & presentBit(code)) != 0; }
  void mark(int code) { present |= presentBit(code); }

  // The spline a spline path follows (null for a straight path or one too
  // short to bend).
  std::unique_ptr<AcDbSpline> spline() const {
    // The spline is built afresh from the current vertices on each call, so an edited vertex needs
    // no cache refresh. With path 1 and only two vertices the result is null and callers use the
    // straight segment.
    if (path != 1 || verts.size() < 3) return nullptr;
    AcGePoint3dArray fit;
    for (const AcGePoint3d& p : verts) fit.append(p);
    return std::make_unique<AcDbSpline>(fit);
  }
};

VXHOST_DEFINE_MEMBERS(AcDbLeader, AcDbEntity, L"LEADER", VXHOST_CREATOR(AcDbLeader))

AcDbLeader::AcDbLeader() : d_(new Data()) {}
AcDbLeader::~AcDbLeader() { delete d_; }

int AcDbLeader::numVertices() const {
  assertReadEnabled();
  return static_cast<int>(d_->verts.size());
}
AcGePoint3d AcDbLeader::vertexAt(int index) const {
  assertReadEnabled();
  if (index < 0 || index >= static_cast<int>(d_->verts.size())) return AcGePoint3d::kOrigin;
  return d_->verts[static_cast<size_t>(index)];
}
Adesk::Boolean AcDbLeader::setVertexAt(int index, const AcGePoint3d& p) {
  // The write test comes first so that a leader not open for write yields kFalse instead of
  // reaching assertWriteEnabled, and a bad index is turned away before the object is touched.
  if (!isWriteEnabled() || index < 0 || index >= static_cast<int>(d_->verts.size())) return Adesk::kFalse;
  assertWriteEnabled();
  d_->verts[static_cast<size_t>(index)] = p;
  return Adesk::kTrue;
}
Adesk::Boolean AcDbLeader::appendVertex(const AcGePoint3d& p) {
  if (!isWriteEnabled()) return Adesk::kFalse;
  assertWriteEnabled();
  d_->verts.push_back(p);
  return Adesk::kTrue;
}
void AcDbLeader::removeLastVertex() {
  if (!isWriteEnabled() || d_->verts.empty()) return;
  assertWriteEnabled();
  d_->verts.pop_back();
}
bool AcDbLeader::hasArrowHead() const {
  assertReadEnabled();
  return d_->arrow != 0;
}
void AcDbLeader::enableArrowHead() {
  vxhost::writeChange(this, [&] {
    d_->arrow = 1;
    // Marking group 71 keeps an explicit choice in the DXF output: arrow 1 is the default and
    // would otherwise be left out.
    d_->mark(71);
  });
}
void AcDbLeader::disableArrowHead() {
  vxhost::writeChange(this, [&] {
    d_->arrow = 0;
    d_->mark(71);
  });
}
bool AcDbLeader::isSplined() const {
  assertReadEnabled();
  return d_->path == 1;
}
void AcDbLeader::setToSplineLeader() {
  vxhost::writeChange(this, [&] {
    d_->path = 1;
    d_->mark(72);
  });
}
void AcDbLeader::setToStraightLeader() {
  vxhost::writeChange(this, [&] {
    d_->path = 0;
    d_->mark(72);
  });
}
bool AcDbLeader::hasHookLine() const {
  assertReadEnabled();
  return d_->hook != 0;
}
bool AcDbLeader::isHookLineSameDirection() const {
  assertReadEnabled();
  return d_->hookDir != 0;
}
int AcDbLeader::annotationType() const {
  assertReadEnabled();
  return d_->creation;
}
AcDbObjectId AcDbLeader::annotationObjId() const {
  assertReadEnabled();
  return d_->annotation;
}
Acad::ErrorStatus AcDbLeader::attachAnnotation(AcDbObjectId annoId) {
  // The id must resolve to an entity. The database comparison applies only once the leader itself
  // is in a database; before that an entity of any database is accepted.
  bool bad = !vxhost::peekObject<AcDbEntity>(annoId) || (database() && annoId.database() != database());
  return vxhost::writeChange(this, bad, [&] {
    d_->annotation = annoId;
    d_->mark(340);
  });
}
Acad::ErrorStatus AcDbLeader::detachAnnotation() {
  return vxhost::writeChange(this, [&] { d_->annotation.setNull(); });
}
double AcDbLeader::annoHeight() const {
  assertReadEnabled();
  return d_->height;
}
double AcDbLeader::annoWidth() const {
  assertReadEnabled();
  return d_->width;
}
AcDbObjectId AcDbLeader::dimensionStyle() const {
  assertReadEnabled();
  return d_->style;
}
Acad::ErrorStatus AcDbLeader::setDimensionStyle(AcDbObjectId id) {
  bool bad = !id.isNull() && !vxhost::peekObject<AcDbDimStyleTableRecord>(id);
  return vxhost::writeChange(this, bad, [&] {
    d_->style = id;
    // Drop a name left over from DXF, since vxDxfOutGeometry falls back on it when the id gives no
    // record.
    d_->styleName.clear();
  });
}
AcGeVector3d AcDbLeader::normal() const {
  assertReadEnabled();
  return d_->normal;
}
Acad::ErrorStatus AcDbLeader::setNormal(const AcGeVector3d& n) {
  // A zero-length vector has no direction to normalise, so it is flagged as bad input; other
  // lengths are stored as unit vectors.
  return vxhost::writeChange(this, n.isZeroLength(), [&] {
    d_->normal = n.normal();
    d_->mark(210);
  });
}
AcGeVector3d AcDbLeader::horizontalDirection() const {
  assertReadEnabled();
  return d_->horizontal;
}

Acad::ErrorStatus AcDbLeader::getGeomExtents(AcDbExtents& extents) const {
  assertReadEnabled();
  extents = AcDbExtents();
  if (d_->verts.empty()) return Acad::eInvalidExtents;
  if (auto s = d_->spline()) {
    // If the spline cannot give its extents, the box is reset before the vertices are added, so
    // nothing the failed call left behind can widen it.
    if (s->getGeomExtents(extents) == Acad::eOk) return Acad::eOk;
    extents = AcDbExtents();
  }
  for (const AcGePoint3d& p : d_->verts) extents.addPoint(p);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbLeader::transformBy(const AcGeMatrix3d& xform) {
  return vxhost::writeChange(this, [&] {
    Data& d = *d_;
    for (AcGePoint3d& p : d.verts) p.transformBy(xform);
    double scale = 1.0;
    d.normal = vxhost::transformNormal(xform, d.normal, &scale);
    AcGeVector3d h = xform * d.horizontal;
    // A transform that collapses the horizontal direction leaves the old one, as a zero vector
    // cannot be normalised.
    if (!h.isZeroLength()) d.horizontal = h.normal();
    d.blockOffset = xform * d.blockOffset;
    d.annoOffset = xform * d.annoOffset;
    d.height *= scale;
    d.width *= scale;
    if (d.normal != AcGeVector3d::kZAxis) d.mark(210);
    // For group 211 the writer looks at the mark alone, not at the value, so without this line a
    // turned horizontal direction would be missing from DXF.
    if (d.horizontal != AcGeVector3d::kXAxis) d.mark(211);
  });
}

Acad::ErrorStatus AcDbLeader::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  if (auto s = d_->spline()) {
    s->setPropertiesFrom(this);
    entitySet.append(s.release());
    return Acad::eOk;
  }
  for (size_t i = 0; i + 1 < d_->verts.size(); ++i) {
    auto* line = new AcDbLine(d_->verts[i], d_->verts[i + 1]);
    line->setPropertiesFrom(this);
    entitySet.append(line);
  }
  return Acad::eOk;
}

void AcDbLeader::vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool) const {
  if (auto s = d_->spline()) {
    s->vxIntersectGeometry(geom, false);
    return;
  }
  for (size_t i = 0; i + 1 < d_->verts.size(); ++i)
    if (!d_->verts[i].isEqualTo(d_->verts[i + 1]))
      geom.add(new AcGeLineSeg3d(d_->verts[i], d_->verts[i + 1]));
}

void AcDbLeader::vxCollectReferences(AcDbObjectIdArray& ids) const {
  AcDbEntity::vxCollectReferences(ids);
  if (!d_->style.isNull()) ids.append(d_->style);
}

Acad::ErrorStatus AcDbLeader::vxDwgOutGeometry(AcDbDwgFiler* filer) const {
  const Data& d = *d_;
  filer->writeHardPointerId(d.style);
  filer->writeString(d.styleName.c_str());
  filer->writeInt32(static_cast<Adesk::Int32>(d.verts.size()));
  for (const AcGePoint3d& p : d.verts) filer->writePoint3d(p);
  // vxDwgInGeometry reads the same seven integers in the same order, so a change to this list must
  // be made in both.
  for (int v : {d.arrow, d.path, d.creation, d.hookDir, d.hook, d.color, d.present}) filer->writeInt32(v);
  filer->writeDouble(d.height);
  filer->writeDouble(d.width);
  filer->writeSoftPointerId(d.annotation);
  for (const AcGeVector3d* v : {&d.normal, &d.horizontal, &d.blockOffset, &d.annoOffset})
    filer->writeVector3d(*v);
  d.kept.dwgOut(filer);
  return filer->filerStatus();
}
Acad::ErrorStatus AcDbLeader::vxDwgInGeometry(AcDbDwgFiler* filer) {
  Data& d = *d_;
  AcDbHardPointerId style;
  filer->readHardPointerId(&style);
  d.style = style;
  CString s;
  filer->readString(s);
  d.styleName = static_cast<const wchar_t*>(s);
  Adesk::Int32 n = 0;
  filer->readInt32(&n);
  d.verts.assign(n > 0 ? static_cast<size_t>(n) : 0, AcGePoint3d());
  for (AcGePoint3d& p : d.verts) filer->readPoint3d(&p);
  for (int* v : {&d.arrow, &d.path, &d.creation, &d.hookDir, &d.hook, &d.color, &d.present}) {
    Adesk::Int32 x = 0;
    filer->readInt32(&x);
    *v = x;
  }
  filer->readDouble(&d.height);
  filer->readDouble(&d.width);
  AcDbSoftPointerId anno;
  filer->readSoftPointerId(&anno);
  d.annotation = anno;
  for (AcGeVector3d* v : {&d.normal, &d.horizontal, &d.blockOffset, &d.annoOffset}) filer->readVector3d(v);
  d.kept.dwgIn(filer);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::vxDxfOutGeometry(AcDbDxfFiler* filer) const {
  const Data& d = *d_;
  auto int16 = [&](int code, int v) {
    filer->writeInt16(static_cast<AcDb::DxfCode>(code), static_cast<Adesk::Int16>(v));
  };
  auto emit = [&](int code) {
    switch (code) {
      case 3: {
        auto* rec = vxhost::peekObject<AcDbDimStyleTableRecord>(d.style);
        // The record's current name wins, so a renamed style is written under its new name; next
        // comes the unresolved name from DXF, then Standard.
        const ACHAR* name = rec ? rec->name() : d.styleName.empty() ? L"Standard" : d.styleName.c_str();
        filer->writeString(static_cast<AcDb::DxfCode>(3), name);
        break;
      }
      case 71:
        // A value is written when its group was set or read, or when it differs from the default;
        // a file that spelled out arrow 1 therefore gets it back.
        if (d.has(71) || d.arrow != 1) int16(71, d.arrow);
        break;
      case 72:
        if (d.has(72) || d.path != 0) int16(72, d.path);
        break;
      case 73:
        if (d.has(73) || d.creation != 3) int16(73, d.creation);
        break;
      case 74:
        if (d.has(74) || d.hookDir != 0) int16(74, d.hookDir);
        break;
      case 75:
        if (d.has(75) || d.hook != 0) int16(75, d.hook);
        break;
      case 40:
        if (d.has(40) || d.height != 0.0) filer->writeDouble(static_cast<AcDb::DxfCode>(40), d.height);
        break;
      case 41:
        if (d.has(41) || d.width != 0.0) filer->writeDouble(static_cast<AcDb::DxfCode>(41), d.width);
        break;
      case 76:
        int16(76, static_cast<int>(d.verts.size()));
        break;
      case 10:
        for (const AcGePoint3d& p : d.verts) filer->writePoint3d(AcDb::kDxfXCoord, p);
        break;
      case 77:
        if (d.has(77)) int16(77, d.color);
        break;
      case 340:
        if (!d.annotation.isNull()) filer->writeObjectId(static_cast<AcDb::DxfCode>(340), d.annotation);
        break;
      case 210:
        if (d.has(210) || d.normal != AcGeVector3d::kZAxis) filer->writeVector3d(AcDb::kDxfNormalX, d.normal);
        break;
      case 211:
      case 212:
      case 213:
        // Directions whose Y and Z follow as separate groups.
        if (d.has(code)) {
          const AcGeVector3d& v = code == 211 ? d.horizontal : code == 212 ? d.blockOffset : d.annoOffset;
          // Code 212 writes X as 212, Y as 222 and Z as 232. When emit is called with 222 or 232
          // it reaches the default case, so neither is written twice.
          for (int k = 0; k < 3; ++k) filer->writeDouble(static_cast<AcDb::DxfCode>(code + 10 * k), v[k]);
        }
        break;
      default:
        break;
    }
  };
  vxhost::writeKept(filer, d.kept, leaderLayout(), emit);
  return filer->filerStatus();
}

Acad::ErrorStatus AcDbLeader::vxDxfInGeometry(AcDbDxfFiler* filer) {
  Data& d = *d_;
  d.kept.readAll(filer);
  d.present = 0;
  d.verts.clear();
  d.horizontal = AcGeVector3d::kXAxis;
  d.blockOffset = d.annoOffset = AcGeVector3d();
  for (const resbuf* rb = d.kept.head; rb; rb = rb->rbnext) {
    const int code = rb->restype;
    if (code == 100 || !vxhost::ownsCode(leaderLayout(), code)) continue;
    d.mark(code);
    switch (code) {
      case 3:
        d.styleName = rb->resval.rstring ? rb->resval.rstring : L"";
        break;
      case 10:
        d.verts.push_back(vxhost::rbPoint(*rb));
        break;
      case 71:
        d.arrow = rb->resval.rint;
        break;
      case 72:
        d.path = rb->resval.rint == 1 ? 1 : 0;
        break;
      case 73:
        d.creation = rb->resval.rint;
        break;
      case 74:
        d.hookDir = rb->resval.rint;
        break;
      case 75:
        d.hook = rb->resval.rint;
        break;
      case 40:
        d.height = rb->resval.rreal;
        break;
      case 41:
        d.width = rb->resval.rreal;
        break;
      case 77:
        d.color = rb->resval.rint;
        break;
      case 340:
        d.annotation.setFromOldId(rb->resval.rlname[0]);
        break;
      case 210: {
        AcGeVector3d n = vxhost::rbVector(*rb);
        d.normal = n.isZeroLength() ? AcGeVector3d::kZAxis : n.normal();
        break;
      }
      case 211:
      case 221:
      case 231:
      case 212:
      case 222:
      case 232:
      case 213:
      case 223:
      case 233: {
        // Reduces the code to the X code of its vector, then to a component. For 222, (222 - 211)
        // % 10 is 1, so base is 212, and (222 - 212) / 10 is 1: the Y of blockOffset.
        const int base = 211 + (code - 211) % 10;
        AcGeVector3d& v = base == 211 ? d.horizontal : base == 212 ? d.blockOffset : d.annoOffset;
        v[(code - base) / 10] = rb->resval.rreal;
        // The mark made before the switch does nothing for Y and Z codes such as 222, so the
        // vector's own bit is set here.
        d.mark(base);
        break;
      }
      default:
        break;
    }
  }
  // The style name is looked up in the leader's database, then the filer's, then the working one,
  // because a leader being read may not be in a database yet.
  AcDbDatabase* db = database() ? database() : filer->database();
  if (!db) db = acdbHostApplicationServices()->workingDatabase();
  if (db && !d.styleName.empty()) {
    d.style = vxhost::findRecordByName(db, db->dimStyleTableId(), d.styleName.c_str());
    // Once the record is found the id takes over; otherwise the name stays for the DXF writer.
    if (!d.style.isNull()) d.styleName.clear();
  }
  return filer->filerStatus();
}
