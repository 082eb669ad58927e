// Jigs: an entity dragged into place. drag() prints the prompt and reads
// cursor samples from the input queue: a point reply moves the cursor (the
// jig's sampler() is called, and update() when the sampler answers kNormal);
// a pick, or a typed point, samples there and accepts (kNormal); Enter
// accepts where the cursor is (kNull when kNullResponseAccepted is set);
// a keyword of the keyword list answers kKW1..kKW9; Esc (or an empty queue)
// answers kCancel. Picked samples follow SNAPMODE, and ORTHOMODE from the
// base point when kGovernedByOrthoMode is set. A sample refused by the user
// input controls (zero or negative where refused) is ignored.
#pragma once

#include "base/adesk.h"
#include "base/export.h"
#include "db/dbid.h"
#include "ge/point3d.h"
#include "rx/rxobject.h"

class AcDbEntity;
class AcDbDimData;
class AcDbDimDataPtrArray;

class VXHOST_API AcEdJig : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcEdJig);

  enum UserInputControls {
    kGovernedByOrthoMode = 0x000001,
    kNullResponseAccepted = 0x000002,
    kDontEchoCancelForCtrlC = 0x000004,
    kDontUpdateLastPoint = 0x000008,
    kNoDwgLimitsChecking = 0x000010,
    kNoZeroResponseAccepted = 0x000020,
    kNoNegativeResponseAccepted = 0x000040,
    kAccept3dCoordinates = 0x000080,
    kAcceptMouseUpAsPoints = 0x000100,
    kAnyBlankTerminatesInput = 0x000200,
    kInitialBlankTerminatesInput = 0x000400,
    kAcceptOtherInputString = 0x000800,
    kGovernedByUCSDetect = 0x001000,
    kNoZDirectionOrtho = 0x002000,
    kImpliedFaceForUcsChange = 0x004000,
    kUseBasePointElevation = 0x008000,
    kDisableDirectDistanceInput = 0x010000
  };
  enum DragStatus {
    kModeless = -17,
    kNoChange = -6,
    kCancel = -4,
    kOther = -3,
    kNull = -2,
    kNormal = 0,
    kKW1,
    kKW2,
    kKW3,
    kKW4,
    kKW5,
    kKW6,
    kKW7,
    kKW8,
    kKW9
  };
  enum CursorType {
    kNoSpecialCursor = -1,
    kCrosshair = 0,
    kRectCursor,
    kRubberBand,
    kNotRotated,
    kTargetBox,
    kRotatedCrosshair,
    kCrosshairNoRotate,
    kInvisible,
    kEntitySelect,
    kParallelogram,
    kEntitySelectNoPersp,
    kPkfirstOrGrips,
    kCrosshairDashed
  };

  AcEdJig();
  ~AcEdJig() override;

  // Runs the drag (see above) and answers how it ended.
  DragStatus drag();
  virtual DragStatus sampler();
  virtual Adesk::Boolean update();
  // The entity shown while dragging; the jig keeps owning it until append().
  virtual AcDbEntity* entity() const;
  virtual AcDbDimDataPtrArray* dimData(const double dimScale);
  virtual Acad::ErrorStatus setDimValue(const AcDbDimData* dimData, const double dimValue);

  // Appends entity() to the current space of the working database and
  // closes it; the identifier, or null when there is no entity or the
  // append fails (the entity then stays the jig's).
  AcDbObjectId append();

  // The prompt drag() prints; printf-style, Windows wide conventions.
  const ACHAR* dispPrompt();
  void setDispPrompt(const ACHAR* fmt, ...);
  // The cursor position of the sample being processed, in world
  // coordinates (after snap, and ortho from basePnt when the controls ask
  // for it). kNormal within a drag; kCancel outside one (point unchanged).
  DragStatus acquirePoint(AcGePoint3d& point);
  // The same, with a rubber band from basePnt.
  DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePnt);
  // The distance of the cursor from basePnt (world) or from LASTPOINT, and
  // its angle in the XY plane of the user system from that point.
  DragStatus acquireDist(double& distance);
  DragStatus acquireDist(double& distance, const AcGePoint3d& basePnt);
  DragStatus acquireAngle(double& angle);
  DragStatus acquireAngle(double& angle, const AcGePoint3d& basePnt);

  const ACHAR* keywordList();
  void setKeywordList(const ACHAR* keywords);
  CursorType specialCursorType();
  void setSpecialCursorType(CursorType type);
  UserInputControls userInputControls();
  void setUserInputControls(UserInputControls controls);

 private:
  struct Impl;
  Impl* impl_;
};
