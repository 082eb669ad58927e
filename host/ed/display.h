// Display and status: redraws and highlighting, display updates, the break
// key, the status-bar progress meter and the command-line window. The host
// draws nothing; it records what was asked (see ed_testing.h).
#pragma once

#include "base/ads.h"
#include "base/export.h"
#include "ed/win.h"

// Redraws an entity, or the whole drawing when ent is null. Modes: 1 redraw
// (shows an entity hidden by mode 2), 2 undraw (hides it), 3 highlight,
// 4 unhighlight; mode 0 (whole drawing only) regenerates. RTERROR for an
// unknown mode or an entity name that names no live entity.
VXHOST_API int acedRedraw(const ads_name ent, int mode);
// Brings the display up to date. Always RTNORM.
VXHOST_API int acedUpdateDisplay();
// 1 when the user has pressed the break key (Esc) since the last call, which
// consumes the break; 0 otherwise.
VXHOST_API int acedUsrBrk();

// The progress meter: a label and a range (0 on success, -1 for an empty or
// reversed range); then positions, clamped to the range (the position
// answered); acedRestoreStatusBar removes the meter. With a terminal
// attached and standard error a terminal, the meter is drawn there as a bar.
VXHOST_API int acedSetStatusBarProgressMeter(const ACHAR* label, int minPos, int maxPos);
VXHOST_API int acedSetStatusBarProgressMeterPos(int pos);
VXHOST_API void acedRestoreStatusBar();

// The docked command-line window, or null when the host has none (see
// vxhost::setCommandLineWindowAvailable).
VXHOST_API CWnd* acedGetAcadDockCmdLine();
