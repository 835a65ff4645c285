/*
 * Walks the frame at the head of a list through its layer kinds, posting one draw message at a
 * time and going on when the answer comes back. A request adds a frame or changes the one with the
 * same first canvas; an answer finds its frame by job number and kind, and the frame's state then
 * decides between next layer, restart and end. The picture grows in a private layer canvas and
 * reaches the requester's canvases only by copying. Ending a frame removes it and starts the one
 * behind it. The private steps expect the caller to hold the lock.
 */
#include "plotter/Plotter.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "graphics/PixelBuffer.h"
#include "kernel/MailboxTable.h"
#include "kernel/Trace.h"
#include "plotter/PlotterMessages.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The progressive frame's intermediate points: the requester sees the
// picture once the walk has passed each of these kinds.
constexpr int16_t kUpdateBeforeKinds[] = {280, 400};

// Colour-table entries the transparent copy replaces by slots 0 and 5.
constexpr int32_t kSubstituteEntry0 = 254;
constexpr int32_t kSubstituteEntry5 = 253;

constexpr int32_t kLayerCanvasMode = kCanvasSharedScreen;
constexpr int32_t kBaseCanvasMode = kCanvasOwnPixels;

// The flash package's notices come back with this key.
constexpr int32_t kFlashNoticeKey = 0;

tShortPair CanvasSize(const tResourceID& canvas) {
  tShortPair size;
  tInterfaceGraphics().GetCanvasSize(canvas, size);
  return size;
}

void Clear(const tResourceID& canvas, int32_t colour) {
  tPackageGraphics graphics;
  if (graphics.SetTarget(canvas) != 0) return;
  const tShortPair size = CanvasSize(canvas);
  graphics.SetColour(5, colour);
  // The far corner is the last pixel, not the size: a canvas of 320 by 240 is filled to 319, 239.
  graphics.DrawBox(0, 0, size.first - 1, size.second - 1, 0);
}

// The whole of from onto to. A requester's canvas takes entries 254 and 253
// in its slots 0 and 5 first, which the transparent copy puts in place of
// those entries.
void Copy(const tResourceID& to, const tResourceID& from, bool substitute, bool transparent) {
  tPackageGraphics graphics;
  if (graphics.SetTarget(to) != 0) return;
  if (substitute) {
    graphics.SetColourDirect(0, kSubstituteEntry0);
    graphics.SetColourDirect(5, kSubstituteEntry5);
  }
  // The extent is that of the source canvas, whatever the size of the target.
  graphics.CopyFromCanvas({0, 0}, from, {0, 0}, CanvasSize(from), transparent);
}

// A message that could not be allocated counts as undelivered, like one the mailbox refuses. For a
// layer message false means that no answer will come, so the caller has to move the frame on
// itself.
bool Post(tMailAddress to, tMessageRef message) {
  return message && MailboxTable.Send(to, std::move(message), 1000) == kMailOk;
}

}  // namespace

tPlotter& Plotter() {
  static tPlotter* plotter = new tPlotter;  // lives to the end of the process
  return *plotter;
}

// --- requests

void tPlotter::TakeRequest(tFrame& frame, const tFrameRequest& request) const {
  // The view is built for the size the first canvas has now. The copy flag, layer flags and count
  // go back to zero, so a restarted frame begins with an opaque copy; the state, canvases and
  // running job number are left alone.
  const tShortPair size = CanvasSize(request.firstCanvas);
  const tMercatorRect& r = request.viewRect;
  frame.view = tViewport(r.y1, r.x1, r.y2, r.x2, PackSize(size.first, size.second), request.rotation,
                         request.rotationCentre.y, request.rotationCentre.x, 1.0f, request.perspective != 0,
                         request.perspectiveSize);
  frame.view.payload = request.payload;
  frame.backgroundColour = request.backgroundColour;
  frame.viewSlot = request.viewSlot;
  frame.progressive = request.progressive;
  frame.frameKey = request.frameKey;
  frame.replyAddress = request.replyAddress;
  frame.firstCopyDone = 0;
  frame.layerFlags = 0;
  frame.layersPosted = 0;
}

void tPlotter::RequestFrame(const tFrameRequest& request) {
  // The first canvas identifies a frame, so a request without one is answered as done at once,
  // with zero layers, and never enters the list.
  if (!request.firstCanvas.IsSet()) {
    Post(request.replyAddress,
         tRef<tMsgPLFrameDone>::New(request.frameKey, request.viewSlot, uint8_t(0), int16_t(0)));
    return;
  }
  tLockScope lock(lock_);
  auto found = std::find_if(frames_.begin(), frames_.end(),
                            [&](const tFrame& f) { return f.firstCanvas.RefersTo(request.firstCanvas); });
  if (found == frames_.end()) {
    tFrame& frame = frames_.emplace_back();
    frame.firstCanvas = request.firstCanvas;
    frame.secondCanvas = request.secondCanvas;
    TakeRequest(frame, request);
    // Only a frame that finds the list empty is started here; otherwise the head is already
    // drawing, and its end starts the next one.
    if (frames_.size() == 1) StartFrames();
    return;
  }
  // The same canvas again: the frame restarts with the new view once its
  // running layer has answered, keeping its canvases and its place.
  const bool undelivered = found->state == kDrawing && !SendAbortLayer(*found);
  if (found->state != kWaiting) found->state = kRestartRequested;
  TakeRequest(*found, request);
  // Comes last, because the restart it triggers draws with the request just taken and may end and
  // erase the frame.
  if (undelivered) Answer(found);
}

void tPlotter::AbortFrame(int16_t frameKey, const tResourceID& firstCanvas) {
  tLockScope lock(lock_);
  auto found = std::find_if(frames_.begin(), frames_.end(), [&](const tFrame& f) {
    return f.firstCanvas.RefersTo(firstCanvas) && f.frameKey == frameKey;
  });
  // The key must match as well as the canvas, so an abort for a key that a newer request has
  // replaced does nothing.
  if (found == frames_.end() || (found->state != kDrawing && found->state != kRestartRequested)) return;
  found->state = kAborting;
  if (!SendAbortLayer(*found)) Answer(found);
}

bool tPlotter::SendAbortLayer(const tFrame& frame) {
  // With no layer running there is nothing to abort, and that counts as delivered.
  if (frame.current >= frame.layers.size()) return true;
  const tLayerNode& node = frame.layers[frame.current];
  if (Post(node.owner, tRef<tMsgPLAbortLayer>::New(frame.jobId, node.kind))) return true;
  // The owner is gone: the layer's answer will never come.
  DebugPrint("Plotter: abort of layer %d not delivered to %d/%d; taken as answered\n", int(node.kind),
             int(node.owner.slot), int(node.owner.generation));
  return false;
}

// --- the walk

void tPlotter::StartFrames() {
  // Loops because a frame can end at once, when no kind is registered or no layer can be
  // delivered; it is then dropped and the next one tried. A head that is not waiting is already
  // drawing and must not be started twice.
  while (!frames_.empty()) {
    tFrame& frame = frames_.front();
    if (frame.state != kWaiting) return;
    frame.state = kDrawing;
    // A copy, so that registrations made during the walk cannot shift the position held in
    // current.
    frame.layers = registry_;
    frame.current = 0;
    const tShortPair size = CanvasSize(frame.firstCanvas);
    tInterfaceGraphics graphics;
    int32_t mode = kLayerCanvasMode;
    graphics.CreateCanvas(size, 1, mode, 0, frame.layerCanvas);
    // The base canvas is made only when a second canvas will receive it.
    if (frame.secondCanvas.IsSet()) {
      mode = kBaseCanvasMode;
      graphics.CreateCanvas(size, 0, mode, 0, frame.baseCanvas);
    }
    if (!PostNextLayer(frame, false, false)) return;
    frames_.pop_front();
  }
}

void tPlotter::Compose(tFrame& frame, bool done) {
  // The first copy of a progressive frame is opaque and replaces the old picture; later ones are
  // transparent. A frame that is not progressive is copied opaquely, once, at its end.
  const bool transparent = frame.progressive && frame.firstCopyDone;
  Copy(frame.firstCanvas, frame.layerCanvas, true, transparent);
  if (frame.secondCanvas.IsSet())
    Copy(frame.secondCanvas, done ? frame.baseCanvas : frame.layerCanvas, true, transparent);
  frame.firstCopyDone = 1;
}

// Each round either ends the frame, or posts a layer and returns to wait for its answer; an
// undelivered layer is stepped past and the loop goes round again. The count rises in the closing
// round too, so a frame of three layers reports 4.
bool tPlotter::PostNextLayer(tFrame& frame, bool update, bool compose) {
  for (;;) {
    ++frame.layersPosted;
    int32_t clearColour = 0;
    if (frame.current == 0) {
      Clear(frame.layerCanvas, frame.backgroundColour);
      Clear(frame.baseCanvas, frame.backgroundColour);
      clearColour = frame.backgroundColour;
    }
    // Must precede the copy to the requester: at the end of the frame the second canvas is filled
    // from the base canvas, which has to hold the picture by then.
    if (compose) Copy(frame.baseCanvas, frame.layerCanvas, false, false);
    const bool done = frame.current >= frame.layers.size();
    if (done || update) Compose(frame, done);
    if (done) {
      Post(frame.replyAddress,
           tRef<tMsgPLFrameDone>::New(frame.frameKey, frame.viewSlot, frame.layerFlags, frame.layersPosted));
      return true;
    }
    if (update)
      Post(frame.replyAddress, tRef<tMsgPLFrameUpdated>::New(frame.frameKey, frame.viewSlot, frame.layerFlags,
                                                             frame.layersPosted));

    const tLayerNode& node = frame.layers[frame.current];
    // Each attempt gets a new number, so a late answer to an earlier job does not match. The
    // number wraps from 32767 to -32768.
    frame.jobId = nextJobId_;
    nextJobId_ = int16_t(nextJobId_ + 1);
    tRef<tMsgPLDrawLayer> message = tRef<tMsgPLDrawLayer>::New();
    if (message) {
      message->jobId = frame.jobId;
      message->layerKind = node.kind;
      message->viewSlot = frame.viewSlot;
      message->layerCanvas = frame.layerCanvas;
      message->baseCanvas = frame.baseCanvas;
      message->firstCanvas = frame.firstCanvas;
      message->view = frame.view;
      message->replyAddress = ownAddress_;
      message->progressive = frame.progressive;
      message->clearColour = clearColour;
    }
    if (Post(node.owner, std::move(message))) return false;
    DebugPrint("Plotter: layer %d of frame %d not delivered to %d/%d; taken as answered\n", int(node.kind),
               int(frame.frameKey), int(node.owner.slot), int(node.owner.generation));
    StepPastLayer(frame, update, compose);
  }
}

// Both results depend on the gap between the finished kind and the next. Going from 271 to 400
// crosses 280 and 400 together and gives one update; going from 1500 to 2100 crosses 2000, so the
// base canvas takes the picture before 2100 is drawn. After the last layer update stays false,
// since the done step copies anyway.
void tPlotter::StepPastLayer(tFrame& frame, bool& update, bool& compose) {
  const int16_t finished = frame.layers[frame.current].kind;
  ++frame.current;
  const bool more = frame.current < frame.layers.size();
  const int16_t next = more ? frame.layers[frame.current].kind : 0;
  update = false;
  if (frame.progressive && more)
    for (int16_t kind : kUpdateBeforeKinds) update = update || (finished < kind && next >= kind);
  compose = finished < kFirstBaseExcludedKind && (!more || next >= kFirstBaseExcludedKind);
}

// Number and kind must both fit the layer now running, so stale or repeated answers are dropped.
// Flags gather over the frame and go out with its update and done messages.
void tPlotter::OnLayerDone(int16_t jobId, int16_t kind, uint8_t flags) {
  tLockScope lock(lock_);
  auto found = std::find_if(frames_.begin(), frames_.end(), [&](const tFrame& f) {
    return f.state != kWaiting && f.jobId == jobId && f.current < f.layers.size() &&
           f.layers[f.current].kind == kind;
  });
  if (found == frames_.end()) return;
  found->layerFlags |= flags;
  Answer(found);
}

// Also called without a real answer, when an abort could not be delivered. The iterator may be
// invalid afterwards, because an ended frame is erased here.
void tPlotter::Answer(tFrameList::iterator frame) {
  bool ended = false;
  switch (frame->state) {
    case kDrawing: {
      bool update = false, compose = false;
      StepPastLayer(*frame, update, compose);
      ended = PostNextLayer(*frame, update, compose);
      break;
    }
    case kRestartRequested:
      frame->state = kDrawing;
      // A restart takes the registry afresh but reuses the canvases; the first round clears them.
      frame->layers = registry_;
      frame->current = 0;
      ended = PostNextLayer(*frame, false, false);
      break;
    case kAborting:
      Post(frame->replyAddress, tRef<tMsgPLFrameAborted>::New(frame->frameKey, frame->viewSlot));
      ended = true;
      break;
    default: break;
  }
  if (!ended) return;
  frames_.erase(frame);
  StartFrames();
}

// --- registry

void tPlotter::RegisterLayerKind(int16_t kind, tMailAddress owner) {
  tLockScope lock(lock_);
  // The search finds the place that keeps the kinds ascending, which is also the drawing order:
  // 400 goes between 271 and 1000. A kind already present only changes owner.
  auto at = std::lower_bound(registry_.begin(), registry_.end(), kind,
                             [](const tLayerNode& node, int16_t k) { return node.kind < k; });
  if (at != registry_.end() && at->kind == kind)
    at->owner = owner;
  else
    registry_.insert(at, {kind, owner});
}

void tPlotter::UnregisterLayerKind(int16_t kind, tMailAddress owner) {
  tLockScope lock(lock_);
  auto at =
      std::find_if(registry_.begin(), registry_.end(), [&](const tLayerNode& n) { return n.kind == kind; });
  // An owner whose kind was taken over by another cannot remove the new registration.
  if (at != registry_.end() && at->owner == owner) registry_.erase(at);
}

// The own address must be set before this, since it is stored as the owner of each kind.
void tPlotter::RegisterOwnLayerKinds() {
  const tMailAddress own = OwnAddress();
  for (int16_t kind : kPlotterOwnLayerKinds) RegisterLayerKind(kind, own);
  tInterfaceFlash().Subscribe(kFlashNoticeKey, own);
}

void tPlotter::ResetForTest() {
  tLockScope lock(lock_);
  registry_.clear();
  frames_.clear();
  jobs_.clear();
  ownAddress_ = tMailAddress();
  nextJobId_ = 0;
  highlighted_ = tHighlightedWaypoints();
  imageOverlays_.clear();
}

void tPlotter::SetOwnAddress(tMailAddress address) {
  tLockScope lock(lock_);
  ownAddress_ = address;
}

tMailAddress tPlotter::OwnAddress() const {
  tLockScope lock(lock_);
  return ownAddress_;
}

int32_t tPlotter::FrameCount() const {
  tLockScope lock(lock_);
  return int32_t(frames_.size());
}

int32_t tPlotter::QueuedJobCount() const {
  tLockScope lock(lock_);
  return int32_t(jobs_.size());
}

std::vector<tPlotter::tLayerNode> tPlotter::Registry() const {
  tLockScope lock(lock_);
  return registry_;
}

void tPlotter::SetHighlightedWaypoints(const tHighlightedWaypoints& list) {
  tLockScope lock(lock_);
  highlighted_ = list;
}

void tPlotter::GetHighlightedWaypoints(tHighlightedWaypoints& list) const {
  tLockScope lock(lock_);
  list = highlighted_;
}
