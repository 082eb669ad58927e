// Hatches: object and command paths, pattern scale and name, area and
// boundary recovery.
#include "spatial/ArxHatch.h"

#include <cmath>
#include <memory>
#include <vector>

#include "entity/ArxEntity.h"
#include "entity/ArxSystemVar.h"
#include "spatial/ArxLine.h"

// Creates hatches in two ways and reads areas and boundaries back from them. The direct way builds
// an AcDbHatch in memory, gives it a loop and appends it through addAndClose; the command way
// hands the entities to the host's hatch command and then picks up the drawing's last entity in
// takeLastHatch. The area is a signed sum of loop areas, where loopPoint and loopHolds settle the
// sign by nesting. The boundary is rebuilt loop by loop as new model space entities.
VARNOX_DEFINE_UTILITY_CLASS(ArxHatch)

namespace {

// A new hatch in the world XY plane with the properties every directly
// built hatch has, up to its colour.
AcDbHatch* newHatch() {
  auto* h = new AcDbHatch();
  h->setNormal(AcGeVector3d(0, 0, 1));
  h->setElevation(0.0);
  h->setAssociative(true);
  return h;
}

// Appends, closes (a hatch not in the drawing is deleted by its close) and
// answers 1 when it got an identifier.
int addAndClose(AcDbHatch* h, AcDbObjectId& id) {
  Acad::ErrorStatus es = ArxEntity::Arx_addToModelSpace(h, id);
  h->close();
  if (es != Acad::eOk) id.setNull();
  return es == Acad::eOk && !id.isNull() ? 1 : 0;
}

// A given color wins; colorIndex counts only when color is null.
int solidObject(AcDbObjectId ent, const AcCmColor* color, int colorIndex, AcDbObjectId& hatch) {
  hatch.setNull();
  if (ent.isNull()) return 0;
  AcDbHatch* h = newHatch();
  if (color)
    h->setColor(*color, true);
  else
    h->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  h->setPattern(AcDbHatch::kPreDefined, L"SOLID");
  h->setHatchStyle(AcDbHatch::kNormal);
  AcDbObjectIdArray ids;
  ids.append(ent);
  h->appendLoop(AcDbHatch::kExternal, ids);
  h->evaluateHatch(false);
  return addAndClose(h, hatch);
}

int patternObject(const AcDbObjectIdArray& ents, bool oneEntity, const CString& pattern, int colorIndex,
                  double scale, double angle, AcDbObjectId& hatch) {
  hatch.setNull();
  if (pattern.IsEmpty()) return 0;
  AcDbHatch* h = newHatch();
  h->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  // Scale and angle go in before setPattern, so that the pattern's line definitions are made with
  // both in place.
  h->setPatternScale(scale);
  h->setPatternAngle(angle);
  h->setPattern(AcDbHatch::kPreDefined, pattern);
  h->setHatchStyle(AcDbHatch::kNormal);
  // The status is carried along: the evaluation runs only if the loop was accepted, and the
  // pattern check only if the evaluation succeeded.
  Acad::ErrorStatus es = h->appendLoop(oneEntity ? AcDbHatch::kExternal : AcDbHatch::kDefault, ents);
  if (es == Acad::eOk) es = h->evaluateHatch(false);
  // A pattern the host does not have leaves the hatch without lines to
  // evaluate: that is a failure too.
  if (es == Acad::eOk && h->numPatternDefinitions() == 0 && !h->isSolidFill()) es = Acad::eInvalidInput;
  if (es != Acad::eOk) {
    if (es == Acad::eHatchTooDense) acutPrintf(L"\n实体的填充比例不正确!");
    delete h;
    return 0;
  }
  return addAndClose(h, hatch);
}

// A new selection set holding the entities; the caller frees it (isSet).
bool commandTarget(const AcDbObjectIdArray& ents, ads_name name, bool& isSet) {
  isSet = false;
  if (acedSSAdd(nullptr, nullptr, name) != RTNORM) return false;
  isSet = true;
  // An entity without an ads_name is passed over, so the set may hold fewer entities than ents, or
  // none, and the answer is still true.
  for (AcDbObjectId id : ents) {
    ads_name en;
    if (acdbGetAdsName(en, id) != Acad::eOk) continue;
    acedSSAdd(en, name, name);
  }
  return true;
}

// The drawing's last entity, recoloured when it is a hatch.
int takeLastHatch(const AcCmColor* color, int colorIndex, AcDbObjectId& hatch) {
  ads_name last;
  if (acdbEntLast(last) != RTNORM) return 0;
  AcDbObjectId id;
  if (acdbGetObjectId(id, last) != Acad::eOk) return 0;
  AcDbEntity* ent = nullptr;
  if (acdbOpenAcDbEntity(ent, id, AcDb::kForWrite) != Acad::eOk) return 0;
  int ok = 0;
  if (ent->isKindOf(AcDbHatch::desc())) {
    if (color)
      ent->setColor(*color, true);
    else
      ent->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
    hatch = id;
    ok = 1;
  }
  ent->close();
  return ok;
}

int solidCommand(const AcDbObjectIdArray& ents, bool oneEntity, const AcCmColor* color, int colorIndex,
                 AcDbObjectId& hatch) {
  hatch.setNull();
  if (ents.isEmpty() || (oneEntity && ents[0].isNull())) return 0;
  int echo = 0;
  int hadEcho = ArxSystemVar::Arx_getSysVar(L"CMDECHO", echo);
  // Keeps the command's prompts off the command line. From here on the branches fall through to
  // the restoring line at the end instead of returning early.
  ArxSystemVar::Arx_setSysVar(L"CMDECHO", 0);
  int ok = 0;
  if (oneEntity) {
    ads_name en;
    if (acdbGetAdsName(en, ents[0]) == Acad::eOk) {
      acedCommand(RTSTR, L"_HATCH", RTSTR, L"SOLID", RTENAME, en, RTSTR, L"", RTNONE);
      ok = takeLastHatch(color, colorIndex, hatch);
    }
  } else {
    ads_name ss;
    bool isSet = false;
    if (commandTarget(ents, ss, isSet)) {
      acedCommand(RTSTR, L"_HATCH", RTSTR, L"SOLID", RTPICKS, ss, RTSTR, L"", RTNONE);
      if (isSet) acedSSFree(ss);
      ok = takeLastHatch(color, colorIndex, hatch);
    }
  }
  // Put back only if it was read, as echo would otherwise still hold its initial 0.
  if (hadEcho) ArxSystemVar::Arx_setSysVar(L"CMDECHO", echo);
  return ok;
}

// The edges joined into one curve, moved so that the loop starts at the
// origin.
AcGeCompositeCurve2d localChain(const AcGeVoidPointerArray& edges) {
  // The list must hold at least one curve; both callers test for that first.
  const auto* first = static_cast<const AcGeCurve2d*>(edges[0]);
  AcGeInterval iv;
  first->getInterval(iv);
  // Moves the start of the first edge to (0, 0): if it lies at (500000, 300000), a vertex at
  // (500010, 300000) becomes (10, 0).
  AcGeMatrix2d toLocal = AcGeMatrix2d::translation(AcGePoint2d::kOrigin - first->evalPoint(iv.lowerBound()));
  AcArray<AcGeCurve2d*> list;
  for (void* e : edges) {
    // Copies are moved, not the edges themselves, because loopPoint still evaluates edges[0] in
    // its own coordinates after this call.
    AcGeCurve2d* c = static_cast<const AcGeCurve2d*>(e)->copyCurve();
    c->transformBy(toLocal);
    list.append(c);
  }
  AcGeCompositeCurve2d chain(list);
  for (AcGeCurve2d* c : list) delete c;
  return chain;
}

// The area of one loop from its own geometry (exact for lines and arcs).
double loopArea(const AcDbHatch* h, int i, bool& isPolyline, Adesk::Int32& type) {
  AcGePoint2dArray verts;
  AcGeDoubleArray bulges;
  type = h->loopTypeAt(i);
  isPolyline = (type & AcDbHatch::kPolyline) != 0;
  // If the polyline form cannot be read, the edge form below is tried.
  if (isPolyline && h->getLoopAt(i, type, verts, bulges) == Acad::eOk) {
    // A temporary closed polyline of the loop, never in the drawing.
    AcDbPolyline pl;
    // A bulge list shorter than the vertex list is ignored as a whole and the segments become
    // straight. A bulge is the tangent of a quarter of the arc's angle, so 0 is a straight segment
    // and 1 a half circle.
    bool withBulges = bulges.length() >= verts.length();
    for (int k = 0; k < verts.length(); ++k)
      pl.addVertexAt(static_cast<unsigned int>(k), verts[k], withBulges ? bulges[k] : 0.0, -1.0, -1.0);
    pl.setClosed(true);
    double a = 0.0;
    pl.getArea(a);
    // The sign only tells the direction in which the loop runs; whether it adds or subtracts is
    // settled by nesting in Arx_CalAreaOfHatch.
    return std::fabs(a);
  }
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  if (h->getLoopAt(i, type, edges, types) != Acad::eOk || edges.isEmpty()) return 0.0;
  // The composite of the edges about the loop's first point: far from the
  // origin the area's terms would cancel.
  AcGeCompositeCurve2d chain = localChain(edges);
  AcGeInterval iv;
  chain.getInterval(iv);
  double lo = iv.lowerBound(), hi = iv.upperBound(), a = 0.0;
  chain.area(lo, hi, a);
  return std::fabs(a);
}

// Whether p lies inside loop j (its curves flattened finely).
bool loopHolds(const AcDbHatch* h, int j, const AcGePoint2d& p) {
  Adesk::Int32 type = 0;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  if (h->getLoopAt(j, type, edges, types) != Acad::eOk) return false;
  std::vector<AcGePoint2d> ring;
  for (void* e : edges) {
    const auto* c = static_cast<const AcGeCurve2d*>(e);
    AcGePoint2dArray pts;
    // Two points give a straight edge exactly; other curves become 255 chords.
    c->getSamplePoints(c->type() == AcGe::kLineSeg2d ? 2 : 256, pts);
    for (const AcGePoint2d& q : pts) ring.push_back(q);
  }
  bool in = false;
  // Even-odd rule: a ray from p towards +x toggles the answer at each side it crosses. For the
  // square from (0, 0) to (4, 4) and p = (1, 1) the side x = 4 toggles and the side x = 0 does
  // not, so the result is true. With an empty ring size() - 1 wraps, but the loop is not entered
  // and b is not used.
  for (size_t a = 0, b = ring.size() - 1; a < ring.size(); b = a++) {
    // One end must lie strictly above p and the other not, so a ray through a vertex does not
    // count a crossing twice. Horizontal sides drop out, which keeps the divisor below from being
    // zero.
    if ((ring[a].y > p.y) != (ring[b].y > p.y)) {
      double x = ring[a].x + (p.y - ring[a].y) * (ring[b].x - ring[a].x) / (ring[b].y - ring[a].y);
      if (p.x < x) in = !in;
    }
  }
  return in;
}

// A point just inside loop i, beside the middle of its first edge (loops
// may share edges).
bool loopPoint(const AcDbHatch* h, int i, AcGePoint2d& p) {
  Adesk::Int32 type = 0;
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  if (h->getLoopAt(i, type, edges, types) != Acad::eOk || edges.isEmpty()) return false;
  AcGeCompositeCurve2d chain = localChain(edges);
  AcGeInterval all;
  chain.getInterval(all);
  // The area's sign and the box's diagonal do not change when the loop is moved, so they can be
  // taken from the moved chain and applied to the unmoved edge.
  double signedArea = 0.0;
  chain.area(all.lowerBound(), all.upperBound(), signedArea);
  AcGeExtents2d box = chain.boundBlock();
  double size = (box.maxPoint() - box.minPoint()).length();
  const auto* c = static_cast<const AcGeCurve2d*>(edges[0]);
  AcGeInterval iv;
  c->getInterval(iv);
  AcGeVector2dArray der;
  p = c->evalPoint(0.5 * (iv.lowerBound() + iv.upperBound()), 1, der);
  if (!der.isEmpty() && der[0].length() > 0.0) {
    // The tangent turned a quarter to the left. A counterclockwise loop, with positive area, has
    // its inside on the left, a clockwise one on the right. With tangent (1, 0), positive area and
    // a diagonal of 100, left is (0, 1) and p moves up by 0.0001.
    AcGeVector2d left(-der[0].y / der[0].length(), der[0].x / der[0].length());
    p = p + left * ((signedArea >= 0.0 ? 1.0 : -1.0) * 1e-6 * size);
  }
  return true;
}

}  // namespace

int ArxHatch::Arx_HatchEntUseColor(AcDbObjectId ent, int colorIndex, AcDbObjectId& hatch) {
  return solidObject(ent, nullptr, colorIndex, hatch);
}
int ArxHatch::Arx_HatchEntUseColor(AcDbObjectId ent, AcCmColor color, AcDbObjectId& hatch) {
  return solidObject(ent, &color, 0, hatch);
}
int ArxHatch::Arx_HatchEntUsePattern(AcDbObjectId ent, CString pattern, double scale, double angle,
                                     AcDbObjectId& hatch) {
  AcDbObjectIdArray ids;
  ids.append(ent);
  return patternObject(ids, true, pattern, 7, scale, angle, hatch);
}
int ArxHatch::Arx_HatchEntUsePattern(AcDbObjectId ent, CString pattern, int colorIndex, double scale,
                                     double angle, AcDbObjectId& hatch) {
  AcDbObjectIdArray ids;
  ids.append(ent);
  return patternObject(ids, true, pattern, colorIndex, scale, angle, hatch);
}
int ArxHatch::Arx_HatchEntUsePattern(AcDbObjectIdArray ents, CString pattern, double scale, double angle,
                                     AcDbObjectId& hatch) {
  return patternObject(ents, false, pattern, 7, scale, angle, hatch);
}

int ArxHatch::Arx_HatchEntUseColor2(AcDbObjectId ent, int colorIndex, AcDbObjectId& hatch) {
  AcDbObjectIdArray ids;
  ids.append(ent);
  return solidCommand(ids, true, nullptr, colorIndex, hatch);
}
int ArxHatch::Arx_HatchEntArrUseColor(AcDbObjectIdArray ents, int colorIndex, AcDbObjectId& hatch) {
  return solidCommand(ents, false, nullptr, colorIndex, hatch);
}
int ArxHatch::Arx_HatchEntArrUseColor(AcDbObjectIdArray ents, AcCmColor color, AcDbObjectId& hatch) {
  return solidCommand(ents, false, &color, 0, hatch);
}
int ArxHatch::Arx_HatchEntArrUsePattern(AcDbObjectIdArray ents, CString pattern, double scale, double angle,
                                        int colorIndex, AcDbObjectId& hatch) {
  hatch.setNull();
  if (ents.isEmpty()) return 0;
  ads_name ss;
  bool isSet = false;
  if (!commandTarget(ents, ss, isSet)) return 0;
  acedCommand(RTSTR, L"HATCH", RTSTR, static_cast<const ACHAR*>(pattern), RTREAL, scale, RTREAL, angle,
              RTPICKS, ss, RTSTR, L"", RTNONE);
  if (isSet) acedSSFree(ss);
  return takeLastHatch(nullptr, colorIndex, hatch);
}

int ArxHatch::Arx_SetHatchScale(AcDbObjectId hatch, double scale) {
  AcDbHatch* h = nullptr;
  if (acdbOpenObject(h, hatch, AcDb::kForWrite) != Acad::eOk) return 0;
  int ok = h->setPatternScale(scale) == Acad::eOk ? 1 : 0;
  h->close();
  return ok;
}

int ArxHatch::Arx_GetHatchPatternName(AcDbObjectId hatch, CString& name) {
  name = L"";
  AcDbHatch* h = nullptr;
  if (acdbOpenObject(h, hatch, AcDb::kForRead) != Acad::eOk) return 0;
  name = h->patternName();
  h->close();
  return 1;
}

int ArxHatch::Arx_CalAreaOfHatch(AcDbObjectId hatch, double& area) {
  area = 0.0;
  AcDbHatch* h = nullptr;
  if (acdbOpenObject(h, hatch, AcDb::kForRead) != Acad::eOk) return 0;
  int n = h->numLoops();
  std::vector<double> areas(static_cast<size_t>(n));
  std::vector<AcGePoint2d> probes(static_cast<size_t>(n));
  std::vector<bool> probed(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    bool poly = false;
    Adesk::Int32 type = 0;
    areas[static_cast<size_t>(i)] = loopArea(h, i, poly, type);
    if (poly && type == 22) acutPrintf(L"\n此填充图案面积计算可能不正确!");
    probed[static_cast<size_t>(i)] = loopPoint(h, i, probes[static_cast<size_t>(i)]);
  }
  // Islands subtract, islands within them add again: by how deep a loop
  // lies among the others.
  for (int i = 0; i < n; ++i) {
    // For a loop of area 100, one of 20 inside it and one of 5 inside that, the depths are 0, 1
    // and 2 and the sum is 100 - 20 + 5 = 85. A single loop, or one without a probe point, stays
    // at depth 0 and is added.
    int depth = 0;
    if (n > 1 && probed[static_cast<size_t>(i)])
      for (int j = 0; j < n; ++j)
        if (j != i && loopHolds(h, j, probes[static_cast<size_t>(i)])) ++depth;
    area += depth % 2 == 0 ? areas[static_cast<size_t>(i)] : -areas[static_cast<size_t>(i)];
  }
  // When the loops yield practically nothing, the associated boundary objects are asked. Their
  // areas are added as absolute values without regard to nesting, and an object that does not open
  // as a curve is skipped.
  if (area < 1e-6) {
    AcDbObjectIdArray assoc;
    h->getAssocObjIds(assoc);
    for (AcDbObjectId id : assoc) {
      AcDbCurve* c = nullptr;
      if (acdbOpenObject(c, id, AcDb::kForRead) != Acad::eOk) continue;
      double a = 0.0;
      if (c->getArea(a) == Acad::eOk) area += std::fabs(a);
      c->close();
    }
  }
  h->close();
  return 1;
}

int ArxHatch::Arx_GetBoundOfHatch(AcDbObjectId hatch, AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  AcDbHatch* h = nullptr;
  if (acdbOpenObject(h, hatch, AcDb::kForWrite) != Acad::eOk) return 0;
  // Takes over the entity: it is closed whether or not the append worked, as in addAndClose, and
  // only an appended one is listed in ids.
  auto add = [&](AcDbEntity* e) {
    AcDbObjectId id;
    if (ArxEntity::Arx_addToModelSpace(e, id) == Acad::eOk && !id.isNull()) ids.append(id);
    e->close();
  };
  for (int i = 0; i < h->numLoops(); ++i) {
    Adesk::Int32 type = h->loopTypeAt(i);
    if (type & AcDbHatch::kPolyline) {
      AcGePoint2dArray verts;
      AcGeDoubleArray bulges;
      if (h->getLoopAt(i, type, verts, bulges) != Acad::eOk) continue;
      while (bulges.length() < verts.length()) bulges.append(0.0);
      auto* pl = new AcDbPolyline();
      for (int k = 0; k < verts.length(); ++k)
        pl->addVertexAt(static_cast<unsigned int>(k), verts[k], bulges[k], 0.0, 0.0);
      pl->setLinetype(L"Continuous");
      add(pl);
      continue;
    }
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    if (h->getLoopAt(i, type, edges, types) != Acad::eOk) continue;
    for (int k = 0; k < edges.length(); ++k) {
      const auto* c = static_cast<const AcGeCurve2d*>(edges[k]);
      // The edge type given by the hatch and the curve's own type must agree before the cast; an
      // edge that fits none of the branches is skipped.
      if (types[k] == AcDbHatch::kLine && c->type() == AcGe::kLineSeg2d) {
        const auto* s = static_cast<const AcGeLineSeg2d*>(c);
        AcDbObjectId id = ArxLine::Arx_CreateLine(s->startPoint(), s->endPoint());
        if (!id.isNull()) ids.append(id);
      } else if (types[k] == AcDbHatch::kCirArc && c->type() == AcGe::kCircArc2d) {
        const auto* a = static_cast<const AcGeCircArc2d*>(c);
        AcGePoint3d centre(a->center().x, a->center().y, 0.0);
        // A full circle starts and ends at the same point, so the two angles taken below could not
        // describe it.
        if (a->isClosed()) {
          add(new AcDbCircle(centre, AcGeVector3d::kZAxis, a->radius()));
        } else {
          ads_point c0 = {centre.x, centre.y, 0.0};
          ads_point p0 = {a->startPoint().x, a->startPoint().y, 0.0},
                    p1 = {a->endPoint().x, a->endPoint().y, 0.0};
          // AcDbArc runs counterclockwise from its start angle, so a clockwise edge swaps its
          // ends. Clockwise from 0 to pi/2 covers three quarters of the circle, the same part as
          // counterclockwise from pi/2 to 0.
          double sa = acutAngle(c0, p0), ea = acutAngle(c0, p1);
          add(a->isClockWise() ? new AcDbArc(centre, a->radius(), ea, sa)
                               : new AcDbArc(centre, a->radius(), sa, ea));
        }
      } else if (types[k] == AcDbHatch::kEllArc && c->type() == AcGe::kEllipArc2d) {
        const auto* e = static_cast<const AcGeEllipArc2d*>(c);
        // AcDbEllipse expects a major axis vector as long as the major radius, and the minor
        // radius as a ratio of it: radii 10 and 4 give a length of 10 and a ratio of 0.4. The
        // ratio 1.0 avoids dividing by a zero radius.
        AcGeVector3d major(e->majorAxis().x * e->majorRadius(), e->majorAxis().y * e->majorRadius(), 0.0);
        double ratio = e->majorRadius() > 0 ? e->minorRadius() / e->majorRadius() : 1.0;
        add(new AcDbEllipse(AcGePoint3d(e->center().x, e->center().y, 0.0), AcGeVector3d::kZAxis, major,
                            ratio, e->startAng(), e->endAng()));
      }
    }
  }
  h->close();
  return 1;
}
