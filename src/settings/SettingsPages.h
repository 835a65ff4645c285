#pragma once
// Registers the settings dialogs the window factory builds: sound {1, 79},
// power and backlight {1, 58}, time {1, 2057}, the character map {1, 63},
// the language list {1, 10}, the start-up wizard {1, 60}, the simulator
// options {1, 59}, the data item picker {1, 23}, and the card's file pages
// and windows (CardFilePages.h, CardWindows.h). The NMEA 0183 output page,
// the entry dialogs (EntryDialogs.h), the position dialog and the on-screen
// keyboard are built by their openers instead: menu lines, and the pairs
// and text edits whose openers the program installs at start-up.
//
// Called once at start-up (and by tests) before any window is created.

void RegisterSettingsPages();
