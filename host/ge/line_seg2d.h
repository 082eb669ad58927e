// See linear_ent2d.h.
#pragma once

#include "linear_ent2d.h"
