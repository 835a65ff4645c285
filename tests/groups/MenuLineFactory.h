#pragma once
// A window factory for menu tests and benchmarks that builds real menu
// lines on the menu's canvas and runs the menu's commands on them directly
// (the real factory's registration and locks stay out of the way).

#include <deque>
#include <vector>

#include "graphics/PackageGraphics.h"
#include "groups/GroupWindowFactory.h"
#include "groups/WndMenuItem.h"
#include "kernel/CriticalSection.h"
#include "kernel/ResourceID.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"
#include "windows/DefaultMenus.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

// Builds real menu lines on the menu's canvas and runs the menu's commands
// on them directly.
class tRealLineFactory : public tGroupWindowFactory {
public:
  int32_t CreateWindow(const tResourceID&, const tInt32Pair& pair, tShortPair position, tShortPair size,
                       int32_t language, const tDeviceDataIdent& dataSource, tWindowKey& key, uint8_t&,
                       uint8_t&, uint8_t&, const tRef<tAdditionalWindowCreationParameters>&) override {
    pairs_.push_back(pair);
    tWindowCreationRecord record;
    record.ResourceId = &pairs_.back();
    record.X = position.first;
    record.Y = position.second;
    record.Width = size.first;
    record.Height = size.second;
    record.WindowLock = Lock;
    record.Graphics = Graphics;
    record.Language = language;
    tRef<tWindow> line = tWndMenuItem::Create(record, dataSource);
    if (!line || !line->Constructed) return 4;
    tResourceServer::Attach(tRef<tResourceObject>(line), key.Window);
    Windows.push_back(line);
    return 0;
  }
  void CallWindowMethod(const tResourceID& id, int32_t command, int32_t a, int32_t b) override {
    if (auto* window = dynamic_cast<tWindow*>(id.Object())) window->HandleCommand(command, a, b);
  }

  tRef<tPackageGraphics> Graphics;
  tCriticalSection* Lock = nullptr;
  std::vector<tRef<tWindow>> Windows;

private:
  std::deque<tInt32Pair> pairs_;
};

// Writes the default menus into the store's mode tree, as the window
// factory does at start-up.
inline void StoreDefaultMenusForTest() {
  tInterfaceDataStorage storage;
  for (const tDefaultMenu& menu : kDefaultMenus) {
    for (int32_t i = 0; i < menu.ItemCount; ++i) {
      int32_t mode = kMenuMode, entry = menu.Menu;
      int16_t index = 0;
      storage.AddModeEntryWindow(mode, entry, tInt32Pair{kMenuLineGroup, menu.Items[i]}, tShortPair{0, 0},
                                 tShortPair{0, 0}, tDeviceDataIdent(), index);
    }
    int32_t mode = kMenuMode, entry = menu.Menu;
    storage.SetModeEntry(mode, entry, tString("Menu"), 0, 0, 0, 0);
  }
}
