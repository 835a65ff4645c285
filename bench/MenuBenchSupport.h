#pragma once
// What the menu benchmarks share: the page screen of a model, the real menu
// line factory installed, the default menus stored, and a top menu built and
// drawn as the focused overlay.

#include "../tests/groups/MenuLineFactory.h"
#include "PageBenchSupport.h"
#include "device/ModelTable.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "kernel/StartupFlags.h"

struct tMenusBenchScreen {
  tMenusBenchScreen(const char* storeTemplate, const char* model) : screen(storeTemplate) {
    ThreadsStarted = 1;
    ResetProductForTest(model);
    lines.Graphics = screen.graphics;
    lines.Lock = &screen.lock;
    tGroupWindowFactory::Install(&lines);
    StoreDefaultMenusForTest();
    menuRecord = screen.Record(kMenuWindow, 1, 1);
  }
  ~tMenusBenchScreen() { tGroupWindowFactory::Install(nullptr); }

  // The top menu's window, built and drawn as the focused overlay; its line
  // count.
  int32_t PresentTopMenu() {
    tRef<tWndMenu> menu = tRef<tWndMenu>::New(menuRecord);
    menu->HandleCommand(kCommandOpen, 0, 0);
    menu->HandleCommand(kCommandPaintFocused, 0, 0);
    return menu->LineCount;
  }

  tBenchPageScreen screen;
  tRealLineFactory lines;
  tWindowCreationRecord menuRecord;
};
