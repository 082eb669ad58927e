// Polylines: creation and reading and changing vertices of the three kinds.
#include <gtest/gtest.h>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"

namespace {

// Checks creating, reading and changing lightweight, 2d and 3d polylines through ArxPolyline,
// where 1 means done and 0 refused. Each test puts entities into the drawing with the add helpers,
// passes their identifiers to the function under test, and reads the result back through shapeOf,
// the ArxPolyline readers or the opened entity. Anything opened directly must be closed before the
// next call that needs it. Functions with All in their name are tried on several polyline classes,
// the others on their own family.
class PolylineTest : public HostTest {
 protected:
  AcDbObjectId addLight(const AcGePoint2dArray& pts, bool closed = false, double elevation = 0.0) {
    auto* pl = new AcDbPolyline();
    for (int i = 0; i < pts.length(); ++i) pl->addVertexAt(i, pts[i]);
    pl->setClosed(closed);
    pl->setElevation(elevation);
    return append(pl);
  }
  // The bulges come by value so that a temporary argument becomes a local array whose address the
  // constructor can take. An empty array gives straight segments.
  AcDbObjectId add2d(const AcGePoint3dArray& pts, AcGeDoubleArray bulges, bool closed = false) {
    return append(new AcDb2dPolyline(AcDb::k2dSimplePoly, pts, 0.0, closed, 0.0, 0.0, &bulges));
  }
  AcDbObjectId add3d(const AcGePoint3dArray& pts) {
    return append(new AcDb3dPolyline(AcDb::k3dSimplePoly, pts, false));
  }
  static AcGePoint2dArray square() {
    return AcGePoint2dArray{AcGePoint2d(0, 0), AcGePoint2d(4, 0), AcGePoint2d(4, 4), AcGePoint2d(0, 4)};
  }
  // The same corners as square, so results from the polyline families can be compared index by
  // index.
  static AcGePoint3dArray square3d() {
    return AcGePoint3dArray{AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), AcGePoint3d(4, 4, 0),
                            AcGePoint3d(0, 4, 0)};
  }
  // Vertex count, closed flag, bulges and widths of a lightweight polyline.
  struct Shape {
    // Stays -1 when the entity cannot be opened, which no real polyline reports, so a failed read
    // shows up in the vertex count check.
    int verts = -1;
    bool closed = false;
    AcGeDoubleArray bulges, starts, ends;
    CString layer, linetype;
  };
  // Copies everything out and closes the polyline before returning, so the test can go on to
  // change it.
  Shape shapeOf(AcDbObjectId id) {
    Shape s;
    AcDbPolyline* pl = nullptr;
    if (acdbOpenObject(pl, id, AcDb::kForRead) != Acad::eOk) return s;
    s.verts = static_cast<int>(pl->numVerts());
    s.closed = pl->isClosed();
    for (int i = 0; i < s.verts; ++i) {
      double b, w0, w1;
      pl->getBulgeAt(i, b);
      pl->getWidthsAt(i, w0, w1);
      s.bulges.append(b);
      s.starts.append(w0);
      s.ends.append(w1);
    }
    // layer and linetype hand out strings that the caller must free; they are copied into the
    // CString members first and released below.
    ACHAR* layer = pl->layer();
    ACHAR* linetype = pl->linetype();
    s.layer = layer;
    s.linetype = linetype;
    acutDelString(layer);
    acutDelString(linetype);
    pl->close();
    return s;
  }
};

TEST_F(PolylineTest, CreationOverloadsSetWhatTheyName) {
  // The layer must exist before a polyline can be put on it by name.
  addLayer(L"Walls");
  AcGePoint3dArray pts{AcGePoint3d(0, 0, 7), AcGePoint3d(2, 0, 7), AcGePoint3d(2, 2, 7)};
  // Empties the log so that what it holds further down comes from the creation that follows.
  vxhost::clearDrawLog();
  AcDbObjectId open = ArxPolyline::Arx_CreatePolyine(pts, AcGeDoubleArray{1.0});
  ASSERT_FALSE(open.isNull());
  Shape s = shapeOf(open);
  // Three vertices although one bulge was given: the points set the count, and the bulge array is
  // filled up with 0.
  EXPECT_EQ(s.verts, 3);
  EXPECT_FALSE(s.closed);
  EXPECT_EQ(s.bulges, (AcGeDoubleArray{1.0, 0.0, 0.0}));  // missing bulges count as 0
  EXPECT_EQ(s.starts, (AcGeDoubleArray{0.0, 0.0, 0.0}));
  EXPECT_EQ(s.linetype, CString(L"Continuous"));
  // The z of the input is dropped: the vertices lie at elevation 0.
  AcGePoint3dArray back;
  ASSERT_EQ(ArxPolyline::Arx_TakePolylinePtArr(open, back), 1);
  EXPECT_EQ(back[1], AcGePoint3d(2, 0, 0));
  // The new polyline was drawn once it was in the drawing.
  ASSERT_FALSE(vxhost::drawLog().empty());
  EXPECT_EQ(vxhost::drawLog().back().id, open);

  Shape closed = shapeOf(ArxPolyline::Arx_CreateClosePolyine(square3d(), AcGeDoubleArray()));
  EXPECT_EQ(closed.verts, 4);
  EXPECT_TRUE(closed.closed);

  AcDbObjectId id;
  // The two numbers are told apart by position alone: 0.5 is the bulge and 2.0 the width. A single
  // bulge goes to each vertex, whereas an array entry goes to its own vertex.
  ASSERT_EQ(ArxPolyline::Arx_CreatePolyine(square(), 0.5, 2.0, CString(L"Walls"), 1, id), 1);
  s = shapeOf(id);
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(s.bulges, (AcGeDoubleArray{0.5, 0.5, 0.5, 0.5}));
  EXPECT_EQ(s.ends, (AcGeDoubleArray{2.0, 2.0, 2.0, 2.0}));
  EXPECT_EQ(s.layer, CString(L"Walls"));
  EXPECT_EQ(s.linetype, CString(L"ByLayer"));  // this overload sets no linetype

  // The order here is bulges, colour index 3, width 1.5, linetype, layer and closed flag. Linetype
  // and layer are both strings, so swapping them would still compile.
  ASSERT_EQ(ArxPolyline::Arx_CreatePolyine(square(), AcGeDoubleArray{0.2}, 3, 1.5, CString(L"Continuous"),
                                           CString(L"Walls"), 1, id),
            1);
  s = shapeOf(id);
  EXPECT_TRUE(s.closed);
  EXPECT_EQ(s.starts, (AcGeDoubleArray{1.5, 1.5, 1.5, 1.5}));
  AcDbEntity* ent = nullptr;
  ASSERT_EQ(acdbOpenAcDbEntity(ent, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(ent->colorIndex(), 3);
  ent->close();

  ASSERT_EQ(ArxPolyline::Arx_CreatePolyine(square(), AcGeDoubleArray(), 1.0, CString(L"Walls"), 0, id), 1);
  s = shapeOf(id);
  EXPECT_FALSE(s.closed);
  // No linetype was passed, yet this overload sets Continuous, unlike the single-bulge one above,
  // which leaves ByLayer.
  EXPECT_EQ(s.linetype, CString(L"Continuous"));
  EXPECT_EQ(s.layer, CString(L"Walls"));
}

TEST_F(PolylineTest, ReadersTakeTheirFamilyOnly) {
  AcDbObjectId one = addLight(AcGePoint2dArray{AcGePoint2d(1, 1)});
  AcDbObjectId sq = addLight(square(), true, 3.0);
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbObjectId old = add2d(square3d(), AcGeDoubleArray{0.0, 0.5, 0.0, 0.0}, true);
  AcDbObjectId three = add3d(AcGePoint3dArray{AcGePoint3d(0, 0, 1), AcGePoint3d(1, 2, 3)});

  // Both arrays start with a marker value, so a reader that failed to empty them would be noticed.
  AcGePoint3dArray pts{AcGePoint3d(9, 9, 9)};
  AcGeDoubleArray bulges{9.0};
  // One vertex is too few for an answer of 1, but the array then holds that vertex instead of the
  // marker. A caller must look at the return value, not at the length.
  EXPECT_EQ(ArxPolyline::Arx_TakePolylinePtArr(one, pts, bulges), 0);
  EXPECT_EQ(pts.length(), 1);  // what was read stays
  EXPECT_EQ(ArxPolyline::Arx_TakePolylinePtArr(line, pts, bulges), 0);
  EXPECT_TRUE(pts.isEmpty());
  EXPECT_TRUE(bulges.isEmpty());

  // A closed square: four points, first not repeated, world points with the
  // elevation.
  ASSERT_EQ(ArxPolyline::Arx_TakePolylinePtArr(sq, pts, bulges), 1);
  EXPECT_EQ(pts.length(), 4);
  EXPECT_EQ(bulges.length(), 4);
  // The polyline was made with elevation 3, which comes back as the z of its points.
  EXPECT_EQ(pts[2], AcGePoint3d(4, 4, 3));

  // The 2d polyline is closed as well, and its first point is not repeated either: four points and
  // four bulges.
  ASSERT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(old, pts, bulges), 1);
  EXPECT_EQ(pts.length(), 4);
  EXPECT_EQ(bulges, (AcGeDoubleArray{0.0, 0.5, 0.0, 0.0}));
  EXPECT_EQ(ArxPolyline::Arx_Take2dPolylinePtArr(sq, pts, bulges), 0);  // wrong family

  // 3d polylines: only the point-only All form takes them.
  EXPECT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(three, pts, bulges), 0);
  // The form with bulges refuses the same entity just above; the two-argument form reads it with
  // each point's own z.
  ASSERT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(three, pts), 1);
  EXPECT_EQ(pts, (AcGePoint3dArray{AcGePoint3d(0, 0, 1), AcGePoint3d(1, 2, 3)}));
  ASSERT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(old, pts), 1);
  EXPECT_EQ(pts.length(), 4);
  EXPECT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(line, pts), 0);
}

// The point readers of any polyline empty their outputs first, also when
// they answer 0 for an entity they do not read (a line, a 3d polyline where
// bulges are asked for, an erased entity, the null identifier).
TEST_F(PolylineTest, AllPointReadersEmptyTheirOutputsOnFailure) {
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  AcDbObjectId three = add3d(AcGePoint3dArray{AcGePoint3d(0, 0, 1), AcGePoint3d(1, 2, 3)});
  AcDbObjectId erased = addLight(square());
  // The identifier is still not null after this, so the case differs from the null one in the
  // table: it names an entity that is no longer there to open.
  ArxEntity::Arx_EraseEntity(erased);
  const struct {
    const char* name;
    AcDbObjectId id;
    // True for the 3d polyline, where the two-argument form succeeds and the failure checks at the
    // end of the loop would not hold.
    bool pointsOnly;  // the two-argument form reads it
  } ids[] = {{"line", line, false},
             {"3d polyline", three, true},
             {"erased", erased, false},
             {"null", AcDbObjectId(), false}};
  for (const auto& e : ids) {
    SCOPED_TRACE(e.name);
    // Fresh markers for each entity, so one case cannot hide what another leaves behind.
    AcGePoint3dArray pts{AcGePoint3d(9, 9, 9)};
    AcGeDoubleArray bulges{9.0};
    EXPECT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(e.id, pts, bulges), 0);
    EXPECT_TRUE(pts.isEmpty());
    EXPECT_TRUE(bulges.isEmpty());
    if (e.pointsOnly) continue;
    // The call above has emptied the array, so it needs a marker again before the second form is
    // tried.
    pts.append(AcGePoint3d(9, 9, 9));
    EXPECT_EQ(ArxPolyline::Arx_TakeAllPLinePtArr(e.id, pts), 0);
    EXPECT_TRUE(pts.isEmpty());
  }
}

TEST_F(PolylineTest, WidthRulesOfBothFamilies) {
  AcDbObjectId light = addLight(square());
  AcDbObjectId old = add2d(square3d(), AcGeDoubleArray());
  AcGeDoubleArray s, e;

  // Widths at vertices: each segment tapers to the next given width.
  ASSERT_EQ(ArxPolyline::Arx_ChangeAllPLWidth(light, AcGeDoubleArray{1, 2}), 1);
  ASSERT_EQ(ArxPolyline::Arx_ChangeAllPLWidth(old, AcGeDoubleArray{1, 2}), 1);
  for (AcDbObjectId id : {light, old}) {
    ASSERT_EQ(ArxPolyline::Arx_TakeAllPLineWidthArr(id, s, e), 1);
    // Four vertices, two widths given: vertex 0 runs from 1 to 2. Past the array the starts repeat
    // its last value 2, and an end with no following entry is 0, so segments 1 to 3 run from 2 to
    // 0.
    EXPECT_EQ(s, (AcGeDoubleArray{1, 2, 2, 2}));
    EXPECT_EQ(e, (AcGeDoubleArray{2, 0, 0, 0}));
  }

  // Two arrays: lightweight needs both entries, 2d takes each on its own.
  ArxPolyline::Arx_ChangePLWidth(light, 0.0);
  // Back to zero widths, so that the values read next come from the two-array calls alone.
  ArxPolyline::Arx_Change2dPLWidth(old, 0.0);
  ASSERT_EQ(ArxPolyline::Arx_ChangePLWidth(light, AcGeDoubleArray{1, 2, 3}, AcGeDoubleArray{4}), 1);
  ASSERT_EQ(ArxPolyline::Arx_Change2dPLWidth(old, AcGeDoubleArray{1, 2, 3}, AcGeDoubleArray{4}), 1);
  ArxPolyline::Arx_GetPLWidth(light, s, e);
  // Vertex 0 is the only one with an entry in both arrays, so the starts 2 and 3 are dropped. A
  // lightweight polyline sets both widths of a vertex in one call, while a 2d vertex has a setter
  // for each.
  EXPECT_EQ(s, (AcGeDoubleArray{1, 0, 0, 0}));
  EXPECT_EQ(e, (AcGeDoubleArray{4, 0, 0, 0}));
  ArxPolyline::Arx_Get2dPLWidth(old, s, e);
  EXPECT_EQ(s, (AcGeDoubleArray{1, 2, 3, 0}));
  EXPECT_EQ(e, (AcGeDoubleArray{4, 0, 0, 0}));

  // A single width goes to start and end of each vertex, replacing the mixed values from before.
  ASSERT_EQ(ArxPolyline::Arx_ChangeAllPLWidth(old, 2.5), 1);
  ASSERT_EQ(ArxPolyline::Arx_GetAllPLWidth(old, s, e), 1);
  EXPECT_EQ(e, (AcGeDoubleArray{2.5, 2.5, 2.5, 2.5}));

  // A 2d polyline of one vertex: Arx_Get2dPLWidth wants more than one.
  AcDbObjectId lone = add2d(AcGePoint3dArray{AcGePoint3d(0, 0, 0)}, AcGeDoubleArray());
  EXPECT_EQ(ArxPolyline::Arx_Get2dPLWidth(lone, s, e), 0);
  // The same lone vertex is accepted here, so the two 2d width readers are not interchangeable for
  // such input.
  EXPECT_EQ(ArxPolyline::Arx_Take2dPolylineWidthArr(lone, s, e), 1);

  // The All readers leave the arrays alone for another class.
  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  // A marker again: it must survive, whereas the point readers empty their arrays on failure.
  s = AcGeDoubleArray{7};
  EXPECT_EQ(ArxPolyline::Arx_TakeAllPLineWidthArr(line, s, e), 0);
  EXPECT_EQ(s, (AcGeDoubleArray{7}));
  EXPECT_EQ(ArxPolyline::Arx_ChangeAllPLWidth(line, 1.0), 0);
}

TEST_F(PolylineTest, VertexSettersAndElevation) {
  // Five vertices against four in the others, so the valid indices differ: 4 is the last one here
  // and 3 there.
  AcDbObjectId light = addLight(AcGePoint2dArray{AcGePoint2d(0, 0), AcGePoint2d(1, 0), AcGePoint2d(2, 0),
                                                 AcGePoint2d(3, 0), AcGePoint2d(4, 0)});
  AcDbObjectId old = add2d(square3d(), AcGeDoubleArray());
  AcDbObjectId three = add3d(square3d());
  AcGePoint3dArray pts;
  AcGeDoubleArray bulges;

  // Out of range: nothing changes, still 1.
  EXPECT_EQ(ArxPolyline::Arx_SetPLBugle(light, 99, 0.3), 1);
  // A 1 from these setters means the entity was of the right class, not that a vertex was changed.
  // A caller who needs to know must check the index first.
  EXPECT_EQ(ArxPolyline::Arx_SetPLBugle(light, -1, 0.3), 1);
  EXPECT_EQ(ArxPolyline::Arx_Set2dPLBugle(old, 99, 0.3), 1);
  ArxPolyline::Arx_TakePolylinePtArr(light, pts, bulges);
  EXPECT_EQ(bulges, (AcGeDoubleArray{0, 0, 0, 0, 0}));

  // One function serves both families here and picks the way to the vertex by the entity's class.
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLBugle(light, 2, 0.3), 1);
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLBugle(old, 1, -0.4), 1);
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLPoint(light, 4, AcGePoint3d(9, 9, 9)), 1);
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLPoint(old, 0, AcGePoint3d(-1, -1, 0)), 1);
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLPoint(three, 3, AcGePoint3d(5, 6, 7)), 1);
  ArxPolyline::Arx_TakePolylinePtArr(light, pts, bulges);
  // Compared exactly, because the bulge is stored and read back without any arithmetic.
  EXPECT_EQ(bulges[2], 0.3);
  EXPECT_EQ(pts[4], AcGePoint3d(9, 9, 0));  // z ignored
  ArxPolyline::Arx_Take2dPolylinePtArr(old, pts, bulges);
  EXPECT_EQ(bulges[1], -0.4);
  EXPECT_EQ(pts[0], AcGePoint3d(-1, -1, 0));
  ArxPolyline::Arx_Take3dPolylinePtArr(three, pts);
  EXPECT_EQ(pts[3], AcGePoint3d(5, 6, 7));  // the full point

  // Refused because each vertex of a 3d polyline has its own z and there is no common elevation to
  // set.
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLElevation(three, 2.0), 0);
  ASSERT_EQ(ArxPolyline::Arx_SetAllPLElevation(light, 2.0), 1);
  ASSERT_EQ(ArxPolyline::Arx_SetAllPLElevation(old, 3.0), 1);
  ArxPolyline::Arx_TakePolylinePtArr(light, pts);
  // The elevation shows up as the z of the points read back, although the points were given
  // without one.
  EXPECT_EQ(pts[0].z, 2.0);
  // For the 2d polyline the elevation property itself is checked, so the entity is opened directly
  // and closed again.
  AcDb2dPolyline* p2 = nullptr;
  ASSERT_EQ(acdbOpenObject(p2, old, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(p2->elevation(), 3.0);
  p2->close();

  AcDbObjectId line = append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)));
  // The single-family setter and the All forms alike answer 0 for an entity that is no polyline.
  EXPECT_EQ(ArxPolyline::Arx_SetPLPoint(line, 0, AcGePoint3d(1, 1, 1)), 0);
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLPoint(line, 0, AcGePoint3d(1, 1, 1)), 0);
  EXPECT_EQ(ArxPolyline::Arx_SetAllPLElevation(line, 1.0), 0);
}

}  // namespace
