// Bad files: each gives an error status, or a warning where the drawing
// can be repaired, with the line and the reason; none crashes, hangs or
// allocates without bound.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/blockref.h"
#include "db/curves.h"
#include "db/polylines.h"
#include "db/texts.h"
#include "dxf_test_util.h"
#include "support/host_fixture.h"

namespace {

// A drawing in the R2007 form with the given blocks and entities (groups
// written one per line as "code\nvalue\n").
std::string doc(const std::string& entities, const std::string& blocks = "", const std::string& header = "") {
  // The pieces are joined as they are, so header, blocks and entities must each be empty or end
  // with a line break. Without one the next group code would run into the last value.
  return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n" + header + "0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n" +
         blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string line(const std::string& handle, const std::string& x = "1.5", const std::string& layer = "0") {
  // Values come in as text, so a case can pass something that is no number, such as "1.2.3" or
  // "nan". The line runs from (x, 2.5) to (4, 5), which later tests rely on.
  return "0\nLINE\n5\n" + handle + "\n100\nAcDbEntity\n8\n" + layer + "\n100\nAcDbLine\n10\n" + x +
         "\n20\n2.5\n30\n0.0\n11\n4.0\n21\n5.0\n31\n0.0\n";
}

std::string block(const std::string& name, const std::string& content) {
  // The content goes between BLOCK and ENDBLK. No handles are written, so many blocks can be made
  // without one clashing with another.
  return "0\nBLOCK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockBegin\n2\n" + name +
         "\n70\n0\n10\n0\n20\n0\n30\n0\n3\n" + name + "\n" + content +
         "0\nENDBLK\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockEnd\n";
}

std::string insert(const std::string& name) {
  // Names its block and nothing more: the insertion point is the origin and there are no scale or
  // rotation groups.
  return "0\nINSERT\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n";
}

std::string lwpolyline(const std::string& count, int vertices) {
  // The stated count and the vertices written are separate arguments so that they can disagree:
  // "5" with 2 vertices announces five and delivers two.
  std::string s = "0\nLWPOLYLINE\n100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n90\n" + count + "\n70\n0\n";
  for (int i = 0; i < vertices; ++i) s += "10\n" + std::to_string(i) + "\n20\n0\n";
  return s;
}

std::string text(const std::string& value) {
  // The value is written raw, escapes included, so what it means depends on the version the file
  // claims.
  return "0\nTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n0\n20\n0\n30\n0\n40\n1\n1\n" + value + "\n";
}

std::string circle(const std::string& radius) {
  // The radius is text, so a case can give zero or a negative value.
  return "0\nCIRCLE\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n" + radius + "\n";
}

std::string arc(const std::string& radius) {
  // The radius belongs to the AcDbCircle part and the angles to the AcDbArc part, so both subclass
  // markers are needed.
  return "0\nARC\n100\nAcDbEntity\n8\n0\n100\nAcDbCircle\n10\n0\n20\n0\n30\n0\n40\n" + radius +
         "\n100\nAcDbArc\n50\n0\n51\n90\n";
}

// The same drawing as an R2004 file, whose texts escape what their code
// page lacks.
std::string older(const std::string& entities) {
  std::string d = doc(entities);
  // The first match is the version in the header, and the old and new names are both 6 characters
  // long.
  d.replace(d.find("AC1021"), 6, "AC1018");
  return d;
}

// The status decides where the message is looked for: eOk means the drawing was repaired and a
// warning is expected, anything else means an error.
struct Case {
  const char* name;
  std::string text;
  Acad::ErrorStatus status;
  const char* message;  // in an error (status not eOk) or a warning
};

// One message must both contain the part and begin with "line ", so a report that lacks its line
// number does not count. rfind with position 0 tests the prefix.
bool anyContains(const std::vector<std::string>& m, const std::string& part) {
  for (const auto& s : m)
    if (s.find(part) != std::string::npos && s.rfind("line ", 0) == 0) return true;
  return false;
}

class DxfBadFiles : public HostTest {};

TEST_F(DxfBadFiles, EachFaultGivesAStatusOrAWarningWithItsLine) {
  // Base for the truncated cases. Cutting 4 characters after the start of "100\nAcDbLine" keeps
  // "100\n", a group code without its value; cutting before ENDSEC leaves whole groups and an open
  // section.
  std::string good = doc(line("30"));
  std::string nested;
  // Block B0 inserts B1, B1 inserts B2 and so on until B1999 inserts B0. The cycle closes only
  // after 2000 steps, which also tries a search that goes deep.
  for (int i = 0; i < 2000; ++i)
    nested +=
        block("B" + std::to_string(i), i + 1 < 2000 ? insert("B" + std::to_string(i + 1)) : insert("B0"));
  // The binary rows give their length explicitly, because a string built from a plain literal
  // would stop at the first NUL. "AutoCAD Binary DXF" has 18 characters, and the line end, 0x1A
  // and NUL bring it to 22.
  const Case cases[] = {
      {"truncated in a group", good.substr(0, good.find("100\nAcDbLine") + 4), Acad::eBadDxfSequence,
       "has no value"},
      {"truncated at a group", good.substr(0, good.find("0\nENDSEC\n0\nEOF")), Acad::eOk, "no ENDSEC"},
      {"wrong group code", doc("0\nLINE\nx5\n30\n"), Acad::eBadDxfSequence, "group code was expected"},
      {"group code out of range", doc("0\nLINE\n99999\n30\n"), Acad::eBadDxfSequence,
       "group code was expected"},
      {"not a number", doc(line("30", "1.2.3")), Acad::eBadDxfSequence, "is not a finite number"},
      {"NaN", doc(line("30", "nan")), Acad::eBadDxfSequence, "is not a finite number"},
      {"infinite", doc(line("30", "1e999")), Acad::eBadDxfSequence, "is not a finite number"},
      {"integer out of range", doc("0\nLINE\n100\nAcDbEntity\n62\n70000\n"), Acad::eBadDxfSequence,
       "out of range"},
      {"count does not match", doc(lwpolyline("5", 2)), Acad::eOk, "does not match"},
      {"two billion vertices", doc(lwpolyline("2000000000", 3)), Acad::eOk, "does not match"},
      {"vertex count below zero", doc(lwpolyline("-1", 3)), Acad::eOk, "does not match"},
      {"handle used twice", doc(line("30") + line("30")), Acad::eOk, "used twice"},
      {"owner does not exist",
       doc("0\nLINE\n5\n30\n330\nFFFF\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n"),
       Acad::eOk, "owner of the entity does not exist"},
      {"block contains itself", doc(insert("A"), block("A", insert("A"))), Acad::eOk, "contains itself"},
      {"blocks contain each other", doc(insert("A"), block("A", insert("B")) + block("B", insert("A"))),
       Acad::eOk, "contains itself"},
      {"2000 nested blocks closing a cycle", doc(insert("B0"), nested), Acad::eOk, "contains itself"},
      {"codes out of order",
       doc("0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n20\n2.5\n10\n1."
           "5\n30\n0\n11\n4\n21\n5\n31\n0\n"),
       Acad::eOk, "out of its place"},
      {"reference to a block that does not exist", doc(insert("NOWHERE")), Acad::eOk,
       "\"NOWHERE\", which the drawing does not have, is dropped"},
      {"reference without a block name",
       doc("0\nINSERT\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n10\n0\n"), Acad::eOk,
       "without a block name is dropped"},
      {"reference to model space", doc(insert("*Model_Space")), Acad::eOk,
       "layout block \"*Model_Space\" is dropped"},
      {"reference to paper space in a block", doc(insert("A"), block("A", insert("*Paper_Space"))), Acad::eOk,
       "layout block \"*Paper_Space\" is dropped"},
      {"cycle through model space",
       doc(insert("A"), block("A", insert("B")) + block("B", insert("*MODEL_SPACE"))), Acad::eOk,
       "layout block \"*MODEL_SPACE\" is dropped"},
      {"U+0000 in an older file", older(text("left\\U+0000right")), Acad::eOk, "U+0000"},
      {"NUL as a caret escape", doc(text("left^@right")), Acad::eOk, "U+0000"},
      {"circle of radius 0", doc(circle("0")), Acad::eOk, "circle without a positive radius"},
      {"arc of negative radius", doc(arc("-2")), Acad::eOk, "arc without a positive radius"},
      {"text not UTF-8", doc(line("30", "1.5", "bad\xff\xfe")), Acad::eOk,
       "not valid in the file's encoding"},
      {"line weight not standard",
       doc("0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n370\n340\n100\nAcDbLine\n10\n0\n20\n0\n30\n0\n"),
       Acad::eOk, "not one of the standard"},
      {"binary DXF", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "xxxx", Acad::eBadDwgFile,
       "binary DXF"},
      {"DWG", std::string("AC1015\0\0\0\0\x01\x02", 12), Acad::eBadDwgFile, "DWG"},
      {"empty", "", Acad::eBadDwgFile, "no DXF groups"},
      {"not DXF at all", "***NEWFILE***:my.shp\r\nabc\r\n", Acad::eBadDxfSequence, "group code was expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh database for each case, so that what one bad file leaves behind cannot affect the
    // next.
    auto* d = new AcDbDatabase(true, true);
    // The size is passed along with the data, so NUL bytes inside the text reach the reader.
    Acad::ErrorStatus es = vxhost::readDxf(d, c.text.data(), c.text.size());
    // The report is that of the latest read, so it must be examined before the next case is read.
    const vxhost::DxfReport& r = vxhost::lastDxfReport();
    EXPECT_EQ(es, c.status) << dxftest::joinMessages(r.errors);
    const auto& where = c.status == Acad::eOk ? r.warnings : r.errors;
    EXPECT_TRUE(anyContains(where, c.message)) << "errors:\n"
                                               << dxftest::joinMessages(r.errors) << "warnings:\n"
                                               << dxftest::joinMessages(r.warnings);
    delete d;
  }
}

// What a repaired read keeps: the entities around the fault are there.
TEST_F(DxfBadFiles, RepairedReadsKeepTheRest) {
  struct Row {
    const char* name;
    std::string text;
    int lines;
  };
  // Two lines with the same handle are both kept, so the first row expects 2. In the second row
  // the unknown WIDGET sits between two lines and must not take the following one with it.
  const Row rows[] = {
      {"handle used twice", doc(line("30") + line("30")), 2},
      {"unknown entity between", doc(line("30") + "0\nWIDGET\n5\n31\n100\nAcDbEntity\n8\n0\n" + line("32")),
       2},
      {"codes out of order",
       doc("0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n20\n2.5\n10\n1."
           "5\n30\n0\n11\n4\n21\n5\n31\n0\n"),
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* d = new AcDbDatabase(true, true);
    ASSERT_EQ(vxhost::readDxf(d, row.text.data(), row.text.size()), Acad::eOk);
    EXPECT_EQ(dxftest::modelSpaceCounts(d)["LINE"], row.lines);
    delete d;
  }
  // Out of order, the coordinates still land where they belong.
  std::string t = doc(
      "0\nLINE\n5\n30\n100\nAcDbEntity\n8\n0\n100\nAcDbLine\n20\n2.5\n10\n1.5\n30\n0\n11\n4\n21\n5\n31\n0\n");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, t.data(), t.size()), Acad::eOk);
  AcDbObjectId id;
  // Handles are written in hexadecimal, so the text "30" in the file is 0x30 here.
  ASSERT_EQ(d->getAcDbObjectId(id, false, AcDbHandle(0x30)), Acad::eOk);
  AcDbLine* l = nullptr;
  ASSERT_EQ(acdbOpenObject(l, id, AcDb::kForRead), Acad::eOk);
  // The file gives y as 2.5 before x as 1.5. Swapped or dropped values would show in this point.
  EXPECT_EQ(l->startPoint(), AcGePoint3d(1.5, 2.5, 0));
  l->close();
  delete d;
}

TEST_F(DxfBadFiles, AHandleSeedBelowTheFilesHandlesIsRaised) {
  // The seed "10" is hexadecimal, that is 16, while the highest handle in use is 7A0, or 1952.
  // Taken as it stands, the seed would hand out numbers that run into the file's own handles.
  std::string t = doc(line("30") + line("7A0"), "", "9\n$HANDSEED\n5\n10\n");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, t.data(), t.size()), Acad::eOk);
  EXPECT_GT(d->handseed().value(), 0x7A0u);
  // A new object gets a handle no object of the file has.
  auto* x = new AcDbXrecord();
  AcDbObjectId id;
  // The first object added after the read shows that the raised seed is really the one used for
  // new handles.
  ASSERT_EQ(d->addAcDbObject(id, x), Acad::eOk);
  x->close();
  EXPECT_GT(id.handle().value(), 0x7A0u);
  delete d;
}

// Found by fuzzing: the writer sized its text by the handle seed, which a
// file may set anywhere.
TEST_F(DxfBadFiles, RegressionAHugeHandleSeedDoesNotSizeTheWrite) {
  // 401111111 in hexadecimal is about 17.2 billion, for a drawing with a single line.
  std::string t = doc(line("30"), "", "9\n$HANDSEED\n5\n401111111\n");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, t.data(), t.size()), Acad::eOk);
  std::string out;
  ASSERT_EQ(vxhost::writeDxf(d, out), Acad::eOk);
  // Capacity and not size is checked, because memory reserved in advance shows there even when the
  // text written is short. The limit is 1 MiB.
  EXPECT_LT(out.capacity(), 1u << 20);
  delete d;
}

// What the repairs of bad content leave: no reference to a missing or
// layout block, no circle or arc without a radius, a NUL that does not cut
// its text; the rest of the drawing is there and safe to use.
TEST_F(DxfBadFiles, BadContentIsLeftOutAndTheRestKept) {
  // The reference to model space appears twice, once among the entities and once inside block A,
  // because both places have to be cleaned.
  std::string t = doc(insert("NOWHERE") + insert("*Model_Space") + insert("A") + circle("0") + circle("1") +
                          arc("0") + arc("2") + line("30") + text("left\\U+0000right"),
                      block("A", line("40") + insert("*Model_Space")));
  // The \U+0000 escape is one for older files, so the version is set back to R2004 before reading.
  t.replace(t.find("AC1021"), 6, "AC1018");
  auto* d = new AcDbDatabase(true, true);
  ASSERT_EQ(vxhost::readDxf(d, t.data(), t.size()), Acad::eOk)
      << dxftest::joinMessages(vxhost::lastDxfReport().errors);
  // Six repairs: the missing block, the layout block named in model space and again in block A,
  // the circle and the arc of radius 0, and the NUL in the text.
  EXPECT_EQ(vxhost::lastDxfReport().warnings.size(), 6u)
      << dxftest::joinMessages(vxhost::lastDxfReport().warnings);
  auto counts = dxftest::modelSpaceCounts(d);
  // One of each kind is left. The line with handle 40 lies inside block A and is not counted here.
  EXPECT_EQ(counts,
            (std::map<std::string, int>{{"INSERT", 1}, {"CIRCLE", 1}, {"ARC", 1}, {"LINE", 1}, {"TEXT", 1}}));
  AcDbBlockTable* bt = nullptr;
  ASSERT_EQ(d->getBlockTable(bt, AcDb::kForRead), Acad::eOk);
  AcDbBlockTableRecord* ms = nullptr;
  ASSERT_EQ(bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead), Acad::eOk);
  bt->close();
  for (const AcDbObjectId& id : ms->entityIds()) {
    AcDbEntity* e = nullptr;
    ASSERT_EQ(acdbOpenObject(e, id, AcDb::kForRead), Acad::eOk);
    if (auto* txt = AcDbText::cast(e)) {
      // The NUL became the replacement character U+FFFD. Kept as it was, it would end the string
      // after "left".
      EXPECT_STREQ(txt->textStringConst(), L"left\uFFFDright");
    }
    if (auto* ref = AcDbBlockReference::cast(e)) {
      AcDbExtents ext;
      EXPECT_EQ(ref->getGeomExtents(ext), Acad::eOk);
      // Block A sits at the origin and its line runs from (1.5, 2.5) to (4, 5), hence this corner.
      EXPECT_EQ(ext.maxPoint(), AcGePoint3d(4, 5, 0));  // the block's line alone
    }
    e->close();
  }
  ms->close();
  delete d;
}

}  // namespace
