#pragma once
// What the main and settings menus' lines do when chosen, and the ticks of
// their check boxes, for the menu line window to call by its item number.
// The commands themselves are in SettingsActions.h, FactoryReset.h and
// SystemInformation.h.
//
// Runs on the task of the menu line (under the window lock); the packages
// called take their own locks.

#include <cstdint>

#include "kernel/Ref.h"

class tWindow;
class tWndPopupBox;

// Lines that open a window of factory group 1; the menus close first, as
// before every command that opens a window.
struct tSettingsWindowItem {
  int32_t Item;
  int32_t WindowId;
};

inline constexpr tSettingsWindowItem kSettingsWindowItems[] = {
    {5, 10},       // language
    {6, 7},        // browse files
    {15, 79},      // audio
    {44, 59},      // simulator options
    {2002, 2014},  // trip calculator
    {2009, 2048},  // GPS status
};

// The command of a plain line (kind 0 or 1) of these menus: a window opened,
// a page built, the system information or the time settings shown. line is
// the menu line window that owns any box; the box is returned when one
// opened. False when the item is none of these lines.
bool RunSettingsCommand(int32_t item, tWindow* line, int32_t language, tRef<tWndPopupBox>* box = nullptr);

// The answer to item 2's question: 1 runs the factory reset.
void OnFactoryResetAnswer(int32_t result);

// The tick of check-box lines 42 (advanced menus), 43 (simulate) and 2029
// (GPS power saving); false for other items.
bool SettingsCheckState(int32_t item, bool& checked);
// The action of those check-box lines when chosen.
bool RunSettingsCheckAction(int32_t item, tWindow* line, int32_t language, tRef<tWndPopupBox>* box = nullptr);

// The action of the list lines 45..51, 2061 and 2008 for the chosen entry.
bool RunSettingsListAction(int32_t item, int32_t index);
