/*
 * Answers that no replay position is known, leaving both arguments untouched.
 */
#include "sonar/ReplayPosition.h"

bool GetSonarReplayPosition(tMercatorPoint&, uint32_t&) { return false; }
