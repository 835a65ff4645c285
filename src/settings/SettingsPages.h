#pragma once
// Registers the settings dialogs the window factory builds: sound {1, 79},
// power and backlight {1, 58} and time {1, 2057}. The NMEA 0183 output page
// is built by its menu line instead.
//
// Called once at start-up (and by tests) before any window is created.

void RegisterSettingsPages();
