/*
 * Builds, combines, inverts and tests 2D and 3D transformation matrices, and splits scale factors
 * off 3D ones. Matrices act on column vectors: the leading columns hold the images of the axes,
 * the last column the translation, and in a product the right-hand factor applies first. The
 * matrix classes share the small templates below for products, determinants and inverses, which
 * differ only in size. The setTo... methods overwrite the whole matrix and return it, and the
 * static factories run them on a temporary. Singular input raises no error: the methods fall back
 * to identity or leave the matrix as it was.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ge_internal.h"
#include "matrix2d.h"
#include "matrix3d.h"
#include "plane.h"
#include "scale3d.h"

namespace {

// Determinant by Gaussian elimination with partial pivoting.
template <int N>
double determinant(const double (&in)[N][N]) {
  // The elimination destroys its input, so it works on a copy.
  double a[N][N];
  std::memcpy(a, in, sizeof(a));
  double det = 1.0;
  for (int c = 0; c < N; ++c) {
    int p = c;
    // Taking the largest entry of the column as pivot keeps the factors f at most 1 in size, which
    // limits rounding error.
    for (int r = c + 1; r < N; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // No usable pivot means the columns are dependent; returning here also avoids dividing by zero
    // below.
    if (a[p][c] == 0.0) return 0.0;
    if (p != c) {
      for (int k = 0; k < N; ++k) std::swap(a[p][k], a[c][k]);
      // Each row swap flips the sign of the determinant. For the rows (0, 2) and (3, 4), the swap
      // gives -1, and the pivots 3 and 2 then make it -6.
      det = -det;
    }
    det *= a[c][c];
    for (int r = c + 1; r < N; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < N; ++k) a[r][k] -= f * a[c][k];
    }
  }
  return det;
}

// Gauss-Jordan inversion with partial pivoting; false if singular.
template <int N>
bool invertMatrix(const double (&in)[N][N], double (&out)[N][N]) {
  // The input is copied before out is written. On failure out is left partly reduced, so callers
  // must not use it unless the result is true.
  double a[N][N];
  std::memcpy(a, in, sizeof(a));
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) out[r][c] = r == c ? 1.0 : 0.0;
  for (int c = 0; c < N; ++c) {
    int p = c;
    for (int r = c + 1; r < N; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    // Written as a negated comparison so that a NaN pivot also fails, since comparisons with NaN
    // are false.
    if (!(std::fabs(a[p][c]) > 1e-300) || !std::isfinite(a[p][c])) return false;
    if (p != c) {
      for (int k = 0; k < N; ++k) {
        std::swap(a[p][k], a[c][k]);
        // Every row operation on a is repeated on out; the steps that turn a into the identity
        // turn the identity into the inverse.
        std::swap(out[p][k], out[c][k]);
      }
    }
    // Taken before the loop, which overwrites a[c][c] with 1.
    const double inv = 1.0 / a[c][c];
    for (int k = 0; k < N; ++k) {
      a[c][k] *= inv;
      out[c][k] *= inv;
    }
    // Unlike in determinant(), rows above the pivot are cleared too, so no back substitution is
    // needed.
    for (int r = 0; r < N; ++r) {
      if (r == c) continue;
      // Held in a local because the inner loop sets a[r][c] to zero when k reaches c, while later
      // columns still need the factor.
      const double f = a[r][c];
      if (f == 0.0) continue;
      for (int k = 0; k < N; ++k) {
        a[r][k] -= f * a[c][k];
        out[r][k] -= f * out[c][k];
      }
    }
  }
  // A tiny pivot can pass the test above and still overflow the results, so these are checked as
  // well.
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c)
      if (!std::isfinite(out[r][c])) return false;
  return true;
}

template <int N>
void multiply(const double (&a)[N][N], const double (&b)[N][N], double (&out)[N][N]) {
  // The product is collected in t and copied at the end, so out may be the same array as a or b.
  // preMultBy() and postMultBy() rely on this; writing straight to out would corrupt entries still
  // to be read.
  double t[N][N];
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) {
      double s = 0.0;
      for (int k = 0; k < N; ++k) s += a[r][k] * b[k][c];
      t[r][c] = s;
    }
  std::memcpy(out, t, sizeof(t));
}

template <int N>
void identity(double (&m)[N][N]) {
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

}  // namespace

// ================= AcGeMatrix2d =================

const AcGeMatrix2d AcGeMatrix2d::kIdentity;

AcGeMatrix2d AcGeMatrix2d::operator*(const AcGeMatrix2d& m) const {
  AcGeMatrix2d r;
  multiply(entry, m.entry, r.entry);
  return r;
}
// left takes effect after the present transformation. If this matrix scales by 2 and left moves by
// 5 along x, the point (1, 0) goes to 7 on the x axis; postMultBy() with the same move gives 12,
// as the move then comes first.
AcGeMatrix2d& AcGeMatrix2d::preMultBy(const AcGeMatrix2d& left) {
  multiply(left.entry, entry, entry);
  return *this;
}
AcGeMatrix2d& AcGeMatrix2d::postMultBy(const AcGeMatrix2d& right) {
  multiply(entry, right.entry, entry);
  return *this;
}
// Either factor may be this matrix itself.
AcGeMatrix2d& AcGeMatrix2d::setToProduct(const AcGeMatrix2d& a, const AcGeMatrix2d& b) {
  multiply(a.entry, b.entry, entry);
  return *this;
}
AcGeMatrix2d& AcGeMatrix2d::setToIdentity() {
  identity(entry);
  return *this;
}
// A singular matrix is left unchanged, whereas inverse() returns the identity for it. Neither
// reports the failure, so call isSingular() first where it matters.
AcGeMatrix2d& AcGeMatrix2d::invert() {
  double out[3][3];
  if (invertMatrix(entry, out)) std::memcpy(entry, out, sizeof(out));
  return *this;
}
AcGeMatrix2d AcGeMatrix2d::inverse() const {
  AcGeMatrix2d r;
  // The failed inversion has already written to r, hence the reset.
  if (!invertMatrix(entry, r.entry)) r.setToIdentity();
  return r;
}
double AcGeMatrix2d::det() const { return determinant(entry); }
bool AcGeMatrix2d::isSingular(const AcGeTol& tol) const {
  double out[3][3];
  // The determinant grows with the square of the lengths, so it is compared with scale() squared.
  // A uniform scaling by 0.001 has determinant 1e-6, but relative to 1e-6 that is 1, so it does
  // not count as singular.
  return !invertMatrix(entry, out) || std::fabs(det()) <= tol.equalVector() * scale() * scale();
}
AcGeMatrix2d& AcGeMatrix2d::transposeIt() {
  // Only the entries above the diagonal are visited; going over all of them would swap each pair
  // back.
  for (int r = 0; r < 3; ++r)
    for (int c = r + 1; c < 3; ++c) std::swap(entry[r][c], entry[c][r]);
  return *this;
}
AcGeMatrix2d AcGeMatrix2d::transpose() const {
  AcGeMatrix2d r = *this;
  return r.transposeIt();
}
bool AcGeMatrix2d::isEqualTo(const AcGeMatrix2d& m, const AcGeTol& tol) const {
  // The tolerance is absolute and the same for axis and translation entries. The negated test
  // makes a NaN entry compare unequal.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(entry[r][c] - m.entry[r][c]) <= tol.equalVector())) return false;
  return true;
}
bool AcGeMatrix2d::isScaledOrtho(const AcGeTol& tol) const {
  // The columns are the images of the x and y axes. They must be perpendicular but may differ in
  // length, and the bottom row must be exactly (0, 0, 1).
  const AcGeVector2d a(entry[0][0], entry[1][0]), b(entry[0][1], entry[1][1]);
  if (entry[2][0] != 0.0 || entry[2][1] != 0.0 || entry[2][2] != 1.0) return false;
  return a.isPerpendicularTo(b, tol);
}
bool AcGeMatrix2d::isUniScaledOrtho(const AcGeTol& tol) const {
  if (!isScaledOrtho(tol)) return false;
  const double la = std::hypot(entry[0][0], entry[1][0]), lb = std::hypot(entry[0][1], entry[1][1]);
  // The difference is measured against the longer column, so the verdict does not depend on the
  // overall size.
  return std::fabs(la - lb) <= tol.equalVector() * std::max(la, lb);
}
// The longer of the two axis images. It is never negative, so a mirroring does not show in it.
double AcGeMatrix2d::scale() const {
  return std::max(std::hypot(entry[0][0], entry[1][0]), std::hypot(entry[0][1], entry[1][1]));
}
// Replaces the translation only and keeps the rest; setToTranslation() clears the matrix first.
AcGeMatrix2d& AcGeMatrix2d::setTranslation(const AcGeVector2d& v) {
  entry[0][2] = v.x;
  entry[1][2] = v.y;
  return *this;
}
AcGeVector2d AcGeMatrix2d::translation() const { return {entry[0][2], entry[1][2]}; }
// The axes are taken as given, neither normalised nor checked. The result maps (0, 0) to o and (1,
// 0) to o + e0.
AcGeMatrix2d& AcGeMatrix2d::setCoordSystem(const AcGePoint2d& o, const AcGeVector2d& e0,
                                           const AcGeVector2d& e1) {
  identity(entry);
  entry[0][0] = e0.x;
  entry[1][0] = e0.y;
  entry[0][1] = e1.x;
  entry[1][1] = e1.y;
  entry[0][2] = o.x;
  entry[1][2] = o.y;
  return *this;
}
void AcGeMatrix2d::getCoordSystem(AcGePoint2d& o, AcGeVector2d& e0, AcGeVector2d& e1) const {
  o.set(entry[0][2], entry[1][2]);
  e0.set(entry[0][0], entry[1][0]);
  e1.set(entry[0][1], entry[1][1]);
}
AcGeMatrix2d& AcGeMatrix2d::setToTranslation(const AcGeVector2d& v) {
  identity(entry);
  return setTranslation(v);
}
// The angle is in radians, positive from the x axis towards the y axis. A quarter turn about (1,
// 0) gives the translation (1, -1) and takes (2, 0) to (1, 1).
AcGeMatrix2d& AcGeMatrix2d::setToRotation(double angle, const AcGePoint2d& center) {
  const double c = std::cos(angle), s = std::sin(angle);
  identity(entry);
  entry[0][0] = c;
  entry[0][1] = -s;
  entry[1][0] = s;
  entry[1][1] = c;
  // Rotation about center: p' = R (p - center) + center.
  entry[0][2] = center.x - (c * center.x - s * center.y);
  entry[1][2] = center.y - (s * center.x + c * center.y);
  return *this;
}
// The translation keeps center fixed: with f = 3 and center (2, 0) it is -4 in x, so (3, 0) goes
// to 9 - 4 = 5, three times as far from the center as before.
AcGeMatrix2d& AcGeMatrix2d::setToScaling(double f, const AcGePoint2d& center) {
  identity(entry);
  entry[0][0] = f;
  entry[1][1] = f;
  entry[0][2] = center.x * (1.0 - f);
  entry[1][2] = center.y * (1.0 - f);
  return *this;
}
// In 2D, mirroring in a point is the same as a half turn about it.
AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGePoint2d& p) { return setToScaling(-1.0, p); }
// Reflects across the line through p along dir. Dividing by the squared length makes dir's length
// irrelevant without a square root. For dir (1, 1) all three quotients are 0.5, and the matrix
// swaps x and y.
AcGeMatrix2d& AcGeMatrix2d::setToMirroring(const AcGePoint2d& p, const AcGeVector2d& dir) {
  const double l2 = dir.lengthSqrd();
  // A zero or NaN direction defines no line, so the mirroring is done in the point p instead.
  if (!(l2 > 0.0)) return setToMirroring(p);
  const double ux = dir.x * dir.x / l2, uy = dir.y * dir.y / l2, uxy = dir.x * dir.y / l2;
  identity(entry);
  entry[0][0] = 2.0 * ux - 1.0;
  entry[0][1] = 2.0 * uxy;
  entry[1][0] = 2.0 * uxy;
  entry[1][1] = 2.0 * uy - 1.0;
  // Chosen so that p maps to itself; needs the four entries set above.
  entry[0][2] = p.x - (entry[0][0] * p.x + entry[0][1] * p.y);
  entry[1][2] = p.y - (entry[1][0] * p.x + entry[1][1] * p.y);
  return *this;
}
AcGeMatrix2d& AcGeMatrix2d::setToAlignCoordSys(const AcGePoint2d& fo, const AcGeVector2d& fe0,
                                               const AcGeVector2d& fe1, const AcGePoint2d& to,
                                               const AcGeVector2d& te0, const AcGeVector2d& te1) {
  AcGeMatrix2d from, dest;
  from.setCoordSystem(fo, fe0, fe1);
  dest.setCoordSystem(to, te0, te1);
  double inv[3][3];
  // Dependent source axes cannot be inverted, and the result is then the identity.
  if (!invertMatrix(from.entry, inv)) return setToIdentity();
  // The inverse turns a point into coordinates in the source system, and dest rebuilds it from the
  // same coordinates in the target system.
  multiply(dest.entry, inv, entry);
  return *this;
}
// The setter returns a reference to the temporary, which is copied into the result before the
// temporary ends. Returning a reference here would leave it dangling.
AcGeMatrix2d AcGeMatrix2d::translation(const AcGeVector2d& v) { return AcGeMatrix2d().setToTranslation(v); }
AcGeMatrix2d AcGeMatrix2d::rotation(double a, const AcGePoint2d& c) {
  return AcGeMatrix2d().setToRotation(a, c);
}
AcGeMatrix2d AcGeMatrix2d::scaling(double f, const AcGePoint2d& c) {
  return AcGeMatrix2d().setToScaling(f, c);
}
AcGeMatrix2d AcGeMatrix2d::mirroring(const AcGePoint2d& p) { return AcGeMatrix2d().setToMirroring(p); }
AcGeMatrix2d AcGeMatrix2d::mirroring(const AcGePoint2d& p, const AcGeVector2d& d) {
  return AcGeMatrix2d().setToMirroring(p, d);
}
AcGeMatrix2d AcGeMatrix2d::alignCoordSys(const AcGePoint2d& fo, const AcGeVector2d& fe0,
                                         const AcGeVector2d& fe1, const AcGePoint2d& to,
                                         const AcGeVector2d& te0, const AcGeVector2d& te1) {
  return AcGeMatrix2d().setToAlignCoordSys(fo, fe0, fe1, to, te0, te1);
}

// ================= AcGeMatrix3d =================

const AcGeMatrix3d AcGeMatrix3d::kIdentity;

AcGeMatrix3d AcGeMatrix3d::operator*(const AcGeMatrix3d& m) const {
  AcGeMatrix3d r;
  multiply(entry, m.entry, r.entry);
  return r;
}
// Same order rules as in 2D: left applies last, and the right factor of postMultBy() applies
// first.
AcGeMatrix3d& AcGeMatrix3d::preMultBy(const AcGeMatrix3d& left) {
  multiply(left.entry, entry, entry);
  return *this;
}
AcGeMatrix3d& AcGeMatrix3d::postMultBy(const AcGeMatrix3d& right) {
  multiply(entry, right.entry, entry);
  return *this;
}
AcGeMatrix3d& AcGeMatrix3d::setToProduct(const AcGeMatrix3d& a, const AcGeMatrix3d& b) {
  multiply(a.entry, b.entry, entry);
  return *this;
}
AcGeMatrix3d& AcGeMatrix3d::setToIdentity() {
  identity(entry);
  return *this;
}
// Unchanged if singular, as in 2D.
AcGeMatrix3d& AcGeMatrix3d::invert() {
  double out[4][4];
  if (invertMatrix(entry, out)) std::memcpy(entry, out, sizeof(out));
  return *this;
}
AcGeMatrix3d AcGeMatrix3d::inverse() const {
  AcGeMatrix3d r;
  if (!invertMatrix(entry, r.entry)) r.setToIdentity();
  return r;
}
double AcGeMatrix3d::det() const { return determinant(entry); }
bool AcGeMatrix3d::isSingular(const AcGeTol& tol) const {
  double out[4][4];
  const double s = scale();
  // A volume grows with the cube of the lengths, hence three factors of s.
  return !invertMatrix(entry, out) || std::fabs(det()) <= tol.equalVector() * s * s * s;
}
AcGeMatrix3d& AcGeMatrix3d::transposeIt() {
  for (int r = 0; r < 4; ++r)
    for (int c = r + 1; c < 4; ++c) std::swap(entry[r][c], entry[c][r]);
  return *this;
}
AcGeMatrix3d AcGeMatrix3d::transpose() const {
  AcGeMatrix3d r = *this;
  return r.transposeIt();
}
bool AcGeMatrix3d::isEqualTo(const AcGeMatrix3d& m, const AcGeTol& tol) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(entry[r][c] - m.entry[r][c]) <= tol.equalVector())) return false;
  return true;
}
// Tests the bottom row against (0, 0, 0, 1) within the tolerance, while the point product further
// down tests it exactly. A matrix that is not perspective here may still go through the division
// there.
bool AcGeMatrix3d::isPerspective(const AcGeTol& tol) const {
  return std::fabs(entry[3][0]) > tol.equalVector() || std::fabs(entry[3][1]) > tol.equalVector() ||
         std::fabs(entry[3][2]) > tol.equalVector() || std::fabs(entry[3][3] - 1.0) > tol.equalVector();
}
bool AcGeMatrix3d::isScaledOrtho(const AcGeTol& tol) const {
  if (isPerspective(tol)) return false;
  const AcGeVector3d a(entry[0][0], entry[1][0], entry[2][0]);
  const AcGeVector3d b(entry[0][1], entry[1][1], entry[2][1]);
  const AcGeVector3d c(entry[0][2], entry[1][2], entry[2][2]);
  // All three pairs are needed: two perpendicular pairs do not imply the third.
  return a.isPerpendicularTo(b, tol) && b.isPerpendicularTo(c, tol) && a.isPerpendicularTo(c, tol);
}
bool AcGeMatrix3d::isUniScaledOrtho(const AcGeTol& tol) const {
  if (!isScaledOrtho(tol)) return false;
  const double la = AcGeVector3d(entry[0][0], entry[1][0], entry[2][0]).length();
  const double lb = AcGeVector3d(entry[0][1], entry[1][1], entry[2][1]).length();
  const double lc = AcGeVector3d(entry[0][2], entry[1][2], entry[2][2]).length();
  const double m = std::max(la, std::max(lb, lc));
  return std::fabs(la - lb) <= tol.equalVector() * m && std::fabs(la - lc) <= tol.equalVector() * m;
}
double AcGeMatrix3d::scale() const {
  double m = 0.0;
  for (int c = 0; c < 3; ++c) m = std::max(m, AcGeVector3d(entry[0][c], entry[1][c], entry[2][c]).length());
  return m;
}
// The largest sum of absolute values in a row, without the translation. It is not the same as
// scale(): a 45 degree turn about z has scale 1 but norm about 1.414.
double AcGeMatrix3d::norm() const {
  double m = 0.0;
  for (int r = 0; r < 3; ++r)
    m = std::max(m, std::fabs(entry[r][0]) + std::fabs(entry[r][1]) + std::fabs(entry[r][2]));
  return m;
}
AcGeMatrix3d& AcGeMatrix3d::setTranslation(const AcGeVector3d& v) {
  entry[0][3] = v.x;
  entry[1][3] = v.y;
  entry[2][3] = v.z;
  return *this;
}
AcGeVector3d AcGeMatrix3d::translation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
// The axes become the columns unchecked, so a left-handed or skewed system is stored as such.
AcGeMatrix3d& AcGeMatrix3d::setCoordSystem(const AcGePoint3d& o, const AcGeVector3d& x, const AcGeVector3d& y,
                                           const AcGeVector3d& z) {
  identity(entry);
  for (unsigned r = 0; r < 3; ++r) {
    entry[r][0] = x[r];
    entry[r][1] = y[r];
    entry[r][2] = z[r];
    entry[r][3] = o[r];
  }
  return *this;
}
void AcGeMatrix3d::getCoordSystem(AcGePoint3d& o, AcGeVector3d& x, AcGeVector3d& y, AcGeVector3d& z) const {
  o.set(entry[0][3], entry[1][3], entry[2][3]);
  x.set(entry[0][0], entry[1][0], entry[2][0]);
  y.set(entry[0][1], entry[1][1], entry[2][1]);
  z.set(entry[0][2], entry[1][2], entry[2][2]);
}
AcGeMatrix3d& AcGeMatrix3d::setToTranslation(const AcGeVector3d& v) {
  identity(entry);
  return setTranslation(v);
}
AcGeMatrix3d& AcGeMatrix3d::setToRotation(double angle, const AcGeVector3d& axis, const AcGePoint3d& center) {
  identity(entry);
  const double len = axis.length();
  // Without a usable axis the matrix stays the identity set above.
  if (!(len > 0.0)) return *this;
  // The formula below holds for a unit axis only. A quarter turn about z gives entry[0][1] = -1
  // and entry[1][0] = 1, taking the x axis to the y axis.
  const AcGeVector3d k = axis / len;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  // Rodrigues' rotation matrix.
  entry[0][0] = t * k.x * k.x + c;
  entry[0][1] = t * k.x * k.y - s * k.z;
  entry[0][2] = t * k.x * k.z + s * k.y;
  entry[1][0] = t * k.x * k.y + s * k.z;
  entry[1][1] = t * k.y * k.y + c;
  entry[1][2] = t * k.y * k.z - s * k.x;
  entry[2][0] = t * k.x * k.z - s * k.y;
  entry[2][1] = t * k.y * k.z + s * k.x;
  entry[2][2] = t * k.z * k.z + c;
  // Subtracting the rotated center keeps the center in place, so the rotation entries must be
  // complete by now.
  for (unsigned r = 0; r < 3; ++r)
    entry[r][3] = center[r] - (entry[r][0] * center.x + entry[r][1] * center.y + entry[r][2] * center.z);
  return *this;
}
AcGeMatrix3d& AcGeMatrix3d::setToScaling(double f, const AcGePoint3d& center) {
  identity(entry);
  for (unsigned r = 0; r < 3; ++r) {
    entry[r][r] = f;
    entry[r][3] = center[r] * (1.0 - f);
  }
  return *this;
}
// Subtracts twice the part along n, which requires a unit normal. For the plane z = 3 with normal
// (0, 0, 1), d is 3, so z becomes 6 - z and a point at height 5 goes to 1.
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePlane& plane) {
  const AcGeVector3d n = plane.normal();
  const AcGePoint3d p = plane.pointOnPlane();
  identity(entry);
  for (unsigned r = 0; r < 3; ++r)
    for (unsigned c = 0; c < 3; ++c) entry[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * n[r] * n[c];
  const double d = n.dotProduct(p.asVector());
  for (unsigned r = 0; r < 3; ++r) entry[r][3] = 2.0 * d * n[r];
  return *this;
}
// Unlike in 2D this is no rotation: three sign changes turn a right-handed system into a
// left-handed one.
AcGeMatrix3d& AcGeMatrix3d::setToMirroring(const AcGePoint3d& pnt) { return setToScaling(-1.0, pnt); }
AcGeMatrix3d& AcGeMatrix3d::setToProjection(const AcGePlane& plane, const AcGeVector3d& dir) {
  const AcGeVector3d n = plane.normal();
  const double nd = n.dotProduct(dir);
  identity(entry);
  // A direction parallel to the plane never reaches it, so the matrix stays the identity.
  if (!(std::fabs(nd) > 1e-300)) return *this;
  // p' = p - dir * (n.(p - o)) / (n.dir)
  const double d = n.dotProduct(plane.pointOnPlane().asVector());
  // The lengths of dir and n cancel through nd, so neither has to be a unit vector. With the plane
  // z = 0 and dir (1, 0, 1), the point (2, 0, 3) moves back by 3 times dir to (-1, 0, 0).
  for (unsigned r = 0; r < 3; ++r) {
    for (unsigned c = 0; c < 3; ++c) entry[r][c] = (r == c ? 1.0 : 0.0) - dir[r] * n[c] / nd;
    entry[r][3] = dir[r] * d / nd;
  }
  return *this;
}
// Works as the 2D version does, including the identity for dependent source axes.
AcGeMatrix3d& AcGeMatrix3d::setToAlignCoordSys(const AcGePoint3d& fo, const AcGeVector3d& fx,
                                               const AcGeVector3d& fy, const AcGeVector3d& fz,
                                               const AcGePoint3d& to, const AcGeVector3d& tx,
                                               const AcGeVector3d& ty, const AcGeVector3d& tz) {
  AcGeMatrix3d from, dest;
  from.setCoordSystem(fo, fx, fy, fz);
  dest.setCoordSystem(to, tx, ty, tz);
  double inv[4][4];
  if (!invertMatrix(from.entry, inv)) return setToIdentity();
  multiply(dest.entry, inv, entry);
  return *this;
}
AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGeVector3d& normal) {
  const double len = normal.length();
  // A zero, infinite or NaN normal gives no plane, so the identity is used.
  if (!(len > 0.0) || !std::isfinite(len)) return setToIdentity();
  const AcGeVector3d z = normal / len;
  const AcGeVector3d x = vxhost::ge::arbitraryXAxis(z);
  // The order z cross x makes the system right-handed; x cross z would turn y round.
  const AcGeVector3d y = z.crossProduct(x);
  return setCoordSystem(AcGePoint3d::kOrigin, x, y, z);
}
// Takes over the plane's own origin and axes, while the overload for a normal works from the world
// origin with axes of its own choosing.
AcGeMatrix3d& AcGeMatrix3d::setToPlaneToWorld(const AcGePlane& plane) {
  AcGePoint3d o;
  AcGeVector3d u, v;
  plane.getCoordSystem(o, u, v);
  return setCoordSystem(o, u, v, plane.normal());
}
AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGeVector3d& normal) {
  setToPlaneToWorld(normal);
  // An orthonormal system: the inverse is the transpose.
  return transposeIt();
}
AcGeMatrix3d& AcGeMatrix3d::setToWorldToPlane(const AcGePlane& plane) {
  setToPlaneToWorld(plane);
  // The plane's origin puts a translation into the matrix, so a transpose would not do here.
  return invert();
}
AcGeMatrix3d AcGeMatrix3d::translation(const AcGeVector3d& v) { return AcGeMatrix3d().setToTranslation(v); }
AcGeMatrix3d AcGeMatrix3d::rotation(double a, const AcGeVector3d& axis, const AcGePoint3d& c) {
  return AcGeMatrix3d().setToRotation(a, axis, c);
}
AcGeMatrix3d AcGeMatrix3d::scaling(double f, const AcGePoint3d& c) {
  return AcGeMatrix3d().setToScaling(f, c);
}
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePlane& p) { return AcGeMatrix3d().setToMirroring(p); }
AcGeMatrix3d AcGeMatrix3d::mirroring(const AcGePoint3d& p) { return AcGeMatrix3d().setToMirroring(p); }
AcGeMatrix3d AcGeMatrix3d::projection(const AcGePlane& p, const AcGeVector3d& d) {
  return AcGeMatrix3d().setToProjection(p, d);
}
AcGeMatrix3d AcGeMatrix3d::alignCoordSys(const AcGePoint3d& fo, const AcGeVector3d& fx,
                                         const AcGeVector3d& fy, const AcGeVector3d& fz,
                                         const AcGePoint3d& to, const AcGeVector3d& tx,
                                         const AcGeVector3d& ty, const AcGeVector3d& tz) {
  return AcGeMatrix3d().setToAlignCoordSys(fo, fx, fy, fz, to, tx, ty, tz);
}
AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGeVector3d& n) { return AcGeMatrix3d().setToWorldToPlane(n); }
AcGeMatrix3d AcGeMatrix3d::worldToPlane(const AcGePlane& p) { return AcGeMatrix3d().setToWorldToPlane(p); }
AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGeVector3d& n) { return AcGeMatrix3d().setToPlaneToWorld(n); }
AcGeMatrix3d AcGeMatrix3d::planeToWorld(const AcGePlane& p) { return AcGeMatrix3d().setToPlaneToWorld(p); }

AcGeMatrix2d AcGeMatrix3d::convertToLocal2d() const {
  AcGeMatrix2d m;
  // Skips row and column 2, so the z parts are dropped and the translation moves from column 3 to
  // column 2: entry[0][3] becomes entry[0][2].
  const int idx[3] = {0, 1, 3};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.entry[r][c] = entry[idx[r]][idx[c]];
  return m;
}

AcGePoint3d operator*(const AcGeMatrix3d& m, const AcGePoint3d& p) {
  const auto& e = m.entry;
  const double x = e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3];
  const double y = e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3];
  const double z = e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3];
  // With an exact affine bottom row w is 1, and the division can be skipped.
  if (e[3][0] == 0.0 && e[3][1] == 0.0 && e[3][2] == 0.0 && e[3][3] == 1.0) return {x, y, z};
  // w varies from point to point under a perspective matrix; where it is 0 the results are not
  // finite.
  const double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
  return {x / w, y / w, z / w};
}

// Vectors have no position, so the translation is left out; the bottom row is ignored too.
AcGeVector3d operator*(const AcGeMatrix3d& m, const AcGeVector3d& v) {
  const auto& e = m.entry;
  return {e[0][0] * v.x + e[0][1] * v.y + e[0][2] * v.z, e[1][0] * v.x + e[1][1] * v.y + e[1][2] * v.z,
          e[2][0] * v.x + e[2][1] * v.y + e[2][2] * v.z};
}

// ================= AcGeScale3d =================

const AcGeScale3d AcGeScale3d::kIdentity;

// sy and sz are each compared with sx, signs included, so (1, -1, 1) is not proportional.
bool AcGeScale3d::isProportional(const AcGeTol& tol) const {
  return std::fabs(sx - sy) <= tol.equalVector() && std::fabs(sx - sz) <= tol.equalVector();
}
void AcGeScale3d::getMatrix(AcGeMatrix3d& m) const {
  m.setToIdentity();
  m.entry[0][0] = sx;
  m.entry[1][1] = sy;
  m.entry[2][2] = sz;
}
// Column lengths carry no sign: a first column of (-2, 0, 0) gives sx = 2, and the mirroring is
// not recorded.
AcGeScale3d& AcGeScale3d::extractScale(const AcGeMatrix3d& m) {
  sx = AcGeVector3d(m.entry[0][0], m.entry[1][0], m.entry[2][0]).length();
  sy = AcGeVector3d(m.entry[0][1], m.entry[1][1], m.entry[2][1]).length();
  sz = AcGeVector3d(m.entry[0][2], m.entry[1][2], m.entry[2][2]).length();
  return *this;
}
// Stores the old factors here and leaves m with unit columns; its translation and any mirroring
// stay. Multiplying m on the right by this scale's matrix restores the original up to rounding.
AcGeScale3d& AcGeScale3d::removeScale(AcGeMatrix3d& m) {
  extractScale(m);
  const double f[3] = {sx, sy, sz};
  // A zero column has no direction to keep and is left as it is, which avoids dividing by zero.
  for (int c = 0; c < 3; ++c)
    if (f[c] > 0.0)
      for (int r = 0; r < 3; ++r) m.entry[r][c] /= f[c];
  return *this;
}
AcGeScale3d::operator AcGeMatrix3d() const {
  AcGeMatrix3d m;
  getMatrix(m);
  return m;
}
// Compares each factor separately with an absolute tolerance, whatever the size of the factors.
bool AcGeScale3d::isEqualTo(const AcGeScale3d& s, const AcGeTol& tol) const {
  return std::fabs(sx - s.sx) <= tol.equalVector() && std::fabs(sy - s.sy) <= tol.equalVector() &&
         std::fabs(sz - s.sz) <= tol.equalVector();
}
