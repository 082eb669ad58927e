// Identifiers and handles of database objects, and the database's enums.
//
// An AcDbObjectId names a slot of the process-wide object table together
// with the slot's generation. When an object is deleted for good (undone,
// or its database destroyed) the slot's generation moves on, so every
// identifier that named it becomes stale: opening it fails with a status
// and never reaches another object. A forged value fails the same way.
#pragma once

#include <cstddef>
#include <functional>

#include "base/ac_array.h"
#include "base/acad_status.h"
#include "base/adesk.h"
#include "base/export.h"

class AcDbDatabase;
class AcRxClass;

// A handle: the object's 64-bit number within its database, written in
// hexadecimal.
class VXHOST_API AcDbHandle {
 public:
  AcDbHandle() = default;
  AcDbHandle(Adesk::UInt64 v) : v_(v) {}  // NOLINT
  // Parses hexadecimal text; invalid text gives the null handle.
  explicit AcDbHandle(const ACHAR* hex);
  bool isNull() const { return v_ == 0; }
  void setNull() { v_ = 0; }
  Adesk::UInt64 value() const { return v_; }
  Adesk::UInt32 low() const { return static_cast<Adesk::UInt32>(v_); }
  Adesk::UInt32 high() const { return static_cast<Adesk::UInt32>(v_ >> 32); }
  AcDbHandle& operator++() {
    ++v_;
    return *this;
  }
  AcDbHandle operator+(const AcDbHandle& o) const { return AcDbHandle(v_ + o.v_); }
  bool operator==(const AcDbHandle& o) const { return v_ == o.v_; }
  bool operator!=(const AcDbHandle& o) const { return v_ != o.v_; }
  bool operator<(const AcDbHandle& o) const { return v_ < o.v_; }
  // Upper-case hexadecimal without leading zeros ("0" for null) into buf of
  // nBufLen characters; false (and buf empty) when it does not fit.
  bool getIntoAsciiBuffer(ACHAR* buf, size_t nBufLen) const;
  // The same into a buffer of at least 17 characters (16 digits and the
  // terminating null), the most any handle needs.
  bool getIntoAsciiBuffer(ACHAR* buf) const { return getIntoAsciiBuffer(buf, 17); }

 private:
  Adesk::UInt64 v_ = 0;
};

class VXHOST_API AcDbObjectId {
 public:
  AcDbObjectId() = default;
  static const AcDbObjectId kNull;

  bool isNull() const { return v_ == 0; }
  void setNull() { v_ = 0; }
  // Whether the identifier names a live object of a live database.
  bool isValid() const;
  // Whether the object is erased (false also for null and stale ids).
  bool isErased() const;
  bool isEffectivelyErased() const { return isErased(); }
  // The database of the object; null for null or stale ids.
  AcDbDatabase* database() const;
  AcDbDatabase* originalDatabase() const { return database(); }
  AcDbHandle handle() const;
  AcRxClass* objectClass() const;

  // The identifier as a number (the value of an entity name) and back.
  Adesk::IntPtr asOldId() const { return static_cast<Adesk::IntPtr>(v_); }
  AcDbObjectId& setFromOldId(Adesk::IntPtr oldId) {
    v_ = static_cast<Adesk::UInt64>(oldId);
    return *this;
  }

  bool operator==(const AcDbObjectId& o) const { return v_ == o.v_; }
  bool operator!=(const AcDbObjectId& o) const { return v_ != o.v_; }
  bool operator<(const AcDbObjectId& o) const { return v_ < o.v_; }
  bool operator>(const AcDbObjectId& o) const { return v_ > o.v_; }
  bool operator<=(const AcDbObjectId& o) const { return v_ <= o.v_; }
  bool operator>=(const AcDbObjectId& o) const { return v_ >= o.v_; }

  Adesk::UInt64 rawValue() const { return v_; }
  static AcDbObjectId fromRaw(Adesk::UInt64 v) {
    AcDbObjectId id;
    id.v_ = v;
    return id;
  }

 private:
  Adesk::UInt64 v_ = 0;
};

using AcDbObjectIdArray = AcArray<AcDbObjectId>;
using AcDbSoftPointerId = AcDbObjectId;
using AcDbHardPointerId = AcDbObjectId;
using AcDbSoftOwnershipId = AcDbObjectId;
using AcDbHardOwnershipId = AcDbObjectId;

namespace std {
template <>
struct hash<AcDbObjectId> {
  size_t operator()(const AcDbObjectId& id) const noexcept {
    return std::hash<Adesk::UInt64>()(id.rawValue());
  }
};
}  // namespace std

namespace AcDb {
enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };
enum Visibility { kVisible = 0, kInvisible = 1 };
enum LineWeight {
  kLnWt000 = 0,
  kLnWt005 = 5,
  kLnWt009 = 9,
  kLnWt013 = 13,
  kLnWt015 = 15,
  kLnWt018 = 18,
  kLnWt020 = 20,
  kLnWt025 = 25,
  kLnWt030 = 30,
  kLnWt035 = 35,
  kLnWt040 = 40,
  kLnWt050 = 50,
  kLnWt053 = 53,
  kLnWt060 = 60,
  kLnWt070 = 70,
  kLnWt080 = 80,
  kLnWt090 = 90,
  kLnWt100 = 100,
  kLnWt106 = 106,
  kLnWt120 = 120,
  kLnWt140 = 140,
  kLnWt158 = 158,
  kLnWt200 = 200,
  kLnWt211 = 211,
  kLnWtByLayer = -1,
  kLnWtByBlock = -2,
  kLnWtByLwDefault = -3,
};
// Drawing versions, oldest first; kDHL_CURRENT is the version this host
// writes.
enum AcDbDwgVersion {
  kDHL_MC0_0 = 0,
  kDHL_1012 = 16,
  kDHL_1013 = 18,
  kDHL_1014 = 20,
  kDHL_1500 = 22,
  kDHL_1800 = 24,
  kDHL_2100 = 26,
  kDHL_2400 = 28,
  kDHL_CURRENT = kDHL_2100,
};
enum MaintenanceReleaseVersion {
  kMRelease0 = 0,
  kMRelease1 = 1,
  kMRelease2 = 2,
  kMRelease3 = 3,
  kMRelease4 = 4,
  kMRelease5 = 5,
  kMRelease6 = 6,
  kMReleaseCurrent = kMRelease6,
};
enum FilerType {
  kFileFiler = 0,
  kCopyFiler = 1,
  kUndoFiler = 2,
  kBagFiler = 3,
  kIdXlateFiler = 4,
  kPageFiler = 5,
  kDeepCloneFiler = 6,
  kIdFiler = 7,
  kPurgeFiler = 8,
  kWblockCloneFiler = 9,
};
enum SaveType { kR12Save = 0, kR13Save = 1, kR14Save = 2, k2000Save = 3, k2004Save = 8, k2007Save = 9 };
enum Intersect { kOnBothOperands = 0, kExtendThis = 1, kExtendArg = 2, kExtendBoth = 3 };
enum DxfCode {
  kDxfInvalid = -9999,
  kDxfXDictionary = -6,
  kDxfPReactors = -5,
  kDxfOperator = -4,
  kDxfXDataStart = -3,
  kDxfHeaderId = -2,
  kDxfFirstEntId = -2,
  kDxfEnd = -1,
  kDxfStart = 0,
  kDxfText = 1,
  kDxfXRefPath = 1,
  kDxfShapeName = 2,
  kDxfBlockName = 2,
  kDxfAttributeTag = 2,
  kDxfSymbolTableName = 2,
  kDxfMstyleName = 2,
  kDxfSymTableRecName = 2,
  kDxfAttributePrompt = 3,
  kDxfDimStyleName = 3,
  kDxfLinetypeProse = 3,
  kDxfTextFontFile = 3,
  kDxfDescription = 3,
  kDxfDimPostStr = 3,
  kDxfTextBigFontFile = 4,
  kDxfDimAPostStr = 4,
  kDxfCLShapeName = 4,
  kDxfSymTableRecComments = 4,
  kDxfHandle = 5,
  kDxfDimBlk = 5,
  kDxfLinetypeName = 6,
  kDxfTextStyleName = 7,
  kDxfLayerName = 8,
  kDxfCLShapeText = 9,
  kDxfXCoord = 10,
  kDxfYCoord = 20,
  kDxfZCoord = 30,
  kDxfElevation = 38,
  kDxfThickness = 39,
  kDxfReal = 40,
  kDxfViewportHeight = 40,
  kDxfTxtSize = 40,
  kDxfTxtStyleXScale = 41,
  kDxfViewWidth = 41,
  kDxfViewportAspect = 41,
  kDxfTxtStylePSize = 42,
  kDxfViewLensLength = 42,
  kDxfViewFrontClip = 43,
  kDxfViewBackClip = 44,
  kDxfShapeXOffset = 44,
  kDxfShapeYOffset = 45,
  kDxfViewHeight = 45,
  kDxfShapeScale = 46,
  kDxfPixelScale = 47,
  kDxfLinetypeScale = 48,
  kDxfDashLength = 49,
  kDxfMlineOffset = 49,
  kDxfLinetypeElement = 49,
  kDxfAngle = 50,
  kDxfViewportSnapAngle = 50,
  kDxfViewportTwist = 51,
  kDxfVisibility = 60,
  kDxfLayerLinetype = 61,
  kDxfColor = 62,
  kDxfHasSubentities = 66,
  kDxfViewportVisibility = 67,
  kDxfViewportActive = 68,
  kDxfViewportNumber = 69,
  kDxfInt16 = 70,
  kDxfViewMode = 71,
  kDxfCircleSides = 72,
  kDxfViewportZoom = 73,
  kDxfViewportIcon = 74,
  kDxfViewportSnap = 75,
  kDxfViewportGrid = 76,
  kDxfViewportSnapStyle = 77,
  kDxfViewportSnapPair = 78,
  kDxfRegAppFlags = 71,
  kDxfTxtStyleFlags = 71,
  kDxfLinetypeAlign = 72,
  kDxfLinetypePDC = 73,
  kDxfInt32 = 90,
  kDxfVertexIdentifier = 91,
  kDxfSubclass = 100,
  kDxfEmbeddedObjectStart = 101,
  kDxfControlString = 102,
  kDxfDimVarHandle = 105,
  kDxfUCSOrg = 110,
  kDxfUCSOriX = 111,
  kDxfUCSOriY = 112,
  kDxfXReal = 140,
  kDxfViewBrightness = 141,
  kDxfViewContrast = 142,
  kDxfInt64 = 160,
  kDxfXInt16 = 170,
  kDxfNormalX = 210,
  kDxfNormalY = 220,
  kDxfNormalZ = 230,
  kDxfXXInt16 = 270,
  kDxfInt8 = 280,
  kDxfRenderMode = 281,
  kDxfDefaultLightingType = 282,
  kDxfShadowFlag = 284,
  kDxfBool = 290,
  kDxfDefaultLightingOn = 292,
  kDxfXTextString = 300,
  kDxfBinaryChunk = 310,
  kDxfArbHandle = 320,
  kDxfSoftPointerId = 330,
  kDxfHardPointerId = 340,
  kDxfSoftOwnershipId = 350,
  kDxfHardOwnershipId = 360,
  kDxfLineWeight = 370,
  kDxfPlotStyleNameType = 380,
  kDxfPlotStyleNameId = 390,
  kDxfXXXInt16 = 400,
  kDxfLayoutName = 410,
  kDxfColorRGB = 420,
  kDxfColorName = 430,
  kDxfAlpha = 440,
  kDxfGradientObjType = 450,
  kDxfGradientPatType = 451,
  kDxfGradientTintType = 452,
  kDxfGradientColCount = 453,
  kDxfGradientAngle = 460,
  kDxfGradientShift = 461,
  kDxfGradientTintVal = 462,
  kDxfGradientColVal = 463,
  kDxfGradientName = 470,
  kDxfFaceStyleId = 480,
  kDxfEdgeStyleId = 481,
  kDxfComment = 999,
  kDxfXdAsciiString = 1000,
  kDxfRegAppName = 1001,
  kDxfXdControlString = 1002,
  kDxfXdLayerName = 1003,
  kDxfXdBinaryChunk = 1004,
  kDxfXdHandle = 1005,
  kDxfXdXCoord = 1010,
  kDxfXdYCoord = 1020,
  kDxfXdZCoord = 1030,
  kDxfXdWorldXCoord = 1011,
  kDxfXdWorldYCoord = 1021,
  kDxfXdWorldZCoord = 1031,
  kDxfXdWorldXDisp = 1012,
  kDxfXdWorldYDisp = 1022,
  kDxfXdWorldZDisp = 1032,
  kDxfXdWorldXDir = 1013,
  kDxfXdWorldYDir = 1023,
  kDxfXdWorldZDir = 1033,
  kDxfXdReal = 1040,
  kDxfXdDist = 1041,
  kDxfXdScale = 1042,
  kDxfXdInteger16 = 1070,
  kDxfXdInteger32 = 1071,
};
}  // namespace AcDb
