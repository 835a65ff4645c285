#include "plotter/PackagePlotter.h"

#include <algorithm>

namespace {
constexpr int32_t kPostWaitMs = 1000;
}

int tPackagePlotter::RequestFrame(const tFrameRequest& frame, tMailAddress reply) {
  tRef<tMsgPLRequestFrame> message = tRef<tMsgPLRequestFrame>::New(frame, reply);
  if (!message) return kMailNoDestination;
  return Send(tMessageRef(std::move(message)), kPostWaitMs);
}

void tPackagePlotter::ReadOptions31(int16_t slot, uint8_t (&flags)[kOptions31Size]) {
  std::fill(std::begin(flags), std::end(flags), uint8_t(0));
}
