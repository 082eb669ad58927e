// The registry calls of the platform over a store of this host: keys below
// the local machine and current user hives holding named values.
//
// The store is one file, <folder>/registry.txt, where <folder> is the
// environment variable VARNOX_REGISTRY_DIR when it is set and not empty,
// else $XDG_CONFIG_HOME/varnox/registry, else $HOME/.config/varnox/registry.
// Both hives live in that one per-user file: keys and value names are data
// inside it and never become paths of the file system. Key names compare
// without regard to case and keep the case they were created with; a key
// path is a sequence of names separated by backslashes (empty names, as in
// a doubled or trailing backslash, are passed over; a leading backslash is
// refused), each name at most 255 characters.
//
// Every change is written to a temporary file, flushed to the disk and
// renamed over the store, under an exclusive lock on <folder>/registry.lock
// that covers reading the store, changing it and writing it back, so that
// two processes writing at once lose nothing and a reader always sees a
// whole store. A store damaged on disk reads as the records that can be
// recovered from it (each record carries its own checksum); the next
// change keeps a copy of the damaged file as registry.txt.bad before
// writing the recovered store back.
//
// Sizes are in bytes of the caller's storage, so that sizeof(buffer) is
// always right: a text value of n characters takes (n + 1) * sizeof(wchar_t)
// bytes with its terminator (wchar_t has 4 bytes here, 2 on the platform;
// a size computed with sizeof(wchar_t) or sizeof(buffer) works on both). A
// value that does not fit the caller's buffer fails with ERROR_MORE_DATA and
// the required size; the buffer is neither cut short nor written past.
#pragma once

#include "base/adesk.h"
#include "base/export.h"

struct HKEY__ {
  int unused;
};
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LONG = std::int32_t;
using LSTATUS = LONG;
using REGSAM = DWORD;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPSECURITY_ATTRIBUTES = void*;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

#ifndef ERROR_SUCCESS
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_MORE_DATA 234L
#define ERROR_BADDB 1009L
#endif

// Value types.
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

// Key options and dispositions.
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_OPTION_VOLATILE 0x00000001L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L

// Access rights.
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_WOW64_64KEY 0x0100
#define KEY_WOW64_32KEY 0x0200
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F
#define MAXIMUM_ALLOWED 0x02000000L

// Creates the key subKey below hKey (an open key or a hive) unless it
// exists, and opens it with every access right. A null or empty subKey
// opens hKey itself again. The new handle is the caller's to close.
VXHOST_API LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR subKey, PHKEY result);
// The same with the access rights samDesired (the handle allows only what
// they grant), reserved 0, lpClass and security ignored, the options
// REG_OPTION_NON_VOLATILE (the only kind of key this store keeps;
// REG_OPTION_VOLATILE is refused with ERROR_INVALID_PARAMETER), and
// *disposition (when given) set to REG_CREATED_NEW_KEY or
// REG_OPENED_EXISTING_KEY.
VXHOST_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR subKey, DWORD reserved, LPWSTR lpClass, DWORD options,
                                   REGSAM samDesired, LPSECURITY_ATTRIBUTES security, PHKEY result,
                                   LPDWORD disposition);
// Opens an existing key with every access right; ERROR_FILE_NOT_FOUND when
// it does not exist.
VXHOST_API LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR subKey, PHKEY result);
VXHOST_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR subKey, DWORD options, REGSAM samDesired, PHKEY result);
// Reads the value valueName (null or empty: the key's default value) of an
// open key with KEY_QUERY_VALUE. *type receives its type when type is given.
// With data null, *dataSize receives the size and the call succeeds. With a
// buffer of *dataSize bytes that is too small, *dataSize receives the size
// needed, the buffer is left as it was and the result is ERROR_MORE_DATA.
// Otherwise the value is copied (text with its terminator) and *dataSize
// receives its size. ERROR_FILE_NOT_FOUND when there is no such value; a
// buffer without a size is ERROR_INVALID_PARAMETER.
VXHOST_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                    LPDWORD dataSize);
// Writes the value valueName of an open key with KEY_SET_VALUE. For the
// text types (REG_SZ, REG_EXPAND_SZ) data holds dataSize / sizeof(wchar_t)
// wide characters and the text ends at the first terminator among them; other
// types keep dataSize bytes as given. A value of more than 1 MB is refused
// with ERROR_INVALID_PARAMETER.
VXHOST_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                                  DWORD dataSize);
// Closes a key opened by the calls above; closing a hive succeeds and does
// nothing. ERROR_INVALID_HANDLE for a handle that is not open.
VXHOST_API LSTATUS RegCloseKey(HKEY hKey);
