// Layouts, their viewports and raster images keep what they hold through a
// read and a save: page setups, viewport views and frozen layers, clip
// boundaries, image definitions.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/layout.h"
#include "db/proxy.h"
#include "db/viewport.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// Tests paper space along two paths. Small drawings built through the API or from literal DXF text
// are checked value by value, while files made by ezdxf or taken from the samples are read by the
// host, saved, and shown to ezdxf in a Python run. Both sides reduce a drawing to text lines with
// the same fields, so a comparison is one string equality after sorting. That works only while the
// host's formatting and the script's field lists stay in step: a field added, dropped or reordered
// on one side must change on the other.
class DxfLayouts : public HostTest {};

// The id stays null when the block table does not open, so a caller sees the failure at its own
// open of the block.
AcDbObjectId paperSpaceOf(AcDbDatabase* d) {
  AcDbObjectId ps;
  AcDbBlockTable* bt = nullptr;
  if (d->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_PAPER_SPACE, ps);
    bt->close();
  }
  return ps;
}

// Closes the entity as well as the block, so the caller's pointer is spent on return and the
// entity has to be reopened through the id. The checks are EXPECT because gtest's ASSERT macros
// need a function that returns void.
AcDbObjectId appendTo(AcDbObjectId block, AcDbEntity* ent) {
  AcDbBlockTableRecord* b = nullptr;
  EXPECT_EQ(acdbOpenObject(b, block, AcDb::kForWrite), Acad::eOk);
  AcDbObjectId id;
  EXPECT_EQ(b->appendAcDbEntity(id, ent), Acad::eOk);
  b->close();
  ent->close();
  return id;
}

// A viewport is its rectangle of paper space: its extents, what a line
// meets, how a transform moves it; it does not explode.
TEST_F(DxfLayouts, AViewportIsItsRectangle) {
  auto* vp = new AcDbViewport();
  // Centre (150, 120) with size 200 by 100 spans x from 150 - 100 = 50 to 250 and y from 120 - 50
  // = 70 to 170; the extents and the line hits below rest on these numbers.
  ASSERT_EQ(vp->setCenterPoint(AcGePoint3d(150, 120, 0)), Acad::eOk);
  ASSERT_EQ(vp->setWidth(200), Acad::eOk);
  ASSERT_EQ(vp->setHeight(100), Acad::eOk);
  // A new viewport starts switched off; the save test below has to call setOn for the same reason.
  EXPECT_FALSE(vp->isOn());
  // Sizes and views that cannot be change nothing.
  EXPECT_EQ(vp->setWidth(-1), Acad::eInvalidInput);
  EXPECT_EQ(vp->setViewHeight(0), Acad::eInvalidInput);
  EXPECT_EQ(vp->setViewDirection(AcGeVector3d(0, 0, 0)), Acad::eInvalidInput);
  EXPECT_EQ(vp->setLensLength(-5), Acad::eInvalidInput);
  // Still the 200 set earlier: the refused -1 left no trace.
  EXPECT_EQ(vp->width(), 200);
  AcDbObjectId id = appendTo(paperSpaceOf(db), vp);
  // Numbered past the sheet's own viewport (1), then one past the last.
  AcDbObjectId next = appendTo(paperSpaceOf(db), new AcDbViewport());
  // Numbers are checked only after both viewports are in the block, so this also shows that adding
  // the second did not renumber the first.
  for (auto [vid, number] : {std::make_pair(id, 2), std::make_pair(next, 3)}) {
    AcDbViewport* n = nullptr;
    ASSERT_EQ(acdbOpenObject(n, vid, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(n->number(), number);
    n->close();
  }

  AcDbViewport* v = nullptr;
  ASSERT_EQ(acdbOpenObject(v, id, AcDb::kForWrite), Acad::eOk);
  AcDbExtents ext;
  ASSERT_EQ(v->getGeomExtents(ext), Acad::eOk);
  EXPECT_TRUE(ext.minPoint().isEqualTo(AcGePoint3d(50, 70, 0)));
  EXPECT_TRUE(ext.maxPoint().isEqualTo(AcGePoint3d(250, 170, 0)));
  AcDbVoidPtrArray pieces;
  EXPECT_EQ(v->explode(pieces), Acad::eNotApplicable);
  EXPECT_EQ(pieces.length(), 0);
  // At y = 100, between 70 and 170, the line meets just the left and right edges, at x = 50 and x
  // = 250. Taking the smaller and larger hit keeps the test free of the order in which they are
  // returned.
  AcDbLine line(AcGePoint3d(0, 100, 0), AcGePoint3d(400, 100, 0));
  AcGePoint3dArray hits;
  ASSERT_EQ(v->intersectWith(&line, AcDb::kOnBothOperands, hits), Acad::eOk);
  ASSERT_EQ(hits.length(), 2);
  EXPECT_NEAR(std::min(hits[0].x, hits[1].x), 50, 1e-9);
  EXPECT_NEAR(std::max(hits[0].x, hits[1].x), 250, 1e-9);

  // One step of a chain: the transforms are applied to the same viewport in turn, so center, w and
  // h are the state after this step and all those before it. Inserting or moving a case changes
  // what the later ones must expect.
  struct Case {
    const char* what;
    AcGeMatrix3d m;
    Acad::ErrorStatus es;
    AcGePoint3d center;
    double w, h;
  };
  // Half of pi, in radians.
  const double kQuarter = 1.5707963267948966;
  AcGeMatrix3d stretch;
  // Doubles x and leaves y alone, which a viewport cannot follow.
  stretch(0, 0) = 2.0;
  // Traced: (150, 120) moved by (10, -20) is (160, 100); doubled about the origin it is (320, 200)
  // with size 400 by 200; a quarter turn takes (x, y) to (-y, x), so (-200, 320), and swaps the
  // sides to 200 by 400, since the rectangle stays parallel to the axes. The stretch is refused,
  // so its expected values are those of the turn.
  const Case cases[] = {
      {"move", AcGeMatrix3d::translation(AcGeVector3d(10, -20, 0)), Acad::eOk, AcGePoint3d(160, 100, 0), 200,
       100},
      {"scale about the origin", AcGeMatrix3d::scaling(2.0), Acad::eOk, AcGePoint3d(320, 200, 0), 400, 200},
      {"quarter turn", AcGeMatrix3d::rotation(kQuarter, AcGeVector3d::kZAxis), Acad::eOk,
       AcGePoint3d(-200, 320, 0), 200, 400},
      {"stretch", stretch, Acad::eCannotScaleNonUniformly, AcGePoint3d(-200, 320, 0), 200, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(v->transformBy(c.m), c.es);
    EXPECT_TRUE(v->centerPoint().isEqualTo(c.center)) << v->centerPoint().x << "," << v->centerPoint().y;
    EXPECT_NEAR(v->width(), c.w, 1e-9);
    EXPECT_NEAR(v->height(), c.h, 1e-9);
  }
  v->close();
}

// A viewport made here, with its view far from the origin, layers frozen in
// it and a clip boundary, comes back from a save as it was.
TEST_F(DxfLayouts, AViewportKeepsItsViewAndLayersThroughASave) {
  AcDbObjectId roads = addLayer(L"Roads"), trees = addLayer(L"Trees");
  AcDbObjectId paper = paperSpaceOf(db);
  auto* boundary = new AcDbPolyline();
  // Three corners with the closing flag set: a triangle, so the clip is not simply the viewport's
  // own rectangle.
  boundary->addVertexAt(0, AcGePoint2d(20, 20));
  boundary->addVertexAt(1, AcGePoint2d(200, 30));
  boundary->addVertexAt(2, AcGePoint2d(180, 200));
  boundary->setClosed(true);
  // The boundary goes in before the viewport because the viewport needs its id for the clip. This
  // order also makes it the first entity of the block when the drawing is read back.
  AcDbObjectId clipId = appendTo(paper, boundary);
  auto* vp = new AcDbViewport();
  vp->setCenterPoint(AcGePoint3d(110, 110, 0));
  vp->setWidth(190);
  vp->setHeight(180);
  // Coordinates in the millions with fractions that a double holds exactly, so the check after the
  // read can ask for equality and would show digits lost in the text.
  vp->setViewCenter(AcGePoint2d(2500050.5, 5600060.25));
  vp->setViewHeight(250);
  vp->setViewTarget(AcGePoint3d(1e6, 2e6, 30));
  vp->setViewDirection(AcGeVector3d(1, 1, 1));
  vp->setTwistAngle(0.25);
  // The polyline's id is not a layer and is refused. The list read back later holds exactly two
  // layers, so this call must not have added anything.
  EXPECT_EQ(vp->freezeLayersInViewport(AcDbObjectIdArray{clipId}), Acad::eInvalidInput);
  ASSERT_EQ(vp->freezeLayersInViewport(AcDbObjectIdArray{roads, trees}), Acad::eOk);
  vp->setNonRectClipEntityId(clipId);
  vp->setNonRectClipOn();
  vp->setOn();
  appendTo(paper, vp);

  // Read into a second database, so what is checked below can come only from the DXF text and not
  // from objects still alive in db.
  auto* back = new AcDbDatabase(true, true);
  std::string text = dxftest::writeText(db);
  ASSERT_EQ(vxhost::readDxf(back, text.data(), text.size()), Acad::eOk);
  AcDbBlockTableRecord* ps = nullptr;
  ASSERT_EQ(acdbOpenObject(ps, paperSpaceOf(back), AcDb::kForRead), Acad::eOk);
  AcDbObjectIdArray ids = ps->entityIds();
  ps->close();
  // The boundary and then the viewport, in the order they were appended. The sheet's own viewport,
  // which takes number 1, is not among the entities of the block.
  ASSERT_EQ(ids.length(), 2);
  AcDbViewport* v = nullptr;
  ASSERT_EQ(acdbOpenObject(v, ids[1], AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(v->centerPoint().isEqualTo(AcGePoint3d(110, 110, 0)));
  EXPECT_EQ(v->width(), 190);
  EXPECT_EQ(v->height(), 180);
  EXPECT_EQ(v->viewCenter(), AcGePoint2d(2500050.5, 5600060.25));
  EXPECT_EQ(v->viewHeight(), 250);
  EXPECT_EQ(v->viewTarget(), AcGePoint3d(1e6, 2e6, 30));
  // Only the direction is compared, so the vector may come back with another length than the (1,
  // 1, 1) that was set.
  EXPECT_TRUE(v->viewDirection().isCodirectionalTo(AcGeVector3d(1, 1, 1)));
  // A tolerance here, unlike the exact checks above: the API takes radians while DXF holds the
  // twist in degrees, and converting there and back may change the last digits.
  EXPECT_NEAR(v->twistAngle(), 0.25, 1e-12);
  EXPECT_TRUE(v->isOn());
  EXPECT_TRUE(v->isNonRectClipOn());
  // The clip must point at the polyline of the new database; clipId belongs to the old one and
  // would be no use here.
  EXPECT_EQ(v->nonRectClipEntityId(), ids[0]);
  AcDbObjectIdArray frozen;
  v->getFrozenLayerList(frozen);
  ASSERT_EQ(frozen.length(), 2);
  // Layer ids differ between the databases and the order of the list is not promised, so the
  // layers are recognised by name.
  for (const AcDbObjectId& l : frozen) {
    AcDbLayerTableRecord* rec = nullptr;
    ASSERT_EQ(acdbOpenObject(rec, l, AcDb::kForRead), Acad::eOk);
    std::wstring name = rec->name();
    rec->close();
    EXPECT_TRUE(name == L"Roads" || name == L"Trees");
  }
  v->close();
  delete back;
}

// ezdxf writes a drawing at survey coordinates with two layouts whose page
// setups are not the default ones, a viewport with layers frozen in it, a
// viewport clipped by a polyline, and a clipped image with its definition.
const char* const kMakeScript = R"(import sys, ezdxf
out = sys.argv[1]
doc = ezdxf.new("R2018", setup=True)
for name in ("Roads", "Trees", "Survey"):
    doc.layers.add(name)
msp = doc.modelspace()
X, Y = 2500000.0, 5600000.0
msp.add_line((X, Y), (X + 300, Y + 200), dxfattribs={"layer": "Roads"})
msp.add_circle((X + 100, Y + 100), 20, dxfattribs={"layer": "Trees"})
idef = doc.add_image_def(filename="ortho-site.tif", size_in_pixel=(2000, 1500))
img = msp.add_image(idef, insert=(X, Y), size_in_units=(200, 150), rotation=30)
img.set_boundary_path([(100, 100), (1500, 200), (1200, 1300), (200, 1000)])
l1 = doc.layout("Layout1")
l1.page_setup(size=(594, 420), margins=(12, 11, 10, 9), units="mm", offset=(3, 4), rotation=1,
              scale=(1, 50), name="A2 site", device="DWG to PDF.pc3")
v1 = l1.add_viewport(center=(150, 120), size=(200, 150), view_center_point=(X + 150, Y + 100), view_height=300)
v1.frozen_layers = ["Roads", "Trees"]
v1.dxf.view_twist_angle = 15
l2 = doc.layouts.new("Site plan")
l2.page_setup(size=(420, 297), margins=(5, 6, 7, 8), units="mm", rotation=0, scale=(1, 100),
              name="A3 plan", device="DWF6 ePlot.pc3")
clip = l2.add_lwpolyline([(20, 20), (200, 30), (180, 200), (30, 180)], close=True)
v2 = l2.add_viewport(center=(110, 110), size=(190, 190), view_center_point=(X + 50, Y + 60), view_height=250)
v2.dxf.clipping_boundary_handle = clip.dxf.handle
v2.dxf.flags = v2.dxf.flags | 65536
doc.saveas(out)
)";

// What ezdxf sees of the layouts, viewports and images of each file, one
// line per item, without handles (which a save may change).
const char* const kShowScript = R"(import sys, ezdxf
def r(v):
    return "%.9g" % v
def pt(p):
    return ",".join(r(c) for c in p)
for path in sys.argv[1:]:
    doc = ezdxf.readfile(path)
    a = doc.audit()
    print(path + "\tAUDIT\t%d\t%s" % (len(a.errors), "; ".join(str(e.message) for e in a.errors[:3])))
    for lay in doc.layouts:
        d = lay.dxf_layout.dxf
        vals = [lay.name, d.taborder, d.page_setup_name, d.plot_configuration_file, d.paper_size,
                r(d.paper_width), r(d.paper_height), r(d.left_margin), r(d.bottom_margin), r(d.right_margin),
                r(d.top_margin), d.plot_rotation, r(d.scale_numerator), r(d.scale_denominator),
                d.plot_layout_flags, d.plot_paper_units, r(d.plot_origin_x_offset), r(d.plot_origin_y_offset), d.current_style_sheet, d.standard_scale_type, r(d.unit_factor), lay.block_record_name,
                pt(d.limmin), pt(d.limmax)]
        print(path + "\tLAYOUT\t" + "|".join(str(v) for v in vals))
        core = [lay.name, d.taborder, d.page_setup_name, d.plot_configuration_file, d.paper_size,
                r(d.paper_width), r(d.paper_height), r(d.left_margin), r(d.bottom_margin), r(d.right_margin),
                r(d.top_margin), d.plot_rotation, r(d.scale_numerator), r(d.scale_denominator),
                d.plot_paper_units, r(d.plot_origin_x_offset), r(d.plot_origin_y_offset), lay.block_record_name]
        print(path + "\tLAYOUTCORE\t" + "|".join(str(v) for v in core))
        for v in lay.query("VIEWPORT"):
            vd = v.dxf
            clip = vd.get("clipping_boundary_handle")
            clipped = doc.entitydb[clip].dxftype() if clip and clip in doc.entitydb else "-"
            vals = [lay.name, vd.id, pt(vd.center), r(vd.width), r(vd.height), pt(vd.view_center_point),
                    r(vd.view_height), pt(vd.view_target_point), pt(vd.view_direction_vector),
                    r(vd.get("view_twist_angle", 0)), vd.status, vd.flags, ",".join(sorted(v.frozen_layers)), clipped]
            print(path + "\tVIEWPORT\t" + "|".join(str(x) for x in vals))
            on = int(vd.status != 0 and not (vd.flags & 0x20000))
            core = [lay.name, vd.id, pt(vd.center), r(vd.width), r(vd.height), pt(vd.view_center_point)[:-2],
                    r(vd.view_height), pt(vd.view_target_point), pt(vd.view_direction_vector),
                    r(vd.get("view_twist_angle", 0)), on, ",".join(sorted(v.frozen_layers)), clipped]
            print(path + "\tVPCORE\t" + "|".join(str(x) for x in core))
    for im in doc.modelspace().query("IMAGE"):
        reactor = doc.entitydb.get(im.dxf.get("image_def_reactor_handle"))
        vals = [im.image_def.dxf.filename if im.image_def else "-", pt(im.dxf.insert), pt(im.dxf.u_pixel),
                pt(im.dxf.image_size), im.dxf.flags, im.dxf.clipping,
                " ".join(pt(p) for p in im.boundary_path),
                reactor.dxftype() if reactor else "-",
                "ACAD_IMAGE_DICT" in doc.rootdict]
        print(path + "\tIMAGE\t" + "|".join(str(x) for x in vals))
        core = [im.image_def.dxf.filename if im.image_def else "-", pt(im.dxf.insert), pt(im.dxf.u_pixel),
                pt(im.dxf.image_size), " ".join(pt(p) for p in im.boundary_path)]
        print(path + "\tIMAGECORE\t" + "|".join(str(x) for x in core))
)";

// What the show script printed about one file. The script prints its AUDIT line as soon as a file
// is loaded, so readable stays false for a file on which ezdxf stopped.
struct Seen {
  bool readable = false;
  int auditErrors = 0;
  std::string auditText;
  // Full lines, with fields the host's lines leave out, such as style sheet, limits and raw flags.
  // They are compared only between two files that ezdxf has read, never with the host's lines.
  std::vector<std::string> layouts, viewports, images;
  std::vector<std::string> core;  // the items as the host can describe them
};

// Runs the show script once over all the files and sorts its tab-separated lines (path, tag, text)
// into one entry per path. The keys are the paths exactly as passed in, so callers look results up
// with the same strings. The single quotes keep a path with spaces in one piece.
std::map<std::string, Seen> ezdxfSees(const std::vector<std::string>& files) {
  std::string args;
  for (const auto& f : files) args += "'" + f + "' ";
  std::map<std::string, Seen> out;
  for (const std::string& line : peer::runPython("ezdxf_layouts.py", kShowScript, args)) {
    std::vector<std::string> cols;
    std::istringstream in(line);
    // getline yields no column for an empty end of line: an audit without errors, "path, AUDIT, 0"
    // and a trailing tab, gives three columns and not four. This is why the message is read only
    // when a fourth exists.
    for (std::string c; std::getline(in, c, '\t');) cols.push_back(c);
    // Skips output that is not an item of the script, and makes the use of cols[2] below valid.
    if (cols.size() < 3) continue;
    Seen& s = out[cols[0]];
    if (cols[1] == "AUDIT") {
      s.readable = true;
      s.auditErrors = std::stoi(cols[2]);
      if (cols.size() > 3) s.auditText = cols[3];
    }
    if (cols[1] == "LAYOUT") s.layouts.push_back(cols[2]);
    if (cols[1] == "VIEWPORT") s.viewports.push_back(cols[2]);
    if (cols[1] == "IMAGE") s.images.push_back(cols[2]);
    // The tag stays in front of the text because the three kinds share one list, and hostSees
    // starts its lines with the same tags.
    if (cols[1] == "LAYOUTCORE" || cols[1] == "VPCORE" || cols[1] == "IMAGECORE")
      s.core.push_back(cols[1] + "|" + cols[2]);
  }
  return out;
}

// The same format as r() in the show script. Nine significant digits keep survey values such as
// 5600060.25 whole and drop the rounding noise beyond them, so equal values give equal text on
// both sides.
std::string num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
// Comma-joined like pt() in the show script; the overloads spare callers from taking points and
// vectors apart.
std::string pt(double x, double y, double z) { return num(x) + "," + num(y) + "," + num(z); }
std::string pt(const AcGePoint3d& p) { return pt(p.x, p.y, p.z); }
std::string pt(const AcGeVector3d& v) { return pt(v.x, v.y, v.z); }

// Serves layers and block records alike, as both are symbol table records. An id that does not
// open gives "?", which then shows up as a difference in the compared line instead of stopping the
// test.
std::string nameOf(AcDbObjectId id) {
  AcDbSymbolTableRecord* rec = nullptr;
  if (acdbOpenObject(rec, id, AcDb::kForRead) != Acad::eOk) return "?";
  std::string name = CString(rec->name()).toUtf8();
  rec->close();
  return name;
}

// The DXF name of an object's class, found from the id without opening the object. A class with no
// DXF name of its own is called by its nearest ancestor that has one. A null id gives "-", the
// same mark the script prints for a viewport without a clip boundary.
std::string kindOf(AcDbObjectId id) {
  const AcRxClass* c = id.isNull() ? nullptr : id.objectClass();
  while (c && (!c->dxfName() || !*c->dxfName())) c = c->myParent();
  return c ? CString(c->dxfName()).toUtf8() : "-";
}

// The same lines as ezdxf's core ones, from what the host read: every
// layout of the layout dictionary, the viewports of its block (each must be
// an AcDbViewport), and the images of model space with the file name of
// their definitions.
std::vector<std::string> hostSees(AcDbDatabase* d) {
  std::vector<std::string> out;
  AcDbDictionary* nod = nullptr;
  EXPECT_EQ(d->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
  // Stays null when the dictionary has no ACAD_LAYOUT entry; the open below then fails and leads
  // to the branch for a drawing without layouts.
  AcDbObjectId layoutsId;
  nod->getAt(L"ACAD_LAYOUT", layoutsId);
  nod->close();
  // A drawing without layouts: its two spaces, named as ezdxf names them.
  std::vector<std::pair<std::string, AcDbObjectId>> spaces;
  AcDbDictionary* layouts = nullptr;
  // This branch adds no LAYOUTCORE line, only the two spaces to look for viewports and images in.
  // The test of the sample drawings relies on that to tell files with layouts from files without.
  if (acdbOpenObject(layouts, layoutsId, AcDb::kForRead) != Acad::eOk) {
    AcDbBlockTable* bt = nullptr;
    EXPECT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
    AcDbObjectId ms, ps;
    bt->getAt(ACDB_MODEL_SPACE, ms);
    bt->getAt(ACDB_PAPER_SPACE, ps);
    bt->close();
    spaces = {{"Model", ms}, {"Layout1", ps}};
  } else {
    // The iterator is the caller's to delete, which happens once the loop is done.
    AcDbDictionaryIterator* it = layouts->newIterator();
    for (; !it->done(); it->next()) {
      AcDbLayout* l = nullptr;
      if (acdbOpenObject(l, it->objectId(), AcDb::kForRead) != Acad::eOk) continue;
      // These receive pointers, not copies, so the text is turned into strings while the layout is
      // still open.
      const ACHAR *name = nullptr, *setup = nullptr, *cfg = nullptr, *media = nullptr;
      l->getLayoutName(name);
      l->getPlotSettingsName(setup);
      l->getPlotCfgName(cfg);
      l->getCanonicalMediaName(media);
      double w, h, left, bottom, right, top, ox, oy, numerator, denominator;
      l->getPlotPaperSize(w, h);
      l->getPlotPaperMargins(left, bottom, right, top);
      l->getPlotOrigin(ox, oy);
      l->getCustomPrintScale(numerator, denominator);
      std::string layoutName = CString(name).toUtf8();
      AcDbObjectId block = l->getBlockTableRecordId();
      // Field for field the order of the script's LAYOUTCORE list. Rotation and paper units are
      // written as their enum numbers, which match the DXF values ezdxf reports: a quarter turn is
      // 1 on both sides.
      out.push_back("LAYOUTCORE|" + layoutName + "|" + std::to_string(l->getTabOrder()) + "|" +
                    CString(setup).toUtf8() + "|" + CString(cfg).toUtf8() + "|" + CString(media).toUtf8() +
                    "|" + num(w) + "|" + num(h) + "|" + num(left) + "|" + num(bottom) + "|" + num(right) +
                    "|" + num(top) + "|" + std::to_string(l->plotRotation()) + "|" + num(numerator) + "|" +
                    num(denominator) + "|" + std::to_string(l->plotPaperUnits()) + "|" + num(ox) + "|" +
                    num(oy) + "|" + nameOf(block));
      l->close();
      // Only the id of the block is kept; its entities are read after the layout and the
      // dictionary are closed.
      spaces.emplace_back(layoutName, block);
    }
    delete it;
    layouts->close();
  }
  for (const auto& [layoutName, block] : spaces) {
    AcDbBlockTableRecord* b = nullptr;
    if (acdbOpenObject(b, block, AcDb::kForRead) != Acad::eOk) continue;
    for (const AcDbObjectId& e : b->entityIds()) {
      // The DXF name is asked first and the class second. Opening as AcDbViewport alone would pass
      // silently over a viewport that was read as some other class; this way it is reported as a
      // failure.
      if (kindOf(e) == "VIEWPORT") {
        AcDbViewport* v = nullptr;
        EXPECT_EQ(acdbOpenObject(v, e, AcDb::kForRead), Acad::eOk) << "a viewport that is no AcDbViewport";
        // A failed open leaves v null, and the failure is already recorded, so the walk goes on
        // with the next entity.
        if (!v) continue;
        AcDbObjectIdArray frozen;
        v->getFrozenLayerList(frozen);
        std::vector<std::string> names;
        for (const AcDbObjectId& f : frozen) names.push_back(nameOf(f));
        // The script prints the frozen layers sorted by name, so the order of the host's list must
        // not matter.
        std::sort(names.begin(), names.end());
        std::string frozenText;
        for (const auto& n : names) frozenText += (frozenText.empty() ? "" : ",") + n;
        // Follows the script's VPCORE list. The view centre is x and y only, because the script
        // cuts the last two characters, ",0", from its three-part point. The twist goes from
        // radians to degrees, so the 15 that kMakeScript sets reads as 15 here too. On or off is a
        // plain 1 or 0, as the script works it out from status and flags.
        out.push_back(
            "VPCORE|" + layoutName + "|" + std::to_string(v->number()) + "|" + pt(v->centerPoint()) + "|" +
            num(v->width()) + "|" + num(v->height()) + "|" + num(v->viewCenter().x) + "," +
            num(v->viewCenter().y) + "|" + num(v->viewHeight()) + "|" + pt(v->viewTarget()) + "|" +
            pt(v->viewDirection()) + "|" + num(v->twistAngle() * 180.0 / 3.14159265358979323846) + "|" +
            std::to_string(v->isOn() ? 1 : 0) + "|" + frozenText + "|" + kindOf(v->nonRectClipEntityId()));
        v->close();
      }
      // The script looks for images in model space only, so images on a sheet are passed over here
      // as well. The name "Model" fits both branches above.
      if (kindOf(e) == "IMAGE" && layoutName == "Model") {
        AcDbRasterImage* im = nullptr;
        if (acdbOpenObject(im, e, AcDb::kForRead) != Acad::eOk) continue;
        std::string file = "-";
        // The image definition is opened as a proxy object that keeps its DXF groups as a resbuf
        // chain; group 1 holds the file name. If the definition does not open, the "-" remains,
        // which is also the script's mark for an image without one.
        AcDbProxyObject* def = nullptr;
        if (acdbOpenObject(def, im->imageDefId(), AcDb::kForRead) == Acad::eOk) {
          for (const resbuf* rb = def->keptGroups(); rb; rb = rb->rbnext)
            if (rb->restype == 1) file = CString(rb->resval.rstring).toUtf8();
          def->close();
        }
        AcGePoint3d origin;
        AcGeVector3d u, v;
        im->getOrientation(origin, u, v);
        AcGeVector2d size = im->imageSize();
        // The image size in pixels, needed to bring u to the scale of the file.
        AcGePoint2dArray clip;
        im->getClipBoundary(clip);
        std::string clipText;
        for (const AcGePoint2d& c : clip)
          clipText += (clipText.empty() ? "" : " ") + num(c.x) + "," + num(c.y);
        // u spans the whole width of the image while ezdxf reports the step of one pixel, hence
        // the division. In the drawing of kMakeScript 200 units over 2000 pixels is 0.1 a pixel,
        // which at 30 degrees is about (0.0866, 0.05, 0).
        out.push_back("IMAGECORE|" + file + "|" + pt(origin) + "|" + pt(u / size.x) + "|" +
                      pt(size.x, size.y, 0) + "|" + clipText);
        im->close();
      }
    }
    b->close();
  }
  return out;
}

// One item per line, so that gtest can show a failed comparison as a line-by-line difference.
std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// The layouts of a drawing: one kept from the file with its page setup and
// tab order, and a page setup of the file's; paper space, which the file gives no layout, gets one with the
// defaults; entities written out on their own get layouts made anew.
TEST_F(DxfLayouts, ALayoutKeepsItsPageSetupAndASpaceWithoutOneGetsOne) {
  // The smallest drawing that shows both cases. Block record 1F (model space) names layout 22 in
  // group 340, and layout 22 names 1F back in its last 330; block record 1B (paper space) has no
  // 340 and no layout. Page setup 24 stands alone in ACAD_PLOTSETTINGS, and one line in model
  // space is there for the wblock at the end.
  const std::string text =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n40\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nBLOCK_RECORD\n5\n1\n330\n0\n100\nAcDbSymbolTable\n70\n2\n"
      "0\nBLOCK_RECORD\n5\n1F\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Model_"
      "Space\n"
      "340\n22\n"
      "0\nBLOCK_RECORD\n5\n1B\n330\n1\n100\nAcDbSymbolTableRecord\n100\nAcDbBlockTableRecord\n2\n*Paper_"
      "Space\n"
      "0\nENDTAB\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n5\n30\n330\n1F\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n"
      "10\n2500000\n20\n5600000\n30\n0\n11\n2500100\n21\n5600050\n31\n0\n0\nENDSEC\n"
      "0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n281\n1\n3\nACAD_LAYOUT\n350\n1A\n"
      "3\nACAD_PLOTSETTINGS\n350\n1C\n"
      "0\nDICTIONARY\n5\n1C\n330\nC\n100\nAcDbDictionary\n281\n1\n3\nNamed A1\n350\n24\n"
      "0\nPLOTSETTINGS\n5\n24\n330\n1C\n100\nAcDbPlotSettings\n1\nNamed A1\n2\nPlotter B.pc3\n4\nISO_A1\n"
      "44\n841\n45\n594\n142\n1\n143\n250\n73\n2\n"
      "0\nDICTIONARY\n5\n1A\n330\nC\n100\nAcDbDictionary\n281\n1\n3\nModel\n350\n22\n"
      "0\nLAYOUT\n5\n22\n330\n1A\n100\nAcDbPlotSettings\n1\nSite sheet\n2\nPlotter A.pc3\n4\nISO_A1\n6\n\n"
      "40\n7.5\n41\n20\n42\n7.5\n43\n20\n44\n841\n45\n594\n46\n0\n47\n0\n142\n1\n143\n500\n70\n11952\n72\n1\n"
      "73\n1\n74\n0\n7\nmono.ctb\n75\n0\n147\n0.002\n148\n0\n149\n0\n"
      "100\nAcDbLayout\n1\nModel\n70\n1\n71\n0\n10\n0\n20\n0\n11\n12\n21\n9\n12\n0\n22\n0\n32\n0\n"
      "14\n1e20\n24\n1e20\n34\n1e20\n15\n-1e20\n25\n-1e20\n35\n-1e20\n146\n0\n13\n0\n23\n0\n33\n0\n"
      "16\n1\n26\n0\n36\n0\n17\n0\n27\n1\n37\n0\n76\n0\n330\n1F\n"
      "0\nENDSEC\n0\nEOF\n";
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  std::vector<std::string> layouts;
  for (const std::string& line : hostSees(d))
    if (line.rfind("LAYOUTCORE", 0) == 0) layouts.push_back(line);
  // Sorted because the order of the layout dictionary is not what is tested; Layout1 comes before
  // Model.
  std::sort(layouts.begin(), layouts.end());
  // Model repeats the file's groups: 841 by 594 from 44 and 45, margins from 40 to 43, rotation 1
  // from 73, scale 1 to 500 from 142 and 143, paper units 1 from 72. Layout1 is the one made for
  // paper space: next tab, no page setup name, device none_device, no paper size, scale 1 to 1.
  EXPECT_EQ(joined(layouts),
            "LAYOUTCORE|Layout1|1||none_device||0|0|0|0|0|0|0|1|1|0|0|0|*Paper_Space\n"
            "LAYOUTCORE|Model|0|Site sheet|Plotter A.pc3|ISO_A1|841|594|7.5|20|7.5|20|1|1|500|1|0|0|"
            "*Model_Space\n");
  // Saved and read again: the same layouts, the block records naming them.
  std::string saved = dxftest::writeText(d);
  auto* again = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(again, saved.data(), saved.size()), Acad::eOk);
  std::vector<std::string> back;
  for (const std::string& line : hostSees(again))
    if (line.rfind("LAYOUTCORE", 0) == 0) back.push_back(line);
  std::sort(back.begin(), back.end());
  EXPECT_EQ(joined(back), joined(layouts));
  // The second save must match the first byte for byte, handles included, so a layout made on the
  // first read is taken over on the next one and not made again.
  EXPECT_EQ(dxftest::writeText(again), saved);
  delete again;
  // The rest is checked on the raw group pairs of the save, where the links between block records
  // and layouts are plain handles.
  auto ps = dxftest::pairs(saved);
  std::map<std::string, std::string> layoutOfBlock, blockOfLayout;
  std::string type, handle, name;
  for (size_t i = 0; i < ps.size(); ++i) {
    const auto& [code, value] = ps[i];
    // Group 0 opens a new object, so what was remembered of the last one is dropped.
    if (code == 0) type = value, handle.clear(), name.clear();
    // Only the first 5 of an object counts as its handle.
    if (code == 5 && handle.empty()) handle = value;
    if (type == "BLOCK_RECORD" && code == 2) name = value;
    // Relies on the name in group 2 being written before the 340, as name is empty until then.
    if (type == "BLOCK_RECORD" && code == 340) layoutOfBlock[name] = value;
    // A layout has more than one 330, its owner among them. The one that names the block follows
    // group 76, so the pair before it tells them apart. The map runs from block handle to layout
    // handle.
    if (type == "LAYOUT" && code == 330 && i > 0 && ps[i - 1].first == 76) blockOfLayout[value] = handle;
  }
  ASSERT_EQ(layoutOfBlock.size(), 2u);
  // Layout 22 keeps the handle it had in the file. The handle of the layout made for paper space
  // is not fixed here, so the two directions of that link are only compared with each other.
  EXPECT_EQ(layoutOfBlock["*Model_Space"], "22");
  EXPECT_EQ(blockOfLayout["1F"], "22");
  EXPECT_EQ(blockOfLayout["1B"], layoutOfBlock["*Paper_Space"]);

  // A page setup of its own: read and written back as it came.
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(d->getNamedObjectsDictionary(nod, AcDb::kForRead), Acad::eOk);
  AcDbObjectId setupsId;
  nod->getAt(L"ACAD_PLOTSETTINGS", setupsId);
  nod->close();
  AcDbDictionary* setups = nullptr;
  ASSERT_EQ(acdbOpenObject(setups, setupsId, AcDb::kForRead), Acad::eOk);
  AcDbObjectId setupId;
  setups->getAt(L"Named A1", setupId);
  setups->close();
  AcDbPlotSettings* setup = nullptr;
  ASSERT_EQ(acdbOpenObject(setup, setupId, AcDb::kForRead), Acad::eOk);
  const ACHAR* cfg = nullptr;
  setup->getPlotCfgName(cfg);
  EXPECT_STREQ(cfg, L"Plotter B.pc3");
  // Group 73 of the setup in the text is 2, a half turn.
  EXPECT_EQ(setup->plotRotation(), AcDbPlotSettings::k180degrees);
  setup->close();
  std::string setupGroups;
  // True from a group 0 of PLOTSETTINGS to the next group 0. Layouts also carry page setup groups,
  // but they start with 0 LAYOUT and so stay out.
  bool inSetup = false;
  for (const auto& [code, value] : dxftest::pairs(saved)) {
    if (code == 0) inSetup = value == "PLOTSETTINGS";
    if (inSetup && code != 0) setupGroups += std::to_string(code) + "|" + value + " ";
  }
  // The same groups in the same order as in the text, with two differences from the writer: a
  // reactor entry naming the owner 1C, and reals written with a decimal, 841 as 841.0.
  EXPECT_EQ(setupGroups,
            "5|24 102|{ACAD_REACTORS 330|1C 102|} 330|1C 100|AcDbPlotSettings 1|Named A1 2|Plotter B.pc3 "
            "4|ISO_A1 44|841.0 45|594.0 142|1.0 143|250.0 73|2 ");

  // Each space names its layout, which names the space.
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  AcDbObjectId paperId;
  bt->getAt(ACDB_PAPER_SPACE, paperId);
  bt->close();
  // Model space is already open in ms and is used as it is; only paper space is opened and closed
  // inside the loop. ms has to stay open because its entity ids are read afterwards.
  for (AcDbObjectId space : {ms->objectId(), paperId}) {
    AcDbBlockTableRecord* b = space == paperId ? nullptr : ms;
    if (!b) {
      ASSERT_EQ(acdbOpenObject(b, space, AcDb::kForRead), Acad::eOk);
    }
    AcDbLayout* l = nullptr;
    ASSERT_EQ(acdbOpenObject(l, b->getLayoutId(), AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(l->getBlockTableRecordId(), space);
    l->close();
    if (b != ms) b->close();
  }
  AcDbObjectIdArray ids = ms->entityIds();
  ms->close();
  AcDbDatabase* out = nullptr;
  // The line written out on its own: a drawing with layouts of its own.
  ASSERT_EQ(d->wblock(out, ids, AcGePoint3d()), Acad::eOk);
  std::vector<std::string> outLayouts;
  for (const std::string& line : hostSees(out))
    if (line.rfind("LAYOUTCORE", 0) == 0) outLayouts.push_back(line);
  // Only the line was passed on, no layout, yet the new drawing must have one for model space and
  // one for paper space.
  EXPECT_EQ(outLayouts.size(), 2u) << joined(outLayouts);
  delete out;
  delete d;
}

// Two checks on one drawing: the lines the host makes from its first read must equal ezdxf's core
// lines of the original, and ezdxf must see the same full lines in the host's save as in the
// original.
TEST_F(DxfLayouts, EzdxfSeesLayoutsViewportsAndImagesSavedAsItWroteThem) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const std::string dir = dxftest::tempDir();
  const std::string made = dir + "/layouts-ezdxf.dxf", saved = dir + "/layouts-saved.dxf";
  peer::runPython("ezdxf_layouts_make.py", kMakeScript, "'" + made + "'");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  // Taken before the save and the delete, so it describes what the read produced.
  std::vector<std::string> here = hostSees(d);
  ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  delete d;
  auto* again = new AcDbDatabase(true, true);
  ASSERT_EQ(again->readDwgFile(CString::fromUtf8(saved)), Acad::eOk);
  ASSERT_EQ(again->saveAs(CString::fromUtf8(saved + ".2")), Acad::eOk);
  delete again;
  std::string first = dxftest::readFileBytes(saved), second = dxftest::readFileBytes(saved + ".2");
  // Saving what the host itself wrote must change nothing; firstDifference points to the place if
  // it does.
  EXPECT_TRUE(first == second) << dxftest::firstDifference(first, second);

  auto seen = ezdxfSees({made, saved});
  const Seen& theirs = seen[made];
  const Seen& ours = seen[saved];
  ASSERT_TRUE(theirs.readable);
  ASSERT_TRUE(ours.readable) << "ezdxf does not read the saved file";
  EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
  // Checks on the input, so that the comparisons below cannot pass on empty lists: Model, Layout1
  // and Site plan; the two viewports the script adds plus each sheet's own; one image.
  ASSERT_EQ(theirs.layouts.size(), 3u) << joined(theirs.layouts);
  ASSERT_EQ(theirs.viewports.size(), 4u) << joined(theirs.viewports);
  ASSERT_EQ(theirs.images.size(), 1u);
  EXPECT_EQ(joined(ours.layouts), joined(theirs.layouts));
  EXPECT_EQ(joined(ours.viewports), joined(theirs.viewports));
  EXPECT_EQ(joined(ours.images), joined(theirs.images));
  // What the host read is what ezdxf read, item by item.
  std::vector<std::string> want = theirs.core;
  std::sort(want.begin(), want.end());
  std::sort(here.begin(), here.end());
  // 3 layouts, 4 viewports and 1 image.
  ASSERT_EQ(want.size(), 8u) << joined(want);
  EXPECT_EQ(joined(here), joined(want));
}

// A copy of an image read shows the same picture and owns no reactor of
// the original's: ezdxf reads both with their definition and audits clean.
TEST_F(DxfLayouts, ACopyOfAnImageSharesItsDefinitionButNotItsReactor) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const std::string dir = dxftest::tempDir();
  const std::string made = dir + "/image-ezdxf.dxf", saved = dir + "/image-copied.dxf";
  peer::runPython("ezdxf_layouts_make.py", kMakeScript, "'" + made + "'");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk);
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite), Acad::eOk);
  bt->close();
  AcDbRasterImage* copy = nullptr;
  // The line and the circle do not open as a raster image and are skipped; the drawing has one
  // image, so copy is set once.
  for (const AcDbObjectId& e : ms->entityIds()) {
    AcDbRasterImage* im = nullptr;
    if (acdbOpenObject(im, e, AcDb::kForRead) != Acad::eOk) continue;
    EXPECT_FALSE(im->reactorId().isNull());
    // The clone is in no database yet and has no id, so it is held by pointer until it is appended
    // below.
    copy = AcDbRasterImage::cast(im->clone());
    im->close();
  }
  ASSERT_NE(copy, nullptr);
  // The reactor ties one image to the definition, so the copy must start without one, while the
  // definition itself is shared.
  EXPECT_TRUE(copy->reactorId().isNull());
  EXPECT_FALSE(copy->imageDefId().isNull());
  // Moved 500 units along x, clear of the original, which is 200 by 150.
  copy->transformBy(AcGeMatrix3d::translation(AcGeVector3d(500, 0, 0)));
  AcDbObjectId copyId;
  ASSERT_EQ(ms->appendAcDbEntity(copyId, copy), Acad::eOk);
  copy->close();
  ms->close();
  ASSERT_EQ(d->saveAs(CString::fromUtf8(saved)), Acad::eOk);
  delete d;
  auto seen = ezdxfSees({saved});
  const Seen& ours = seen[saved];
  ASSERT_TRUE(ours.readable) << "ezdxf does not read the saved file";
  EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
  ASSERT_EQ(ours.images.size(), 2u);
  // rfind with position 0 asks whether the line starts with the file name, which the script can
  // print only if the image's definition was found.
  for (const std::string& line : ours.images) EXPECT_EQ(line.rfind("ortho-site.tif|", 0), 0u) << line;
  // One reactor in the file, the original's.
  int reactors = 0;
  // Counts objects only: the name must be the value of a group 0, so a mention under another group
  // does not add to the sum.
  for (const auto& [code, value] : dxftest::pairs(dxftest::readFileBytes(saved)))
    reactors += code == 0 && value == "IMAGEDEF_REACTOR";
  EXPECT_EQ(reactors, 1);
}

// The sample drawings with layouts or viewports: the host reads their
// layouts with the page setups ezdxf reads and their viewports as
// AcDbViewport with the geometry ezdxf reads; ezdxf reads the saved files
// with the same layouts and viewports and no audit error.
TEST_F(DxfLayouts, SampleLayoutsAndViewportsReadAsEzdxfReadsThem) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  // Holds pairs: a sample at each even index and the host's save of it right after. The comparison
  // loop steps by two and depends on both being added together.
  std::vector<std::string> paths;
  // The host's lines for a sample, under the path of the sample and not of the save.
  std::map<std::string, std::vector<std::string>> here;
  std::set<std::string> withLayouts;  // files with layouts of their own
  DIR* dir = opendir(dxftest::samplesDir().c_str());
  if (!dir) GTEST_SKIP() << "sample files not found at " << dxftest::samplesDir();
  std::vector<std::string> files;
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    // The length test keeps the subtraction from wrapping on short names and leaves out a file
    // called just ".dxf".
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".dxf") == 0) files.push_back(n);
  }
  closedir(dir);
  // readdir gives names in no fixed order; sorting makes the run the same each time.
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::string path = dxftest::samplesDir() + "/" + file;
    bool wanted = false;
    std::istringstream lines(dxftest::readFileBytes(path));
    std::string prev;
    // A quick look through the text for an object of either type, without a full read. Lines are
    // trimmed first, so "  0" with a carriage return becomes "0", and prev holds the trimmed form
    // because it is set after the body. The type counts only right after a "0", so a layer named
    // LAYOUT does not.
    for (std::string line; std::getline(lines, line); prev = line) {
      line.erase(line.find_last_not_of(" \r") + 1);
      line.erase(0, line.find_first_not_of(' '));
      wanted = wanted || (prev == "0" && (line == "LAYOUT" || line == "VIEWPORT"));
    }
    if (!wanted) continue;
    auto* d = new AcDbDatabase(true, true);
    // A sample the host does not read is left out and does not fail this test; the minimum at the
    // end guards against too many being left out.
    if (d->readDwgFile(CString::fromUtf8(path)) != Acad::eOk) {
      delete d;
      continue;
    }
    for (const std::string& line : hostSees(d)) {
      here[path].push_back(line);
      // A LAYOUTCORE line appears only when the drawing had a layout dictionary after the read.
      if (line.rfind("LAYOUTCORE", 0) == 0) withLayouts.insert(path);
    }
    // Written to the temporary directory, so the samples stay as they are.
    std::string out = dxftest::tempDir() + "/lv-" + file;
    EXPECT_EQ(d->saveAs(CString::fromUtf8(out)), Acad::eOk);
    delete d;
    paths.push_back(path);
    paths.push_back(out);
  }
  auto seen = ezdxfSees(paths);
  size_t viewports = 0;
  for (size_t i = 0; i < paths.size(); i += 2) {
    SCOPED_TRACE(paths[i]);
    const Seen& theirs = seen[paths[i]];
    const Seen& ours = seen[paths[i + 1]];
    // Without ezdxf's view of the sample there is nothing to compare with. A save it cannot read,
    // on the other hand, is a failure.
    if (!theirs.readable) continue;
    ASSERT_TRUE(ours.readable) << "ezdxf does not read the saved file";
    EXPECT_EQ(ours.auditErrors, 0) << ours.auditText;
    viewports += theirs.viewports.size();
    // A file without layouts gets those the writer makes.
    std::vector<std::string> want;
    // Viewport lines are wanted in all cases; the others only when the host found layouts, since
    // otherwise hostSees has no layout lines to set against them.
    for (const std::string& line : theirs.core)
      if (line.rfind("VPCORE", 0) == 0 || withLayouts.count(paths[i])) want.push_back(line);
    if (withLayouts.count(paths[i])) {
      EXPECT_EQ(joined(ours.layouts), joined(theirs.layouts));
    }
    // Compared even for files without layouts, as the viewports of such a file must survive the
    // save all the same.
    EXPECT_EQ(joined(ours.viewports), joined(theirs.viewports));
    std::vector<std::string>& got = here[paths[i]];
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(joined(got), joined(want));
  }
  // Keeps the test from passing when the samples gave it next to nothing to compare.
  EXPECT_GE(viewports, 3u);
}

}  // namespace
