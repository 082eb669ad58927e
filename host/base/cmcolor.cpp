// Colours and the 256-entry index palette.
#include "base/cmcolor.h"

#include <array>
#include <cmath>

namespace {

// The index palette: 1-9 named colours, 10-249 hues in steps of 15 degrees
// with five shades each at full and at half saturation, 250-255 greys.
std::array<Adesk::UInt32, 256> makePalette() {
  // Three loops fill the table: 0 to 9, 10 to 249 and 250 to 255.
  std::array<Adesk::UInt32, 256> p{};
  const Adesk::UInt32 named[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                   0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i) p[static_cast<size_t>(i)] = named[i];
  const double shade[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  for (int i = 10; i < 250; ++i) {
    double hue = ((i / 10) - 1) * 15.0;
    // The tens give the hue, the last digit the shade in pairs, and odd indexes are half
    // saturated. Index 33 has hue 30, value 0.8 and saturation 0.5, which works out as 204, 153,
    // 102, or 0xCC9966.
    double value = shade[(i % 10) / 2];
    double sat = (i % 2 == 0) ? 1.0 : 0.5;
    // HSV to RGB.
    double c = value * sat;
    double h = hue / 60.0;
    double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    // Each 60 degree sector has one channel at c, one at x and one at zero.
    if (h < 1) {
      r = c;
      g = x;
    } else if (h < 2) {
      r = x;
      g = c;
    } else if (h < 3) {
      g = c;
      b = x;
    } else if (h < 4) {
      g = x;
      b = c;
    } else if (h < 5) {
      r = x;
      b = c;
    } else {
      r = c;
      b = x;
    }
    // Adding m to all three channels raises the largest to value, since that one holds c.
    double m = value - c;
    auto to8 = [](double v) { return static_cast<Adesk::UInt32>(std::lround(v * 255.0)); };
    p[static_cast<size_t>(i)] = (to8(r + m) << 16) | (to8(g + m) << 8) | to8(b + m);
  }
  const Adesk::UInt32 greys[6] = {0x333333, 0x505050, 0x696969, 0x828282, 0xBEBEBE, 0xFFFFFF};
  for (int i = 0; i < 6; ++i) p[static_cast<size_t>(250 + i)] = greys[i];
  return p;
}

const std::array<Adesk::UInt32, 256>& palette() {
  // Built on the first call and shared from then on.
  static const std::array<Adesk::UInt32, 256> p = makePalette();
  return p;
}

}  // namespace

Adesk::UInt32 AcCmColor::paletteRGB(int index) {
  // Indexes 0 and 256 mean by block and by layer, which have no colour of their own here, so they
  // give 0.
  return (index >= 1 && index <= 255) ? palette()[static_cast<size_t>(index)] : 0;
}

int AcCmColor::nearestIndex(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  int best = 7;
  long bestD = -1;
  for (int i = 1; i <= 255; ++i) {
    Adesk::UInt32 c = palette()[static_cast<size_t>(i)];
    // The differences are signed, and their squares add up to at most 195075, which fits a long.
    long dr = static_cast<long>((c >> 16) & 0xFF) - red;
    long dg = static_cast<long>((c >> 8) & 0xFF) - green;
    long db = static_cast<long>(c & 0xFF) - blue;
    long d = dr * dr + dg * dg + db * db;
    // A negative bestD means nothing has been compared yet. The strict test keeps the lowest index
    // on a tie: white is both 7 and 255 and answers 7.
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

Acad::ErrorStatus AcCmColor::setColorMethod(AcCm::ColorMethod m) {
  switch (m) {
    case AcCm::kByLayer:
      return setByLayer();
    case AcCm::kByBlock:
      return setByBlock();
    case AcCm::kForeground:
      return setForeground();
    case AcCm::kByACI:
      method_ = m;
      // setByBlock leaves index 0, which is no palette entry, so 7 takes its place. An index of
      // 256 is kept, and isByLayer still answers true for it.
      if (index_ == 0 || index_ > 256) index_ = 7;
      return Acad::eOk;
    case AcCm::kByColor:
      // The channels keep what setRGB last stored, or zero if it was never called.
      method_ = m;
      return Acad::eOk;
    case AcCm::kNone:
      method_ = m;
      return Acad::eOk;
    default:
      // kByPen ends up here, so setColor refuses it too, and the colour stays unchanged.
      return Acad::eInvalidInput;
  }
}

Acad::ErrorStatus AcCmColor::setByLayer() {
  method_ = AcCm::kByLayer;
  index_ = 256;
  return Acad::eOk;
}
Acad::ErrorStatus AcCmColor::setByBlock() {
  method_ = AcCm::kByBlock;
  index_ = 0;
  return Acad::eOk;
}
Acad::ErrorStatus AcCmColor::setForeground() {
  method_ = AcCm::kForeground;
  index_ = 7;
  return Acad::eOk;
}

Adesk::UInt16 AcCmColor::colorIndex() const {
  switch (method_) {
    case AcCm::kByLayer:
      return 256;
    case AcCm::kByBlock:
      return 0;
    case AcCm::kForeground:
      return 7;
    case AcCm::kByACI:
      return index_;
    case AcCm::kByColor:
      return static_cast<Adesk::UInt16>(nearestIndex(r_, g_, b_));
    default:
      // 257 lies outside what setColorIndex accepts, so it cannot be mistaken for a real index.
      return 257;
  }
}

Acad::ErrorStatus AcCmColor::setColorIndex(Adesk::UInt16 index) {
  if (index > 256) return Acad::eOutOfRange;
  // 256 and 0 switch the method instead of being stored as indexes, so kByACI set below goes with
  // 1 to 255.
  if (index == 256) return setByLayer();
  if (index == 0) return setByBlock();
  method_ = AcCm::kByACI;
  index_ = index;
  return Acad::eOk;
}

Acad::ErrorStatus AcCmColor::setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue) {
  method_ = AcCm::kByColor;
  r_ = red;
  g_ = green;
  b_ = blue;
  return Acad::eOk;
}

Adesk::UInt8 AcCmColor::red() const {
  // Other methods look up their index: foreground reads entry 7 and gives 255, while by layer and
  // by block give 0.
  return method_ == AcCm::kByColor ? r_ : static_cast<Adesk::UInt8>((paletteRGB(colorIndex()) >> 16) & 0xFF);
}
Adesk::UInt8 AcCmColor::green() const {
  return method_ == AcCm::kByColor ? g_ : static_cast<Adesk::UInt8>((paletteRGB(colorIndex()) >> 8) & 0xFF);
}
Adesk::UInt8 AcCmColor::blue() const {
  return method_ == AcCm::kByColor ? b_ : static_cast<Adesk::UInt8>(paletteRGB(colorIndex()) & 0xFF);
}

// setRGB(255, 128, 0) packs to 0xC2FF8000, and index 1 packs to 0xC3000001.
Adesk::UInt32 AcCmColor::color() const {
  Adesk::UInt32 top = static_cast<Adesk::UInt32>(method_) << 24;
  if (method_ == AcCm::kByColor) return top | (Adesk::UInt32(r_) << 16) | (Adesk::UInt32(g_) << 8) | b_;
  return top | colorIndex();
}

Acad::ErrorStatus AcCmColor::setColor(Adesk::UInt32 packed) {
  auto m = static_cast<AcCm::ColorMethod>(packed >> 24);
  switch (m) {
    case AcCm::kByColor:
      return setRGB(static_cast<Adesk::UInt8>(packed >> 16), static_cast<Adesk::UInt8>(packed >> 8),
                    static_cast<Adesk::UInt8>(packed));
    case AcCm::kByACI:
      // Index 0 or 256 comes back as by block or by layer, and a larger one is refused.
      return setColorIndex(static_cast<Adesk::UInt16>(packed & 0xFFFF));
    case AcCm::kByLayer:
    case AcCm::kByBlock:
    case AcCm::kForeground:
    case AcCm::kNone:
    case AcCm::kByPen:
      // The low 24 bits are ignored for these methods.
      return setColorMethod(m);
    default:
      return Acad::eInvalidInput;
  }
}

bool AcCmColor::operator==(const AcCmColor& o) const {
  // Only the fields the method uses are compared. A colour given an RGB value and then set by
  // layer equals a default one, though its channels differ.
  if (method_ != o.method_) return false;
  if (method_ == AcCm::kByColor) return r_ == o.r_ && g_ == o.g_ && b_ == o.b_;
  if (method_ == AcCm::kByACI) return index_ == o.index_;
  return true;
}
