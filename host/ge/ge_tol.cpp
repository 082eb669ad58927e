/*
 * Defines the shared default tolerance, constant-initialized and so ready before dynamic
 * initializers run.
 */
#include "ge_tol.h"

AcGeTol AcGeContext::gTol;
