#pragma once
// The tide-height and tidal-current pages of a station chosen on the chart.
//
// LEAST VERSIONS until the tide and current pages are built here: they
// open nothing.
//
// The group manager's task.

class tResourceID;
class tWindow;

class tWndGPSTides {
public:
  static void Open(tWindow* parent, const tResourceID& station);
};

class tWndGPSCurrents {
public:
  static void Open(tWindow* parent, const tResourceID& station);
};
