// The module's entry point, called by the host's loader.
//
// On kInitAppMsg the module makes itself unloadable and usable with several
// documents, registers AcDbPointEle and rebuilds the class hierarchy; on
// kUnloadAppMsg it removes AcDbPointEle from the class tree. Both answer
// kRetOK; every other message is answered with 0 and changes nothing.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

extern "C" VARNOX_ARX_API AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId);
extern "C" VARNOX_ARX_API Adesk::UInt32 acrxGetApiVersion(Adesk::UInt32 challenge);
