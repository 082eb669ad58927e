// Text values in the registry below the local machine and current user
// hives, and the installation folders that releases of the host record
// there.
//
// Results are 1 for success and 0 for failure. A value read may be at most
// 4095 characters long (4096 with its terminator); a longer one fails
// and the output is the empty string, never a cut value. Values are text
// (REG_SZ); a value of another type reads as a failure. The reading
// operations share one buffer of the module and belong on the host's main
// thread.
#pragma once

#include "frame/ArxExport.h"
#include "host.h"

class VARNOX_ARX_API ArxRegedit {
  VARNOX_UTILITY_CLASS(ArxRegedit)

  // The text value valueName (empty: the key's default value) of
  // HKEY_LOCAL_MACHINE\key. The key is opened with the create-or-open call,
  // so a missing key is left behind empty. value is empty on failure.
  static int Arx_GetValueToReg(CString key, CString valueName, CString& value);
  // The same below HKEY_CURRENT_USER.
  static int Arx_GetValueToRegUser(CString key, CString valueName, CString& value);
  // Writes value as REG_SZ under HKEY_LOCAL_MACHINE\key, creating the key
  // when missing. The key path, the value name and the value may hold at
  // most 4095 characters each; a longer one gives 0 and writes nothing.
  static int Arx_SetValueToReg(CString key, CString valueName, CString value);
  // The same below HKEY_CURRENT_USER.
  static int Arx_SetValueToRegUser(CString key, CString valueName, CString value);

  // The installation folder of a release, ending with a backslash: the
  // value "AcadLocation" (2008 and 2009: then "Location") of the release's
  // product key below HKEY_LOCAL_MACHINE. The product key is named by the
  // value "CurVer" of the release key, read from the current user hive
  // then the local machine hive (2000: local machine only; 2008 and 2009:
  // current user only), or the release's default product key when neither
  // has it. path is empty on failure.
  static int Arx_GetCAD2000Path(CString& path);
  static int Arx_GetCAD2004Path(CString& path);
  static int Arx_GetCAD2005Path(CString& path);
  static int Arx_GetCAD2006Path(CString& path);
  static int Arx_GetCAD2007Path(CString& path);
  static int Arx_GetCAD2008Path(CString& path);
  static int Arx_GetCAD2009Path(CString& path);
  // The folder of the Map edition of release 2000, ending with a backslash:
  // the first of the two product keys' "AcadLocation" that holds "MAP"
  // (without regard to case) comes back upper-cased; otherwise the second
  // key's folder as stored. A folder may be at most 259 characters.
  static int Arx_GetMap2000Path(CString& path);
};
