#pragma once
// The chart database's region flag, until the database object is built
// here: when set, the first built-in unit-options table is the default.

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> RegionFlag;
