// What known entities and table records hold beyond what the host models
// comes back as read, and kinds kept without a class keep their references
// sound when they are written out and inserted elsewhere.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db/proxy.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

class DxfKeptGroups : public HostTest {};

AcDbObjectId modelSpaceOf(AcDbDatabase* d) {
  AcDbObjectId ms;
  AcDbBlockTable* bt = nullptr;
  if (d->getBlockTable(bt, AcDb::kForRead) == Acad::eOk) {
    bt->getAt(ACDB_MODEL_SPACE, ms);
    bt->close();
  }
  return ms;
}

std::string saved(AcDbDatabase* d, const std::string& name) {
  std::string path = dxftest::tempDir() + "/" + name;
  EXPECT_EQ(d->saveAs(CString::fromUtf8(path)), Acad::eOk);
  return path;
}

// The body of the object whose handle group is "  5\n<handle>\n" (or 105).
std::string objectText(const std::string& text, const std::string& handleLine) {
  size_t at = text.find(handleLine);
  if (at == std::string::npos) return std::string();
  size_t end = text.find("\n  0\n", at);
  return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Values ezdxf reads of a drawing: the entities' common properties, a
// complex linetype, text styles with their fonts, a dimension style with
// many variables and the active viewport, one "kind<TAB>key<TAB>value" a
// line, references given as the kind and name of what they name.
const char* const kMake = R"(import sys, ezdxf
doc = ezdxf.new("R2018", setup=True)
msp = doc.modelspace()
X, Y = 1.0e6, 2.0e6
doc.linetypes.add("GAS", pattern='A,.5,-.2,["GAS",OpenSans,S=.1,R=0.0,X=-0.1,Y=-.05],-.25',
                  description="Gas ----GAS----", length=1.1)
doc.styles.new("Survey", dxfattribs={"font": "isocp.shx", "bigfont": "gbcbig.shx", "width": 0.8, "oblique": 15})
doc.styles.new("Shapes", dxfattribs={"font": "ltypeshp.shx", "flags": 1})
doc.styles.get("OpenSans").set_extended_font_data("Open Sans", italic=True, bold=True)
ds = doc.dimstyles.new("Survey", dxfattribs={"dimscale": 2.5, "dimasz": 0.3, "dimexo": 0.1, "dimexe": 0.2,
    "dimtxt": 0.35, "dimcen": -0.1, "dimtad": 1, "dimdec": 3, "dimclrd": 3, "dimclre": 4, "dimclrt": 5,
    "dimlwd": 25, "dimtxsty": "OpenSans", "dimpost": "<> m", "dimlfac": 1000.0, "dimgap": 0.05,
    "dimtih": 0, "dimtoh": 0, "dimzin": 8, "dimaunit": 1, "dimtfac": 0.75, "dimlunit": 2, "dimdsep": 44})
ds.set_arrows(blk="ARCHTICK")
ds.set_linetypes(dimline="DASHED", ext1="CENTER", ext2="GAS")
vp = doc.viewports.get("*Active")[0]
vp.dxf.center = (X + 5, Y + 6)
vp.dxf.height = 500.0
vp.dxf.aspect_ratio = 1.5
vp.dxf.grid_spacing = (5, 5)
vp.dxf.snap_spacing = (0.5, 0.5)
vp.dxf.snap_base = (X, Y)
vp.dxf.snap_rotation = 30.0
vp.dxf.circle_sides = 500
vp.dxf.ucs_icon = 1
vp.dxf.grid_on = 1
vp.dxf.snap_on = 1
vp.dxf.view_twist = 15.0
vp.dxf.elevation = 12.5
vp.dxf.brightness = 20.0
vp.dxf.render_mode = 2
vp.dxf.ucs_origin = (X, Y, 0)
material = doc.materials.get("Global").dxf.handle
plotstyle = doc.rootdict["ACAD_PLOTSTYLENAME"]["Normal"].dxf.handle
line = msp.add_line((X + 1.25, Y + 3.5), (X + 40.125, Y + 7.75), dxfattribs={"linetype": "GAS"})
line.transparency = 0.5
line.dxf.material_handle = material
line.dxf.plotstyle_enum = 2
line.dxf.plotstyle_handle = plotstyle
line.dxf.shadow_mode = 2
line.rgb = (10, 20, 30)
line.dxf.color_name = "Survey red"
c = msp.add_circle((X + 10, Y + 10), 2.5)
c.dxf.shadow_mode = 3
c.transparency = 0.25
t = msp.add_text("north", dxfattribs={"style": "Survey", "height": 1.5})
t.set_placement((X + 2, Y + 2))
t.dxf.material_handle = material
doc.saveas(sys.argv[1])
)";

const char* const kDump = R"(import sys, ezdxf
def fmt(v):
    if isinstance(v, float): return "%.12g" % v
    if isinstance(v, (tuple, list)) or hasattr(v, "x"):
        try: return ",".join("%.12g" % c for c in v)
        except TypeError: pass
    return str(v)
doc = ezdxf.readfile(sys.argv[1])
db = doc.entitydb
def name(h):
    e = db.get(h)
    if e is None: return "nothing"
    return e.dxftype() + ":" + (e.dxf.get("name", "") if e.dxf.is_supported("name") else "")
aud = doc.audit()
print("AUDIT", len(aud.errors), "; ".join(str(e.message) for e in aud.errors[:3]), sep="\t")
for e in doc.modelspace():
    for k, v in sorted(e.dxfattribs().items()):
        if k == "owner": continue
        # The alignment point of a text aligned left at the base line means nothing.
        if k == "align_point" and not e.dxf.halign and not e.dxf.valign: continue
        if k.endswith("_handle"): v = name(v)
        print("ENTITY " + e.dxftype(), k, fmt(v), sep="\t")
for lt in doc.linetypes:
    if lt.dxf.name in ("GAS", "DASHED"):
        tags = lt.pattern_tags.tags if lt.pattern_tags else []
        print("LTYPE " + lt.dxf.name, lt.dxf.description,
              " ".join("%d=%s" % (t.code, name(t.value) if t.code == 340 else fmt(t.value)) for t in tags), sep="\t")
for s in doc.styles:
    if s.dxf.name in ("Survey", "Shapes", "OpenSans"):
        for k, v in sorted(s.dxfattribs().items()):
            if k not in ("owner", "handle"): print("STYLE " + s.dxf.name, k, fmt(v), sep="\t")
        print("STYLE " + s.dxf.name, "font data", fmt(s.get_extended_font_data()), sep="\t")
for d in doc.dimstyles:
    if d.dxf.name == "Survey":
        for k, v in sorted(d.dxfattribs().items()):
            if k == "owner": continue
            if k.endswith("_handle"): v = name(v)
            print("DIMSTYLE", k, fmt(v), sep="\t")
for v in doc.viewports.get("*Active"):
    for k, val in sorted(v.dxfattribs().items()):
        if k in ("owner", "handle"): continue
        if k.endswith("_handle"): val = name(val)
        print("VPORT", k, fmt(val), sep="\t")
)";

// kind<TAB>key -> value, and the audit line apart.
std::map<std::string, std::string> peerValues(const std::string& path, std::string& audit) {
  std::map<std::string, std::string> out;
  for (const std::string& line : peer::runPython("ezdxf_kept_dump.py", kDump, "'" + path + "'")) {
    if (line.rfind("AUDIT\t", 0) == 0) {
      audit = line;
      continue;
    }
    size_t tab = line.rfind('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

// A drawing ezdxf writes with transparency, materials, plot styles, shadow
// modes and colour names on its entities, a linetype with a text in it,
// text styles with fonts, a dimension style of many variables and an active
// viewport of its own, all in survey coordinates: read here and saved, ezdxf
// reads every value back as it wrote it, audits it clean, and a second read
// and save gives the same bytes.
TEST_F(DxfKeptGroups, EzdxfReadsBackEveryValueItWrote) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  const std::string made = dxftest::tempDir() + "/kept-made.dxf";
  peer::runPython("ezdxf_kept_make.py", kMake, "'" + made + "'");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(d->readDwgFile(CString::fromUtf8(made)), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  std::string first = saved(d, "kept-first.dxf");
  // The line written out alone brings the records it and the tables
  // written whole need.
  AcDbObjectIdArray lineOnly;
  {
    AcDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(acdbOpenObject(ms, modelSpaceOf(d), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& e : ms->entityIds())
      if (e.objectClass() == AcDbLine::desc()) lineOnly.append(e);
    ms->close();
  }
  ASSERT_EQ(lineOnly.length(), 1);
  AcDbDatabase* alone = nullptr;
  ASSERT_EQ(d->wblock(alone, lineOnly, AcGePoint3d(0, 0, 0)), Acad::eOk);
  std::string lineFile = saved(alone, "kept-line.dxf");
  delete alone;
  // And the whole drawing inserted into a new one as a block.
  auto* host = new AcDbDatabase(true, true);
  AcDbObjectId block;
  ASSERT_EQ(host->insert(block, L"SURVEY", d), Acad::eOk);
  std::string insertedFile = saved(host, "kept-inserted.dxf");
  delete host;
  delete d;
  auto* again = new AcDbDatabase(true, true);
  ASSERT_EQ(again->readDwgFile(CString::fromUtf8(first)), Acad::eOk);
  std::string second = saved(again, "kept-second.dxf");
  delete again;
  std::string a = dxftest::readFileBytes(first), b = dxftest::readFileBytes(second);
  EXPECT_TRUE(a == b) << dxftest::firstDifference(a, b);

  std::string theirAudit, ourAudit;
  auto theirs = peerValues(made, theirAudit);
  auto ours = peerValues(first, ourAudit);
  ASSERT_FALSE(theirs.empty()) << "ezdxf did not read its own drawing";
  EXPECT_EQ(ourAudit.substr(0, 8), "AUDIT\t0\t") << ourAudit;
  // The values that show what is kept are among those compared.
  for (const char* key :
       {"ENTITY LINE\ttransparency", "ENTITY LINE\tmaterial_handle", "ENTITY LINE\tplotstyle_handle",
        "ENTITY LINE\tshadow_mode", "ENTITY LINE\tcolor_name", "DIMSTYLE\tdimtxsty", "DIMSTYLE\tdimblk",
        "DIMSTYLE\tdimtfillclr", "VPORT\tsnap_base", "STYLE Shapes\tflags"})
    EXPECT_TRUE(theirs.count(key)) << key;
  for (const auto& [key, value] : theirs) {
    SCOPED_TRACE(key);
    auto it = ours.find(key);
    ASSERT_NE(it, ours.end()) << "lost";
    EXPECT_EQ(it->second, value);
  }
  std::string insertedAudit;
  peerValues(insertedFile, insertedAudit);
  EXPECT_EQ(insertedAudit.substr(0, 8), "AUDIT\t0\t") << insertedAudit;
  std::string lineAudit;
  auto lineValues = peerValues(lineFile, lineAudit);
  EXPECT_EQ(lineAudit.substr(0, 8), "AUDIT\t0\t") << lineAudit;
  for (const auto& [key, value] : theirs) {
    bool wanted = false;
    for (const char* prefix : {"ENTITY LINE\t", "DIMSTYLE\t", "LTYPE GAS\t", "STYLE OpenSans\t", "VPORT\t"})
      wanted = wanted || key.rfind(prefix, 0) == 0;
    if (!wanted) continue;
    SCOPED_TRACE("written out alone: " + key);
    auto it = lineValues.find(key);
    ASSERT_NE(it, lineValues.end()) << "lost";
    EXPECT_EQ(it->second, value);
  }
}

}  // namespace

namespace {

// The first entity of a kept kind in the block.
AcDbObjectId keptEntityIn(AcDbObjectId block) {
  AcDbBlockTableRecord* b = nullptr;
  if (acdbOpenObject(b, block, AcDb::kForRead) != Acad::eOk) return AcDbObjectId();
  AcDbObjectId found;
  for (const AcDbObjectId& e : b->entityIds())
    if (e.objectClass() == AcDbProxyEntity::desc()) {
      found = e;
      break;
    }
  b->close();
  return found;
}

// What a kept entity's references name: the identifiers of its groups of
// the code, in order, and the texts of its 1005 extended data.
struct Refs {
  std::vector<AcDbObjectId> ids;
  std::vector<std::string> xdataHandles;
};
Refs refsOf(AcDbObjectId id, int code) {
  Refs out;
  AcDbProxyEntity* e = nullptr;
  if (acdbOpenObject(e, id, AcDb::kForRead) != Acad::eOk) return out;
  for (const resbuf* rb = e->keptGroups(); rb; rb = rb->rbnext)
    if (rb->restype == code) out.ids.push_back(AcDbObjectId().setFromOldId(rb->resval.rlname[0]));
  resbuf* xd = e->xData();
  for (const resbuf* rb = xd; rb; rb = rb->rbnext)
    if (rb->restype == 1005) out.xdataHandles.push_back(CString(rb->resval.rstring).toUtf8());
  acutRelRb(xd);
  e->close();
  return out;
}

// The kind and first text (group 1) of a kept object, and its owner.
std::string keptObjectText(AcDbObjectId id, AcDbObjectId* owner = nullptr) {
  AcDbProxyObject* o = nullptr;
  if (acdbOpenObject(o, id, AcDb::kForRead) != Acad::eOk) return "not a kept object";
  std::string out = CString(o->originalDxfName()).toUtf8();
  for (const resbuf* rb = o->keptGroups(); rb; rb = rb->rbnext)
    if (rb->restype == 1) {
      out += " " + CString(rb->resval.rstring).toUtf8();
      break;
    }
  if (owner) *owner = o->ownerId();
  o->close();
  return out;
}

std::string handleText(AcDbObjectId id) {
  ACHAR buf[20];
  id.handle().getIntoAsciiBuffer(buf);
  return CString(buf).toUtf8();
}

// A kept entity in survey coordinates names a line outside the window, an
// object of the named objects dictionary (by a pointer and by a handle of
// its extended data) and an object it owns. Written out from a window that
// holds it alone, it brings what it owns, its pointer to the shared object
// follows that object, and the line, not written, is named by nothing;
// inserted into a drawing whose handles those are, every reference names
// the copies inserted; a second insert shares the object the drawing holds
// now.
TEST_F(DxfKeptGroups, AKeptEntityWrittenOutAndInsertedKeepsItsReferences) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n1000100\n20\n2000100\n30\n0\n11\n1000101\n21"
      "\n"
      "2000100\n31\n0\n"
      "0\nWIDGET\n5\n31\n102\n{ACAD_XDICTIONARY\n360\n43\n102\n}"
      "\n100\nAcDbEntity\n8\n0\n100\nAcDbWidget\n10\n1000001\n20\n2000001\n30\n0\n11\n1000003"
      "\n"
      "21\n2000002\n31\n0\n340\n30\n340\n41\n360\n42\n1001\nVXNOTES\n1005\n41\n1005\n30\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nVX_NOTES\n350\n40\n"
      "0\nDICTIONARY\n5\n40\n330\nC\n100\nAcDbDictionary\n3\nN1\n350\n41\n"
      "0\nNOTEDATA\n5\n41\n330\n40\n100\nAcDbNoteData\n1\nshared note\n"
      "0\nWIDGETDATA\n5\n42\n330\n31\n100\nAcDbWidgetData\n1\nowned data\n"
      "0\nDICTIONARY\n5\n43\n330\n31\n100\nAcDbDictionary\n3\nDATA\n360\n44\n"
      "0\nXRECORD\n5\n44\n330\n43\n100\nAcDbXrecord\n1\nextension\n"
      "0\nENDSEC\n0\nEOF\n";
  auto* source = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(source, text.data(), text.size()), Acad::eOk);
  std::vector<AcDbObjectId> inWindow;
  vxhost::queryBox(modelSpaceOf(source), AcGePoint2d(1e6, 2e6), AcGePoint2d(1e6 + 10, 2e6 + 10), inWindow);
  ASSERT_EQ(inWindow.size(), 1u);
  AcDbObjectIdArray ids;
  ids.append(inWindow[0]);
  AcDbDatabase* out = nullptr;
  ASSERT_EQ(source->wblock(out, ids, AcGePoint3d(1e6, 2e6, 0)), Acad::eOk);
  delete source;

  AcDbObjectId widget = keptEntityIn(modelSpaceOf(out));
  ASSERT_FALSE(widget.isNull());
  Refs pointers = refsOf(widget, 340), owned = refsOf(widget, 360);
  ASSERT_EQ(pointers.ids.size(), 2u);
  EXPECT_TRUE(pointers.ids[0].isNull()) << "the line was not written out";
  EXPECT_EQ(keptObjectText(pointers.ids[1]), "NOTEDATA shared note");
  ASSERT_EQ(owned.ids.size(), 1u);
  AcDbObjectId ownedOwner;
  EXPECT_EQ(keptObjectText(owned.ids[0], &ownedOwner), "WIDGETDATA owned data");
  EXPECT_EQ(ownedOwner, widget);
  EXPECT_EQ(pointers.xdataHandles, (std::vector<std::string>{handleText(pointers.ids[1]), "0"}));
  // Written with the pointer to nothing in its place.
  std::string written = dxftest::writeText(out);
  std::string body = written.substr(written.find("\nWIDGET\n"));
  EXPECT_NE(body.find("340\n0\n340\n"), std::string::npos) << body.substr(0, 400);

  // The drawing inserted holds objects at those handles already.
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, modelSpaceOf(db), AcDb::kForWrite), Acad::eOk);
  for (int i = 0; i < 80; ++i) {
    auto* l = new AcDbLine(AcGePoint3d(i, 0, 0), AcGePoint3d(i, 1, 0));
    ASSERT_EQ(ms->appendAcDbEntity(l), Acad::eOk);
    l->close();
  }
  ms->close();
  AcDbObjectId block;
  ASSERT_EQ(db->insert(block, L"WIDGETS", out), Acad::eOk);
  // A second insert finds the shared object in the drawing now.
  AcDbObjectId again;
  ASSERT_EQ(db->insert(again, L"WIDGETS2", out), Acad::eOk);
  delete out;
  AcDbObjectId copy = keptEntityIn(block);
  ASSERT_FALSE(copy.isNull());
  Refs copied = refsOf(copy, 340), copiedOwned = refsOf(copy, 360);
  ASSERT_EQ(copied.ids.size(), 2u);
  EXPECT_TRUE(copied.ids[0].isNull());
  EXPECT_EQ(copied.ids[1].database(), db);
  EXPECT_EQ(keptObjectText(copied.ids[1]), "NOTEDATA shared note");
  ASSERT_EQ(copiedOwned.ids.size(), 1u);
  AcDbObjectId copiedOwner;
  EXPECT_EQ(keptObjectText(copiedOwned.ids[0], &copiedOwner), "WIDGETDATA owned data");
  EXPECT_EQ(copiedOwner, copy);
  EXPECT_EQ(copied.xdataHandles, (std::vector<std::string>{handleText(copied.ids[1]), "0"}));
  // The shared object sits where it sat, in the drawing's dictionaries.
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(acdbOpenObject(nod, db->namedObjectsDictionaryId(), AcDb::kForRead), Acad::eOk);
  AcDbObjectId notes, note;
  nod->getAt(L"VX_NOTES", notes);
  nod->close();
  AcDbDictionary* notesDict = nullptr;
  ASSERT_EQ(acdbOpenObject(notesDict, notes, AcDb::kForRead), Acad::eOk);
  notesDict->getAt(L"N1", note);
  notesDict->close();
  EXPECT_EQ(note, copied.ids[1]);
  // Its extension dictionary came with it.
  AcDbEntity* copyEnt = nullptr;
  ASSERT_EQ(acdbOpenObject(copyEnt, copy, AcDb::kForRead), Acad::eOk);
  AcDbObjectId xdict = copyEnt->extensionDictionary();
  copyEnt->close();
  AcDbDictionary* xd = nullptr;
  ASSERT_EQ(acdbOpenObject(xd, xdict, AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(xd->has(L"DATA"));
  xd->close();
  Refs second = refsOf(keptEntityIn(again), 340), secondOwned = refsOf(keptEntityIn(again), 360);
  ASSERT_EQ(second.ids.size(), 2u);
  EXPECT_EQ(second.ids[1], copied.ids[1]);
  ASSERT_EQ(secondOwned.ids.size(), 1u);
  EXPECT_NE(secondOwned.ids[0], copiedOwned.ids[0]) << "each copy owns its own";
}

}  // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;

AcDbObjectId byHandle(AcDbDatabase* d, unsigned h) {
  AcDbObjectId id;
  d->getAcDbObjectId(id, false, AcDbHandle(h));
  return id;
}

// A line keeps the common groups the host does not read, in order and
// after those it reads, its material by the material's handle; its copies
// keep them; a new colour drops the colour's old name. The picture a file
// gives of the line is dropped, that of a kept kind is kept until it moves.
// Inserted into another drawing, the line brings its material.
TEST_F(DxfKeptGroups, AKnownEntityKeepsItsCommonGroups) {
  const std::string text =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n440\n33554559\n347\n40\n62\n1\n420\n660510\n430\nSurvey red\n"
      "380\n2\n284\n2\n92\n4\n310\n01020304\n100\nAcDbLine\n10\n1000000\n20\n2000000\n30\n0\n11\n1000001\n21"
      "\n"
      "2000001\n31\n0\n"
      "0\nWIDGET\n5\n31\n100\nAcDbEntity\n8\n0\n92\n4\n310\n0A0B0C0D\n100\nAcDbWidget\n10\n1000005\n20\n20000"
      "05\n"
      "30\n0\n"
      "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n"
      "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nACAD_MATERIAL\n350\n3F\n"
      "0\nDICTIONARY\n5\n3F\n330\nC\n100\nAcDbDictionary\n3\nSteel\n350\n40\n"
      "0\nMATERIAL\n5\n40\n330\n3F\n100\nAcDbMaterial\n1\nSteel\n"
      "0\nENDSEC\n0\nEOF\n";
  ASSERT_EQ(vxhost::readDxf(db, text.data(), text.size()), Acad::eOk);
  // The material it names is there under its handle.
  EXPECT_NE(objectText(dxftest::writeText(db), "  5\n40\n").find("AcDbMaterial\n  1\nSteel"),
            std::string::npos);
  const std::string kept = "440\n33554559\n347\n40\n430\nSurvey red\n380\n2\n284\n2\n100\nAcDbLine\n";
  std::string line = objectText(dxftest::writeText(db), "  5\n30\n");
  EXPECT_NE(line.find(kept), std::string::npos) << line;
  EXPECT_EQ(line.find("310\n"), std::string::npos) << line;
  EXPECT_NE(objectText(dxftest::writeText(db), "  5\n31\n").find(" 92\n4\n310\n0A0B0C0D\n"),
            std::string::npos);

  AcDbEntity* e = nullptr;
  ASSERT_EQ(acdbOpenObject(e, byHandle(db, 0x30), AcDb::kForWrite), Acad::eOk);
  AcDbEntity* copy = nullptr;
  ASSERT_EQ(e->getTransformedCopy(AcGeMatrix3d::translation(AcGeVector3d(5, 0, 0)), copy), Acad::eOk);
  ASSERT_EQ(e->setColorIndex(3), Acad::eOk);
  e->close();
  AcDbObjectId copyId;
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(acdbOpenObject(ms, modelSpaceOf(db), AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(ms->appendAcDbEntity(copyId, copy), Acad::eOk);
  copy->close();
  ms->close();
  line = objectText(dxftest::writeText(db), "  5\n30\n");
  EXPECT_EQ(line.find("430\n"), std::string::npos) << line;
  EXPECT_NE(line.find("440\n33554559\n347\n40\n380\n2\n284\n2\n"), std::string::npos) << line;
  EXPECT_NE(objectText(dxftest::writeText(db), "  5\n" + handleText(copyId) + "\n").find(kept),
            std::string::npos);

  ASSERT_EQ(acdbOpenObject(e, byHandle(db, 0x31), AcDb::kForWrite), Acad::eOk);
  ASSERT_EQ(e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(1, 0, 0))), Acad::eOk);
  e->close();
  EXPECT_EQ(objectText(dxftest::writeText(db), "  5\n31\n").find("310\n"), std::string::npos);

  // Inserted into a drawing without materials, the line brings its own.
  auto* other = new AcDbDatabase(true, true);
  AcDbObjectId block;
  ASSERT_EQ(other->insert(block, L"LINES", db), Acad::eOk);
  AcDbObjectId material;
  AcDbBlockTableRecord* b = nullptr;
  ASSERT_EQ(acdbOpenObject(b, block, AcDb::kForRead), Acad::eOk);
  for (const AcDbObjectId& id : b->entityIds()) {
    AcDbEntity* copied = nullptr;
    if (id.objectClass() != AcDbLine::desc() || acdbOpenObject(copied, id, AcDb::kForRead) != Acad::eOk)
      continue;
    for (const resbuf* rb = copied->vxKeptGroups(); rb; rb = rb->rbnext)
      if (rb->restype == 347) material.setFromOldId(rb->resval.rlname[0]);
    copied->close();
  }
  b->close();
  EXPECT_EQ(material.database(), other);
  EXPECT_EQ(keptObjectText(material), "MATERIAL Steel");
  AcDbDictionary* nod = nullptr;
  ASSERT_EQ(acdbOpenObject(nod, other->namedObjectsDictionaryId(), AcDb::kForRead), Acad::eOk);
  EXPECT_TRUE(nod->has(L"ACAD_MATERIAL"));
  nod->close();
  delete other;
}

// Where the points of a kept entity lie: world points, but for the kinds
// whose points lie in the plane of their normal (a shape; the text and
// dimension-line points of a dimension of a kind the host has no class
// for). The extents follow them, and turning the
// entity turns its normal and keeps its points where the turn takes them.
TEST_F(DxfKeptGroups, KeptPointsInThePlaneOfTheirNormalGiveWorldExtents) {
  struct Case {
    const char* kind;
    const char* groups;
    AcGePoint3d lo, hi;
  };
  // The plane of normal (0,0,-1) has its x axis along -x: (x, y, z) there is
  // (-x, y, -z) in the world.
  const Case cases[] = {
      {"SHAPE", "10\n1000000\n20\n2000000\n30\n5\n210\n0\n220\n0\n230\n-1\n", AcGePoint3d(-1e6, 2e6, -5),
       AcGePoint3d(-1e6, 2e6, -5)},
      {"WIDGET", "10\n1000000\n20\n2000000\n30\n5\n210\n0\n220\n0\n230\n-1\n", AcGePoint3d(1e6, 2e6, 5),
       AcGePoint3d(1e6, 2e6, 5)},
      {"DIMENSION",
       "70\n7\n10\n1000000\n20\n2000000\n30\n0\n11\n1000010\n21\n2000000\n31\n0\n210\n0\n220\n0\n230\n-"
       "1\n",
       AcGePoint3d(-1000010, 2e6, 0), AcGePoint3d(1e6, 2e6, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string text = std::string("0\nSECTION\n2\nENTITIES\n0\n") + c.kind +
                       "\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbKept\n" + c.groups + "0\nENDSEC\n0\nEOF\n";
    auto* d = new AcDbDatabase(true, true);
    ASSERT_EQ(vxhost::readDxf(d, text.data(), text.size()), Acad::eOk);
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, byHandle(d, 0x30), AcDb::kForWrite), Acad::eOk);
    ASSERT_TRUE(AcDbProxyEntity::cast(e));
    AcDbExtents ext;
    ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
    EXPECT_TRUE(ext.minPoint().isEqualTo(c.lo)) << ext.minPoint().x << " " << ext.minPoint().z;
    EXPECT_TRUE(ext.maxPoint().isEqualTo(c.hi)) << ext.maxPoint().x << " " << ext.maxPoint().z;
    // A quarter turn about the world's x axis through a survey point.
    AcGeMatrix3d turn = AcGeMatrix3d::rotation(kPi / 2, AcGeVector3d::kXAxis, AcGePoint3d(0, 2e6, 0));
    AcGePoint3d lo = c.lo, hi = c.hi;
    lo.transformBy(turn);
    hi.transformBy(turn);
    ASSERT_EQ(e->transformBy(turn), Acad::eOk);
    ASSERT_EQ(e->getGeomExtents(ext), Acad::eOk);
    AcDbExtents want;
    want.addPoint(lo);
    want.addPoint(hi);
    EXPECT_LT(ext.minPoint().distanceTo(want.minPoint()), 1e-6);
    EXPECT_LT(ext.maxPoint().distanceTo(want.maxPoint()), 1e-6);
    AcGeVector3d normal;
    for (const resbuf* rb = AcDbProxyEntity::cast(e)->keptGroups(); rb; rb = rb->rbnext)
      if (rb->restype == 210) normal.set(rb->resval.rpoint[0], rb->resval.rpoint[1], rb->resval.rpoint[2]);
    EXPECT_TRUE(normal.isEqualTo(AcGeVector3d(0, 1, 0))) << normal.x << " " << normal.y << " " << normal.z;
    e->close();
    delete d;
  }
}

}  // namespace
