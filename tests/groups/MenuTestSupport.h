#pragma once
// The menu window under test: a fresh store with the menus stored, the menu
// server reset, a window factory whose fake lines record where they were
// created and every command with its arguments, and whose opened lines
// report a chosen width to the menu server as real lines do.

#include <vector>

#include "GroupTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "groups/MenuServer.h"
#include "groups/WndMenu.h"
#include "kernel/CriticalSection.h"

class tMenuLineFactory : public tFakeWindowFactory {
public:
  struct tCreated {
    tInt32Pair Pair;
    tShortPair Position, Size;
  };
  struct tCall {
    int32_t ItemId, Command, A, B;
  };

  int32_t CreateWindow(const tResourceID& parent, const tInt32Pair& pair, tShortPair position,
                       tShortPair size, int32_t language, const tDeviceDataIdent& dataSource, tWindowKey& key,
                       uint8_t& focusable, uint8_t& reprogrammable, uint8_t& fullScreen,
                       const tRef<tAdditionalWindowCreationParameters>& parameters) override {
    const int32_t result =
        tFakeWindowFactory::CreateWindow(parent, pair, position, size, language, dataSource, key, focusable,
                                         reprogrammable, fullScreen, parameters);
    if (result == 0) Lines.push_back({pair, position, size});
    return result;
  }
  void CallWindowMethod(const tResourceID& id, int32_t command, int32_t a, int32_t b) override {
    tFakeWindowFactory::CallWindowMethod(id, command, a, b);
    const auto* line = dynamic_cast<tFakeWindow*>(id.Object());
    if (!line) return;
    Calls.push_back({line->Pair.Second, command, a, b});
    if (command == kCommandOpen && LineWidth > tMenuServer::GetWidestLine(tMenuServer::GetTopMenu()))
      tMenuServer::SetWidestLine(tMenuServer::GetTopMenu(), int16_t(LineWidth));
  }
  // The item ids of the lines created, in order.
  std::vector<int32_t> Items() const {
    std::vector<int32_t> items;
    for (const tCreated& line : Lines) items.push_back(line.Pair.Second);
    return items;
  }
  // Commands (with arguments) given to the line of that item.
  std::vector<tCall> CallsTo(int32_t itemId) const {
    std::vector<tCall> calls;
    for (const tCall& call : Calls)
      if (call.ItemId == itemId) calls.push_back(call);
    return calls;
  }

  std::vector<tCreated> Lines;
  std::vector<tCall> Calls;
  int32_t LineWidth = 150;
};

class MenuWindowTest : public GroupManagerTest {
protected:
  void SetUp() override {
    GroupManagerTest::SetUp();
    tGroupWindowFactory::Install(&Lines);
    tMenuServer::ResetForTest();
  }
  void TearDown() override {
    Menu = nullptr;
    tMenuServer::ResetForTest();
    tGroupWindowFactory::Install(nullptr);
    GroupManagerTest::TearDown();
  }

  // Stores menu definition menu as these items.
  static void StoreMenu(int32_t menu, std::initializer_list<int32_t> items) {
    tInterfaceDataStorage storage;
    for (int32_t item : items) {
      int32_t mode = 0, entry = menu;
      int16_t index = 0;
      storage.AddModeEntryWindow(mode, entry, tInt32Pair{4, item}, tShortPair{0, 0}, tShortPair{0, 0},
                                 tDeviceDataIdent(), index);
    }
    int32_t mode = 0, entry = menu;
    storage.SetModeEntry(mode, entry, tString("Menu"), 0, 0, 0, 0);
  }

  // Pushes menu on the server's stack and opens its window.
  tWndMenu& Open(int32_t menu) {
    tMenuServer::OpenMenu(menu);
    record_ = tWindowCreationRecord{};
    record_.ResourceId = &kMenuWindow;
    record_.Width = 1;
    record_.Height = 1;
    record_.WindowLock = &lock_;
    Menu = tRef<tWndMenu>::New(record_);
    Menu->HandleCommand(kCommandOpen, 0, 0);
    return *Menu;
  }

  tMenuLineFactory Lines;
  tRef<tWndMenu> Menu;

private:
  tCriticalSection lock_{4702, "ComponentServer"};
  tWindowCreationRecord record_;
};
