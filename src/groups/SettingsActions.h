#pragma once
// The commands behind the settings menus' lines: the unit choices and
// presets (settings record 4), the advanced-menus flag (record 26), the
// simulator and sonar-log replay switch (option 23 and record 8), the GPS
// power saving and source, and the time settings that need a fix.
//
// Each runs on the task of the menu line that calls it, under the window
// lock when it opens a box; the packages it calls take their own locks.

#include <cstdint>

#include "kernel/Ref.h"

class tWindow;
class tWndPopupBox;

// Lines of the units menu and the two no menu shows.
enum eUnitItem : int32_t {
  kItemUnitsPreset = 45,
  kItemDistanceUnits = 46,
  kItemShortDistanceUnits = 47,
  kItemSpeedUnits = 48,
  kItemDepthUnits = 49,
  kItemHeightUnits = 50,
  kItemTemperatureUnits = 51,
  kItemHeadingReference = 2061,
};

// Which selector of record 4 a unit line sets (an index of tUnitOptions::S)
// and the companion selector it sets with it: to CompanionValue when the
// chosen index is 2, else to 0, on every unit or only on units with charts.
struct tUnitChoice {
  int32_t Item;
  int32_t Selector;
  int32_t Companion;  // -1 none
  int32_t CompanionValue;
  bool CompanionNeedsChart;
};

inline constexpr tUnitChoice kUnitChoices[] = {
    {kItemDistanceUnits, 0, 1, 2, false},     {kItemShortDistanceUnits, 1, -1, 0, false},
    {kItemSpeedUnits, 2, -1, 0, false},       {kItemDepthUnits, 6, 7, 1, true},
    {kItemHeightUnits, 7, -1, 0, false},      {kItemTemperatureUnits, 4, -1, 0, false},
    {kItemHeadingReference, 9, -1, 0, false},
};

// Item 45: list entry 1 chooses preset kind 1, entry 2 kind 2, any other
// kind 0; the unit options take the preset, are stored and committed.
void ApplyUnitPreset(int32_t entry);
// A unit line's choice: its selectors, the user-choice flag, stored and
// committed. False for an item that is no unit line.
bool ApplyUnitChoice(int32_t item, int32_t index);

// Item 42: flips the advanced-menus flag, stores the default menus again
// and reopens the first page. Leaving advanced mode puts the unit options
// back to their preset; when a unit had been chosen by hand, a box over
// parent says so, and is returned (empty otherwise).
tRef<tWndPopupBox> ToggleAdvancedMode(tWindow* parent, int32_t language);

// One file of the card as the flash package lists it.
struct tCardFile {
  uint32_t FileId = 0;
  int32_t FileKind = 0;
};
// The card file at a listing position; false past the end.
using tCardFileLister = bool (*)(int32_t position, tCardFile& file);
bool ListFlashCardFile(int32_t position, tCardFile& file);

inline constexpr uint32_t kNoSonarLog = 0xFFFFFFFFu;
// The sonar log the replay starts with: the first qualifying file, or on
// units with charts the qualifying file at that position among them;
// kNoSonarLog when there is none.
uint32_t PickSonarLog(tCardFileLister lister, int32_t position);

// Item 43's three outcomes.
enum eSimulatorOutcome : int32_t {
  kSimulatorStopped = 1,
  kSonarReplayStarted = 2,
  kSimulatorStarted = 3,
};
eSimulatorOutcome ToggleSimulator(tCardFileLister lister = &ListFlashCardFile);

// Item 2029: flips the GPS power saving and its receiver settings.
void TogglePowerSaving();
// Item 2008: list entry 1 makes the GPS source external (and rebuilds the
// NMEA 2000 source selection), any other internal.
void SetGpsSource(int32_t entry);

// Item 2001: with a position fix the time settings open; without, a box
// over parent says a fix is needed, and is returned.
tRef<tWndPopupBox> OpenTimeSettings(tWindow* parent, int32_t language);
