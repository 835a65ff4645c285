#pragma once
// The plotter package's frame messages (package 15): the request that the
// event generator's frame tracker sends, and the three answers.
// LEAST VERSION: only the messages the frame tracker exchanges.
//
// Values; built by the poster, read by the receiver.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/Rect.h"
#include "kernel/ResourceID.h"
#include "plotter/Viewport.h"

inline constexpr int32_t kPlotterPackageId = 15;

enum : int16_t {
  kMsgPLRequestFrame = 5,
  kMsgPLFrameDone = 6,
  kMsgPLFrameUpdated = 7,
  kMsgPLFrameAborted = 8,
};

// What a chart window asks a frame for.
struct tFrameRequest {
  int16_t FrameNumber = 0;
  int32_t Kind = 0;
  tResourceID Window;
  tResourceID Canvas;
  tViewport View;
  tMercatorPoint Origin;
  tRect Rectangle;
  int32_t ViewValues[3] = {};
};

class tMsgPLRequestFrame : public tMessage {
public:
  tMsgPLRequestFrame(const tFrameRequest& frame, tMailAddress reply)
      : tMessage(kPlotterPackageId, kMsgPLRequestFrame), request(frame), replyAddress(reply) {}
  tFrameRequest request;
  tMailAddress replyAddress;
};

// Done and updated carry the frame's view slot and the slot's two results.
template <int16_t Number>
class tMsgPLFrameResult : public tMessage {
public:
  tMsgPLFrameResult(int16_t frame = 0, int16_t slot = 0, uint8_t byte = 0, int16_t result = 0)
      : tMessage(kPlotterPackageId, Number),
        frameNumber(frame),
        viewSlot(slot),
        value(byte),
        value2(result) {}
  int16_t frameNumber;
  int16_t viewSlot;
  uint8_t value;
  int16_t value2;
};
using tMsgPLFrameDone = tMsgPLFrameResult<kMsgPLFrameDone>;
using tMsgPLFrameUpdated = tMsgPLFrameResult<kMsgPLFrameUpdated>;

class tMsgPLFrameAborted : public tMessage {
public:
  explicit tMsgPLFrameAborted(int16_t frame = 0, int16_t slot = 0)
      : tMessage(kPlotterPackageId, kMsgPLFrameAborted), frameNumber(frame), viewSlot(slot) {}
  int16_t frameNumber;
  int16_t viewSlot;
};
