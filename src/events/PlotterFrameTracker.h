#pragma once
// The plotter frame tracker: chart windows ask it for their frames instead
// of asking the plotter. It numbers each request, hands it to the plotter
// with the event generator's mailbox as the reply address, remembers which
// window waits for which frame, and turns the plotter's answers into the
// window events 16 (a layer changed), 17 (a frame is complete) and 18
// (nothing is outstanding).
//
// A request names the view slot (kind), the window's frame canvas (window,
// the frame's identity at the plotter) and the canvas that takes the
// picture without trails (canvas, may be empty); the view gives the
// rectangle, rotation and rotation centre; the three view values are the
// background colour index, the progressive (transparent-copy) flag and the
// perspective flag; the rectangle's size (corners inclusive) is the
// perspective picture's.
//
// Guarded by the event generator's lock: requests come from the windows'
// tasks, answers on the event generator's task. The plotter, the trail
// recorder and the events are called after the lock is left.

#include <cstdint>
#include <deque>
#include <vector>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"

class tEventGenerator;
struct tViewport;

inline constexpr int32_t kFrameViewSlots = 4;
// The three view values of a request.
enum : int32_t { kViewBackgroundColour = 0, kViewProgressive = 1, kViewPerspective = 2 };
// Frames completed while settled that IsPending still answers for.
inline constexpr int32_t kDoneFramesKept = 5;

class tPlotterFrameTracker {
public:
  explicit tPlotterFrameTracker(tEventGenerator& owner);
  ~tPlotterFrameTracker();

  void AddClient();
  void RemoveClient();
  // Replaces the window's pending request by a new one; frame is its number.
  void RequestFrame(int32_t kind, const tResourceID& window, const tResourceID& canvas,
                    const tRef<tViewport>& view, const tRect& rectangle, const int32_t (&values)[3],
                    uint16_t& frame);
  // Whether the frame is one of the last five completed while settled.
  bool IsPending(int16_t frame) const;
  // Whether the frame still waits for the plotter's answer.
  bool IsOutstanding(int16_t frame) const;
  // Drops the updated-list entries of the frame; true when there were any.
  bool CancelFrames(int16_t frame);
  void SetMailAddress(tMailAddress address);

  // One frame answer (package 15).
  void OnFrameMessage(int16_t number, const tMessageRef& message);
  void OnFrameDone(int16_t frame, int16_t slot, uint8_t byte, int16_t value);
  void OnFrameUpdated(int16_t frame, int16_t slot, uint8_t byte, int16_t value);
  void OnFrameAborted(int16_t frame);

  // Read under the event generator's lock.
  bool Settled() const { return settled_; }
  int16_t ClientCount() const { return clients_; }
  int32_t PendingCount() const { return int32_t(pending_.size()); }
  int32_t UpdatedCount() const { return int32_t(updated_.size()); }
  uint8_t SlotByte(int16_t slot) const { return slot >= 0 && slot < kFrameViewSlots ? slots_[slot].Byte : 0; }
  int16_t SlotValue(int16_t slot) const {
    return slot >= 0 && slot < kFrameViewSlots ? slots_[slot].Value : 0;
  }

private:
  struct tEntry {
    int16_t Frame = 0;
    tResourceID Window;
    tResourceID Canvas;
    tRef<tViewport> View;
  };
  struct tSlotResult {
    uint8_t Byte = 0;
    int16_t Value = 0;
  };

  // Index of the frame's pending entry, or -1.
  int32_t FindPending(int16_t frame) const;
  void StoreSlot(int16_t slot, uint8_t byte, int16_t value);

  tEventGenerator& owner_;
  tSlotResult slots_[kFrameViewSlots];
  int16_t clients_ = 0;
  bool settled_ = true;
  int32_t nextFrame_ = 0;
  std::vector<tEntry> pending_;
  std::deque<int16_t> done_;
  std::vector<tEntry> updated_;
  tMailAddress address_;
};
