// acutBuildList: one node per (type, value) pair up to RTNONE or 0, for every
// kind of value; a type it does not know gives a null list.
#include "base/ads.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "base/base_testing.h"

namespace {

// The chain as one line of text, so a table row can say what it expects.
std::wstring describe(const resbuf* rb) {
  // %g keeps six significant digits and drops trailing zeros, so -2 prints as "-2" and 1e6 as
  // "1e+06", which is how the tables spell them.
  auto real = [](double v) {
    wchar_t buf[40];
    std::swprintf(buf, 40, L"%g", v);
    return std::wstring(buf);
  };
  std::wstring out;
  // Every node adds its type code, a value if it has one, and a semicolon. A null list gives an
  // empty string.
  for (; rb; rb = rb->rbnext) {
    out += std::to_wstring(rb->restype);
    // The kind behind the type code picks the resval member to read, so codes of one kind share a
    // case: RTREAL and group code 40 both print rreal.
    switch (vxhost::rbKindOf(rb->restype)) {
      // Markers such as RTLB, and the code -3, carry no value: only the number is printed, as in
      // "5016;".
      case vxhost::RbKind::kNone:
        break;
      case vxhost::RbKind::kReal:
        out += L"=" + real(rb->resval.rreal);
        break;
      case vxhost::RbKind::kPoint:
        out += L"=(" + real(rb->resval.rpoint[0]) + L"," + real(rb->resval.rpoint[1]) + L"," +
               real(rb->resval.rpoint[2]) + L")";
        break;
      case vxhost::RbKind::kShort:
        out += L"=" + std::to_wstring(rb->resval.rint);
        break;
      case vxhost::RbKind::kLong:
        out += L"=" + std::to_wstring(rb->resval.rlong);
        break;
      case vxhost::RbKind::kInt64:
        out += L"=" + std::to_wstring(rb->resval.mnInt64);
        break;
      case vxhost::RbKind::kString:
      case vxhost::RbKind::kHandle:
        out += L"=" + std::wstring(rb->resval.rstring);
        break;
      case vxhost::RbKind::kName:
        // Both numbers of the name are printed, so a list that kept only the first would not match
        // "<7,9>".
        out += L"=<" + std::to_wstring(rb->resval.rlname[0]) + L"," + std::to_wstring(rb->resval.rlname[1]) +
               L">";
        break;
      case vxhost::RbKind::kBinary:
        // The length goes in front and also bounds the copy, so the bytes need no terminator; each
        // byte is widened to one character, as in "3:abc".
        out += L"=" + std::to_wstring(rb->resval.rbinary.clen) + L":" +
               std::wstring(rb->resval.rbinary.buf, rb->resval.rbinary.buf + rb->resval.rbinary.clen);
        break;
    }
    out += L";";
  }
  return out;
}

TEST(AcutBuildListTest, EveryValueTypeEndsAtRtnoneAndAtZero) {
  // Static, so that the lambdas below can use these values without capturing them; a lambda that
  // captures would not convert to the function pointer in Case.
  static const ads_point p = {1.5, -2, 1e6};
  static const ads_name n = {7, 9};
  // The cast only satisfies the type of the buffer member; the bytes belong to a string literal
  // and must not be written.
  static const ads_binary bin = {3, const_cast<char*>("abc")};
  struct Case {
    const char* name;
    // The terminator is a parameter, so that one row can be built both with RTNONE and with 0.
    resbuf* (*build)(int end);
    const wchar_t* expected;
  };
  // Each list is followed by its terminator and then by a value that would
  // be taken as one more pair if the terminator were read as a type.
  const Case cases[] = {
      {"real", [](int end) { return acutBuildList(RTREAL, 2.5, end, RTSTR, L"past"); }, L"5001=2.5;"},
      {"angle", [](int end) { return acutBuildList(RTANG, 0.25, end, RTSTR, L"past"); }, L"5004=0.25;"},
      {"point", [](int end) { return acutBuildList(RTPOINT, p, end, RTSTR, L"past"); },
       L"5002=(1.5,-2,1e+06);"},
      {"3d point", [](int end) { return acutBuildList(RT3DPOINT, p, end, RTSTR, L"past"); },
       L"5009=(1.5,-2,1e+06);"},
      {"short", [](int end) { return acutBuildList(RTSHORT, -3, end, RTSTR, L"past"); }, L"5003=-3;"},
      {"long", [](int end) { return acutBuildList(RTLONG, 70000, end, RTSTR, L"past"); }, L"5010=70000;"},
      {"64-bit", [](int end) { return acutBuildList(RTINT64, Adesk::Int64{1} << 40, end, RTSTR, L"past"); },
       L"5031=1099511627776;"},
      {"string", [](int end) { return acutBuildList(RTSTR, L"值", end, RTSTR, L"past"); }, L"5005=值;"},
      {"entity name", [](int end) { return acutBuildList(RTENAME, n, end, RTSTR, L"past"); }, L"5006=<7,9>;"},
      {"selection set", [](int end) { return acutBuildList(RTPICKS, n, end, RTSTR, L"past"); },
       L"5007=<7,9>;"},
      {"markers", [](int end) { return acutBuildList(RTLB, RTT, RTNIL, RTDOTE, RTLE, end, RTSTR, L"past"); },
       L"5016;5021;5019;5018;5017;"},
      {"group code 0", [](int end) { return acutBuildList(RTDXF0, L"LINE", end, RTSTR, L"past"); },
       L"5020=LINE;"},
      {"group text and point", [](int end) { return acutBuildList(8, L"WALL", 10, p, end, RTSTR, L"past"); },
       L"8=WALL;10=(1.5,-2,1e+06);"},
      {"group real, short, long",
       [](int end) { return acutBuildList(40, 0.5, 70, 12, 90, -70000, end, RTSTR, L"past"); },
       L"40=0.5;70=12;90=-70000;"},
      {"group 64-bit", [](int end) { return acutBuildList(160, Adesk::Int64{-5}, end, RTSTR, L"past"); },
       L"160=-5;"},
      {"group name", [](int end) { return acutBuildList(330, n, end, RTSTR, L"past"); }, L"330=<7,9>;"},
      {"group binary", [](int end) { return acutBuildList(310, &bin, end, RTSTR, L"past"); }, L"310=3:abc;"},
      {"extended data",
       [](int end) {
         // -3 takes no value, so 1001 right after it is read as the next type. The arguments are
         // variadic and not converted to what a code expects: 1040 needs 2.0, since a plain 2
         // would be passed as an int.
         return acutBuildList(-3, 1001, L"VXAPP", 1005, L"1F", 1004, &bin, 1010, p, 1040, 2.0, 1070, 4, 1071,
                              100000, end, RTSTR, L"past");
       },
       L"-3;1001=VXAPP;1005=1F;1004=3:abc;1010=(1.5,-2,1e+06);1040=2;1070=4;1071=100000;"},
  };
  // Group code 0 cannot be written as 0 in a list, since 0 ends it; the table uses RTDXF0 for
  // that, which stays in the list as 5020.
  for (const int end : {RTNONE, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (end == 0 ? ", ended by 0" : ", ended by RTNONE"));
      // Reading past the terminator would add a further node, "5005=past;", and the comparison
      // below would fail.
      resbuf* rb = c.build(end);
      ASSERT_NE(rb, nullptr);
      EXPECT_EQ(describe(rb), c.expected);
      // The list belongs to the caller, and one call on its head releases the chain.
      acutRelRb(rb);
    }
  }
}

TEST(AcutBuildListTest, ATypeItDoesNotKnowGivesANullList) {
  // What follows the unknown code is never read: here it is a string that
  // would be copied, and the terminator is missing altogether.
  struct Case {
    const char* name;
    resbuf* (*build)();
  };
  // The unknown code comes first in one row and after good pairs in others, where the result must
  // still be null and not the part built so far. 70000 is more than a 16-bit code can hold: cut to
  // that width it would become 4464.
  const Case cases[] = {
      {"unknown first", [] { return acutBuildList(5011, L"x"); }},
      {"unknown after values", [] { return acutBuildList(RTSTR, L"a", 40, 1.0, 5500, L"x"); }},
      {"group code with no kind", [] { return acutBuildList(8, L"WALL", 85, L"x"); }},
      {"result buffer code", [] { return acutBuildList(RTSHORT, 1, RTRESBUF, L"x"); }},
      {"beyond the codes", [] { return acutBuildList(RTSTR, L"a", 70000, L"x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With null returned there is no list to release, so the rows need no acutRelRb.
    EXPECT_EQ(c.build(), nullptr);
  }
}

TEST(AcutBuildListTest, TheBuiltListIsItsOwnCopy) {
  // An array and not a pointer to a literal, because the text is overwritten after the build.
  wchar_t text[] = L"abc";
  ads_point p = {1, 2, 3};
  resbuf* rb = acutBuildList(RTSTR, text, RTPOINT, p, RTNONE);
  ASSERT_NE(rb, nullptr);
  // Both sources change while the list lives. Had it kept pointers to them, it would now read
  // "zbc" and (9,2,3).
  text[0] = L'z';
  p[0] = 9;
  EXPECT_EQ(describe(rb), L"5005=abc;5002=(1,2,3);");
  acutRelRb(rb);
}

}  // namespace
