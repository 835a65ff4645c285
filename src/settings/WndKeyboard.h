#pragma once
// The least version of tWndKeyboard, the on-screen keyboard that a text
// edit opens: no window yet; opening it accepts the text it was given, so a
// text edit in the running program ends its edit with its own text, trimmed
// and cut to its maximum, as an accepting keyboard would hand it back.
//
// Thread ownership: called from the text edit's window task under its
// window lock; keeps no state of its own.

#include "windows/TextEdit.h"

class tWndKeyboard {
public:
  // The opener a text edit calls (installed with SetKeyboardOpener).
  static void Open(const tKeyboardRequest& request);
  // Takes the entered text back through the request's link.
  static void Accept(const tKeyboardRequest& request, const tString& text);
};
