#pragma once
// tWndPickDataSources: the page that chooses, for each kind of data several
// bus devices may supply, which device the display takes it from.
//
// LEAST VERSION: what the network menu opens until the NMEA 2000 pages are
// built here: the full-screen page with its title and no tree; EXIT closes
// it as any window. Thread ownership: like every window, under the window
// lock.

#include <cstdint>

#include "windows/Window.h"

inline constexpr tInt32Pair kPickDataSourcesId{1, 26};

class tWndPickDataSources : public tWindow {
public:
  // The first byte is kept unused; menuMode is 0 from the menus.
  tWndPickDataSources(tWindow* parent, uint8_t kept, uint8_t menuMode);

  uint8_t Kept = 0;
  uint8_t MenuMode = 0;
};
