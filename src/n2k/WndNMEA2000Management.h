#pragma once
// tWndNMEA2000Management: the page of the devices the display's NMEA 2000
// node has seen on the bus, with the data of the selected one.
//
// LEAST VERSION: what the network menu opens until the NMEA 2000 pages are
// built here: the full-screen page with no lists; EXIT closes it as any
// window. Thread ownership: like every window, under the window lock.

#include "windows/Window.h"

inline constexpr tInt32Pair kNMEA2000ManagementId{1, 2117};

class tWndNMEA2000Management : public tWindow {
public:
  explicit tWndNMEA2000Management(tWindow* parent);
};
