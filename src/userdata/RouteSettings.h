#pragma once
// The route settings (data-storage record 45): which of the three route
// behaviours the route pages use.
//
// LEAST VERSION: kept in memory at its default (0) until the route pages are
// built here with the record's fields and its store.
//
// Any task; the copy has a lock of its own.

#include <cstdint>

int32_t ReadRouteSettings();
void WriteRouteSettings(int32_t setting);
