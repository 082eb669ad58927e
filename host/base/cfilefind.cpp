// Folder enumeration.
#include "base/cfilefind.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/path_internal.h"

namespace {

// Lists the entries of a folder that match a wildcard pattern. FindFile reads the whole folder at
// once, sorts the matches into entries_ and leaves pos_ at -1, before the first. FindNextFile then
// moves pos_, and the getters read the entry there, so they give empty names until it has been
// called.
wchar_t fold(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

// Wildcard match with * and ?, iterative with one backtrack point.
bool match(const wchar_t* s, const wchar_t* p) {
  const wchar_t* star = nullptr;
  const wchar_t* resume = nullptr;
  while (*s) {
    if (*p == L'?' || (*p && *p != L'*' && fold(*p) == fold(*s))) {
      ++s;
      ++p;
    } else if (*p == L'*') {
      // The star matches nothing at first; its place and the current character are kept for a
      // retry.
      star = p++;
      resume = s;
    } else if (star) {
      // On a mismatch the last star takes one more character. With *ab on aab, the b fails against
      // the second a, and the retry from there matches.
      p = star + 1;
      s = ++resume;
    } else {
      return false;
    }
  }
  while (*p == L'*') ++p;
  return *p == 0;
}

}  // namespace

bool CFileFind::matchesPattern(const CString& name, const CString& pattern) {
  if (pattern == L"*.*" || pattern == L"*") return true;
  // "name.*" also matches a name without an extension.
  if (pattern.Right(2) == L".*" && name.Find(L'.') < 0 && match(name, pattern.Left(pattern.GetLength() - 2)))
    return true;
  return match(name, pattern);
}

BOOL CFileFind::FindFile(const wchar_t* pattern, DWORD) {
  Close();
  const CString given = pattern && *pattern ? pattern : L"*.*";
  CString p = given;
  p.Replace(L'\\', L'/');
  int slash = p.ReverseFind(L'/');
  CString namePattern = slash >= 0 ? p.Mid(slash + 1) : p;
  // The root keeps the separators as the caller wrote them.
  root_ = slash >= 0 ? given.Left(slash + 1) : CString();
  std::string dirPath = slash >= 0 ? vxhost::systemPath(root_) : std::string(".");
  DIR* dir = opendir(dirPath.c_str());
  if (!dir) return FALSE;
  while (dirent* e = readdir(dir)) {
    CString name = CString::fromUtf8(e->d_name);
    if (!matchesPattern(name, namePattern)) continue;
    struct stat st {};
    std::string full = dirPath + "/" + e->d_name;
    // stat follows links, so a link to a folder counts as a folder; an entry it cannot read counts
    // as a file.
    bool isDir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries_.push_back({name, isDir});
  }
  closedir(dir);
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.name.CompareNoCase(b.name) < 0; });
  return entries_.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (pos_ + 1 < static_cast<int>(entries_.size())) ++pos_;
  // With three entries the calls answer TRUE, TRUE, FALSE, and the last one still lands on the
  // third entry.
  return pos_ + 1 < static_cast<int>(entries_.size()) ? TRUE : FALSE;
}

void CFileFind::Close() {
  entries_.clear();
  root_.Empty();
  pos_ = -1;
}

CString CFileFind::GetFileName() const {
  return pos_ >= 0 ? entries_[static_cast<size_t>(pos_)].name : CString();
}
CString CFileFind::GetFilePath() const { return root_ + GetFileName(); }
CString CFileFind::GetFileTitle() const {
  CString n = GetFileName();
  int dot = n.ReverseFind(L'.');
  // A leading dot is no extension: .profile stays whole, while a.tar.gz gives a.tar.
  return dot > 0 ? n.Left(dot) : n;
}
CString CFileFind::GetRoot() const { return root_; }
BOOL CFileFind::IsDirectory() const {
  return pos_ >= 0 && entries_[static_cast<size_t>(pos_)].directory ? TRUE : FALSE;
}
BOOL CFileFind::IsDots() const {
  CString n = GetFileName();
  return (n == L"." || n == L"..") ? TRUE : FALSE;
}
