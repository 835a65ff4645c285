#pragma once
// The plotter's one state: the layer-kind registry, the frames in request
// order with their layer walk, the drawing worker's job queue and the
// highlighted waypoints.
//
// A frame is drawn in layers: for each registered kind in ascending order
// one tMsgPLDrawLayer goes to the kind's owner, and the next only after its
// tMsgPLLayerDone. Only the first frame of the list draws; the others wait.
// A layer that cannot be delivered (its owner's mailbox is gone, or there is
// no room for the message) counts as answered with flags 0 and is traced, so
// one dead owner never stops the frames after it.
//
// Requests, aborts, registrations and the highlighted waypoints run on
// their callers' tasks; answers on the "Plotter" task; the worker on
// "PlotterDrawing". Every access takes the plotter lock, which is held while
// messages are posted and canvases made and copied: it comes before the
// graphics locks and the kernel lock, and is never held while waiting.

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

#include "kernel/CriticalSection.h"
#include "kernel/Event.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "plotter/ImageOverlays.h"
#include "plotter/Viewport.h"

class tCanvas;
class tMsgPLDrawLayer;

// The kinds the plotter draws itself, in the order they are registered.
inline constexpr int16_t kPlotterOwnLayerKinds[] = {271, 1000, 1100, 1200, 1300, 1500, 2100};

// The kinds kept for the plotter's own layers: 271 and the span from 1000 to
// 2100 its other layers lie in. A registration takes a kind from its owner,
// so no kind a chart file lists may be one of these.
inline constexpr bool IsPlotterLayerKind(int32_t kind) {
  return kind == 271 || (kind >= 1000 && kind <= 2100);
}

// Kinds from this one up are left out of the base canvas.
inline constexpr int16_t kFirstBaseExcludedKind = 2000;

// What a requester asks a frame for (the proxy's RequestFrame).
struct tFrameRequest {
  int16_t frameKey = 0;
  int16_t viewSlot = 0;
  tResourceID firstCanvas;   // the requester's canvas; also the frame's identity
  tResourceID secondCanvas;  // receives the picture without the kinds from 2000 up; may be empty
  tRef<tViewPayload> payload;
  tMercatorRect viewRect;  // origin corner (y1, x1) and far corner (y2, x2)
  int16_t rotation = 0;    // whole degrees
  tMercatorPoint rotationCentre;
  int32_t backgroundColour = 0;  // colour index
  uint8_t progressive = 0;       // intermediate updates and transparent later copies
  uint8_t perspective = 0;
  tShortPair perspectiveSize;
  tMailAddress replyAddress;
};

// The waypoint slots layer 1500 draws; the array is shared, not copied.
struct tHighlightedWaypoints {
  int16_t count = 0;
  tRef<int16_t> slots;
  uint8_t owned = 0;
};

class tPlotter {
public:
  enum eFrameState : int32_t { kWaiting = 0, kDrawing = 1, kRestartRequested = 2, kAborting = 3 };

  struct tLayerNode {
    int16_t kind = 0;
    tMailAddress owner;
  };

  // One queued layer job of the plotter's own kinds.
  struct tDrawJob {
    tResourceID layerCanvas;
    tResourceID baseCanvas;
    int16_t viewSlot = 0;
    tViewport view;
    int16_t jobId = 0;
    int16_t layerKind = 0;
    tMailAddress replyAddress;
    uint8_t aborted = 0;
  };

  tPlotter() = default;
  tPlotter(const tPlotter&) = delete;
  tPlotter& operator=(const tPlotter&) = delete;

  // Frames.
  void RequestFrame(const tFrameRequest& request);
  void AbortFrame(int16_t frameKey, const tResourceID& firstCanvas);
  void OnLayerDone(int16_t jobId, int16_t kind, uint8_t flags);

  // Registry: a kind has one owner, the one that registered it last. A change
  // reaches frames started or restarted afterwards.
  void RegisterLayerKind(int16_t kind, tMailAddress owner);
  void UnregisterLayerKind(int16_t kind, tMailAddress owner);
  // The "Plotter" task at its start: its own kinds, and the flash package's
  // file-change notices.
  void RegisterOwnLayerKinds();
  void SetOwnAddress(tMailAddress address);
  tMailAddress OwnAddress() const;

  void SetHighlightedWaypoints(const tHighlightedWaypoints& list);
  void GetHighlightedWaypoints(tHighlightedWaypoints& list) const;

  // The drawing worker's queue ("Plotter" task) and the worker itself.
  void QueueDrawJob(const tMsgPLDrawLayer& message);
  void AbortDrawJob(int16_t jobId, int16_t kind);
  static void DrawingTask(void* argument);
  // Takes the oldest queued job, draws it and answers it; false when the
  // queue is empty.
  bool RunOneDrawJob();
  void DrawJob(tDrawJob& job);
  void CompleteDrawJob(tDrawJob& job);

  // Layer 271: every image overlay of the list that meets the view, drawn
  // into the canvas (each read from its own file). Nothing fills the list
  // yet, so the layer draws nothing; tests give it one.
  void DrawImageOverlays(const tViewport& view, tCanvas& canvas) const;
  void SetImageOverlays(std::vector<tImageOverlay> overlays);

  // Back to the plotter of a new process: no kinds registered, no frames or
  // queued jobs, no own address, highlights or image overlays. Only while
  // neither plotter task runs (tests that start the tasks for each case).
  void ResetForTest();

  // Inspection (tests, benchmarks); each takes the lock.
  tCriticalSection& Lock() const { return lock_; }
  int32_t FrameCount() const;
  int32_t QueuedJobCount() const;
  std::vector<tLayerNode> Registry() const;

private:
  struct tFrame {
    int32_t state = kWaiting;
    tResourceID firstCanvas;
    tResourceID secondCanvas;
    tResourceID layerCanvas;
    tResourceID baseCanvas;
    int32_t backgroundColour = 0;
    int16_t viewSlot = 0;
    tViewport view;
    int16_t frameKey = 0;
    std::vector<tLayerNode> layers;  // the registry when the frame (re)started
    size_t current = 0;              // the layer being drawn; layers.size() when all are done
    int16_t jobId = 0;
    uint8_t progressive = 0;
    uint8_t firstCopyDone = 0;
    tMailAddress replyAddress;
    uint8_t layerFlags = 0;
    int16_t layersPosted = 0;
  };
  using tFrameList = std::list<tFrame>;

  void TakeRequest(tFrame& frame, const tFrameRequest& request) const;
  // Starts waiting frames at the head of the list until one stays drawing.
  void StartFrames();
  // Posts the frame's next layer, composing and answering the requester on
  // the way; an undelivered layer counts as answered. True when the frame
  // has ended (its done message sent); the caller removes it.
  bool PostNextLayer(tFrame& frame, bool update, bool compose);
  // Moves past the finished layer: whether the requester gets an update and
  // whether the base canvas takes the picture before the next layer.
  static void StepPastLayer(tFrame& frame, bool& update, bool& compose);
  // The running layer's answer, by state.
  void Answer(tFrameList::iterator frame);
  // Sends the running layer's abort; false when it could not be delivered.
  bool SendAbortLayer(const tFrame& frame);
  void Compose(tFrame& frame, bool done);
  // The worker takes the oldest queued job; false when there is none.
  bool TakeDrawJob(tDrawJob& job);

  mutable tCriticalSection lock_{0, "Plotter"};
  std::vector<tLayerNode> registry_;  // ascending by kind, each kind once
  tFrameList frames_;
  std::deque<tDrawJob> jobs_;
  tMailAddress ownAddress_;
  int16_t nextJobId_ = 0;
  tEvent workerEvent_;
  tHighlightedWaypoints highlighted_;
  std::vector<tImageOverlay> imageOverlays_;
};

// The one plotter, built on first use and kept to the end of the process.
tPlotter& Plotter();
