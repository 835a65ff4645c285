#pragma once
// The plotter package's messages (package 15): the three answers a frame's
// requester receives, and the layer job, its abort and its answer that
// travel between the "Plotter" task and the layer owners.
//
// Values; built by the sender, read by the receiver.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/ResourceID.h"
#include "plotter/Viewport.h"

inline constexpr int32_t kPlotterPackageId = 15;

enum : int16_t {
  kMsgPLFrameDone = 6,
  kMsgPLFrameUpdated = 7,
  kMsgPLFrameAborted = 8,
  kMsgPLDrawLayer = 9,
  kMsgPLAbortLayer = 10,
  kMsgPLLayerDone = 11,
};

// Done and updated: the frame's key and view slot, the OR of the layer
// owners' flags so far, and the number of advance steps (layers + 1).
template <int16_t Number>
class tMsgPLFrameResult : public tMessage {
public:
  tMsgPLFrameResult(int16_t key = 0, int16_t slot = 0, uint8_t flags = 0, int16_t posted = 0)
      : tMessage(kPlotterPackageId, Number),
        frameKey(key),
        viewSlot(slot),
        layerFlags(flags),
        layersPosted(posted) {}
  int16_t frameKey;
  int16_t viewSlot;
  uint8_t layerFlags;
  int16_t layersPosted;
};
using tMsgPLFrameDone = tMsgPLFrameResult<kMsgPLFrameDone>;
using tMsgPLFrameUpdated = tMsgPLFrameResult<kMsgPLFrameUpdated>;

class tMsgPLFrameAborted : public tMessage {
public:
  explicit tMsgPLFrameAborted(int16_t key = 0, int16_t slot = 0)
      : tMessage(kPlotterPackageId, kMsgPLFrameAborted), frameKey(key), viewSlot(slot) {}
  int16_t frameKey;
  int16_t viewSlot;
};

// One layer of a frame, to the owner of its kind. The owner draws into the
// layer canvas through the view and answers with exactly one
// tMsgPLLayerDone to replyAddress, also after an abort.
class tMsgPLDrawLayer : public tMessage {
public:
  tMsgPLDrawLayer() : tMessage(kPlotterPackageId, kMsgPLDrawLayer) {}
  int16_t jobId = 0;
  int16_t layerKind = 0;
  int16_t viewSlot = 0;
  tResourceID layerCanvas;
  tResourceID baseCanvas;
  tResourceID firstCanvas;
  tViewport view;
  tMailAddress replyAddress;
  uint8_t progressive = 0;
  // The frame's background colour index when this is its first layer (the
  // canvas has just been cleared to it), else 0.
  int32_t clearColour = 0;
};

// A hint to stop the running layer early; its answer is still owed.
class tMsgPLAbortLayer : public tMessage {
public:
  tMsgPLAbortLayer(int16_t job = 0, int16_t kind = 0)
      : tMessage(kPlotterPackageId, kMsgPLAbortLayer), jobId(job), layerKind(kind) {}
  int16_t jobId;
  int16_t layerKind;
  tResourceID resource;  // always empty
};

class tMsgPLLayerDone : public tMessage {
public:
  tMsgPLLayerDone(int16_t job = 0, int16_t kind = 0, uint8_t flags = 0)
      : tMessage(kPlotterPackageId, kMsgPLLayerDone), jobId(job), layerKind(kind), layerFlags(flags) {}
  int16_t jobId;
  int16_t layerKind;
  uint8_t layerFlags;
};
