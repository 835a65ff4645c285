#pragma once
// The plotter frame tracker: the chart frames requested, done and updated.
// Not built yet: the plotter's frame notices are dropped.
//
// Guarded by the event generator's lock.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"

class tPlotterFrameTracker {
public:
  void SetMailAddress(tMailAddress address) {}
  // One frame notice (package 15).
  void OnFrameMessage(int16_t number, const tMessageRef& message) {}
};
