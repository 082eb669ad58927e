// Polylines: creation, and reading and changing vertices.
#include "geometry/ArxPolyline.h"

#include <functional>

#include "entity/ArxEntity.h"
#include "frame/scoped_open_internal.h"

// Creates lightweight polylines in model space and reads or changes the points, bulges, widths and
// elevation of existing polylines. Lightweight polylines are reached by vertex index on the entity
// itself, old-style ones by walking separate vertex objects, so an operation usually has one
// method per kind and an "All" method that asks kindOf and forwards. The kind test closes the
// entity before the forwarded method opens it again in the mode it needs. Creation runs through
// buildPolyline, then property setters, then finish, which gives up the pointer.
VARNOX_DEFINE_UTILITY_CLASS(ArxPolyline)

using varnox::detail::ScopedOpen;
using varnox::detail::withOpen;

namespace {

// Drops z: (1, 2, 5) becomes (1, 2), and the height does not reach the new polyline in any other
// way.
AcGePoint2dArray to2d(const AcGePoint3dArray& pts) {
  AcGePoint2dArray out;
  for (int i = 0; i < pts.length(); ++i) out.append(AcGePoint2d(pts[i].x, pts[i].y));
  return out;
}

// Lets the bulge array be shorter than the vertex list: segments without an entry come out
// straight, and surplus entries are ignored.
double bulgeOr0(const AcGeDoubleArray& bulges, int i) { return i < bulges.length() ? bulges[i] : 0.0; }

// A new polyline of the vertices, in no database yet.
AcDbPolyline* buildPolyline(const AcGePoint2dArray& pts, const std::function<double(int)>& bulgeAt,
                            double width) {
  // The count only reserves room; the vertices themselves come from addVertexAt below.
  auto* pl = new AcDbPolyline(static_cast<unsigned int>(pts.length()));
  // Inserting at i appends, because exactly i vertices exist by then. Start and end width are
  // equal, so each segment has a constant width.
  for (int i = 0; i < pts.length(); ++i)
    pl->addVertexAt(static_cast<unsigned int>(i), pts[i], bulgeAt(i), width, width);
  return pl;
}

// Appends to model space, closes, and has the host draw the new polyline.
Acad::ErrorStatus finish(AcDbPolyline* pl, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  Acad::ErrorStatus es = ArxEntity::Arx_addToModelSpace(pl, id);
  // Has to follow the append, since closing an entity that no database took deletes it. It also
  // has to come before the reopening below, because an entity still open for write cannot be
  // opened for read. pl must not be used after this line.
  pl->close();
  if (es != Acad::eOk) id = AcDbObjectId::kNull;
  if (!id.isNull()) {
    ScopedOpen<AcDbPolyline> again(id, AcDb::kForRead);
    if (again) again->draw();
  }
  // The status is that of the append alone; whether the reopening or the drawing worked does not
  // show in it.
  return es;
}

// The vertex the iterator stands on, opened in mode (or, for a polyline in
// no database, the vertex object itself); null when it does not open.
// release() ends what vertexAt began.
template <typename V>
V* vertexAt(const AcDbObjectIterator* it, AcDb::OpenMode mode) {
  AcDbObjectId vid = it->objectId();
  // There is nothing to open here, so the mode plays no part, and the cast gives null for an
  // object of another class.
  if (vid.isNull()) return V::cast(it->entity());
  V* v = nullptr;
  return acdbOpenObject(v, vid, mode) == Acad::eOk ? v : nullptr;
}

template <typename V>
void release(const AcDbObjectIterator* it, V* v) {
  // Mirrors the test in vertexAt: a vertex without an identifier was not opened there and still
  // belongs to its polyline, so it must not be closed.
  if (!it->objectId().isNull()) v->close();
}

// Calls fn(vertex, count) for every vertex of the polyline that opens, in
// iterator order; count numbers the vertices that opened.
template <typename V, typename P, typename Fn>
void forEachVertex(const P* pl, AcDb::OpenMode mode, Fn fn) {
  // The iterator belongs to the caller, hence the delete at the end; fn must therefore not leave
  // by an exception.
  AcDbObjectIterator* it = pl->vertexIterator();
  int k = 0;
  for (it->start(); !it->done(); it->step()) {
    V* v = vertexAt<V>(it, mode);
    // Skips without advancing k, so the numbers passed to fn have no gaps. If the middle one of
    // three vertices does not open, the outer two get 0 and 1.
    if (v == nullptr) continue;
    // The vertex is open just for this call; fn must not keep the pointer.
    fn(v, k++);
    release(it, v);
  }
  delete it;
}

// Every vertex object, counted in iterator order whether it opens or not;
// at the count index it is opened for write and handed to fn.
template <typename V, typename P, typename Fn>
void atVertex(const P* pl, int index, Fn fn) {
  AcDbObjectIterator* it = pl->vertexIterator();
  int k = 0;
  for (it->start(); !it->done(); it->step(), ++k) {
    // Here k follows the position in the polyline, unlike the count in forEachVertex, so a vertex
    // that does not open still uses up its number. A negative index or one past the end matches
    // nothing, and fn is then not called.
    if (k != index) continue;
    V* v = vertexAt<V>(it, AcDb::kForWrite);
    if (v != nullptr) {
      fn(v);
      release(it, v);
    }
  }
  delete it;
}

// What kindOf can answer. The switches in the "All" methods treat kOther as "not handled here",
// which covers other entities as well as a polyline kind the caller did not list.
enum class Kind { kOther, kLight, k2d, k3d };

// The entity's kind by class, tested in the order given (0 ends the list);
// kOther also when it does not open.
Kind kindOf(AcDbObjectId id, Kind first, Kind second, Kind third = Kind::kOther) {
  // Closed again when the function returns, which lets the caller open the same entity for write
  // straight afterwards.
  ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
  if (!ent) return Kind::kOther;
  // A kOther entry, such as the default third argument, satisfies none of the three tests and is
  // passed over. A 3d polyline asked about with only k2d and kLight therefore gives kOther.
  for (Kind k : {first, second, third}) {
    bool is = (k == Kind::kLight && ent->isKindOf(AcDbPolyline::desc())) ||
              (k == Kind::k2d && ent->isKindOf(AcDb2dPolyline::desc())) ||
              (k == Kind::k3d && ent->isKindOf(AcDb3dPolyline::desc()));
    if (is) return k;
  }
  return Kind::kOther;
}

// The vertex-width rule shared by both families: for vertex k, the pair
// (start, end) from the array.
struct VertexWidths {
  // Held by reference, so the array must outlive this object.
  const AcGeDoubleArray& widths;
  // The last width taken from the array, carried from one call to the next; at() must therefore be
  // called for k = 0, 1, 2 and so on in order.
  double current = 0.0;
  void at(int k, double& start, double& end) {
    // Past the end of the array the start width stays at the last entry while the end width is 0.
    // For widths {1, 2} and four vertices the pairs are (1, 2), (2, 0), (2, 0), (2, 0); an empty
    // array gives (0, 0) throughout.
    if (k < widths.length()) current = widths[k];
    start = current;
    end = k + 1 < widths.length() ? widths[k + 1] : 0.0;
  }
};

}  // namespace

// ---- Creation --------------------------------------------------------------

AcDbObjectId ArxPolyline::Arx_CreatePolyine(AcGePoint3dArray pts, AcGeDoubleArray bulges) {
  return Arx_CreatePolyine(to2d(pts), bulges);
}

// The append status is dropped here; a null identifier is how the caller learns of a failure.
AcDbObjectId ArxPolyline::Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges) {
  AcDbPolyline* pl = buildPolyline(
      pts, [&](int i) { return bulgeOr0(bulges, i); }, 0.0);
  pl->setLinetype(L"Continuous", true);
  AcDbObjectId id;
  finish(pl, id);
  return id;
}

AcDbObjectId ArxPolyline::Arx_CreateClosePolyine(AcGePoint3dArray pts, AcGeDoubleArray bulges) {
  AcDbPolyline* pl = buildPolyline(
      to2d(pts), [&](int i) { return bulgeOr0(bulges, i); }, 0.0);
  pl->setLinetype(L"Continuous", true);
  // Closing adds the segment from the last vertex back to the first, so the points should not
  // repeat the first one. The bulge of the last vertex shapes that extra segment; in an open
  // polyline it has no segment to act on.
  pl->setClosed(true);
  AcDbObjectId id;
  finish(pl, id);
  return id;
}

int ArxPolyline::Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges, double width, CString layer,
                                   int closed, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  AcDbPolyline* pl = buildPolyline(
      pts, [&](int i) { return bulgeOr0(bulges, i); }, width);
  pl->setClosed(closed != 0);
  pl->setLayer(layer, true, false);
  pl->setLinetype(L"Continuous", true);
  // The result reflects the append only; the statuses of the property setters are not looked at.
  return finish(pl, id) == Acad::eOk ? 1 : 0;
}

int ArxPolyline::Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges, int colorIndex, double width,
                                   CString linetype, CString layer, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  AcDbPolyline* pl = buildPolyline(
      pts, [&](int i) { return bulgeOr0(bulges, i); }, width);
  pl->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  pl->setLinetype(linetype, true);
  pl->setLayer(layer, true, false);
  // This overload does not touch the closed flag, so the polyline stays open; the next one takes
  // the flag as an argument and is otherwise the same.
  return finish(pl, id) == Acad::eOk ? 1 : 0;
}

int ArxPolyline::Arx_CreatePolyine(AcGePoint2dArray pts, AcGeDoubleArray bulges, int colorIndex, double width,
                                   CString linetype, CString layer, int closed, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  AcDbPolyline* pl = buildPolyline(
      pts, [&](int i) { return bulgeOr0(bulges, i); }, width);
  pl->setColorIndex(static_cast<Adesk::UInt16>(colorIndex), true);
  pl->setLinetype(linetype, true);
  pl->setLayer(layer, true, false);
  pl->setClosed(closed != 0);
  return finish(pl, id) == Acad::eOk ? 1 : 0;
}

// One bulge serves all vertices, the last included, where it counts only if the polyline is
// closed. Two points with bulge 1 and closed non-zero give two half circles, a full ring. The
// linetype is left at the entity's default.
int ArxPolyline::Arx_CreatePolyine(AcGePoint2dArray pts, double bulge, double width, CString layer,
                                   int closed, AcDbObjectId& id) {
  id = AcDbObjectId::kNull;
  AcDbPolyline* pl = buildPolyline(
      pts, [&](int) { return bulge; }, width);
  pl->setClosed(closed != 0);
  pl->setLayer(layer, true, false);
  return finish(pl, id) == Acad::eOk ? 1 : 0;
}

// ---- Reading points and bulges ---------------------------------------------

int ArxPolyline::Arx_TakePolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
  // Emptied before the open, so a failed call cannot leave the points of an earlier one behind.
  pts.setLogicalLength(0);
  bulges.setLogicalLength(0);
  return withOpen<AcDbPolyline>(id, AcDb::kForRead, 0, [&](AcDbPolyline* pl) {
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
      AcGePoint3d p;
      double b = 0.0;
      pl->getPointAt(i, p);
      pl->getBulgeAt(i, b);
      // Appended in pairs: bulges[i] belongs to pts[i] and bends the segment that starts there.
      pts.append(p);
      bulges.append(b);
    }
    // A polyline with a single vertex gives 0, although that vertex is in the arrays.
    return pts.length() > 1 ? 1 : 0;
  });
}

int ArxPolyline::Arx_Take2dPolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
  pts.setLogicalLength(0);
  bulges.setLogicalLength(0);
  return withOpen<AcDb2dPolyline>(id, AcDb::kForRead, 0, [&](AcDb2dPolyline* pl) {
    // A vertex that does not open is missing from both arrays, so they stay parallel, but later
    // entries move down by one.
    forEachVertex<AcDb2dVertex>(pl, AcDb::kForRead, [&](AcDb2dVertex* v, int) {
      pts.append(v->position());
      bulges.append(v->bulge());
    });
    return pts.length() > 1 ? 1 : 0;
  });
}

int ArxPolyline::Arx_TakeAllPLinePtArr(AcDbObjectId id, AcGePoint3dArray& pts, AcGeDoubleArray& bulges) {
  // Cleared here too, because the default branch calls no reader that would do it.
  pts.setLogicalLength(0);
  bulges.setLogicalLength(0);
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Take2dPolylinePtArr(id, pts, bulges);
    case Kind::kLight:
      return Arx_TakePolylinePtArr(id, pts, bulges);
    // 3d polylines end up here as well, since their vertices carry no bulge.
    default:
      return 0;
  }
}

namespace {

// The world positions of a lightweight polyline's vertices, appended to
// pts. In a plan polyline (normal exactly +z) the world position of a
// vertex is its 2D point at the elevation; others go through the host's
// conversion vertex by vertex.
void appendLightweightPoints(const AcDbPolyline* pl, AcGePoint3dArray& pts) {
  const unsigned int n = pl->numVerts();
  // Reserves the final size once, so the appends below need not grow the buffer; the logical
  // length is unchanged.
  pts.setPhysicalLength(pts.length() + static_cast<int>(n));
  const AcGeVector3d normal = pl->normal();
  // The comparison can be exact: a normal that is off by a rounding error merely takes the slower
  // loop below, which works for any normal. A vertex (3, 4) at elevation 10 gives (3, 4, 10) here.
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0) {
    const double z = pl->elevation();
    for (unsigned int i = 0; i < n; ++i) {
      AcGePoint2d p;
      pl->getPointAt(i, p);
      pts.append(AcGePoint3d(p.x, p.y, z));
    }
    return;
  }
  for (unsigned int i = 0; i < n; ++i) {
    AcGePoint3d p;
    pl->getPointAt(i, p);
    pts.append(p);
  }
}

}  // namespace

int ArxPolyline::Arx_TakePolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts) {
  pts.setLogicalLength(0);
  return withOpen<AcDbPolyline>(id, AcDb::kForRead, 0, [&](AcDbPolyline* pl) {
    // Appends rather than replaces, which is why pts is emptied first.
    appendLightweightPoints(pl, pts);
    return pts.length() > 1 ? 1 : 0;
  });
}

int ArxPolyline::Arx_Take2dPolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts) {
  pts.setLogicalLength(0);
  return withOpen<AcDb2dPolyline>(id, AcDb::kForRead, 0, [&](AcDb2dPolyline* pl) {
    forEachVertex<AcDb2dVertex>(pl, AcDb::kForRead, [&](AcDb2dVertex* v, int) { pts.append(v->position()); });
    return pts.length() > 1 ? 1 : 0;
  });
}

int ArxPolyline::Arx_Take3dPolylinePtArr(AcDbObjectId id, AcGePoint3dArray& pts) {
  pts.setLogicalLength(0);
  return withOpen<AcDb3dPolyline>(id, AcDb::kForRead, 0, [&](AcDb3dPolyline* pl) {
    forEachVertex<AcDb3dPolylineVertex>(pl, AcDb::kForRead,
                                        [&](AcDb3dPolylineVertex* v, int) { pts.append(v->position()); });
    return pts.length() > 1 ? 1 : 0;
  });
}

int ArxPolyline::Arx_TakeAllPLinePtArr(AcDbObjectId id, AcGePoint3dArray& pts) {
  pts.setLogicalLength(0);
  // A lightweight polyline (the common boundary) is read in the one open
  // that finds its class.
  {
    ScopedOpen<AcDbEntity> ent(id, AcDb::kForRead);
    if (!ent) return 0;
    if (ent->isKindOf(AcDbPolyline::desc())) {
      pts.setLogicalLength(0);
      // The class test just above is what makes this static_cast valid.
      appendLightweightPoints(static_cast<AcDbPolyline*>(ent.get()), pts);
      return pts.length() > 1 ? 1 : 0;
    }
  }
  // The block above has ended and closed the entity, so the test and the chosen reader each open
  // it afresh.
  switch (kindOf(id, Kind::k3d, Kind::k2d, Kind::kLight)) {
    case Kind::k3d:
      return Arx_Take3dPolylinePtArr(id, pts);
    case Kind::k2d:
      return Arx_Take2dPolylinePtArr(id, pts);
    case Kind::kLight:
      return Arx_TakePolylinePtArr(id, pts);
    default:
      return 0;
  }
}

// ---- Reading widths --------------------------------------------------------

int ArxPolyline::Arx_TakePolylineWidthArr(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends) {
  starts.setLogicalLength(0);
  ends.setLogicalLength(0);
  return withOpen<AcDbPolyline>(id, AcDb::kForRead, 0, [&](AcDbPolyline* pl) {
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
      double s = 0.0, e = 0.0;
      pl->getWidthsAt(i, s, e);
      starts.append(s);
      ends.append(e);
    }
    // Gives 1 for any polyline that opened, however few vertices it has, unlike the point readers,
    // which want two.
    return 1;
  });
}

int ArxPolyline::Arx_Take2dPolylineWidthArr(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends) {
  starts.setLogicalLength(0);
  ends.setLogicalLength(0);
  return withOpen<AcDb2dPolyline>(id, AcDb::kForRead, 0, [&](AcDb2dPolyline* pl) {
    forEachVertex<AcDb2dVertex>(pl, AcDb::kForRead, [&](AcDb2dVertex* v, int) {
      starts.append(v->startWidth());
      ends.append(v->endWidth());
    });
    return 1;
  });
}

// Neither array is cleared here; when the entity is of neither kind they keep what the caller had
// in them.
int ArxPolyline::Arx_TakeAllPLineWidthArr(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends) {
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Take2dPolylineWidthArr(id, starts, ends);
    case Kind::kLight:
      return Arx_TakePolylineWidthArr(id, starts, ends);
    default:
      return 0;
  }
}

int ArxPolyline::Arx_GetPLWidth(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends) {
  return Arx_TakePolylineWidthArr(id, starts, ends);
}

int ArxPolyline::Arx_Get2dPLWidth(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends) {
  // Stricter than the method it calls: fewer than two vertices read gives 0, with the arrays still
  // holding what was found.
  return Arx_Take2dPolylineWidthArr(id, starts, ends) == 1 && starts.length() > 1 ? 1 : 0;
}

// Differs from Arx_TakeAllPLineWidthArr only for an old-style 2d polyline with fewer than two
// readable vertices, where this one gives 0 and the other 1.
int ArxPolyline::Arx_GetAllPLWidth(AcDbObjectId id, AcGeDoubleArray& starts, AcGeDoubleArray& ends) {
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Get2dPLWidth(id, starts, ends);
    case Kind::kLight:
      return Arx_GetPLWidth(id, starts, ends);
    default:
      return 0;
  }
}

// ---- Changing widths -------------------------------------------------------

int ArxPolyline::Arx_ChangePLWidth(AcDbObjectId id, double width) {
  return withOpen<AcDbPolyline>(id, AcDb::kForWrite, 0, [&](AcDbPolyline* pl) {
    for (unsigned int i = 0; i < pl->numVerts(); ++i) pl->setWidthsAt(i, width, width);
    return 1;
  });
}

int ArxPolyline::Arx_Change2dPLWidth(AcDbObjectId id, double width) {
  return withOpen<AcDb2dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb2dPolyline* pl) {
    // The widths are stored in the vertex objects, so each of them is opened for write in addition
    // to the polyline.
    forEachVertex<AcDb2dVertex>(pl, AcDb::kForWrite, [&](AcDb2dVertex* v, int) {
      v->setStartWidth(width);
      v->setEndWidth(width);
    });
    return 1;
  });
}

int ArxPolyline::Arx_ChangeAllPLWidth(AcDbObjectId id, double width) {
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Change2dPLWidth(id, width);
    case Kind::kLight:
      return Arx_ChangePLWidth(id, width);
    default:
      return 0;
  }
}

int ArxPolyline::Arx_ChangePLWidth(AcDbObjectId id, AcGeDoubleArray widths) {
  return withOpen<AcDbPolyline>(id, AcDb::kForWrite, 0, [&](AcDbPolyline* pl) {
    VertexWidths rule{widths};
    // Runs upwards from 0 because the rule carries its last width from vertex to vertex.
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
      double s = 0.0, e = 0.0;
      rule.at(static_cast<int>(i), s, e);
      pl->setWidthsAt(i, s, e);
    }
    return 1;
  });
}

int ArxPolyline::Arx_Change2dPLWidth(AcDbObjectId id, AcGeDoubleArray widths) {
  return withOpen<AcDb2dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb2dPolyline* pl) {
    VertexWidths rule{widths};
    // k counts opened vertices, so the rule sees consecutive numbers even if a vertex is skipped;
    // the widths then go to the next vertex that opens.
    forEachVertex<AcDb2dVertex>(pl, AcDb::kForWrite, [&](AcDb2dVertex* v, int k) {
      double s = 0.0, e = 0.0;
      rule.at(k, s, e);
      v->setStartWidth(s);
      v->setEndWidth(e);
    });
    return 1;
  });
}

int ArxPolyline::Arx_ChangeAllPLWidth(AcDbObjectId id, AcGeDoubleArray widths) {
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Change2dPLWidth(id, widths);
    case Kind::kLight:
      return Arx_ChangePLWidth(id, widths);
    default:
      return 0;
  }
}

int ArxPolyline::Arx_ChangePLWidth(AcDbObjectId id, AcGeDoubleArray starts, AcGeDoubleArray ends) {
  return withOpen<AcDbPolyline>(id, AcDb::kForWrite, 0, [&](AcDbPolyline* pl) {
    for (unsigned int i = 0; i < pl->numVerts(); ++i) {
      int k = static_cast<int>(i);
      // Both widths are set in one call, so a vertex needs an entry in both arrays. With three
      // starts and two ends, vertices 0 and 1 change and the rest keep their widths.
      if (k < starts.length() && k < ends.length()) pl->setWidthsAt(i, starts[k], ends[k]);
    }
    return 1;
  });
}

int ArxPolyline::Arx_Change2dPLWidth(AcDbObjectId id, AcGeDoubleArray starts, AcGeDoubleArray ends) {
  return withOpen<AcDb2dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb2dPolyline* pl) {
    forEachVertex<AcDb2dVertex>(pl, AcDb::kForWrite, [&](AcDb2dVertex* v, int k) {
      // The two widths are set separately here, so the arrays count independently: with three
      // starts and two ends, vertex 2 gets a new start width and keeps its end width.
      if (k < starts.length()) v->setStartWidth(starts[k]);
      if (k < ends.length()) v->setEndWidth(ends[k]);
    });
    return 1;
  });
}

int ArxPolyline::Arx_ChangeAllPLWidth(AcDbObjectId id, AcGeDoubleArray starts, AcGeDoubleArray ends) {
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Change2dPLWidth(id, starts, ends);
    case Kind::kLight:
      return Arx_ChangePLWidth(id, starts, ends);
    default:
      return 0;
  }
}

// ---- Changing one vertex, and the elevation --------------------------------

int ArxPolyline::Arx_SetPLBugle(AcDbObjectId id, int index, double bulge) {
  return withOpen<AcDbPolyline>(id, AcDb::kForWrite, 0, [&](AcDbPolyline* pl) {
    // An index outside the polyline changes nothing, yet the result is still 1: it says that the
    // polyline opened, not that a vertex was changed. The sign is tested first, so the cast sees
    // no negative value.
    if (index >= 0 && static_cast<unsigned int>(index) < pl->numVerts())
      pl->setBulgeAt(static_cast<unsigned int>(index), bulge);
    return 1;
  });
}

int ArxPolyline::Arx_Set2dPLBugle(AcDbObjectId id, int index, double bulge) {
  return withOpen<AcDb2dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb2dPolyline* pl) {
    // As in the lightweight version, an index that matches no vertex leaves the result at 1.
    atVertex<AcDb2dVertex>(pl, index, [&](AcDb2dVertex* v) { v->setBulge(bulge); });
    return 1;
  });
}

int ArxPolyline::Arx_SetAllPLBugle(AcDbObjectId id, int index, double bulge) {
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return Arx_Set2dPLBugle(id, index, bulge);
    case Kind::kLight:
      return Arx_SetPLBugle(id, index, bulge);
    default:
      return 0;
  }
}

int ArxPolyline::Arx_SetPLPoint(AcDbObjectId id, int index, AcGePoint3d pt) {
  return withOpen<AcDbPolyline>(id, AcDb::kForWrite, 0, [&](AcDbPolyline* pl) {
    // Only x and y are passed on; pt.z is ignored and the polyline keeps its elevation.
    if (index >= 0 && static_cast<unsigned int>(index) < pl->numVerts())
      pl->setPointAt(static_cast<unsigned int>(index), AcGePoint2d(pt.x, pt.y));
    return 1;
  });
}

int ArxPolyline::Arx_Set2dPLPoint(AcDbObjectId id, int index, AcGePoint3d pt) {
  return withOpen<AcDb2dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb2dPolyline* pl) {
    // The whole point goes to the vertex, z included, unlike in the lightweight version.
    atVertex<AcDb2dVertex>(pl, index, [&](AcDb2dVertex* v) { v->setPosition(pt); });
    return 1;
  });
}

int ArxPolyline::Arx_Set3dPLPoint(AcDbObjectId id, int index, AcGePoint3d pt) {
  return withOpen<AcDb3dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb3dPolyline* pl) {
    atVertex<AcDb3dPolylineVertex>(pl, index, [&](AcDb3dPolylineVertex* v) { v->setPosition(pt); });
    return 1;
  });
}

int ArxPolyline::Arx_SetAllPLPoint(AcDbObjectId id, int index, AcGePoint3d pt) {
  // Lists all three kinds, since a 3d polyline has vertex positions to set even though it has no
  // bulges or widths.
  switch (kindOf(id, Kind::k3d, Kind::k2d, Kind::kLight)) {
    case Kind::k3d:
      return Arx_Set3dPLPoint(id, index, pt);
    case Kind::k2d:
      return Arx_Set2dPLPoint(id, index, pt);
    case Kind::kLight:
      return Arx_SetPLPoint(id, index, pt);
    default:
      return 0;
  }
}

int ArxPolyline::Arx_SetAllPLElevation(AcDbObjectId id, double elevation) {
  // 3d polylines are left out and give 0: each of their vertices has its own z, so there is no
  // single elevation to set.
  switch (kindOf(id, Kind::k2d, Kind::kLight)) {
    case Kind::k2d:
      return withOpen<AcDb2dPolyline>(id, AcDb::kForWrite, 0, [&](AcDb2dPolyline* pl) {
        pl->setElevation(elevation);
        return 1;
      });
    case Kind::kLight:
      return withOpen<AcDbPolyline>(id, AcDb::kForWrite, 0, [&](AcDbPolyline* pl) {
        pl->setElevation(elevation);
        return 1;
      });
    default:
      return 0;
  }
}
