#pragma once
// Angles as the unit writes them, and the angle mode that the value
// formatting reads.
//
// AngleMode is settings record 26's value: the window factory stores it on
// every load and save of the record; readers take it without a lock.

#include <atomic>
#include <cstdint>

class tString;

// 1 hides the unit of angles, 2 writes angles with three digits and keeps
// distances below 0.1 nm in the distance unit.
extern std::atomic<int32_t> AngleMode;

// The angle as whole degrees 0..359 followed by the suffix: the degrees
// rounded half away from zero, then brought into 0..359. In mode 2 three
// digits with leading zeros, and 0 is written "360"; in other modes the
// plain number.
tString FormatDegrees(double radians, int32_t mode, const tString& suffix);
