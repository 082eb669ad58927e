/*
 * Computes plane angles, offsets, distances and line crossings from raw coordinate arrays, and
 * turns numbers into text in several unit styles. The text helpers work on the magnitude and leave
 * the sign to a later step, so rounding is symmetric about zero. Decimal, scientific and
 * engineering text share one digit generator, while architectural and fractional text share a
 * reducer of binary fractions. The formatter picks among them and copies the result into the
 * caller's buffer. No state is kept between calls.
 */
#include "ads_geom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "ge_internal.h"
#include "point3d.h"

namespace {

bool finite3(const ads_point p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// Decimal text of |v| rounded to prec places, without locale.
std::string fixedDigits(double v, int prec) {
  // The value is scaled to a whole number, with halves rounded up, and its digits are then peeled
  // off from the right. For 0.125 and 2 places, 12.5 becomes 13, is padded to "013" and ends as
  // "0.13".
  long double scaled = std::fabs(static_cast<long double>(v));
  for (int i = 0; i < prec; ++i) scaled *= 10.0L;
  scaled = std::floor(scaled + 0.5L);
  std::string digits;
  if (scaled < 1.0L) digits = "0";
  while (scaled >= 1.0L) {
    const long double q = std::floor(scaled / 10.0L);
    const int d = static_cast<int>(scaled - q * 10.0L);
    // For very large values the quotient is inexact and d can fall outside 0 to 9; the clamp keeps
    // the character a digit.
    digits.insert(digits.begin(), static_cast<char>('0' + (d < 0 ? 0 : (d > 9 ? 9 : d))));
    scaled = q;
  }
  while (static_cast<int>(digits.size()) <= prec) digits.insert(digits.begin(), '0');
  if (prec > 0) digits.insert(digits.end() - prec, '.');
  return digits;
}

bool isZeroText(const std::string& s) { return s.find_first_not_of("0.") == std::string::npos; }

std::string decimalText(double v, int prec) {
  std::string s = fixedDigits(v, prec);
  // The test is on the rounded text, so -0.001 at 2 places gives "0.00" without a minus sign.
  if (v < 0.0 && !isZeroText(s)) s.insert(s.begin(), '-');
  return s;
}

std::string scientificText(double v, int prec) {
  int e = 0;
  double m = std::fabs(v);
  if (m != 0.0) {
    // Near a power of ten the rounded logarithm can be one off, so the branches below bring m back
    // into [1, 10).
    e = static_cast<int>(std::floor(std::log10(m)));
    m /= std::pow(10.0, e);
    if (m >= 10.0) {
      m /= 10.0;
      ++e;
    } else if (m < 1.0) {
      m *= 10.0;
      --e;
    }
  }
  std::string s = fixedDigits(m, prec);
  // Rounding may carry into a new digit (9.999 -> 10.00).
  if (s.size() > static_cast<size_t>(prec + (prec > 0 ? 2 : 1))) {
    m /= 10.0;
    ++e;
    s = fixedDigits(m, prec);
  }
  if (v < 0.0) s.insert(s.begin(), '-');
  std::string ex = std::to_string(std::abs(e));
  if (ex.size() < 2) ex.insert(ex.begin(), '0');
  return s + "E" + (e < 0 ? "-" : "+") + ex;
}

// Whole part and fraction of |v| in 1/2^prec steps, reduced.
std::string fractionText(double v, int prec) {
  const long long den0 = 1LL << prec;
  // Rounding comes before the split, so a carry reaches the whole part. With prec 4, 12.5 is 200
  // sixteenths: whole 12, num 8, reduced to 1/2; 0.99 rounds to 16 sixteenths and gives "1".
  long double steps = std::floor(std::fabs(static_cast<long double>(v)) * den0 + 0.5L);
  const long long whole = static_cast<long long>(std::floor(steps / den0));
  long long num = static_cast<long long>(steps - static_cast<long double>(whole) * den0);
  long long den = den0;
  while (num != 0 && num % 2 == 0) {
    num /= 2;
    den /= 2;
  }
  std::string s;
  if (num == 0)
    s = std::to_string(whole);
  else if (whole == 0)
    s = std::to_string(num) + "/" + std::to_string(den);
  else
    s = std::to_string(whole) + " " + std::to_string(num) + "/" + std::to_string(den);
  return s;
}

}  // namespace

ads_real acutAngle(const ads_point pt1, const ads_point pt2) {
  const double dx = pt2[0] - pt1[0], dy = pt2[1] - pt1[1];
  if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nan("");
  if (dx == 0.0 && dy == 0.0) return 0.0;
  return vxhost::ge::normAngle(std::atan2(dy, dx));
}

int acutPolar(const ads_point pt, ads_real angle, ads_real dist, ads_point result) {
  // All three values are computed before the first write, so result may be the same array as pt.
  const double x = pt[0] + dist * std::cos(angle), y = pt[1] + dist * std::sin(angle), z = pt[2];
  result[0] = x;
  result[1] = y;
  result[2] = z;
  return RTNORM;
}

ads_real acutDistance(const ads_point pt1, const ads_point pt2) {
  return AcGePoint3d(pt1[0], pt1[1], pt1[2]).distanceTo(AcGePoint3d(pt2[0], pt2[1], pt2[2]));
}

int acdbInters(const ads_point from1, const ads_point to1, const ads_point from2, const ads_point to2,
               int teston, ads_point result) {
  if (!from1 || !to1 || !from2 || !to2 || !result) return RTERROR;
  if (!finite3(from1) || !finite3(to1) || !finite3(from2) || !finite3(to2)) return RTERROR;
  using LD = long double;
  LD p[3], d1[3], q[3], d2[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = from1[i];
    d1[i] = static_cast<LD>(to1[i]) - from1[i];
    q[i] = from2[i];
    d2[i] = static_cast<LD>(to2[i]) - from2[i];
  }
  auto dot = [](const LD* a, const LD* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const LD a = dot(d1, d1), c = dot(d2, d2), b = dot(d1, d2);
  if (a == 0 || c == 0) return RTNONE;
  // By Lagrange's identity this is a * c times the squared sine of the angle between the lines,
  // hence the squared limit below.
  const LD den = a * c - b * b;
  // Parallel: the sine of the angle below 1e-12.
  if (den <= 1e-24L * a * c) return RTNONE;
  LD w[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const LD e = dot(d1, w), f = dot(d2, w);
  // s and t place the closest points of the two lines, 0 at the from end and 1 at the to end. For
  // (0,0,0)-(2,0,0) and (1,-1,0)-(1,1,0), a = c = 4, b = 0, e = 2 and f = -2, so both are 0.5 and
  // the lines meet at (1,0,0).
  const LD s = (e * c - b * f) / den, t = (b * e - a * f) / den;
  LD x1[3], x2[3], scale = 1;
  for (int i = 0; i < 3; ++i) {
    x1[i] = p[i] + s * d1[i];
    x2[i] = q[i] + t * d2[i];
    scale = std::max(scale, std::max(std::fabs(x1[i]), std::sqrt(a) + std::sqrt(c)));
  }
  LD gap[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  // The closest points of skew lines stay apart. The allowed gap grows with the coordinates and
  // line lengths, and scale is never below 1.
  if (std::sqrt(dot(gap, gap)) > 1e-10L * scale) return RTNONE;
  if (teston) {
    const LD ts = 1e-10L, tt = 1e-10L;
    if (s < -ts || s > 1 + ts || t < -tt || t > 1 + tt) return RTNONE;
  }
  // Written only after every test has passed and the inputs have been copied, so result may share
  // storage with an input point.
  for (int i = 0; i < 3; ++i) result[i] = static_cast<double>(x1[i]);
  return RTNORM;
}

int acdbRToS(ads_real val, int unit, int prec, ACHAR* str) {
  if (!str) return RTERROR;
  // Cleared first, so each later error return leaves an empty string.
  str[0] = 0;
  if (!std::isfinite(val)) return RTERROR;
  if (unit == -1) unit = 2;
  if (prec < 0) prec = 4;
  // The cap also limits the fractional styles to steps of 1/256.
  if (prec > 8) prec = 8;
  std::string s;
  switch (unit) {
    case 1:
      s = scientificText(val, prec);
      break;
    case 2:
      s = decimalText(val, prec);
      break;
    case 3: {
      // Feet and decimal inches; val is in inches.
      const std::string in = fixedDigits(std::fmod(std::fabs(val), 12.0), prec);
      long long feet = static_cast<long long>(std::floor(std::fabs(val) / 12.0));
      std::string inches = in;
      // Rounding can fill up the foot: 23.999 at 2 places leaves "12.00" inches over 1 foot, which
      // becomes 2'-0.00".
      if (std::stod(in) >= 12.0) {
        ++feet;
        inches = fixedDigits(0.0, prec);
      }
      s = (val < 0.0 ? "-" : "") + std::to_string(feet) + "'-" + inches + "\"";
      break;
    }
    case 4: {
      long long feet = static_cast<long long>(std::floor(std::fabs(val) / 12.0));
      double rest = std::fabs(val) - 12.0 * static_cast<double>(feet);
      std::string inches = fractionText(rest, prec);
      // The same carry for fractions: 11.99 with prec 4 rounds to 192 sixteenths, so "12" becomes
      // 1'-0".
      if (inches == "12") {
        ++feet;
        inches = "0";
      }
      s = (val < 0.0 ? "-" : "") + std::to_string(feet) + "'-" + inches + "\"";
      break;
    }
    case 5:
      s = fractionText(val, prec);
      if (val < 0.0 && s != "0") s.insert(s.begin(), '-');
      break;
    default:
      return RTERROR;
  }
  size_t i = 0;
  // Stops at 63 characters to leave room for the terminator; longer text is cut.
  for (; i < s.size() && i < 63; ++i) str[i] = static_cast<ACHAR>(s[i]);
  str[i] = 0;
  return RTNORM;
}
