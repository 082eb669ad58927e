// The elevation point entity.
#include "records/AcDbPointEle.h"

#include <cmath>

// Implements a point entity that carries an elevation of one of two kinds and a text handle, and
// files them in DWG and DXF. rxInit() has to register the class first, since desc(), isA() and
// cast() depend on the descriptor kept in gpDesc. The setters keep the two elevations exclusive by
// writing kUnsetElevation into the other one, and the filers store both values as they are, so the
// unset state travels with the record.
AcRxClass* AcDbPointEle::gpDesc = nullptr;

namespace {

AcRxObject* makePointEle() { return new AcDbPointEle(); }

AcRxClass* lookUpRegistered() {
  AcRxDictionary* classes = AcRxDictionary::cast(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
  return classes ? AcRxClass::cast(classes->at(L"AcDbPointEle")) : nullptr;
}

void registerClass(AppNameChangeFuncPtr callback) {
  // Repeated registration is harmless while the registry still holds this descriptor. Another
  // class under the same name aborts, and a descriptor gone from the registry is replaced by a new
  // one.
  if (AcDbPointEle::gpDesc != nullptr) {
    AcRxClass* found = lookUpRegistered();
    if (found == AcDbPointEle::gpDesc) return;
    if (found) acrx_abort(L"Class mismatch");
  }
  AcDbPointEle::gpDesc = newAcRxClass(L"AcDbPointEle", L"AcDbPoint", 27, 2, 0xBFF, makePointEle,
                                      L"AcDbPointEle", L"AcDbPointEle", callback);
}

}  // namespace

AcDbPointEle::AcDbPointEle() = default;
AcDbPointEle::~AcDbPointEle() = default;

AcRxClass* AcDbPointEle::desc() {
  // A failed lookup leaves gpDesc null, so the next call tries again.
  if (gpDesc == nullptr) gpDesc = lookUpRegistered();
  return gpDesc;
}

AcRxClass* AcDbPointEle::isA() const { return desc(); }

AcDbPointEle* AcDbPointEle::cast(const AcRxObject* obj) {
  AcRxClass* cls = desc();
  if (!obj || !cls || !obj->isKindOf(cls)) return nullptr;
  return static_cast<AcDbPointEle*>(const_cast<AcRxObject*>(obj));
}

void AcDbPointEle::rxInit() { registerClass(nullptr); }
void AcDbPointEle::rxInit(void (*callback)(const AcRxClass*, wchar_t*&, int)) { registerClass(callback); }

// Near 1e11 neighbouring doubles are about 1.5e-5 apart, so the 1e-8 tolerance in effect accepts
// just the constant itself.
bool AcDbPointEle::isSet(double e) { return std::fabs(e - kUnsetElevation) >= 1e-8; }

void AcDbPointEle::setOriginEle(double e) {
  // This comes before the change because it records the old state for undo.
  assertWriteEnabled(true, true);
  m_originEle = e;
  m_designEle = kUnsetElevation;
}

void AcDbPointEle::setDesignEle(double e) {
  assertWriteEnabled(true, true);
  m_designEle = e;
  m_originEle = kUnsetElevation;
}

void AcDbPointEle::getEle(double& e) {
  assertReadEnabled();
  // The origin elevation wins if a loaded record has both set. After setOriginEle(12.5) and then
  // setDesignEle(13.0), the origin is unset and the result is 13.0.
  e = isSet(m_originEle) ? m_originEle : m_designEle;
}

void AcDbPointEle::getOriginEle(double& e) { getEle(e); }
void AcDbPointEle::getDesignEle(double& e) { getEle(e); }

void AcDbPointEle::setTexthandle(CString handle) {
  assertWriteEnabled(true, true);
  m_textHandle = handle;
}

void AcDbPointEle::getTexthandle(CString& handle) {
  assertReadEnabled();
  handle = m_textHandle;
}

Acad::ErrorStatus AcDbPointEle::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  Acad::ErrorStatus es = AcDbEntity::dwgOutFields(filer);
  if (es != Acad::eOk) return es;
  AcDb::AcDbDwgVersion dwgVer;
  AcDb::MaintenanceReleaseVersion maintVer;
  getObjectBirthVersion(dwgVer, maintVer);
  auto version = static_cast<Adesk::Int16>(maintVer);
  filer->writeInt16(version);
  filer->writeDouble(m_originEle);
  filer->writeDouble(m_designEle);
  // The reader applies the same version test; if the two differed, the reads that follow would be
  // out of step with the data.
  if (version > 1) filer->writeString(m_textHandle);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPointEle::dwgInFields(AcDbDwgFiler* filer) {
  assertWriteEnabled();
  Acad::ErrorStatus es = AcDbEntity::dwgInFields(filer);
  if (es != Acad::eOk) return es;
  // Starting from 0 means that a failed version read skips the string.
  Adesk::Int16 version = 0;
  filer->readInt16(&version);
  filer->readDouble(&m_originEle);
  filer->readDouble(&m_designEle);
  if (version > 1) {
    ACHAR* text = nullptr;
    filer->readString(&text);
    m_textHandle = text ? text : L"";
    // readString allocates the text, so it is released once m_textHandle has been assigned from
    // it.
    acutDelString(text);
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPointEle::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  AcDbEntity::dxfOutFields(filer);
  filer->writeSubclassMarker(L"AcDbPointEle");
  filer->writeDouble(AcDb::kDxfReal, m_originEle);
  filer->writeDouble(AcDb::kDxfTxtStyleXScale, m_designEle);
  filer->writeString(AcDb::kDxfText, m_textHandle);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPointEle::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled();
  AcDbEntity::dxfInFields(filer);
  if (!filer->atSubclassData(L"AcDbPointEle")) return Acad::eOk;
  resbuf rb{};
  while (filer->readItem(&rb) == Acad::eOk) {
    if (rb.restype == AcDb::kDxfReal) {
      m_originEle = rb.resval.rreal;
    } else if (rb.restype == AcDb::kDxfTxtStyleXScale) {
      m_designEle = rb.resval.rreal;
    } else if (rb.restype == AcDb::kDxfText) {
      m_textHandle = rb.resval.rstring ? rb.resval.rstring : L"";
    } else {
      // A group that is not one of the three belongs to a later reader, so it is put back. The
      // three may come in any order, and a missing one leaves its field unchanged.
      filer->pushBackItem();
      break;
    }
  }
  return Acad::eOk;
}
