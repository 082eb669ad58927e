// The host's editor: command-line input, selection sets, system variables,
// coordinate systems, commands, jigs, display and the Windows stand-ins.
#pragma once

#include "ed/cmdstack.h"
#include "ed/command.h"
#include "ed/display.h"
#include "ed/input.h"
#include "ed/jig.h"
#include "ed/script.h"
#include "ed/selection.h"
#include "ed/sysvars.h"
#include "ed/trans.h"
#include "ed/win.h"
