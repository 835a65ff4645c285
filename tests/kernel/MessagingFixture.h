#pragma once
// Shared helpers of the messaging tests: live locks, a test message class
// that counts its destructions, and a watchdog so a lost reply fails the
// test instead of hanging it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "kernel/ComponentServer.h"
#include "kernel/MailboxTable.h"
#include "kernel/Message.h"
#include "kernel/StartupFlags.h"

inline std::atomic<int> TestMessagesAlive{0};

class tTestMessage : public tMessage {
public:
  tTestMessage(int32_t package = 77, int16_t number = 5, int32_t value = 0)
      : tMessage(package, number), payload(value) {
    ++TestMessagesAlive;
  }
  ~tTestMessage() override { --TestMessagesAlive; }
  int32_t payload;
};

class tTestRequest : public tCertifiedMessage {
public:
  tTestRequest(int32_t package = 77, int16_t number = 10001, int32_t value = 0)
      : tCertifiedMessage(package, number), payload(value) {
    ++TestMessagesAlive;
  }
  ~tTestRequest() override { --TestMessagesAlive; }
  int32_t payload;
};

inline tMessageRef MakeMessage(int32_t package = 77, int16_t number = 5, int32_t value = 0) {
  return tMessageRef(tRef<tTestMessage>::New(package, number, value));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FW_WATCHDOG_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FW_WATCHDOG_SANITIZED 1
#endif
#endif

// A watchdog's seconds are what the test needs alone in an optimised
// build; a loaded two-core machine takes several times that, and a
// sanitizer build several times more again (the demo chart written and
// drawn in a case took over a minute there). A hang still ends the test.
#if defined(FW_WATCHDOG_SANITIZED)
inline constexpr int kWatchdogScale = 6;
#else
inline constexpr int kWatchdogScale = 3;
#endif

// Ends the process with a failure when the test is still running after
// seconds (scaled as above); a blocked wait can then not hang the suite.
class tWatchdog {
public:
  explicit tWatchdog(int seconds = 20) {
    seconds *= kWatchdogScale;
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!doneCv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "watchdog: test still blocked after %d s\n", seconds);
        std::_Exit(3);
      }
    });
  }
  ~tWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    doneCv_.notify_all();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable doneCv_;
  bool done_ = false;
  std::thread thread_;
};

// Sweeps the mailbox table's timeouts every millisecond until stopped (at the
// latest when it goes).
class tTimeoutSweeper {
public:
  tTimeoutSweeper()
      : thread_([this] {
          while (!done_) {
            MailboxTable.SweepTimeouts();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~tTimeoutSweeper() { Stop(); }
  void Stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Each case starts from a new process's messaging state: an empty mailbox
// table with fresh generations, no registered component, no shutdown; and
// leaves the shutdown flag cleared for the next.
class MessagingTest : public ::testing::Test {
protected:
  void SetUp() override {
    ShuttingDown = 0;
    ThreadsStarted = 1;
    MailboxTable.ReleaseAll();
    ComponentServer.ResetForTest();
  }
  void TearDown() override { ShuttingDown = 0; }
  tWatchdog watchdog_;
};
