#pragma once
// The waypoint pages' event record: two values a page hands on through the
// event generator's proxy (the sonar page sends the position of the column
// under its cursor).
//
// LEAST VERSION until the waypoint pages are built here: no window takes
// the record yet, so it is only traced.
//
// Any task.

#include <cstdint>

void SendEventMessage(int32_t first, int32_t second);
