// Extended data of an object under a registered application name.
//
// Results are 1 for success and 0 for failure. The chains handed in become
// part of the chain handed back through the resbuf*& argument, which the
// caller then owns and releases with acutRelRb. A null or empty application
// name, and a null data chain to the add or paste, give 0 and change
// nothing; a failed add or paste leaves the argument as it was handed in.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxXData {
  VARNOX_UTILITY_CLASS(ArxXData)

  // Registers appName and replaces the object's data for it by data. On
  // success data points to a new head node {1001 appName} followed by the
  // caller's own chain.
  static int Arx_AddObjXdata(AcDbObjectId id, const wchar_t* appName, resbuf*& data);
  // Appends data to the object's data for appName (as the add when there is
  // none). On success data points to the head of the whole new chain, the
  // old values (with their 1001 node) followed by the caller's chain.
  static int Arx_PasteObjXdata(AcDbObjectId id, const wchar_t* appName, resbuf*& data);
  // data receives a copy of the object's data for appName, starting with
  // its 1001 node; null (and still 1) when it has none.
  static int Arx_ReadObjXdata(AcDbObjectId id, const wchar_t* appName, resbuf*& data);
  // Removes the object's data for appName.
  static int Arx_DeleteObjXdata(AcDbObjectId id, const wchar_t* appName);
};
