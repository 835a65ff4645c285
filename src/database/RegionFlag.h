#pragma once
// The chart database's Europe byte: set by the chart library scan when the
// 3D base-map data covers Europe, cleared at the start of every scan. The
// unit defaults read it (when set, the metric table is the default) without
// the library lock, so it is atomic.

#include <atomic>
#include <cstdint>

extern std::atomic<uint8_t> RegionFlag;
