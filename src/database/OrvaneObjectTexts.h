#pragma once
// The one-line texts the chart page shows for what lies under its cursor on
// a card chart (a port, a tide or current station, ordinary chart objects)
// and the information lines of ordinary objects. The texts are plain
// functions of what the chart library answered, so they can be checked
// without a chart; tDatabase::GetOrvaneObjectInfo (OrvaneObjectTexts.cpp)
// asks the library and builds the features.
//
// Any thread; the phrases are read in the current language.

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/String.h"

struct tUnitOptions;

// Feature categories the cursor passes over, and those that are ports.
bool IsPassedOverOrvaneCategory(int32_t category);
bool IsOrvanePortCategory(int32_t category);
// Whether an ordinary object of this category gets an information entry.
bool IsOrvanePointCategory(int32_t category);

// An attribute whose line shows its value alone (codes 0..260 only).
bool OrvaneLabelShowsValueOnly(int32_t code);

// The arrows drawn after a tide station's height.
inline constexpr uint16_t kRisingArrow = 0x2191;
inline constexpr uint16_t kFallingArrow = 0x2193;

// "Name 1.2ft (↑)..." in the depth unit chosen; without an answer
// "Name No data".
tString OrvaneTideText(const tString& name, bool answered, double metres, bool rising,
                       const tUnitOptions& units);
// "Name 3.7km/h 45°T ..." in the speed unit chosen.
tString OrvaneCurrentText(const tString& name, bool answered, double knots, double degrees,
                          const tUnitOptions& units);

// One line per attribute from the name-value pairs and their codes.
void OrvaneAttributeLines(const std::vector<std::string>& pairs, const std::vector<uint16_t>& codes,
                          std::vector<tString>& lines);
// The cursor text of the first ordinary object: its name and "...", with a
// differing label (code 152) in front.
tString OrvanePointText(const tString& name, const std::vector<std::string>& pairs,
                        const std::vector<uint16_t>& codes);

// A chart library text (Latin-1 bytes) as the unit's string.
tString OrvaneLibraryText(const std::string& text);
