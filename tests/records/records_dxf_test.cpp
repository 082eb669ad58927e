// Records, texts and styles, named systems, dictionaries, extension
// dictionaries and extended data written by the library survive a save and
// a read of the drawing, with Chinese names and values, and another DXF
// reader (ezdxf) finds the same keys, values and extended data.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "VarnoxArxBase.h"
#include "support/host_fixture.h"
#include "support/python_peer.h"

namespace {

// Makes one node and links it in front of next, so nested calls read left to right as the finished
// chain. acutNewString gives the node its own copy of the string, which acutRelRb frees together
// with the chain.
resbuf* text(int code, const wchar_t* s, resbuf* next = nullptr) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rstring = acutNewString(s);
  rb->rbnext = next;
  return rb;
}
// Meant for group codes that hold 16-bit integers, here 70 and 1070; a 32-bit code such as 90 has
// its value in rlong instead.
resbuf* shortVal(int code, short v, resbuf* next = nullptr) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rint = v;
  rb->rbnext = next;
  return rb;
}
resbuf* realVal(int code, double v, resbuf* next = nullptr) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rreal = v;
  rb->rbnext = next;
  return rb;
}
// One node carries all three coordinates under the single code 10, unlike the DXF text, where they
// stand under 10, 20 and 30.
resbuf* pointVal(int code, double x, double y, double z, resbuf* next = nullptr) {
  resbuf* rb = acutNewRb(code);
  rb->resval.rpoint[0] = x;
  rb->resval.rpoint[1] = y;
  rb->resval.rpoint[2] = z;
  rb->rbnext = next;
  return rb;
}

// The data every test writes, and reads back from another drawing.
resbuf* dictData() {
  // The chain runs 1, 70, 40, 10. Each call builds a new one that the caller must release with
  // acutRelRb. The numbers are all exact in binary, so a change on the way through the file is not
  // a matter of rounding.
  return text(1, L"长江大桥", shortVal(70, 5, realVal(40, 1.5, pointVal(10, 4.5e6, 3.2e6, 12.25))));
}
resbuf* extData() { return text(1, L"附注：桩基", realVal(40, -0.125)); }
// Has no 1001 node: the application name goes to Arx_AddObjXdata as an argument of its own, and a
// test that reads the data back must put 1001 in front before it compares.
resbuf* xdataTail() { return text(1000, L"高程点", realVal(1040, 12.5, shortVal(1070, 3))); }

// Each test starts from a drawing freshly built in db and saved to file. The ids kept here belong
// to db, so a test that looks at the saved copy has to go by way of handles.
class RecordsDxfTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // The space and the Chinese letters make the path itself part of the test; this is also why it
    // stands in single quotes on the Python command line.
    file = ::testing::TempDir() + "records 记录.dxf";
    build();
    ASSERT_EQ(db->saveAs(CString::fromUtf8(file)), Acad::eOk);
  }

  // The order matters: the block is finished before it is inserted, the style is there before the
  // text that uses it, and the text before its extension dictionary. It returns void because the
  // ASSERT macros need that.
  void build() {
    // A block with two attribute definitions, inserted with a record.
    AcDbBlockTable* bt = nullptr;
    ASSERT_EQ(db->getBlockTable(bt, AcDb::kForWrite), Acad::eOk);
    auto* block = new AcDbBlockTableRecord();
    block->setName(L"桩号块");
    // Once added, the record belongs to the drawing, so from here on it is closed and never
    // deleted. The table can be closed at once, while the record stays open to take its
    // definitions.
    ASSERT_EQ(bt->add(blockId, block), Acad::eOk);
    bt->close();
    // The order of the tags is the order of the fields that the tests expect: 名称 at place 0 and 里程
    // at place 1.
    for (const wchar_t* tag : {L"名称", L"里程"}) {
      auto* def = new AcDbAttributeDefinition(AcGePoint3d::kOrigin, L"", tag, L"?");
      ASSERT_EQ(block->appendAcDbEntity(def), Acad::eOk);
      def->close();
    }
    // An object open for write cannot be opened a second time, so the block is closed before its
    // id goes to WriteDataToAttrBlock.
    block->close();
    CstrRecord rec;
    rec.SetValue(L"名称", L"一号桥");
    rec.SetValue(L"里程", L"K12+345.6");
    // The last argument receives the id of the new reference, whose handle the tests use to find
    // it again.
    ASSERT_EQ(CAttriBlockOperator::WriteDataToAttrBlock(blockId, rec, CString(L"*Model_Space"),
                                                        AcGePoint3d(4.5e6, 3.2e6, 0), 1.0, 0.0, refId),
              Acad::eOk);

    // No font is named here, yet the tests expect 宋体 for this style, so they also pin down the
    // font it ends up with.
    ASSERT_EQ(ArxText::Arx_GetTextStyle(L"中文样式", styleId), 1);
    ASSERT_EQ(
        ArxText::Arx_CreateText(AcGePoint3d(4.5e6, 3.2e6, 0), L"桥梁说明", 3.5, 0.0, 2, 3, styleId, textId),
        1);

    CStringArray names;
    names.Add(L"桥轴线");
    AcGePoint3dArray origins;
    origins.append(AcGePoint3d(4.5e6, 3.2e6, 0));
    AcGeDoubleArray angles;
    // In degrees. In the file the system is held by its axes, so 135 becomes the x axis (cos 135,
    // sin 135) = (-0.707107, 0.707107), which the ezdxf test expects.
    angles.append(135.0);
    ASSERT_EQ(ArxUCS::Arx_setAllCoordinate(names, origins, angles), 1);

    resbuf* d = dictData();
    ASSERT_EQ(ArxDistionary::Arx_AddNamedObjDict(L"项目信息", L"桥梁", d), 1);
    // The chain still belongs to the test after the call, so it is released here; the same holds
    // for the two chains below.
    acutRelRb(d);
    resbuf* e = extData();
    ASSERT_EQ(ArxXDict::Arx_AddObjExtDict(textId, L"附注", e), 1);
    acutRelRb(e);
    lineId = append(new AcDbLine(AcGePoint3d(4.5e6, 3.2e6, 0), AcGePoint3d(4.5e6 + 10, 3.2e6, 0)));
    resbuf* x = xdataTail();
    ASSERT_EQ(ArxXData::Arx_AddObjXdata(lineId, L"测绘院", x), 1);
    acutRelRb(x);
  }

  // The handle as hexadecimal text, the form in which ezdxf's entity database is keyed. A 64-bit
  // handle takes at most 16 digits and a terminator, so 32 characters are enough.
  std::string handleOf(AcDbObjectId id) {
    ACHAR buf[32];
    id.handle().getIntoAsciiBuffer(buf);
    return CString(buf).toUtf8();
  }

  std::string file;
  AcDbObjectId blockId, refId, styleId, textId, lineId;
};

TEST_F(RecordsDxfTest, TheLibraryReadsBackWhatItWrote) {
  // Made without the default contents, since readDwgFile has to fill an empty database.
  auto* back = new AcDbDatabase(false, true);
  // Despite its name, the call is given the DXF file that saveAs wrote.
  ASSERT_EQ(back->readDwgFile(CString::fromUtf8(file)), Acad::eOk);
  AcDbDatabase* mine = db;
  // The helpers below that go by name take no database argument. Without this switch they would
  // find the originals in db, and the test would show nothing about the file.
  acdbHostApplicationServices()->setWorkingDatabase(back);
  // An object id holds only within its own database, while the handle is saved with the object, so
  // the handle leads from an object of db to its copy in back. EXPECT is used because ASSERT
  // cannot stand in a lambda that returns a value.
  auto idIn = [&](AcDbObjectId id) {
    AcDbObjectId found;
    EXPECT_EQ(back->getAcDbObjectId(found, false, id.handle()), Acad::eOk);
    return found;
  };

  CstrRecord rec;
  ASSERT_EQ(CAttriBlockOperator::ReadDataFromAttrBlock(idIn(refId), rec), Acad::eOk);
  ASSERT_EQ(rec.GetCount(), 2);
  EXPECT_EQ(rec.GetValue(0), L"一号桥");
  EXPECT_EQ(rec.FindField(L"里程"), 1);
  EXPECT_EQ(rec.GetValue(1), L"K12+345.6");

  CString font;
  EXPECT_EQ(ArxText::Arx_GetTextStyleFontName(L"中文样式", font), 1);
  EXPECT_EQ(font, L"宋体");
  AcDbText* t = nullptr;
  ASSERT_EQ(acdbOpenObject(t, idIn(textId), AcDb::kForRead), Acad::eOk);
  EXPECT_STREQ(t->textStringConst(), L"桥梁说明");
  // The style id has to be translated as well: styleId itself names the record in db and would not
  // equal an id in back.
  EXPECT_EQ(t->textStyle(), idIn(styleId));
  t->close();

  CStringArray names;
  AcGePoint3dArray origins;
  AcGeDoubleArray angles;
  ASSERT_EQ(ArxUCS::Arx_getAllCoordinate(names, origins, angles), 1);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0], L"桥轴线");
  EXPECT_EQ(origins[0], AcGePoint3d(4.5e6, 3.2e6, 0));
  // The angle is worked out again from the axis components in the file, hence a tolerance here but
  // not for the origin.
  EXPECT_NEAR(angles[0], 135.0, 1e-6);

  // Each read hands out a chain that the test must release; this is done before the variable takes
  // the next one.
  resbuf* data = nullptr;
  ASSERT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"项目信息", L"桥梁", data), 1);
  resbuf* expected = dictData();
  EXPECT_TRUE(vxhost::rbChainsEqual(data, expected));
  acutRelRb(expected);
  acutRelRb(data);
  ASSERT_EQ(ArxXDict::Arx_ReadObjExtDict(idIn(textId), L"附注", data), 1);
  expected = extData();
  EXPECT_TRUE(vxhost::rbChainsEqual(data, expected));
  acutRelRb(expected);
  acutRelRb(data);
  ASSERT_EQ(ArxXData::Arx_ReadObjXdata(idIn(lineId), L"测绘院", data), 1);
  // The read returns the application name as a leading 1001 node, so it is put in front of the
  // data that was written. Releasing expected frees the linked tail too.
  expected = text(1001, L"测绘院", xdataTail());
  EXPECT_TRUE(vxhost::rbChainsEqual(data, expected));
  acutRelRb(expected);
  acutRelRb(data);

  // The working database is put back before back is deleted; otherwise the host would be left
  // pointing at a destroyed drawing.
  acdbHostApplicationServices()->setWorkingDatabase(mine);
  delete back;
}

TEST_F(RecordsDxfTest, EzdxfReadsTheSameKeysValuesAndExtendedData) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  // Takes the file and the handles of the reference, the text and the line, and prints one line
  // for each fact. tags writes a record as code=value pairs joined by semicolons, with %g for
  // numbers, so 4.5e6 comes out as 4.5e+06. The font is the family name from the style's extended
  // data, not its font file.
  std::string script = R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
msp = doc.modelspace()
def tags(xrecord):
    return ';'.join('%d=%s' % (c, ('%g,%g,%g' % tuple(v)) if isinstance(v, tuple) or hasattr(v, 'x') else
                    ('%g' % v if isinstance(v, float) else str(v))) for c, v in xrecord.tags)
def h(name):
    return doc.entitydb[name]
ref = h(sys.argv[2])
for a in ref.attribs:
    print('attrib', a.dxf.tag, a.dxf.text)
t = h(sys.argv[3])
print('text', t.dxf.text, t.dxf.style)
style = doc.styles.get(t.dxf.style)
print('font', style.get_extended_font_data()[0])
for u in doc.ucs:
    o = u.dxf.origin
    x = u.dxf.xaxis
    print('ucs', u.dxf.name, '%.3f,%.3f' % (o.x, o.y), '%.6f,%.6f' % (x.x, x.y))
d = doc.rootdict['项目信息']
for k, v in d.items():
    print('dict', k, tags(v))
xd = t.get_extension_dict()
for k, v in xd.dictionary.items():
    print('xdict', k, tags(v))
line = h(sys.argv[4])
print('xdata', ';'.join('%d=%s' % (c, ('%g' % v if isinstance(v, float) else str(v)))
                         for c, v in line.get_xdata('测绘院')))
auditor = doc.audit()
print('errors', len(auditor.errors))
)";
  std::vector<std::string> lines =
      peer::runPython("records_ezdxf.py", script,
                      "'" + file + "' " + handleOf(refId) + " " + handleOf(textId) + " " + handleOf(lineId));
  // In the order in which the script prints. The whole list is compared, so an additional
  // coordinate system, key or attribute fails the test just as a missing one does. The xdata line
  // begins at 1000, as ezdxf's list comes without the 1001 name that the library's read includes.
  std::vector<std::string> expected = {
      "attrib 名称 一号桥",
      "attrib 里程 K12+345.6",
      "text 桥梁说明 中文样式",
      "font 宋体",
      "ucs 桥轴线 4500000.000,3200000.000 -0.707107,0.707107",
      "dict 桥梁 1=长江大桥;70=5;40=1.5;10=4.5e+06,3.2e+06,12.25",
      "xdict 附注 1=附注：桩基;40=-0.125",
      "xdata 1000=高程点;1040=12.5;1070=3",
      "errors 0",
  };
  EXPECT_EQ(lines, expected);
}

}  // namespace

namespace {

// A drawing ezdxf writes, with the same kinds of data: the library reads
// them as it reads its own.
TEST_F(HostTest, RecordsInADrawingEzdxfWroteReadThroughTheLibrary) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  std::string file = ::testing::TempDir() + "ezdxf 记录.dxf";
  // The style gets both a font file and a family name, to see that the family is what the library
  // reports. The axes are those of a system turned by 150 degrees: x is (-0.866025, 0.5) and y, at
  // right angles to it, (-0.5, -0.866025). ezdxf chooses the handles itself, so the script prints
  // the two that the test needs.
  std::string script = R"(
import sys, math, ezdxf
doc = ezdxf.new('R2007')
msp = doc.modelspace()
style = doc.styles.new('仿宋体')
style.dxf.font = 'fs.ttf'
style.dxf.height = 3.0
style.set_extended_font_data('仿宋', italic=True)
a = math.radians(150)
ucs = doc.ucs.new('斜轴')
ucs.dxf.origin = (2.5e6, 4.1e6, 0)
ucs.dxf.xaxis = (math.cos(a), math.sin(a), 0)
ucs.dxf.yaxis = (-math.sin(a), math.cos(a), 0)
block = doc.blocks.new('表头')
block.add_attdef('编号', (0, 0), dxfattribs={'height': 2.5})
block.add_attdef('说明', (0, -3), dxfattribs={'height': 2.5})
ref = msp.add_blockref('表头', (2.5e6, 4.1e6))
ref.add_attrib('编号', 'Q-01', (2.5e6, 4.1e6))
ref.add_attrib('说明', '跨河大桥', (2.5e6, 4.1e6 - 3))
d = doc.rootdict.add_new_dict('项目')
x = d.add_xrecord('记录')
x.reset([(1, '桥位'), (70, 7), (40, 0.25)])
doc.appids.new('测绘')
line = msp.add_line((2.5e6, 4.1e6), (2.5e6 + 5, 4.1e6))
line.set_xdata('测绘', [(1000, '高程'), (1040, 12.5), (1070, 3)])
xd = line.new_extension_dict()
xr = xd.add_xrecord('附加')
xr.reset([(1, '附加说明'), (90, 123456)])
doc.saveas(sys.argv[1])
print(ref.dxf.handle, line.dxf.handle)
)";
  std::vector<std::string> out = peer::runPython("records_ezdxf_write.py", script, "'" + file + "'");
  // Must hold before out[0] is touched; a script that fails prints no such single line.
  ASSERT_EQ(out.size(), 1u) << "ezdxf did not write the drawing";
  // The line holds two handles with a space between: "2F 31" would give 2F for the reference and
  // 31 for the line.
  std::string refHandle = out[0].substr(0, out[0].find(' '));
  std::string lineHandle = out[0].substr(out[0].find(' ') + 1);

  auto* other = new AcDbDatabase(false, true);
  ASSERT_EQ(other->readDwgFile(CString::fromUtf8(file)), Acad::eOk);
  AcDbDatabase* mine = db;
  acdbHostApplicationServices()->setWorkingDatabase(other);
  auto idOf = [&](const std::string& h) {
    AcDbObjectId id;
    EXPECT_EQ(other->getAcDbObjectId(id, false, AcDbHandle(CString::fromUtf8(h))), Acad::eOk);
    return id;
  };

  CString font;
  EXPECT_EQ(ArxText::Arx_GetTextStyleFontName(L"仿宋体", font), 1);
  EXPECT_EQ(font, L"仿宋");
  AcDbObjectId styleId;
  ASSERT_EQ(ArxText::Arx_GetTextStyle(L"仿宋体", styleId), 1);
  AcGiTextStyle gi;
  ASSERT_EQ(ArxText::Arx_getTextStyleFromId(gi, styleId), 1);
  EXPECT_DOUBLE_EQ(gi.textSize(), 3.0);
  ACHAR* face = nullptr;
  // Both flags start as the opposite of what is expected, so a font() that left them untouched
  // would fail the checks.
  bool bold = true, italic = false;
  int charset = 0, pitch = 0;
  gi.font(face, bold, italic, charset, pitch);
  EXPECT_STREQ(face, L"仿宋");
  // font() hands out the face name as a string that the caller has to free.
  acutDelString(face);
  EXPECT_FALSE(bold);
  EXPECT_TRUE(italic);

  CStringArray names;
  // The overload with plane points is used here, while the test above takes the one with 3D
  // points.
  AcGePoint2dArray origins;
  AcGeDoubleArray angles;
  ASSERT_EQ(ArxUCS::Arx_getAllCoordinate(names, origins, angles), 1);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0], L"斜轴");
  EXPECT_EQ(origins[0], AcGePoint2d(2.5e6, 4.1e6));
  EXPECT_NEAR(angles[0], 150.0, 1e-5);

  CstrRecord rec;
  ASSERT_EQ(CAttriBlockOperator::ReadDataFromAttrBlock(idOf(refHandle), rec), Acad::eOk);
  ASSERT_EQ(rec.GetCount(), 2);
  CString value;
  // This form of GetValue returns the place of the field and puts its text in value, so one call
  // checks both the order and the content.
  EXPECT_EQ(rec.GetValue(L"编号", value), 0);
  EXPECT_EQ(value, L"Q-01");
  EXPECT_EQ(rec.GetValue(L"说明", value), 1);
  EXPECT_EQ(value, L"跨河大桥");

  resbuf* data = nullptr;
  ASSERT_EQ(ArxDistionary::Arx_ReadNamedObjDict(L"项目", L"记录", data), 1);
  resbuf* expected = text(1, L"桥位", shortVal(70, 7, realVal(40, 0.25)));
  EXPECT_TRUE(vxhost::rbChainsEqual(data, expected));
  acutRelRb(expected);
  acutRelRb(data);
  CStringArray keys;
  ASSERT_EQ(ArxDistionary::Arx_ReadDictRecNameArr(L"项目", keys), 1);
  ASSERT_EQ(keys.GetSize(), 1);
  EXPECT_EQ(keys[0], L"记录");

  AcDbObjectId line = idOf(lineHandle);
  ASSERT_EQ(ArxXData::Arx_ReadObjXdata(line, L"测绘", data), 1);
  expected = text(1001, L"测绘", text(1000, L"高程", realVal(1040, 12.5, shortVal(1070, 3))));
  EXPECT_TRUE(vxhost::rbChainsEqual(data, expected));
  acutRelRb(expected);
  acutRelRb(data);
  // Checked node by node: 123456 does not fit in 16 bits and so lies in rlong, for which there is
  // no builder above. The pointers are asserted first because the checks after them dereference
  // them.
  ASSERT_EQ(ArxXDict::Arx_ReadObjExtDict(line, L"附加", data), 1);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->resval.rstring, L"附加说明");
  ASSERT_NE(data->rbnext, nullptr);
  EXPECT_EQ(data->rbnext->restype, 90);
  EXPECT_EQ(data->rbnext->resval.rlong, 123456);
  acutRelRb(data);

  // And changes made there by the library are kept by another save.
  resbuf* more = shortVal(1070, 4);
  // Pasting adds to the data already there: the last check expects 1070=3 still in its place and
  // 1070=4 after it.
  ASSERT_EQ(ArxXData::Arx_PasteObjXdata(line, L"测绘", more), 1);
  acutRelRb(more);
  acdbHostApplicationServices()->setWorkingDatabase(mine);
  std::string again = ::testing::TempDir() + "ezdxf 记录 again.dxf";
  ASSERT_EQ(other->saveAs(CString::fromUtf8(again)), Acad::eOk);
  delete other;
  std::vector<std::string> check = peer::runPython("records_ezdxf_check.py", R"(
import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
line = doc.entitydb[sys.argv[2]]
print(';'.join('%d=%s' % (c, v) for c, v in line.get_xdata('测绘')))
print(doc.styles.get('仿宋体').get_extended_font_data())
)",
                                                   "'" + again + "' " + lineHandle);
  // The tuple is family, italic, bold, so this also shows that the italic flag set by the first
  // script outlives the library's save.
  std::vector<std::string> want = {"1000=高程;1040=12.5;1070=3;1070=4", "('仿宋', True, False)"};
  EXPECT_EQ(check, want);
}

}  // namespace

namespace {

std::string samplesDir() {
  // The environment variable wins over the folder beside the sources.
  if (const char* env = std::getenv("VARNOX_DXF_SAMPLES")) return env;
  return std::string(VARNOX_TEST_DATA_DIR) + "/../../../shared/dxf-samples/gdal";
}

// The records of the block references and the fonts of the text styles of
// other programs' drawings, as the library reads them and as ezdxf does.
// Style names compare without regard to case (a file's "STANDARD" is the
// drawing's "Standard"); a file without a style table is compared on its
// records only (each reader then has a default style of its own).
TEST_F(HostTest, RecordsAndFontsOfSampleDrawingsAgreeWithEzdxf) {
  if (!peer::havePythonModule("ezdxf"))
    GTEST_SKIP() << "ezdxf for /usr/bin/python3 is not installed (Debian package python3-ezdxf)";
  std::string dir = samplesDir();
  // A file that ezdxf cannot read ends the script quietly with no output, which the loop below
  // takes as a sign to pass over it. Fields are gathered by tag, so a repeated tag counts once, at
  // its first place and with its last text. A style without a family name falls back to its font
  // file, then to its big font.
  std::string script = R"(
import sys, ezdxf
try:
    doc = ezdxf.readfile(sys.argv[1])
except Exception:
    sys.exit(0)
for e in doc.modelspace().query('INSERT'):
    fields = {}
    for a in e.attribs:
        fields[a.dxf.tag] = a.dxf.text
    print('record', e.dxf.handle, ';'.join('%s=%s' % kv for kv in fields.items()))
for s in doc.styles:
    family = s.get_extended_font_data()[0] or s.dxf.get('font', '') or s.dxf.get('bigfont', '')
    print('style', s.dxf.name.lower(), family)
)";
  // ezdxf reads the attributes of this file without their tags and texts
  // (they stand in one subclass only); it is checked below against the file.
  const std::string skipped = "attrib.dxf";
  int compared = 0;
  DIR* d = opendir(dir.c_str());
  if (!d) GTEST_SKIP() << "sample files not found at " << dir;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    // The length test keeps size() - 4 from wrapping round on short names.
    if (n.size() > 4 && n.substr(n.size() - 4) == ".dxf" && n != skipped) names.push_back(n);
  }
  closedir(d);
  // readdir gives the names in no set order; sorting makes each run go through them alike.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string path = dir + "/" + name;
    std::vector<std::string> want = peer::runPython("records_samples.py", script, "'" + path + "'");
    if (want.empty()) continue;  // ezdxf cannot read it
    auto* other = new AcDbDatabase(false, true);
    if (other->readDwgFile(CString::fromUtf8(path)) != Acad::eOk) {
      delete other;
      continue;
    }
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    bool hasStyles = content.str().find("STYLE") != std::string::npos;
    AcDbDatabase* mine = db;
    acdbHostApplicationServices()->setWorkingDatabase(other);
    std::vector<std::string> got;
    for (const std::string& line : want) {
      if (line.rfind("record ", 0) != 0) continue;
      // "record " is 7 characters long, so in "record 2F A=1;B=2" the next space is at 9 and the
      // handle is the 2 characters from 7. The fields start at 10.
      std::string handle = line.substr(7, line.find(' ', 7) - 7);
      AcDbObjectId id;
      EXPECT_EQ(other->getAcDbObjectId(id, false, AcDbHandle(CString::fromUtf8(handle))), Acad::eOk);
      CstrRecord rec;
      EXPECT_EQ(CAttriBlockOperator::ReadDataFromAttrBlock(id, rec), Acad::eOk);
      // The fields in ezdxf's order, each as the record has it at that place.
      std::string fields = line.substr(line.find(' ', 7) + 1), out;
      int place = 0;
      // With "A=1;B=2" the first round ends at 3 and takes tag A, and the second starts at 4,
      // finds no semicolon, ends at 7 and takes B. With no fields the loop does not run, and place
      // stays 0.
      for (size_t at = 0; at < fields.size(); ++place) {
        size_t end = fields.find(';', at);
        if (end == std::string::npos) end = fields.size();
        std::string tag = fields.substr(at, fields.find('=', at) - at);
        // A tag found at the expected place is written with the library's own text, as in B=2.
        // Found elsewhere, it is written with that place, as in B@3, so the failed comparison
        // shows where it was.
        int i = rec.FindField(CString::fromUtf8(tag));
        out += (out.empty() ? "" : ";") + tag +
               (i == place ? "=" + rec.GetValue(i).toUtf8() : "@" + std::to_string(i));
        at = end + 1;
      }
      // Catches fields that the library has beyond those ezdxf lists, which the loop above would
      // not notice.
      EXPECT_EQ(rec.GetCount(), place);
      got.push_back("record " + handle + " " + out);
    }
    CStringArray styles;
    ArxText::Arx_GetCTextStyleNameArr(styles);
    // Without a style table nothing is added here, and the style lines are taken out of want
    // below, so both sides leave them out.
    for (int i = 0; hasStyles && i < styles.GetSize(); ++i) {
      CString font;
      ArxText::Arx_GetTextStyleFontName(styles[i], font);
      CString lower = styles[i];
      lower.MakeLower();
      got.push_back("style " + lower.toUtf8() + " " + font.toUtf8());
    }
    acdbHostApplicationServices()->setWorkingDatabase(mine);
    delete other;
    if (!hasStyles)
      want.erase(std::remove_if(want.begin(), want.end(),
                                [](const std::string& l) { return l.rfind("style ", 0) == 0; }),
                 want.end());
    // The two readers may list styles in different orders, so only the contents are compared.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    ++compared;
  }
  // Files that either reader does not open are passed over without a failure, so this makes sure
  // that at least 11 drawings were really compared.
  EXPECT_GT(compared, 10);
}

// The attributes of this file as it writes them: tag (group 2) and text
// (group 1) of each, in order.
TEST_F(HostTest, RecordsOfASampleDrawingAreTheAttributesItHolds) {
  std::string path = samplesDir() + "/attrib.dxf";
  if (!std::ifstream(path)) GTEST_SKIP() << "sample file not found at " << path;
  auto* other = new AcDbDatabase(false, true);
  ASSERT_EQ(other->readDwgFile(CString::fromUtf8(path)), Acad::eOk);
  AcDbDatabase* mine = db;
  acdbHostApplicationServices()->setWorkingDatabase(other);
  // The handles and fields are those of the file itself, in its order. The code %%U is expected
  // just as it is stored, and an attribute with empty text must still be there as a field.
  struct Row {
    const char* handle;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> fields;
  } rows[] = {
      {"56B", {{L"MYATT1", L"super test"}, {L"MYATTMULTI_001", L"%%UCorps"}, {L"MYATTMULTI_002", L"plpl"}}},
      {"C07", {{L"MYATTMULTI", L""}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.handle);
    AcDbObjectId id;
    ASSERT_EQ(other->getAcDbObjectId(id, false, AcDbHandle(CString::fromUtf8(r.handle))), Acad::eOk);
    CstrRecord rec;
    ASSERT_EQ(CAttriBlockOperator::ReadDataFromAttrBlock(id, rec), Acad::eOk);
    // Asserted before the loop, so that the reads by place below stay within the record.
    ASSERT_EQ(rec.GetCount(), static_cast<int>(r.fields.size()));
    for (size_t i = 0; i < r.fields.size(); ++i) {
      // The place is checked by tag and the text by place, so two fields that changed places would
      // fail.
      EXPECT_EQ(rec.FindField(r.fields[i].first), static_cast<int>(i));
      EXPECT_EQ(rec.GetValue(static_cast<int>(i)), r.fields[i].second);
    }
  }
  acdbHostApplicationServices()->setWorkingDatabase(mine);
  delete other;
}

}  // namespace
