// Layouts and their page setups. AcDbPlotSettings holds how a sheet is
// plotted: the page setup's name, the plotter configuration, the paper and
// its size and margins, the plot origin, scale, rotation and units, the plot
// style table and the rest of its file record. AcDbLayout adds the sheet
// itself: its name and place among the tabs, its block (model space or a
// paper space), limits, extents and insertion base, its coordinate system
// and its last active viewport. Both keep every group of their file record
// in order and write it back; the accessors read and change those groups.
// The layouts of a drawing live in the dictionary "ACAD_LAYOUT" of its
// named objects dictionary.
#pragma once

#include <memory>

#include "db/dbobject.h"

namespace vxhost {
class KeptFields;
}

class VXHOST_API AcDbPlotSettings : public AcDbObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbPlotSettings);
  enum PlotPaperUnits { kInches = 0, kMillimeters = 1, kPixels = 2 };
  enum PlotRotation { k0degrees = 0, k90degrees = 1, k180degrees = 2, k270degrees = 3 };
  // The settings of a layout made here: no plotter ("none_device"), no
  // paper, scale 1:1, in millimetres.
  AcDbPlotSettings();
  ~AcDbPlotSettings() override;

  // Texts: the pointer stays valid until the object changes or closes.
  Acad::ErrorStatus getPlotSettingsName(const ACHAR*& name) const;
  Acad::ErrorStatus setPlotSettingsName(const ACHAR* name);
  Acad::ErrorStatus getPlotCfgName(const ACHAR*& name) const;
  Acad::ErrorStatus getCanonicalMediaName(const ACHAR*& name) const;
  Acad::ErrorStatus getCurrentStyleSheet(const ACHAR*& name) const;
  // Paper size and margins (left, bottom, right, top) in the paper units.
  Acad::ErrorStatus getPlotPaperSize(double& width, double& height) const;
  Acad::ErrorStatus getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const;
  Acad::ErrorStatus getPlotOrigin(double& x, double& y) const;
  // The plot scale as numerator (paper units) over denominator (drawing
  // units).
  Acad::ErrorStatus getCustomPrintScale(double& numerator, double& denominator) const;
  PlotPaperUnits plotPaperUnits() const;
  PlotRotation plotRotation() const;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;

 protected:
 private:
  std::unique_ptr<vxhost::KeptFields> plot_;
};

class VXHOST_API AcDbLayout : public AcDbPlotSettings {
 public:
  ACRX_DECLARE_MEMBERS(AcDbLayout);
  // A layout named "Layout1", first among the paper layouts, of no block.
  AcDbLayout();
  ~AcDbLayout() override;

  Acad::ErrorStatus getLayoutName(const ACHAR*& name) const;
  // eInvalidInput for a null or empty name.
  Acad::ErrorStatus setLayoutName(const ACHAR* name);
  // The place among the tabs: 0 for model space, 1 and up for the others.
  int getTabOrder() const;
  Acad::ErrorStatus setTabOrder(int order);
  // The block the layout shows (model space or a paper space).
  AcDbObjectId getBlockTableRecordId() const;
  Acad::ErrorStatus setBlockTableRecordId(AcDbObjectId id);
  // The viewport that was active last (null when none).
  AcDbObjectId activeViewportId() const;
  // The limits of the sheet (lower left, upper right).
  Acad::ErrorStatus getLimits(AcGePoint2d& min, AcGePoint2d& max) const;

  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  void vxCollectReferences(AcDbObjectIdArray& ids) const override;

 private:
  std::unique_ptr<vxhost::KeptFields> layout_;
};
