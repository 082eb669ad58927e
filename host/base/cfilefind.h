// CFileFind: enumerating the entries of a folder that match a pattern.
//
// FindFile takes a pattern whose last component may hold the wildcards *
// and ? (matched without regard to case, "*.*" matching every name, also
// names without a dot); the part before the last separator (/ or \) is the
// folder, relative to the current directory when it is not absolute, and
// the root of the entries' paths as written (backslashes stay).
// Entries are yielded in name order (case-blind), "." and ".." included as
// the original yields them. FindFile answers whether anything matched;
// FindNextFile moves to the next entry and answers whether another follows,
// so the usual loop is: found = FindFile(p); while (found) { found =
// FindNextFile(); ... use the current entry ... }.
#pragma once

#include <string>
#include <vector>

#include "base/cstring.h"
#include "base/export.h"

class VXHOST_API CFileFind {
 public:
  CFileFind() = default;
  virtual ~CFileFind() = default;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  BOOL FindFile(const wchar_t* pattern = nullptr, DWORD flags = 0);
  BOOL FindNextFile();
  void Close();

  // The current entry (after FindNextFile).
  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const;
  BOOL IsDirectory() const;
  BOOL IsDots() const;

  // Whether name matches a wildcard pattern the way folder listings match.
  static bool matchesPattern(const CString& name, const CString& pattern);

 private:
  struct Entry {
    CString name;
    bool directory;
  };
  std::vector<Entry> entries_;
  CString root_;
  int pos_ = -1;
};
