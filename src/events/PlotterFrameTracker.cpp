/*
 * Matches the plotter's answers to the frames that chart windows asked for. RequestFrame enters
 * the frame in the pending list and sends the request once the lock is left; OnFrameMessage passes
 * each answer to a handler that finds the entry by frame number, changes the lists under the lock
 * and posts its events afterwards. The settled flag holds back events 16 and 17 after the last
 * client left with frames outstanding, until the pending list is found empty.
 */
#include "events/PlotterFrameTracker.h"

#include <algorithm>

#include "events/EventGenerator.h"
#include "plotter/PackagePlotter.h"
#include "plotter/Viewport.h"

namespace {
constexpr int32_t kEventFrameUpdated = 16;
constexpr int32_t kEventFrameDone = 17;
constexpr int32_t kEventFramesSettled = 18;

// An unset id matches nothing, so entries without a window never replace one another.
bool SameWindow(const tResourceID& a, const tResourceID& b) { return a.IsSet() && !a.DiffersFrom(b); }
}  // namespace

tPlotterFrameTracker::tPlotterFrameTracker(tEventGenerator& owner) : owner_(owner) {}
tPlotterFrameTracker::~tPlotterFrameTracker() = default;

void tPlotterFrameTracker::AddClient() {
  tLockScope lock(owner_.Lock);
  ++clients_;
}

void tPlotterFrameTracker::RemoveClient() {
  tLockScope lock(owner_.Lock);
  // Only the last client's leaving clears the lists; the completed frames in done_ stay.
  if (--clients_ != 0) return;
  // The frames still outstanding belong to nobody now; their answers find
  // nothing and settle the tracker again.
  if (!pending_.empty()) settled_ = false;
  pending_.clear();
  updated_.clear();
}

void tPlotterFrameTracker::SetMailAddress(tMailAddress address) {
  tLockScope lock(owner_.Lock);
  address_ = address;
}

int32_t tPlotterFrameTracker::FindPending(int16_t frame) const {
  for (size_t i = 0; i < pending_.size(); ++i)
    if (pending_[i].Frame == frame) return int32_t(i);
  return -1;
}

void tPlotterFrameTracker::StoreSlot(int16_t slot, uint8_t byte, int16_t value) {
  // A slot outside the array is dropped, while the rest of the answer is still handled.
  if (slot < 0 || slot >= kFrameViewSlots) return;
  slots_[slot] = {byte, value};
}

void tPlotterFrameTracker::RequestFrame(int32_t kind, const tResourceID& window, const tResourceID& canvas,
                                        const tRef<tViewport>& view, const tRect& rectangle,
                                        const int32_t (&values)[3], uint16_t& frame) {
  owner_.Navigation.TrailRecorder.MarkRedraw();
  tMailAddress reply;
  {
    tLockScope lock(owner_.Lock);
    // A window has at most one pending frame. A late answer to the replaced one finds no entry and
    // so raises neither event 16 nor 17.
    auto first = std::find_if(pending_.begin(), pending_.end(),
                              [&](const tEntry& e) { return SameWindow(e.Window, window); });
    if (first != pending_.end()) pending_.erase(first);
    std::erase_if(updated_, [&](const tEntry& e) { return SameWindow(e.Window, window); });
    // The number is the counter's low 16 bits. As int16_t, 40000 becomes -25536 in the entry and
    // in the request alike, so the answer still matches.
    frame = uint16_t(nextFrame_++);
    // Entered before the request goes out, so that even an immediate answer finds its entry.
    pending_.push_back({int16_t(frame), window, canvas, view});
    reply = address_;
  }
  tFrameRequest request;
  request.frameKey = int16_t(frame);
  request.viewSlot = int16_t(kind);
  request.firstCanvas = window;
  request.secondCanvas = canvas;
  if (view) {
    tMercatorPoint& origin = view->origin;
    // origin is a reference, so the caller's viewport itself is wrapped; the rectangle and the
    // rotation centre below both use the wrapped value.
    origin.x = WrapEasting(origin.x);
    // The payload belonged to the view's last frame; the next starts empty.
    view->payload = nullptr;
    request.viewRect = {origin.y, origin.x, view->farCorner.y, view->farCorner.x};
    request.rotation = view->rotationDegrees;
    request.rotationCentre = view->rotationCentre;
    MakeAbsolute(request.rotationCentre, origin);
  }
  request.backgroundColour = values[kViewBackgroundColour];
  request.progressive = values[kViewProgressive] != 0 ? 1 : 0;
  request.perspective = values[kViewPerspective] != 0 ? 1 : 0;
  // With inclusive corners, x1 = 0 and x2 = 319 give a width of 320.
  request.perspectiveSize = {int16_t(rectangle.x2 - rectangle.x1 + 1),
                             int16_t(rectangle.y2 - rectangle.y1 + 1)};
  request.replyAddress = reply;
  tPackagePlotter().RequestFrame(request);
}

bool tPlotterFrameTracker::IsPending(int16_t frame) const {
  tLockScope lock(owner_.Lock);
  // Searches the completed frames, not pending_: a frame still waiting for its answer gives false
  // here.
  return std::find(done_.begin(), done_.end(), frame) != done_.end();
}

bool tPlotterFrameTracker::IsOutstanding(int16_t frame) const {
  tLockScope lock(owner_.Lock);
  return FindPending(frame) >= 0;
}

bool tPlotterFrameTracker::CancelFrames(int16_t frame) {
  tLockScope lock(owner_.Lock);
  // The pending entry is left alone, so the frame's completion is still awaited.
  return std::erase_if(updated_, [&](const tEntry& e) { return e.Frame == frame; }) != 0;
}

void tPlotterFrameTracker::OnFrameMessage(int16_t number, const tMessageRef& message) {
  if (number == kMsgPLFrameDone) {
    const auto* done = MessageAs<tMsgPLFrameDone>(message);
    OnFrameDone(done->frameKey, done->viewSlot, done->layerFlags, done->layersPosted);
  } else if (number == kMsgPLFrameUpdated) {
    const auto* updated = MessageAs<tMsgPLFrameUpdated>(message);
    OnFrameUpdated(updated->frameKey, updated->viewSlot, updated->layerFlags, updated->layersPosted);
  } else if (number == kMsgPLFrameAborted) {
    OnFrameAborted(MessageAs<tMsgPLFrameAborted>(message)->frameKey);
  }
}

void tPlotterFrameTracker::OnFrameDone(int16_t frame, int16_t slot, uint8_t byte, int16_t value) {
  bool sendDone = false;
  bool sendSettled = false;
  {
    tLockScope lock(owner_.Lock);
    const int32_t index = FindPending(frame);
    if (index >= 0) {
      // A copy, because the entry is erased below and its view and window are needed while the
      // lock is open.
      const tEntry entry = pending_[size_t(index)];
      StoreSlot(slot, byte, value);
      pending_.erase(pending_.begin() + index);
      // While unsettled, a completed frame is neither remembered nor announced; if it empties the
      // list, only event 18 follows.
      if (settled_) {
        done_.push_back(frame);
        if (int32_t(done_.size()) > kDoneFramesKept) done_.pop_front();
        sendDone = true;
      }
      if (pending_.empty()) {
        settled_ = true;
        sendSettled = true;
        // The plotter and the trail recorder are called without this hold of the lock. It is taken
        // again afterwards because the scope leaves it once more at its end; nothing after that
        // reads the lists, which may have changed meanwhile.
        owner_.Lock.Leave();
        uint8_t flags[kOptions31Size];
        tPackagePlotter().ReadOptions31(slot, flags);
        // The waiting trail points are stored either way; they are drawn
        // only where the window shows trails.
        if (flags[kOptions31Trails])
          owner_.Navigation.TrailRecorder.DrawOnFrame(entry.View.Get(), entry.Window);
        else
          owner_.Navigation.TrailRecorder.DrawOnFrame(nullptr, tResourceID());
        owner_.Lock.Enter();
      }
    } else if (pending_.empty()) {
      settled_ = true;
      sendSettled = true;
    }
  }
  if (sendDone) tEventGenerator::NotifyEvent(kEventFrameDone);
  if (sendSettled) tEventGenerator::NotifyEvent(kEventFramesSettled);
}

void tPlotterFrameTracker::OnFrameUpdated(int16_t frame, int16_t slot, uint8_t byte, int16_t value) {
  bool send = false;
  {
    tLockScope lock(owner_.Lock);
    const int32_t index = FindPending(frame);
    // Unlike the other two answers, an update for an unknown frame does not settle the tracker.
    if (index < 0) return;
    StoreSlot(slot, byte, value);
    if (settled_) {
      // The pending entry stays, since the frame is not complete yet. Each further update adds
      // another copy, until CancelFrames, a new request of the window or the last client's leaving
      // removes them.
      updated_.push_back(pending_[size_t(index)]);
      send = true;
    }
  }
  if (send) tEventGenerator::NotifyEvent(kEventFrameUpdated);
}

void tPlotterFrameTracker::OnFrameAborted(int16_t frame) {
  bool send = false;
  {
    tLockScope lock(owner_.Lock);
    const int32_t index = FindPending(frame);
    if (index >= 0) {
      // An aborted frame gets no event 17 and does not enter done_; only event 18 can follow.
      pending_.erase(pending_.begin() + index);
      if (pending_.empty()) {
        settled_ = true;
        send = true;
        owner_.Lock.Leave();
        owner_.Navigation.TrailRecorder.DrawOnFrame(nullptr, tResourceID());
        owner_.Lock.Enter();
      }
    } else if (pending_.empty()) {
      settled_ = true;
      send = true;
    }
  }
  if (send) tEventGenerator::NotifyEvent(kEventFramesSettled);
}
