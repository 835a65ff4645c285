#pragma once
// Whether any loaded chart covers a chart view instance (0..3), as the
// chart page asks before it writes its no-chart notice: the coverage the
// renderer's last preparation of that view slot found (a listed chart
// region, or the view drawn from Orvane charts). Until a view is prepared,
// and after a rescan until it is prepared again, no chart covers it.
//
// Any task: it reads the slot's atomic flags.

#include <cstdint>

bool NoChartCoversView(int32_t instance);
