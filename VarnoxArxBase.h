// Every exported class of the library; with host.h, the only include a
// plug-in needs.
#pragma once

#include "entity/ArxEntity.h"
#include "entity/ArxShell.h"
#include "entity/ArxSystemVar.h"
#include "entity/ArxTransClass.h"
#include "frame/ArxExport.h"
#include "frame/acrxEntryPoint.h"
#include "geometry/ArkFind.h"
#include "geometry/ArxArc.h"
#include "geometry/ArxCalculate.h"
#include "geometry/ArxCurve.h"
#include "geometry/ArxPoint.h"
#include "geometry/ArxPolyline.h"
#include "host.h"
#include "records/AcDbPointEle.h"
#include "records/ArxGroup.h"
#include "records/ArxLayer.h"
#include "spatial/ArxJudgeClass.h"
#include "spatial/ArxLine.h"
#include "spatial/ArxPartSave.h"
#include "spatial/ArxSelectEntity.h"
