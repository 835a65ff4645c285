#pragma once
// Whether any loaded chart covers a chart view instance (0..3), as the
// chart page asks before it writes its no-chart notice.
//
// LEAST VERSION: no chart library is drawn yet, so no chart covers any
// view; the database's drawing answers once it keeps a flag per view.
//
// Any task.

#include <cstdint>

bool NoChartCoversView(int32_t instance);
