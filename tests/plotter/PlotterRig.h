#pragma once
// The plotter through its real tasks: "Plotter" and "PlotterDrawing" run on
// their own threads, layer owners of the test (each a thread with a
// mailbox) draw a mark of their kind into the layer canvas and answer, and
// a requester mailbox of the test receives the frames' answers.

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Trace.h"
#include "platform/Clock.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterTasks.h"

namespace plotter_rig {

// The chart database's kinds, and every kind a test draws, in frame order:
// a kind's mark goes into its column of row 0 of the layer canvas.
inline constexpr int16_t kDatabaseKinds[] = {-1, 277, 278, 398, 399, 400, 900, 901, 902, 1400};
inline constexpr int16_t kMarkedKinds[] = {-1,  271, 277,  278,  398,  399,  400,  500,  900,
                                           901, 902, 1000, 1100, 1200, 1300, 1400, 1500, 2100};
inline constexpr int32_t kBackground = 38;

inline int32_t MarkColumn(int16_t kind) {
  for (int32_t i = 0; i < int32_t(std::size(kMarkedKinds)); ++i)
    if (kMarkedKinds[i] == kind) return i;
  return -1;
}
inline uint16_t MarkColour(int16_t kind) { return uint16_t(0x0100 + MarkColumn(kind)); }

// The test's own messages to an owner.
inline constexpr int32_t kTestPackage = 99;
enum : int16_t { kStopOwner = 1, kReleaseLayer = 2 };

inline bool Send(tMailAddress to, int32_t package, int16_t number) {
  tRef<tMessage> message = tRef<tMessage>::New(package, number);
  return MailboxTable.Send(to, std::move(message), 0) == kMailOk;
}

inline tMessageRef Take(tMailbox& mailbox) {
  tMessageRef message;
  while (mailbox.Wait() != 0 || mailbox.Receive(&message) != kMailOk || !message) {}
  return message;
}

// A layer owner: answers every tMsgPLDrawLayer with one tMsgPLLayerDone
// (with its flags for the kind), after drawing its mark. A held kind's next
// job waits for an abort or for the test's release before it is answered.
class tTestOwner {
public:
  tTestOwner() : mailbox_(tMailboxRef::New()), address_(mailbox_->Address()) {
    // The kernel lock orders nothing until the unit's threads are marked
    // started, and this thread waits on its mailbox under it.
    ThreadsStarted = 1;
    thread_ = std::thread([this] { Run(); });
  }
  ~tTestOwner() { Stop(); }
  void Stop() {
    if (!thread_.joinable()) return;
    Send(address_, kTestPackage, kStopOwner);
    thread_.join();
  }

  tMailAddress Address() const { return address_; }
  void Own(std::initializer_list<int16_t> kinds) {
    for (int16_t kind : kinds) tPackagePlotter().RegisterLayerKind(kind, address_);
  }
  void SetFlags(std::map<int16_t, uint8_t> flags) {
    std::lock_guard<std::mutex> lock(mutex_);
    flags_ = std::move(flags);
  }
  void Hold(int16_t kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = kind;
  }
  void WaitUntilHolding() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return holding_; });
  }
  void Release() { Send(address_, kTestPackage, kReleaseLayer); }
  std::vector<std::string> Transcript() {
    std::lock_guard<std::mutex> lock(mutex_);
    return transcript_;
  }
  int32_t Answered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return answered_;
  }

private:
  void Note(const char* what, int16_t kind) {
    std::lock_guard<std::mutex> lock(mutex_);
    transcript_.push_back(std::string(what) + " " + std::to_string(kind));
  }
  void Run() {
    for (;;) {
      const tMessageRef message = Take(*mailbox_);
      if (message->packageId == kTestPackage && message->number == kStopOwner) return;
      if (message->packageId != kPlotterPackageId) continue;
      if (message->number == kMsgPLAbortLayer) {
        Note("abort", MessageAs<tMsgPLAbortLayer>(message)->layerKind);  // after its answer: a late hint
      } else if (message->number == kMsgPLDrawLayer) {
        Draw(*MessageAs<tMsgPLDrawLayer>(message));
      }
    }
  }
  void Draw(const tMsgPLDrawLayer& job) {
    Note("draw", job.layerKind);
    tPackageGraphics graphics;
    if (graphics.SetTarget(job.layerCanvas) == 0 && MarkColumn(job.layerKind) >= 0)
      graphics.GetCanvas()->FillRect(MarkColumn(job.layerKind), 0, MarkColumn(job.layerKind), 0,
                                     MarkColour(job.layerKind));
    bool hold = false;
    uint8_t flags = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hold = held_ == job.layerKind;
      if (hold) held_ = kNone, holding_ = true;
      flags = flags_.count(job.layerKind) ? flags_[job.layerKind] : 0;
    }
    if (hold) {
      changed_.notify_all();
      const tMessageRef next = Take(*mailbox_);
      if (next->packageId == kPlotterPackageId && next->number == kMsgPLAbortLayer)
        Note("abort", MessageAs<tMsgPLAbortLayer>(next)->layerKind);
      std::lock_guard<std::mutex> lock(mutex_);
      holding_ = false;
    }
    MailboxTable.Send(job.replyAddress, tRef<tMsgPLLayerDone>::New(job.jobId, job.layerKind, flags), 0);
    std::lock_guard<std::mutex> lock(mutex_);
    ++answered_;
  }

  static constexpr int16_t kNone = -32768;
  tMailboxRef mailbox_;
  tMailAddress address_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int16_t, uint8_t> flags_;
  int16_t held_ = kNone;
  bool holding_ = false;
  int32_t answered_ = 0;
  std::vector<std::string> transcript_;
};

// The tasks StartPlotterTasks started, until StopPlotterTasks.
inline tTask* RigPlotterTask = nullptr;
inline tTask* RigPlotterDrawingTask = nullptr;

// Starts "Plotter" and "PlotterDrawing" and waits until the plotter has
// registered. They run until StopPlotterTasks, or to the end of the process.
inline void StartPlotterTasks() {
  ThreadsStarted = 1;
  static char stack[1];
  RigPlotterTask = new tTask(26, &PlotterTask, stack, 5120, "Plotter");
  RigPlotterDrawingTask = new tTask(6, &tPlotter::DrawingTask, stack, 10240, "PlotterDrawing");
  AllTasksCreatedEvent.Set();
  while (ComponentServer.PeekPrimaryAddress(kPlotterPackageId).IsNone()) std::this_thread::yield();
}

// Waits for a rig's tasks (null ones count as stopped) to end after the
// shutdown was set: one still running would race with the next case's, so
// a rig whose tasks never end aborts the program, saying which.
inline void WaitForRigTasksToStop(std::initializer_list<const tTask*> tasks, const char* what) {
  const uint32_t start = MonotonicMilliseconds();
  auto running = [&] {
    for (const tTask* task : tasks)
      if (task != nullptr && !task->Stopped()) return true;
    return false;
  };
  while (running()) {
    if (MonotonicMilliseconds() - start > 20000) {
      std::fprintf(stderr, "%s did not stop\n", what);
      std::abort();
    }
    SleepMilliseconds(1);
  }
}

// Stops the tasks as the unit's shutdown does (the drawing task alone when
// a case started only that one), then takes the process out of the shutdown
// with the plotter of a new process and no package registered: the next
// case starts the tasks afresh.
inline void StopPlotterTasks() {
  if (RigPlotterTask == nullptr && RigPlotterDrawingTask == nullptr) return;
  SetShuttingDown();
  WaitForRigTasksToStop({RigPlotterTask, RigPlotterDrawingTask}, "the plotter's tasks");
  delete RigPlotterTask;
  delete RigPlotterDrawingTask;
  RigPlotterTask = RigPlotterDrawingTask = nullptr;
  ShuttingDown = 0;
  ComponentServer.ResetForTest();
  Plotter().ResetForTest();
}

// Stops the rig's tasks when a case's scope ends, however the case ends.
struct tStopPlotterTasksAtEnd {
  tStopPlotterTasksAtEnd() = default;
  tStopPlotterTasksAtEnd(const tStopPlotterTasksAtEnd&) = delete;
  tStopPlotterTasksAtEnd& operator=(const tStopPlotterTasksAtEnd&) = delete;
  ~tStopPlotterTasksAtEnd() { StopPlotterTasks(); }
};

inline tResourceID NewCanvas(int16_t width, int16_t height, uint16_t fill = 0x5555) {
  tResourceID id;
  int32_t mode = kCanvasOwnPixels;
  tInterfaceGraphics().CreateCanvas({width, height}, 0, mode, 0, id);
  tPackageGraphics graphics;
  if (graphics.SetTarget(id) == 0) graphics.GetCanvas()->FillRect(0, 0, width - 1, height - 1, fill);
  return id;
}

inline uint16_t PixelOf(const tResourceID& canvas, int32_t x, int32_t y) {
  tPackageGraphics graphics;
  return graphics.SetTarget(canvas) == 0 ? graphics.GetCanvas()->ReadPixel(x, y) : 0;
}

// The frame's answers as text: "done key flags posted", "updated key flags
// posted", "aborted key".
template <class tResult>
std::string DescribeResult(const char* what, const tMessageRef& m) {
  const auto* r = MessageAs<tResult>(m);
  return std::string(what) + " " + std::to_string(r->frameKey) + " " + std::to_string(r->layerFlags) + " " +
         std::to_string(r->layersPosted);
}

inline std::string Describe(const tMessageRef& m) {
  if (m->number == kMsgPLFrameDone) return DescribeResult<tMsgPLFrameDone>("done", m);
  if (m->number == kMsgPLFrameUpdated) return DescribeResult<tMsgPLFrameUpdated>("updated", m);
  if (m->number == kMsgPLFrameAborted)
    return "aborted " + std::to_string(MessageAs<tMsgPLFrameAborted>(m)->frameKey);
  return "?";
}

inline bool Traced(const std::string& fragment) {
  tKernelLockScope lock;
  for (const auto& line : TraceRing.lines)
    if (std::string(line).find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace plotter_rig
