// Windows stand-ins the editor's interface carries: the millisecond tick
// counter, window handles, the command-line window and window messages.
#pragma once

#include <cstdint>

#include "base/adesk.h"
#include "base/export.h"

struct HWND__ {
  int unused;
};
using HWND = HWND__*;
struct HINSTANCE__ {
  int unused;
};
using HINSTANCE = HINSTANCE__*;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

#ifndef WM_CHAR
#define WM_CHAR 0x0102
#endif

// Milliseconds since the host started. A real clock, unless a test has
// switched on the virtual clock (vxhost::setVirtualClock), which advances by
// a fixed step on every read so that busy waits on it end.
VXHOST_API DWORD GetTickCount();
// Waits (real clock) or advances the virtual clock by ms milliseconds.
VXHOST_API void Sleep(DWORD ms);

// A window of the host. Only the command-line window exists; it takes
// character messages and keeps the typed characters (see ed_testing.h).
class VXHOST_API CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  HWND GetSafeHwnd() const { return m_hWnd; }
  // SendMessageW to this window.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  HWND m_hWnd;
};

// Delivers a message synchronously. WM_CHAR to the command-line window
// appends the character wParam to its typed text and answers 0; other
// messages and unknown windows answer 0 and change nothing.
VXHOST_API LRESULT SendMessageW(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
