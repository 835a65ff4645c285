#pragma once
// The conversion factors the node's shared settings and simulator use
// between the bus's units and the unit's own: the kernel's.

#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"
