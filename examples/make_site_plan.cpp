// Writes the sample drawing examples/site_plan.dxf through the host: a small
// site plan with a concave boundary on layer BOUNDARY, laid out so that
// clipping by it meets every case: entities wholly inside, crossing (a line
// crossing four times, an arc and a circle cut, a bulged polyline with
// widths, an old-style polyline), lying outside (also in the boundary's
// notch, inside its bounding box), and inserts of a block with attributes
// inside and straddling the boundary.
// Usage: make_site_plan [OUTPUT.dxf]   (default: site_plan.dxf)
#include <cstdio>
#include <string>

#include "host.h"

namespace {

const double kDeg = 3.14159265358979323846 / 180.0;

AcDbDatabase* db() { return acdbHostApplicationServices()->workingDatabase(); }

AcDbObjectId linetype(const ACHAR* name) {
  acdbLoadLineTypeFile(name, L"acadiso.lin", db());
  AcDbLinetypeTable* t = nullptr;
  AcDbObjectId id;
  if (db()->getLinetypeTable(t, AcDb::kForRead) == Acad::eOk) {
    t->getAt(name, id);
    t->close();
  }
  return id;
}

AcDbObjectId addLayer(const ACHAR* name, int color, AcDbObjectId lt = AcDbObjectId()) {
  AcDbLayerTable* layers = nullptr;
  AcDbObjectId id;
  if (db()->getLayerTable(layers, AcDb::kForWrite) != Acad::eOk) return id;
  auto* rec = new AcDbLayerTableRecord();
  rec->setName(name);
  AcCmColor c;
  c.setColorIndex(static_cast<Adesk::UInt16>(color));
  rec->setColor(c);
  if (!lt.isNull()) rec->setLinetypeObjectId(lt);
  if (layers->add(id, rec) == Acad::eOk)
    rec->close();
  else
    delete rec;
  layers->close();
  return id;
}

AcDbObjectId addTextStyle(const ACHAR* name, const ACHAR* font) {
  AcDbTextStyleTable* styles = nullptr;
  AcDbObjectId id;
  if (db()->getTextStyleTable(styles, AcDb::kForWrite) != Acad::eOk) return id;
  auto* rec = new AcDbTextStyleTableRecord();
  rec->setName(name);
  rec->setFileName(font);
  if (styles->add(id, rec) == Acad::eOk)
    rec->close();
  else
    delete rec;
  styles->close();
  return id;
}

// Appends to model space on the layer and closes the entity.
AcDbObjectId add(AcDbEntity* ent, AcDbObjectId layer) {
  ent->setLayer(layer);
  AcDbBlockTableRecord* ms = nullptr;
  AcDbObjectId id;
  if (acdbOpenObject(ms, db()->currentSpaceId(), AcDb::kForWrite) == Acad::eOk) {
    ms->appendAcDbEntity(id, ent);
    ms->close();
  }
  if (id.isNull())
    delete ent;
  else
    ent->close();
  return id;
}

struct Vertex {
  double x, y, bulge, startWidth, endWidth;
};

AcDbPolyline* lwpolyline(std::initializer_list<Vertex> vertices, bool closed) {
  auto* pl = new AcDbPolyline();
  unsigned i = 0;
  for (const Vertex& v : vertices)
    pl->addVertexAt(i++, AcGePoint2d(v.x, v.y), v.bulge, v.startWidth, v.endWidth);
  pl->setClosed(closed);
  return pl;
}

AcDbText* text(double x, double y, const ACHAR* s, double height, AcDbObjectId style) {
  return new AcDbText(AcGePoint3d(x, y, 0), s, style, height);
}

// The lot marker: a circle with a cross, and two attributes (the lot number
// and its owner) to its right.
AcDbObjectId makeMarkerBlock(AcDbObjectId style) {
  AcDbBlockTable* bt = nullptr;
  AcDbObjectId id;
  if (db()->getBlockTable(bt, AcDb::kForWrite) != Acad::eOk) return id;
  auto* rec = new AcDbBlockTableRecord();
  rec->setName(L"LOT_MARKER");
  if (bt->add(id, rec) != Acad::eOk) {
    delete rec;
    bt->close();
    return AcDbObjectId();
  }
  bt->close();
  auto* lot = new AcDbAttributeDefinition(AcGePoint3d(2.5, 0.3, 0), L"0", L"LOT", L"Lot number", style);
  lot->setHeight(1.0);
  auto* owner = new AcDbAttributeDefinition(AcGePoint3d(2.5, -1.5, 0), L"", L"OWNER", L"Owner", style);
  owner->setHeight(1.0);
  AcDbEntity* parts[] = {new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.5),
                         new AcDbLine(AcGePoint3d(-2, 0, 0), AcGePoint3d(2, 0, 0)),
                         new AcDbLine(AcGePoint3d(0, -2, 0), AcGePoint3d(0, 2, 0)), lot, owner};
  for (AcDbEntity* part : parts) {
    part->setLayer(L"0");
    if (rec->appendAcDbEntity(part) == Acad::eOk)
      part->close();
    else
      delete part;
  }
  rec->close();
  return id;
}

void insertMarker(AcDbObjectId block, AcDbObjectId layer, double x, double y, double scale,
                  double rotationDeg, const ACHAR* lot, const ACHAR* owner) {
  auto* ref = new AcDbBlockReference(AcGePoint3d(x, y, 0), block);
  ref->setScaleFactors(AcGeScale3d(scale, scale, scale));
  ref->setRotation(rotationDeg * kDeg);
  AcDbObjectId refId = add(ref, layer);
  if (refId.isNull()) return;
  AcDbBlockReference* open = nullptr;
  if (acdbOpenObject(open, refId, AcDb::kForWrite) != Acad::eOk) return;
  AcDbBlockTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, block, AcDb::kForRead) == Acad::eOk) {
    for (const AcDbObjectId& id : rec->entityIds()) {
      AcDbAttributeDefinition* def = nullptr;
      if (acdbOpenObject(def, id, AcDb::kForRead) != Acad::eOk) continue;
      auto* attr = new AcDbAttribute();
      attr->setAttributeFromBlock(def, open->blockTransform());
      attr->setTextString(CString(def->tagConst()) == CString(L"LOT") ? lot : owner);
      def->close();
      open->appendAttribute(attr);
      attr->close();
    }
    rec->close();
  }
  open->close();
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "site_plan.dxf";

  AcDbObjectId site = addLayer(L"SITE", 8);
  AcDbObjectId roads = addLayer(L"ROADS", 1, linetype(L"CENTER"));
  AcDbObjectId buildings = addLayer(L"BUILDINGS", 5);
  AcDbObjectId green = addLayer(L"GREEN", 3);
  AcDbObjectId utilities = addLayer(L"UTILITIES", 4);
  AcDbObjectId notes = addLayer(L"NOTES", 7);
  AcDbObjectId markers = addLayer(L"MARKERS", 2);
  AcDbObjectId boundary = addLayer(L"BOUNDARY", 6);
  AcDbObjectId labels = addTextStyle(L"LABELS", L"romans.shx");
  AcDbObjectId hidden = linetype(L"HIDDEN");

  // The plot: encloses the boundary without meeting it (not selected).
  add(lwpolyline({{0, 0, 0, 0, 0}, {100, 0, 0, 0, 0}, {100, 80, 0, 0, 0}, {0, 80, 0, 0, 0}}, true), site);

  // The boundary: a U, its notch open to the top between x 40 and 60.
  add(lwpolyline({{10, 10, 0, 0, 0},
                  {90, 10, 0, 0, 0},
                  {90, 70, 0, 0, 0},
                  {60, 70, 0, 0, 0},
                  {60, 40, 0, 0, 0},
                  {40, 40, 0, 0, 0},
                  {40, 70, 0, 0, 0},
                  {10, 70, 0, 0, 0}},
                 true),
      boundary);

  // Roads: one crossing the whole boundary below the notch, one crossing it
  // four times through the notch, one outside above it.
  add(new AcDbLine(AcGePoint3d(0, 35, 0), AcGePoint3d(100, 35, 0)), roads);
  add(new AcDbLine(AcGePoint3d(0, 55, 0), AcGePoint3d(100, 55, 0)), roads);
  add(new AcDbLine(AcGePoint3d(0, 75, 0), AcGePoint3d(100, 77, 0)), roads);

  // Buildings: one wholly inside, one across the right edge.
  add(lwpolyline({{15, 15, 0, 0, 0}, {35, 15, 0, 0, 0}, {35, 28, 0, 0, 0}, {15, 28, 0, 0, 0}}, true),
      buildings);
  add(lwpolyline({{80, 45, 0, 0, 0}, {96, 45, 0, 0, 0}, {96, 52, 0, 0, 0}, {80, 52, 0, 0, 0}}, true),
      buildings);
  // A shed in the notch: inside the boundary's box, outside the boundary.
  add(lwpolyline({{44, 50, 0, 0, 0}, {56, 50, 0, 0, 0}, {56, 60, 0, 0, 0}, {44, 60, 0, 0, 0}}, true),
      buildings);

  // A driveway with widths and a bulged segment, entering from the left
  // edge and leaving into the notch.
  add(lwpolyline(
          {{2, 62, 0, 0.5, 1.0}, {25, 62, -0.4, 1.0, 1.5}, {50, 62, 0, 1.5, 1.5}, {50, 78, 0, 1.5, 0.5}},
          false),
      roads);

  // Green: a pond wholly inside, a tree outside, a round bed cut by the
  // right edge, an arc of hedge cut by the top edge and one inside.
  add(new AcDbCircle(AcGePoint3d(75, 25, 0), AcGeVector3d::kZAxis, 3), green);
  add(new AcDbCircle(AcGePoint3d(95, 5, 0), AcGeVector3d::kZAxis, 2), green);
  add(new AcDbCircle(AcGePoint3d(90, 20, 0), AcGeVector3d::kZAxis, 5), green);
  add(new AcDbArc(AcGePoint3d(25, 68, 0), 6, 0, 180 * kDeg), green);
  add(new AcDbArc(AcGePoint3d(70, 60, 0), 4, 90 * kDeg, 270 * kDeg), green);

  // A water main as an old-style polyline, crossing the bottom and the
  // right edge, drawn hidden.
  {
    AcGePoint3dArray pts;
    pts.append(AcGePoint3d(50, 2, 0));
    pts.append(AcGePoint3d(50, 30, 0));
    pts.append(AcGePoint3d(98, 30, 0));
    auto* main = new AcDb2dPolyline(AcDb::k2dSimplePoly, pts);
    main->setLinetype(hidden);
    add(main, utilities);
  }
  // A survey point and a short line inside.
  add(new AcDbPoint(AcGePoint3d(20, 45, 0)), utilities);
  add(new AcDbLine(AcGePoint3d(20, 50, 0), AcGePoint3d(30, 60, 0)), utilities);

  // Notes: inside, inside in Chinese, across the left edge, outside.
  add(text(16, 30, L"Building A", 2.0, labels), notes);
  add(text(66, 48, L"住宅楼 B", 2.5, labels), notes);
  add(text(2, 36.5, L"Main Road", 2.5, labels), notes);
  add(text(3, 76, L"North gate", 2.0, labels), notes);

  // Lot markers: inside, inside turned and scaled, straddling the left
  // edge, outside.
  AcDbObjectId marker = makeMarkerBlock(labels);
  insertMarker(marker, markers, 30, 45, 1.0, 0, L"12", L"Li Wei");
  insertMarker(marker, markers, 78, 62, 1.5, 30, L"14", L"王芳");
  insertMarker(marker, markers, 11, 45, 1.0, 0, L"11", L"Chen");
  insertMarker(marker, markers, 95, 75, 1.0, 0, L"15", L"Zhao");

  db()->setClayer(site);
  Acad::ErrorStatus es = db()->saveAs(CString::fromUtf8(out));
  if (es != Acad::eOk) {
    std::fprintf(stderr, "make_site_plan: cannot write %s: %s\n", out.c_str(),
                 CString(acadErrorStatusText(es)).toUtf8().c_str());
    return 1;
  }
  std::printf("wrote %s\n", out.c_str());
  return 0;
}
