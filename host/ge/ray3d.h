// See linear_ent3d.h.
#pragma once

#include "linear_ent3d.h"
