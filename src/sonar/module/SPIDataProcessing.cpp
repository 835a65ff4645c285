#include "sonar/module/SPIDataProcessing.h"

#include <cstring>

#include "kernel/Checksum.h"
#include "kernel/Trace.h"

namespace {

enum : int32_t {
  kSearching = 0,
  kType = 1,
  kCheck = 2,
  kLength = 3,
  kCrc = 4,
  kPayload = 5,
};

// A rejected header is searched again from the byte after its 0x5A: the
// type byte, six bytes behind the end of the header.
constexpr int32_t kHeaderRewind = 6;

}  // namespace

uint8_t HeaderSum8(uint8_t type, uint16_t length, uint16_t crc) {
  const uint32_t sum =
      kSPISync1 + kSPISync2 + type + (length & 0xFF) + (length >> 8) + (crc & 0xFF) + (crc >> 8);
  return uint8_t(sum);
}

void WriteSPIFrameHeader(uint8_t (&out)[kSPIHeaderSize], uint8_t type, const uint8_t* payload,
                         uint16_t length) {
  const uint16_t crc = Crc16Xmodem(payload, length);
  out[0] = kSPISync1;
  out[1] = kSPISync2;
  out[2] = type;
  out[3] = HeaderSum8(type, length, crc);
  out[4] = uint8_t(length);
  out[5] = uint8_t(length >> 8);
  out[6] = uint8_t(crc);
  out[7] = uint8_t(crc >> 8);
}

void tSPIDataProcessing::OnData(const tRangeCellArray& chunk, int32_t count) {
  if (count < 1 || chunk.Data == nullptr) return;
  if (count > chunk.Length) count = chunk.Length;
  const uint8_t* bytes = chunk.Data;
  int32_t p = 0;
  // A frame of length 0 completes at the next position, so the payload
  // state runs once more at the chunk's end only when bytes remain.
  while (p < count) {
    if (state_ == kSearching)
      p = Search(bytes, p, count);
    else if (state_ == kPayload)
      p = Payload(bytes, p, count);
    else
      p = HeaderByte(bytes, p);
  }
}

int32_t tSPIDataProcessing::Search(const uint8_t* bytes, int32_t p, int32_t count) {
  if (sub_ == 0) {
    const void* sync = std::memchr(bytes + p, kSPISync1, size_t(count - p));
    if (sync == nullptr) return count;
    sub_ = 1;
    return int32_t(static_cast<const uint8_t*>(sync) - bytes) + 1;
  }
  const uint8_t b = bytes[p];
  if (b == kSPISync2) {
    state_ = kType;
    sub_ = 0;
  } else if (b != kSPISync1) {
    sub_ = 0;
  }
  return p + 1;
}

int32_t tSPIDataProcessing::HeaderByte(const uint8_t* bytes, int32_t p) {
  const uint8_t b = bytes[p++];
  switch (state_) {
    case kType:
      message_.Type = b;
      state_ = kCheck;
      return p;
    case kCheck:
      message_.HeaderCheck = b;
      sub_ = 0;
      state_ = kLength;
      return p;
    case kLength:
      message_.Length = uint16_t(sub_ == 0 ? b : (message_.Length | (b << 8)));
      if (++sub_ == 2) {
        sub_ = 0;
        state_ = kCrc;
      }
      return p;
    default: break;
  }
  message_.Crc = uint16_t(sub_ == 0 ? b : (message_.Crc | (b << 8)));
  if (++sub_ < 2) return p;
  sub_ = 0;
  if (HeaderSum8(message_.Type, message_.Length, message_.Crc) != message_.HeaderCheck) {
    DebugPrint("Header Checksum failed!....");
    state_ = kSearching;
    // Bytes of earlier chunks are gone; the search goes on from this one's start.
    return p >= kHeaderRewind ? p - kHeaderRewind : 0;
  }
  state_ = PreparePayload() ? kPayload : kSearching;
  return p;
}

bool tSPIDataProcessing::PreparePayload() {
  const int32_t length = message_.Length;
  written_ = 0;
  if (length > capacity_) {
    if (!message_.Payload.Resize(length)) {
      capacity_ = 0;
      DebugPrint("Sonar: no memory for a %d-byte frame", int(length));
      return false;
    }
    capacity_ = length;
  }
  // The buffer is reused for every frame that fits; the array shows exactly
  // this frame's length.
  message_.Payload.Length = length;
  return true;
}

int32_t tSPIDataProcessing::Payload(const uint8_t* bytes, int32_t p, int32_t count) {
  const int32_t length = message_.Length;
  int32_t n = count - p;
  if (n > length - written_) n = length - written_;
  if (n > 0) std::memcpy(message_.Payload.Data + written_, bytes + p, size_t(n));
  written_ += n;
  p += n;
  if (written_ < length) return p;
  state_ = kSearching;
  sub_ = 0;
  if (Crc16Xmodem(message_.Payload.Data, length) == message_.Crc) {
    MessageSignal.Emit(message_);
    return p;
  }
  // A sync pattern may hide in the rejected payload: search it again.
  return p >= length ? p - length : 0;
}
