#pragma once
// The least of the window factory's angle settings that the data-value
// layer reads, until the window factory is built here.

#include <atomic>
#include <cstdint>

class tString;

// The window factory's angle mode (settings record 26): 1 hides the unit of
// angles, 2 writes angles with three digits and keeps distances below 0.1 nm
// in the distance unit. Read without a lock.
extern std::atomic<int32_t> AngleMode;

// Whole degrees 0..359 followed by the suffix; in mode 2 three digits with
// leading zeros and 0 shown as 360.
tString FormatDegrees(double radians, int32_t mode, int32_t selector, const tString& suffix);
