#pragma once
// The position carried by the sonar log record being replayed, for the
// chart page's replay mark: the position and its age in milliseconds.
//
// The log replay (log/ReplayControl.cpp) keeps it.
//
// Any task.

#include <cstdint>

#include "kernel/MercatorPoint.h"

// False when no replayed record with a position is known.
bool GetSonarReplayPosition(tMercatorPoint& position, uint32_t& ageMs);
