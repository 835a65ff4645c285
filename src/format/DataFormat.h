#pragma once
// The three texts of a data field (value, unit, caption) for one
// tDeviceDataIdent, by the unit class of its data type, and the two lines of
// a position field. Runs on the calling window's task; it takes the event
// generator's lock only for the navigation reads it needs.

#include <cstdint>

#include "kernel/String.h"
#include "kernel/UnitOptions.h"
#include "storage/values/DataIdent.h"

struct tPositionFormat;

struct tFormattedValue {
  tString ValueText;
  tString UnitText;
  tString Caption;
  int32_t LayoutKind = 0;   // 0 a number with a unit, 1 a text item, 2 a time or date
  uint8_t HasValue = 1;     // 0 when an invalid reading is shown without a placeholder
  uint8_t Destination = 0;  // 1 when the value text is the destination's name
  uint8_t Invalid = 0;
};

struct tFormatOptions {
  tUnitOptions Units;     // the unit selectors ...
  int32_t TimeStyle = 0;  // ... and the two of settings record 18:
  int32_t DateOrder = 0;  //     0 24-hour / 1 12-hour, date order
  int32_t Selector = 0;   // language selector of GetPhrase
  tDeviceDataIdent Ident;
  bool ShortCaptions = false;
  int32_t Mode = 0;  // the caller's mode; 1 and 3 are read
  bool ShowPlaceholders = false;
  bool UseNavigationDate = false;
};

// shortDistance (optional) is set to 1 when a distance was shown in the
// short unit, else 0.
void FormatDataValue(tFormattedValue& result, const tFormatOptions& options,
                     uint8_t* shortDistance = nullptr);
// The two lines of a position field; hasValue, when asked, says whether a
// source gave a position (valid, or the last one), so that a caller can
// tell none from the blink's off phase.
void FormatPositionLines(const tDeviceDataIdent& ident, tFormattedValue& result, tPositionFormat& context,
                         tString& line1, tString& line2, bool force, int32_t formatKind,
                         bool* hasValue = nullptr);
// Puts the context outside every valid position so the next use refills it;
// the grid index is left to the caller.
void ResetPositionFormatContext(tPositionFormat& context);
