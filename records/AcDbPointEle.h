// AcDbPointEle: a drawing point that also carries an elevation (either an
// origin elevation or a design elevation, never both) and the handle, as
// text, of an associated text entity.
//
// An elevation is unset when it lies within 1e-8 of kUnsetElevation
// (99999999999.0). Each setter sets its own elevation and unsets the
// other; all three getters return the origin elevation when it is set, else
// the design elevation (kUnsetElevation when neither is).
//
// DWG record, after the entity-level data: a 16-bit record version (the
// maintenance release of the object's birth), the origin and the design
// elevation, and the text handle when the version is above 1. DXF form,
// after the entity-level data: the subclass marker "AcDbPointEle" with the
// origin elevation (40), the design elevation (41) and the text handle (1);
// a record without that subclass (an older file) reads with the defaults.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API AcDbPointEle : public AcDbPoint {
 public:
  static constexpr double kUnsetElevation = 99999999999.0;

  AcDbPointEle();
  ~AcDbPointEle() override;

  static AcRxClass* desc();
  AcRxClass* isA() const override;
  static AcDbPointEle* cast(const AcRxObject* obj);
  static void rxInit();
  static void rxInit(void (*callback)(const AcRxClass*, wchar_t*&, int));
  static AcRxClass* gpDesc;

  void setOriginEle(double e);
  void setDesignEle(double e);
  void getEle(double& e);
  void getOriginEle(double& e);
  void getDesignEle(double& e);
  void setTexthandle(CString handle);
  void getTexthandle(CString& handle);

  Acad::ErrorStatus dwgInFields(AcDbDwgFiler* filer) override;
  Acad::ErrorStatus dwgOutFields(AcDbDwgFiler* filer) const override;
  Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
  Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

 private:
  static bool isSet(double e);
  double m_originEle = kUnsetElevation;
  double m_designEle = kUnsetElevation;
  CString m_textHandle;
};
