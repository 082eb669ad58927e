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
// the entities in their block's draw-order table; HATCH, -HATCH, BHATCH and
// -BHATCH take a pattern name ("SOLID" or "S" for a solid fill, "" for
// ANSI31), for other patterns a scale and an angle in degrees (numbers, or
// "" for 1 and 0), then objects ended by "", and make one hatch of them as
// the last entity of the current space: each closed curve a loop, open
// curves chained end to end into loops. A boundary that is open or crosses
// itself, an unknown pattern or one too dense at its scale answers RTERROR
// and adds nothing. An unknown command, or answers the
// command cannot use, answer RTERROR and change nothing; running out of
// answers cancels the command (RTCAN). The command's prompts reach the
// transcript only while CMDECHO is 1.
#pragma once

#include "base/ads.h"
#include "base/export.h"

VXHOST_API int acedCommand(int rtype, ...);
// The same with the answers in a result buffer chain.
VXHOST_API int acedCmd(const resbuf* rbp);
