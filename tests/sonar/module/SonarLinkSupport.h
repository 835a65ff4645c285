#pragma once
// What the link tests share: a slot holder that keeps every frame the
// framer emits, feeding a byte stream in chunks, and the trace lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SonarStreamWriter.h"
#include "kernel/KernelLock.h"
#include "kernel/Trace.h"
#include "sonar/module/SPIDataProcessing.h"

struct tReceivedFrame {
  uint8_t Type;
  std::vector<uint8_t> Payload;
  bool operator==(const tReceivedFrame&) const = default;
};

class tFrameCollector : public tSlotHolder {
public:
  explicit tFrameCollector(tSPIDataProcessing& framer) {
    framer.MessageSignal.Connect(this, &tFrameCollector::OnFrame);
  }
  void OnFrame(const tSPIDataProcessing::tMessage& m) {
    EXPECT_EQ(m.Payload.Length, m.Length);
    Frames.push_back({m.Type, std::vector<uint8_t>(m.Payload.Data, m.Payload.Data + m.Payload.Length)});
  }
  std::vector<tReceivedFrame> Frames;
};

// Hands bytes[from, to) to the framer as one chunk of its own buffer.
inline void Feed(tSPIDataProcessing& framer, const std::vector<uint8_t>& bytes, size_t from, size_t to) {
  tRangeCellArray chunk = tRangeCellArray::CopyOf(bytes.data() + from, int32_t(to - from));
  framer.OnData(chunk, int32_t(to - from));
}
inline void Feed(tSPIDataProcessing& framer, const std::vector<uint8_t>& bytes) {
  Feed(framer, bytes, 0, bytes.size());
}

// Writes value's low size bytes at the offset, least significant first.
inline void Le(std::vector<uint8_t>& b, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
}

inline void Append(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
  for (uint8_t b : from) to.push_back(b);
}

// Trace lines holding the fragment.
inline int TracedLines(const std::string& fragment) {
  tKernelLockScope lock;
  int n = 0;
  for (const auto& line : TraceRing.lines) n += std::string(line).find(fragment) != std::string::npos;
  return n;
}
