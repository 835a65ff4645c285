#pragma once
// The data view page (window {1, 26} of the settings pages), in the form
// the chart data options window opens it: the page lists the data items
// and hands the one the user picks back through the opener's add, remove
// and update callbacks.
//
// LEAST VERSION: opening it opens nothing, so no callback is ever called;
// it only counts the openings. Thread ownership: called on the opener's
// task under its window lock.

#include <cstdint>

#include "kernel/Ref.h"

class tWindow;
class tDataBoxOptionsArray;
struct tDataBoxOptions;

// One callback of the opener: called with the box the page passes; the
// callback holds the opener through its own handle.
struct tDataViewCallback {
  void (*Call)(const tRef<tWindow>& owner, const tDataBoxOptions& box) = nullptr;
  tRef<tWindow> Owner;
};

struct tDataViewCallbacks {
  tDataViewCallback Add;
  tDataViewCallback Remove;
  tDataViewCallback Update;
};

class tWndDataView {
public:
  // Opens the page over parent for a copy of the opener's boxes, with one
  // default box to start from.
  static void tWndDataViewWithOptions(tWindow* parent, const tDataViewCallbacks& callbacks,
                                      const tDataBoxOptionsArray& boxes, const tDataBoxOptions& box);
  // Openings so far (tests).
  static int32_t OpenCount();
};
