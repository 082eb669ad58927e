// The editor's pure geometric helpers.
#include "ge/ads_geom.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(AdsGeom, AngleAndPolar) {
  // Angles are measured in the XY plane and Z is ignored: the second row rises by 5 and still
  // gives pi/2, and the last differs only in Z and gives 0. Direction (1, -1) is -pi/4, wrapped to
  // 7pi/4.
  struct Row {
    ads_point a, b;
    double angle;
  } rows[] = {{{0, 0, 0}, {1, 0, 0}, 0},
              {{0, 0, 0}, {0, 1, 5}, kPi / 2},
              {{1, 1, 0}, {0, 1, 0}, kPi},
              {{0, 0, 0}, {1, -1, 0}, 1.75 * kPi},
              {{2, 2, 0}, {2, 2, 9}, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.angle);
    const double a = acutAngle(r.a, r.b);
    EXPECT_NEAR(a, r.angle, 1e-15);
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 2 * kPi);
  }
  ads_point out;
  const ads_point base = {1, 2, 3};
  // Two units at 90 degrees from (1, 2) reach (1, 4), and Z is carried over from the base.
  acutPolar(base, kPi / 2, 2.0, out);
  EXPECT_NEAR(out[0], 1.0, 1e-15);
  EXPECT_NEAR(out[1], 4.0, 1e-15);
  EXPECT_EQ(out[2], 3.0);
  acutPolar(out, 0.0, 1.0, out);  // result may alias the input
  EXPECT_NEAR(out[0], 2.0, 1e-15);
  EXPECT_NEAR(acutDistance(base, out), std::hypot(1.0, 2.0), 1e-15);
}

TEST(AdsGeom, Inters) {
  // With teston 1 the crossing must lie on both segments; with 0 they extend as infinite lines.
  // The same pair therefore gives RTNONE and then (2, 0, 0).
  struct Row {
    const char* name;
    ads_point f1, t1, f2, t2;
    int teston;
    int rc;
    ads_point at;
  } rows[] = {
      {"crossing segments", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 1, RTNORM, {1, 1, 0}},
      {"beyond a segment, on-test", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 0}, 1, RTNONE, {0, 0, 0}},
      {"beyond a segment, infinite", {0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 2, 0}, 0, RTNORM, {2, 0, 0}},
      {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, RTNONE, {0, 0, 0}},
      {"zero length", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, 0, RTNONE, {0, 0, 0}},
      {"skew in space", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, 0, RTNONE, {0, 0, 0}},
      {"in space", {0, 0, 1}, {2, 0, 1}, {1, -1, 0}, {1, 1, 2}, 1, RTNORM, {1, 0, 1}},
      {"non-finite", {NAN, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 0}, 0, RTERROR, {0, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The -7 filler shows that the result point is written only when RTNORM is returned.
    ads_point out = {-7, -7, -7};
    EXPECT_EQ(acdbInters(r.f1, r.t1, r.f2, r.t2, r.teston, out), r.rc);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], r.rc == RTNORM ? r.at[i] : -7.0, 1e-15);
  }
}

std::string text(double v, int unit, int prec) {
  ACHAR buf[64];
  if (acdbRToS(v, unit, prec, buf) != RTNORM) return "<error>";
  std::string s;
  for (const ACHAR* p = buf; *p; ++p) s += static_cast<char>(*p);
  return s;
}

TEST(AdsGeom, RealToString) {
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // a comma locale, if installed, must not matter
  // Halves round away from zero (-1.25 becomes -1.3), and a value that rounds to zero loses its
  // minus sign. For fractions the precision is a power of two, so 4 means sixteenths and 0.375
  // reduces to 3/8. In feet and inches, 14.5 is 1 foot 2.5 inches.
  struct Row {
    double v;
    int unit, prec;
    const char* expected;
  } rows[] = {
      {0.0, 2, 1, "0.0"},        {12.5, 2, 2, "12.50"},      {-1.25, 2, 1, "-1.3"},
      {2.5, 2, 0, "3"},          {-0.04, 2, 1, "0.0"},       {1234567.875, 2, 3, "1234567.875"},
      {3.0, -1, -1, "3.0000"},   {1250.0, 1, 2, "1.25E+03"}, {0.00125, 1, 1, "1.3E-03"},
      {9.999, 1, 2, "1.00E+01"}, {12.5, 5, 3, "12 1/2"},     {0.375, 5, 4, "3/8"},
      {14.5, 3, 2, "1'-2.50\""}, {14.5, 4, 2, "1'-2 1/2\""}, {-3.0, 5, 2, "-3"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.v << " unit " << r.unit << " prec " << r.prec);
    EXPECT_EQ(text(r.v, r.unit, r.prec), r.expected);
  }
  std::setlocale(LC_NUMERIC, "C");
  // The buffer starts non-empty so that the check below proves an error clears it.
  ACHAR buf[64] = L"x";
  EXPECT_EQ(acdbRToS(NAN, 2, 2, buf), RTERROR);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(acdbRToS(1.0, 9, 2, buf), RTERROR);
  EXPECT_EQ(acdbRToS(1.0, 2, 2, nullptr), RTERROR);
}

}  // namespace
