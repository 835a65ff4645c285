#pragma once
// The least version of tWndLLInput, the latitude/longitude entry dialog
// that a position pair opens: no window yet; opening it accepts the two
// texts it was given, so the pair ends its edit with its own position.
//
// Thread ownership: called from the position pair's window task under its
// window lock; keeps no state of its own.

#include "windows/LLEdit.h"

class tWndLLInput {
public:
  // The opener a position pair calls (installed with SetLLInputOpener).
  static void Open(tWindow* owner, const tRef<tPackageGraphics>& graphics, const tString& latitude,
                   const tString& longitude, const tRef<tLLEntryLink>& link);
};
