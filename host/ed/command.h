// Host commands run with their answers.
//
// acedCommand(type, value, type, value, ..., RTNONE): the answers are
// RTSTR (a wide string), RTREAL / RTANG / RTORINT (a double), RTSHORT (an
// int), RTLONG (an Int32), RTPOINT / RT3DPOINT (an ads_point), RTENAME (an
// ads_name of an entity), RTPICKS (an ads_name of a selection set), ended by
// RTNONE (0). The first answer is the command name, optionally with "_"
// and "." prefixes, ignoring case.
//
// Commands: DRAWORDER (objects, "" ending the selection, then Above / Under
// (then reference objects and "") / Front / Back, Back by default) reorders
// the entities in their block's draw-order table; HATCH, -HATCH and BHATCH
// take their answers (pattern, scale, angle, objects, "") but fail with
// RTERROR, as hatches cannot be made yet. An unknown command, or answers the
// command cannot use, answer RTERROR and change nothing; running out of
// answers cancels the command (RTCAN). The command's prompts reach the
// transcript only while CMDECHO is 1.
#pragma once

#include "base/ads.h"
#include "base/export.h"

VXHOST_API int acedCommand(int rtype, ...);
// The same with the answers in a result buffer chain.
VXHOST_API int acedCmd(const resbuf* rbp);
