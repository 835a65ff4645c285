#pragma once
// The group manager under test: a fresh store, the fake window factory, a
// mailbox registered as package 10 (so the group manager's posts to itself
// land there) and helpers that write page layouts and deliver notices.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "FakeWindowFactory.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerMessages.h"
#include "groups/GroupManagerTask.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorageMessages.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashMessages.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataIdent.h"

// One stored window of a layout.
struct tLayoutWindow {
  tInt32Pair Pair;
  int16_t X = 0, Y = 0, Width = 800, Height = 480;
};

class GroupManagerTest : public RunningStoreTest {
protected:
  void SetUp() override {
    RunningStoreTest::SetUp();
    tGroupWindowFactory::Install(&Factory);
    Manager().ResetForTest();
    // A factory test start outlives its case.
    tGroupManager::SetStartMode(0);
    Manager().SetAddress(Mailbox.Address());
    ComponentServer.RegisterComponent(kGroupManagerPackageId, kPackagePriority, Mailbox.Address());
  }
  void TearDown() override {
    Manager().ResetForTest();
    tGroupManager::SetStartMode(0);
    tGroupWindowFactory::Install(nullptr);
    StoreTest::TearDown();
  }

  static tGroupManager& Manager() { return tGroupManager::Global(); }

  // Stores an entry's windows, name and sort key; the mode is listed too.
  static void StoreLayout(int32_t mode, int32_t entry, std::initializer_list<tLayoutWindow> windows,
                          int16_t sortKey = 10) {
    tInterfaceDataStorage storage;
    int32_t m = mode, e = entry;
    tString name;
    int16_t value = 0;
    uint8_t a = 0, b = 0;
    if (storage.GetMode(m, name, value, a, b) != 0) storage.SetMode(m, tString("Mode"), 10, 0, 0);
    for (const tLayoutWindow& w : windows) {
      int16_t index = 0;
      storage.AddModeEntryWindow(m, e, w.Pair, tShortPair{w.X, w.Y}, tShortPair{w.Width, w.Height},
                                 tDeviceDataIdent(), index);
    }
    storage.SetModeEntry(m, e, tString("Page"), sortKey, 0, 0, 0);
  }
  static void SetCurrentGroup(int32_t mode, int32_t entry) {
    tInterfaceDataStorage storage;
    int32_t m = mode, e = entry;
    storage.SetCurrentMode(m);
    storage.SetModeCurrentEntry(m, e);
  }
  static void StoreLanguage(int32_t language) {
    tPackedOptions record;
    record.WriteInt16(int16_t(language));
    int32_t id = kLanguageOptionId;
    tInterfaceDataStorage().WriteObject(id, 0, record);
  }
  static void StoreByteOption(int32_t id, uint8_t value) {
    tPackedOptions record;
    record.WriteBool(value != 0);
    tInterfaceDataStorage().WriteObject(id, 0, record);
  }
  // A chosen language and a finished set-up: no dialog opens with the page.
  static void StoreSettledOptions() {
    StoreLanguage(0);
    StoreByteOption(kSetupCompleteOptionId, 1);
  }

  void Deliver(tMessageRef message) { Manager().Dispatch(message); }
  void FlashNotice() { Deliver(tMessageRef(tRef<tMsgFLFlashFilesChanged>::New())); }
  void OpenFirstGroupMessage() { Deliver(tMessageRef(tRef<tMsgGMOpenFirstGroup>::New())); }
  void ComponentNotice(int32_t type) {
    Deliver(tMessageRef(tRef<tMsgCPNewPrimaryComponent>::New(type, tMailAddress{-1, 0})));
  }
  // The data storage's notice: its records are loaded.
  void DataStorageNotice() { ComponentNotice(kDataStoragePackage); }
  // Every readiness notice: the first page opens.
  void OpenFirstPage() {
    DataStorageNotice();
    FlashNotice();
    OpenFirstGroupMessage();
  }
  // Runs what the group manager posted to itself.
  void ServeOwnMessages() { ServeGroupManagerMailbox(Mailbox); }

  // The pairs of the overlays, bottom first.
  std::vector<std::pair<int32_t, int32_t>> OverlayPairs() const {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t i = 0; i < Manager().OverlayCount(); ++i)
      pairs.push_back({Manager().OverlaySlot(i).Group, Manager().OverlaySlot(i).WindowId});
    return pairs;
  }
  static tFakeWindow* WindowOf(const tWindowSlot& slot) {
    return dynamic_cast<tFakeWindow*>(slot.Window().Object());
  }

  tFakeWindowFactory Factory;
  tMailbox Mailbox;
};
