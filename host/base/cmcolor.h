// AcCmColor: an entity colour, by layer, by block, by index (1-255) or as a
// true colour (red, green, blue).
#pragma once

#include "base/acad_status.h"
#include "base/adesk.h"
#include "base/export.h"

namespace AcCm {
enum ColorMethod {
  kByLayer = 0xC0,
  kByBlock = 0xC1,
  kByColor = 0xC2,
  kByACI = 0xC3,
  kByPen = 0xC4,
  kForeground = 0xC5,
  kNone = 0xC8,
};
}  // namespace AcCm

class VXHOST_API AcCmColor {
 public:
  AcCmColor() = default;  // by layer
  AcCm::ColorMethod colorMethod() const { return method_; }
  Acad::ErrorStatus setColorMethod(AcCm::ColorMethod m);

  bool isByLayer() const { return method_ == AcCm::kByLayer || (method_ == AcCm::kByACI && index_ == 256); }
  bool isByBlock() const { return method_ == AcCm::kByBlock || (method_ == AcCm::kByACI && index_ == 0); }
  bool isByACI() const { return method_ == AcCm::kByACI; }
  bool isByColor() const { return method_ == AcCm::kByColor; }
  bool isForeground() const { return method_ == AcCm::kForeground; }
  bool isNone() const { return method_ == AcCm::kNone; }

  Acad::ErrorStatus setByLayer();
  Acad::ErrorStatus setByBlock();
  Acad::ErrorStatus setForeground();

  // The colour index: 0 by block, 256 by layer, 1-255 a colour of the
  // index palette, 7 the foreground. A true colour answers the nearest
  // palette index. setColorIndex refuses values outside 0..256.
  Adesk::UInt16 colorIndex() const;
  Acad::ErrorStatus setColorIndex(Adesk::UInt16 index);

  // True colour; red/green/blue of an index colour come from the palette.
  Acad::ErrorStatus setRGB(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);
  Adesk::UInt8 red() const;
  Adesk::UInt8 green() const;
  Adesk::UInt8 blue() const;
  // The packed form: method in the top byte, then red, green, blue (or the
  // index in the low 16 bits for index colours).
  Adesk::UInt32 color() const;
  Acad::ErrorStatus setColor(Adesk::UInt32 packed);

  bool operator==(const AcCmColor& o) const;
  bool operator!=(const AcCmColor& o) const { return !(*this == o); }

  // The palette colour of an index (1-255) as 0xRRGGBB; 0 for others.
  static Adesk::UInt32 paletteRGB(int index);
  // The palette index (1-255) nearest to a colour.
  static int nearestIndex(Adesk::UInt8 red, Adesk::UInt8 green, Adesk::UInt8 blue);

 private:
  AcCm::ColorMethod method_ = AcCm::kByLayer;
  Adesk::UInt16 index_ = 256;
  Adesk::UInt8 r_ = 0, g_ = 0, b_ = 0;
};
