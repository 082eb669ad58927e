// AcDbViewport: a viewport of a layout, a rectangle of paper space through
// which model space is seen. The rectangle is its centre, width and height
// in paper units; the view is its centre and height in model units, its
// direction, target, lens length, clipping planes and twist; layers can be
// frozen in it alone. The groups of its file record that the host does not
// interpret (snap and grid, coordinate system, shade plot and the like) are
// kept in order and written back. Its extents and outline are its
// rectangle; it does not explode.
#pragma once

#include <memory>

#include "db/entity.h"

namespace vxhost {
class KeptFields;
}

class VXHOST_API AcDbViewport : public AcDbEntity {
 public:
  ACRX_DECLARE_MEMBERS(AcDbViewport);
  // A viewport of width and height 0 at the origin, off, looking down on
  // the origin of model space with a view height of 1.
  AcDbViewport();
  ~AcDbViewport() override;

  // The rectangle. Setters answer eInvalidInput for a size below 0 or not
  // finite.
  AcGePoint3d centerPoint() const;
  Acad::ErrorStatus setCenterPoint(const AcGePoint3d& center);
  double width() const;
  Acad::ErrorStatus setWidth(double width);
  double height() const;
  Acad::ErrorStatus setHeight(double height);

  // The view: centre (in the view's own plane) and height in model units
  // (eInvalidInput unless > 0), target, direction (eInvalidInput when zero),
  // twist in radians, lens length in millimetres (eInvalidInput unless > 0)
  // and the front and back clipping distances from the target.
  AcGePoint2d viewCenter() const;
  Acad::ErrorStatus setViewCenter(const AcGePoint2d& center);
  double viewHeight() const;
  Acad::ErrorStatus setViewHeight(double height);
  AcGePoint3d viewTarget() const;
  Acad::ErrorStatus setViewTarget(const AcGePoint3d& target);
  AcGeVector3d viewDirection() const;
  Acad::ErrorStatus setViewDirection(const AcGeVector3d& direction);
  double twistAngle() const;
  Acad::ErrorStatus setTwistAngle(double angle);
  double lensLength() const;
  Acad::ErrorStatus setLensLength(double length);
  double frontClipDistance() const;
  Acad::ErrorStatus setFrontClipDistance(double distance);
  double backClipDistance() const;
  Acad::ErrorStatus setBackClipDistance(double distance);

  // The viewport's number in its layout (1 for the one of the whole sheet).
  // A viewport made here is numbered when it is added to a block: one past
  // the numbers of that block's viewports, and 2 at least.
  Adesk::Int16 number() const;
  // On: shown. A viewport made here is off until setOn.
  Adesk::Boolean isOn() const;
  Acad::ErrorStatus setOn();
  Acad::ErrorStatus setOff();

  // Layers frozen in this viewport only (layer table records; others give
  // eInvalidInput and change nothing).
  Acad::ErrorStatus getFrozenLayerList(AcDbObjectIdArray& ids) const;
  Acad::ErrorStatus freezeLayersInViewport(const AcDbObjectIdArray& layerIds);
  Acad::ErrorStatus thawLayersInViewport(const AcDbObjectIdArray& layerIds);
  Acad::ErrorStatus thawAllLayersInViewport();
  bool isLayerFrozenInViewport(const AcDbObjectId& layerId) const;

  // The entity whose outline clips the view instead of the rectangle, and
  // whether that clipping is on.
  AcDbObjectId nonRectClipEntityId() const;
  Acad::ErrorStatus setNonRectClipEntityId(AcDbObjectId id);
  Adesk::Boolean isNonRectClipOn() const;
  Acad::ErrorStatus setNonRectClipOn();
  Acad::ErrorStatus setNonRectClipOff();

  // The rectangle's corners, in paper space.
  Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
  // Moves the centre and scales the size by the transform's scale; the
  // rectangle stays upright (a quarter turn swaps width and height) and the
  // view inside stays as it is. eCannotScaleNonUniformly for a transform
  // that does not scale all directions alike.
  Acad::ErrorStatus transformBy(const AcGeMatrix3d& xform) override;
  // eNotApplicable: a viewport has no pieces.
  Acad::ErrorStatus explode(AcDbVoidPtrArray& entitySet) const override;
  void vxIntersectGeometry(vxhost::IntersectGeometry& geom, bool extend) const override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;
  void vxAddedToDatabase() override;
  Acad::ErrorStatus vxDwgOutGeometry(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus vxDwgInGeometry(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus vxDxfOutGeometry(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus vxDxfInGeometry(AcDbDxfFiler* filer) override;

 private:
  AcGePoint3d center_;
  double width_ = 0.0, height_ = 0.0;
  Adesk::Int16 status_ = 0, number_ = 0;
  bool numbered_ = false;  // read with its number
  AcGePoint2d viewCenter_;
  AcGePoint3d target_;
  AcGeVector3d direction_ = AcGeVector3d::kZAxis;
  double lens_ = 50.0, front_ = 0.0, back_ = 0.0, viewHeight_ = 1.0, twist_ = 0.0;
  Adesk::Int32 flags_ = 0;
  AcDbObjectIdArray frozen_;
  AcDbObjectId clip_;
  std::unique_ptr<vxhost::KeptFields> kept_;  // the record's groups in order
};
