#pragma once
// tWndMagVarInput: the entry window of the manual magnetic variation, which
// the navigation menu opens when the user chooses to set it by hand.
//
// LEAST VERSION until the entry windows are built here: opening it opens
// nothing, and the stored variation stays as it was.
//
// The group manager's task.

#include <cstdint>

class tWindow;

class tWndMagVarInput {
public:
  // Opens the window over owner, in the owner's language.
  static void Open(tWindow* owner, int32_t language) {}
};
