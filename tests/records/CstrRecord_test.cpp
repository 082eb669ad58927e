// Records of named text fields.
#include <gtest/gtest.h>

#include <stdexcept>

#include "VarnoxArxBase.h"

namespace {

CStringArray namesOf(std::initializer_list<const wchar_t*> names) {
  CStringArray out;
  for (const wchar_t* n : names) out.Add(n);
  return out;
}

TEST(CstrRecordTest, DuplicateNamesAreKeptAndTheFirstOneAnswers) {
  CStringArray names = namesOf({L"A", L"A"});
  // Building from a list makes one field per entry, repeated names included, each with empty text.
  CstrRecord r(names);
  EXPECT_EQ(r.GetCount(), 2);
  EXPECT_EQ(r.GetValue(0), L"");
  // Writing by name reaches the first match only; the second A stays empty and can be read only by
  // its index.
  r.SetValue(L"A", L"x");
  EXPECT_EQ(r.GetCount(), 2);
  EXPECT_EQ(r.GetValue(0), L"x");
  EXPECT_EQ(r.GetValue(1), L"");
  EXPECT_EQ(r.FindField(L"A"), 0);
  // Exact comparison: case and surrounding space count.
  EXPECT_EQ(r.FindField(L"a"), -1);
  EXPECT_EQ(r.FindField(L"A "), -1);
}

TEST(CstrRecordTest, SetValueAppendsUnknownNamesAndGetValueReportsTheIndex) {
  CstrRecord r;
  EXPECT_EQ(r.GetCount(), 0);
  r.SetValue(L"名称", L"桥梁");
  r.SetValue(L"里程", L"K1+200");
  // Setting a known name again changes its text in place, so it keeps index 0 and the count stays
  // 2.
  r.SetValue(L"名称", L"隧道");
  EXPECT_EQ(r.GetCount(), 2);
  CString v = L"stale";
  EXPECT_EQ(r.GetValue(L"里程", v), 1);
  EXPECT_EQ(v, L"K1+200");
  EXPECT_EQ(r.GetValue(L"名称", v), 0);
  EXPECT_EQ(v, L"隧道");
  v = L"stale";
  // A failed lookup returns -1 and also empties the output string, so no earlier value shines
  // through.
  EXPECT_EQ(r.GetValue(L"缺少", v), -1);
  EXPECT_EQ(v, L"");

  r.RemoveAll();
  EXPECT_EQ(r.GetCount(), 0);
  r.SetValue(L"N", L"1");
  EXPECT_EQ(r.GetCount(), 1);
  EXPECT_EQ(r.FindField(L"N"), 0);
}

TEST(CstrRecordTest, IndexAccessPastTheEndIsEmptyAndNegativeThrows) {
  CStringArray names = namesOf({L"A", L"B", L"C"});
  CstrRecord r(names);
  r.SetValue(L"C", L"3");
  EXPECT_EQ(r.GetValue(2), L"3");
  EXPECT_EQ(r.GetValue(3), L"");
  EXPECT_EQ(r.GetValue(5), L"");
  // Only indexes past the end are tolerated. A caller passing on the -1 of a failed FindField gets
  // an exception.
  EXPECT_THROW(r.GetValue(-1), std::invalid_argument);
}

TEST(CstrRecordTest, CopiesAreIndependent) {
  CstrRecord a;
  a.SetValue(L"A", L"1");
  CstrRecord b(a);
  CstrRecord c;
  // The target starts with a field of its own, which shows that assignment replaces the content
  // and does not merge it.
  c.SetValue(L"Z", L"9");
  c = a;
  a.SetValue(L"A", L"2");
  a.SetValue(L"B", L"3");
  for (CstrRecord* r : {&b, &c}) {
    EXPECT_EQ(r->GetCount(), 1);
    EXPECT_EQ(r->GetValue(0), L"1");
    EXPECT_EQ(r->FindField(L"Z"), -1);
  }
  c = c;  // self-assignment keeps the record
  EXPECT_EQ(c.GetCount(), 1);
}

}  // namespace
