#pragma once
// The "Overlay Data" task: reads and writes the overlay file in the
// background. A requester fills the task's request and wakes it; the task
// serves one request at a time (a request made before the task took the
// last one replaces it) and reports through the file operations' notices
// and progress (OverlayFile.h).
//
// Thread ownership: the request is guarded by the task object's lock; the
// task copies it under the lock and works on its copy outside it.

#include <atomic>
#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/String.h"
#include "plotter/overlays/OverlayFile.h"

struct tOverlayDataRequest {
  bool Load = false;  // read the file into record 84; else write the set to it
  int32_t Device = kFindOverlayFile;
  tString Name;
  int32_t SaveFlag = 0;
  int32_t SetIndex = 0;
};

class tOverlayData {
public:
  tOverlayData() = default;
  tOverlayData(const tOverlayData&) = delete;
  tOverlayData& operator=(const tOverlayData&) = delete;

  // Hands the task a request and wakes it.
  void Request(const tOverlayDataRequest& request);
  // One turn of the task: waits for a request and serves it; the file
  // operation's result, or kNothingServed when the unit shut down instead.
  static constexpr int32_t kNothingServed = -1;
  int32_t RunOnePass();
  // Requests served so far.
  int32_t ServedCount() const { return served_.load(); }

  // Entry of the task "Overlay Data" (its own thread, no mailbox).
  static void OverlayDataTask(void* argument);

  tEvent WorkEvent;

private:
  tCriticalSection lock_{4710, "ComponentServer"};
  tOverlayDataRequest request_;
  std::atomic<int32_t> served_{0};
};

// The task's one object.
tOverlayData& OverlayData();
