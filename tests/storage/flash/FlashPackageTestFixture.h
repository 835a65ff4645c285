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
  static inline bool TasksStarted = false;

  void SetUp() override {
    demo_ = folder_.Folder("demo");
    maps_ = folder_.Folder("maps");
    orvane_ = folder_.Folder("orvane");
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(demo_, maps_, orvane_, card_);
    // The tasks run until the process ends; while they do, the store is
    // theirs.
    if (!TasksStarted) GetFlashStore().ResetForTest();
  }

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

  // Starts the "Flash" and "FlashProgrammer" tasks on threads of their own
  // (they run until the test process ends) and waits until package 7 is
  // registered.
  static void StartFlashTasks() {
    TasksStarted = true;
    ThreadsStarted = 1;
    AllTasksCreatedEvent.Set();
    std::thread(FlashTaskEntry, nullptr).detach();
    std::thread(FlashProgrammerTaskEntry, nullptr).detach();
    const uint32_t start = MonotonicMilliseconds();
    while (ComponentServer.PeekPrimaryAddress(kFlashPackageId) == kNoMailAddress) {
      ASSERT_LT(MonotonicMilliseconds() - start, 20000u) << "the flash task never registered";
      SleepMilliseconds(1);
    }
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
