#pragma once
// The flash package's tests: three folder devices and a card folder in a
// temporary tree, a watchdog (a certified request that is never answered
// would otherwise hang the test for good), and helpers to collect the
// notices a test mailbox received.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/Message.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "platform/Clock.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/FlashProgrammer.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTask.h"
#include "storage/flash/FlashTestFolder.h"

// Ends the test process when a test outlives its time (the messaging tests'
// watchdog, with a longer default).
class tTestWatchdog : public tWatchdog {
public:
  explicit tTestWatchdog(int seconds = 60) : tWatchdog(seconds) {}
};

class FlashPackageFixture : public ::testing::Test {
protected:
  // The case's "Flash" and "FlashProgrammer" tasks while they run.
  static inline tTask* FlashTask = nullptr;
  static inline tTask* ProgrammerTask = nullptr;

  void SetUp() override {
    demo_ = folder_.Folder("demo");
    maps_ = folder_.Folder("maps");
    orvane_ = folder_.Folder("orvane");
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(demo_, maps_, orvane_, card_);
    // The store's devices read the slots when they are made: a store made
    // for an earlier case's folders would serve those. No package 7 yet (a
    // case may have registered a stand-in).
    GetFlashStore().ResetForTest();
    ComponentServer.ResetForTest();
  }

  void TearDown() override { StopFlashTasks(); }

  void InsertCard() { folder_.Folder("card"); }
  void RemoveCard() { std::filesystem::remove_all(card_); }

  // Every message waiting in the mailbox, oldest first.
  static std::vector<tMessageRef> Drain(tMailbox& mailbox) {
    std::vector<tMessageRef> messages;
    tMessageRef message;
    while (mailbox.Receive(&message) == kMailOk) messages.push_back(std::move(message));
    return messages;
  }

  // Waits (polling) for the next message of the mailbox; empty after
  // timeoutMs.
  static tMessageRef Next(tMailbox& mailbox, uint32_t timeoutMs = 20000) {
    const uint32_t start = MonotonicMilliseconds();
    tMessageRef message;
    while (mailbox.Receive(&message) != kMailOk) {
      if (MonotonicMilliseconds() - start > timeoutMs) return {};
      SleepMilliseconds(1);
    }
    return message;
  }

  // "n14", "r18:3" ...: the notices by number (and device index), so a test
  // states their order in one line.
  static std::string Describe(const std::vector<tMessageRef>& messages) {
    std::string text;
    for (const tMessageRef& message : messages) {
      if (!text.empty()) text += " ";
      switch (message->number) {
        case kMsgFLFlashFilesChanged: text += "files"; break;
        case kMsgFLNewDeviceReady:
          text += "ready:" + std::to_string(MessageAs<tMsgFLNewDeviceReady>(message)->DeviceIndex);
          break;
        case kMsgFLDeviceRemoved:
          text += "removed:" + std::to_string(MessageAs<tMsgFLDeviceRemoved>(message)->DeviceIndex);
          break;
        default: text += "#" + std::to_string(message->number); break;
      }
    }
    return text;
  }

  // Starts the "Flash" and "FlashProgrammer" tasks on task threads of their
  // own (they run until the case ends) and waits until package 7 is
  // registered.
  static void StartFlashTasks() {
    ThreadsStarted = 1;
    AllTasksCreatedEvent.Set();
    static char stack[1];
    FlashTask = new tTask(10, &FlashTaskEntry, stack, 8192, "Flash");
    ProgrammerTask = new tTask(10, &FlashProgrammerTaskEntry, stack, 8192, "FlashProgrammer");
    ASSERT_TRUE(FlashTask->Started() && ProgrammerTask->Started());
    const uint32_t start = MonotonicMilliseconds();
    while (ComponentServer.PeekPrimaryAddress(kFlashPackageId) == kNoMailAddress) {
      ASSERT_LT(MonotonicMilliseconds() - start, 20000u) << "the flash task never registered";
      SleepMilliseconds(1);
    }
  }

  // Stops the case's tasks as the unit's shutdown does (the case may have
  // shut down itself) and then takes the process out of the shutdown, with
  // package 7 no longer registered: the next case starts from a new store.
  static void StopFlashTasks() {
    if (FlashTask == nullptr) return;
    SetShuttingDown();
    const uint32_t start = MonotonicMilliseconds();
    while (!FlashTask->Stopped() || !ProgrammerTask->Stopped()) {
      // A task still running would race with the next case's store.
      if (MonotonicMilliseconds() - start > 20000) {
        std::fprintf(stderr, "the flash tasks did not stop\n");
        std::abort();
      }
      SleepMilliseconds(1);
    }
    delete FlashTask;
    delete ProgrammerTask;
    FlashTask = ProgrammerTask = nullptr;
    ShuttingDown = 0;
    ComponentServer.ResetForTest();
  }

  // The file id of the listed file whose name ends with the text.
  static int32_t FileIdOf(const std::string& nameEnd) {
    tFlashStore& store = GetFlashStore();
    int16_t count = 0;
    store.GetFileCount(&count);
    for (int32_t i = 0; i < count; ++i) {
      tFlashFileInfo info;
      if (store.GetFileInfo(i, info)) continue;
      const std::string name = info.Name.ToUtf8().Get();
      if (name.size() >= nameEnd.size() &&
          name.compare(name.size() - nameEnd.size(), nameEnd.size(), nameEnd) == 0)
        return static_cast<int32_t>(info.FileId);
    }
    return -1;
  }

  tTestWatchdog watchdog_;
  tFlashTestFolder folder_;
  std::string demo_, maps_, orvane_, card_;
};
