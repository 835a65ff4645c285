#pragma once
// The date and time display selectors (settings record 18) and the
// daylight-saving record (settings record 88: a region and the user's own
// rule), loaded and saved through data storage. The unit options (record 4)
// load and save with the data-value layer (storage/Units.h).
//
// Thread ownership: any task; each call builds its own proxy.

#include <cstdint>

#include "kernel/DateTime.h"

inline constexpr int32_t kDateTimeOptionsRecord = 18;
inline constexpr int32_t kDaylightSavingRecord = 88;
inline constexpr int32_t kNoDaylightSavingRegion = 26;

// Time style (0 24-hour, 1 12-hour) and date order. A missing record yields
// the defaults, which are then stored; a short one is completed the same way.
void LoadDateTimeOptions(int32_t& timeStyle, int32_t& dateOrder);
void SaveDateTimeOptions(int32_t timeStyle, int32_t dateOrder);

// The user's own rule before one is set: first Sunday on or after 1 April to
// the last Sunday from 1 October, at 2 o'clock.
tDstRule DefaultOwnDstRule();
// True when record 88 was read; otherwise the defaults (no daylight saving,
// the default rule) and nothing is written.
bool LoadOptionRecord88(int32_t& region, tDstRule& rule);
void SaveOptionRecord88(int32_t region, const tDstRule& rule);
