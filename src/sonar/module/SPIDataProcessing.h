#pragma once
// The framer of the sonar module's link: turns the byte stream, in chunks of
// any size, into whole messages whose header sum and payload CRC are right.
//
// Frame: 0xA5 0x5A, type, header check (the 8-bit sum of the other seven
// header bytes), payload length (u16), CRC-16/XMODEM of the payload (u16),
// then the payload; little-endian. Frames the display sends carry 0x5A 0xA5
// behind the payload, outside the length.
//
// Runs on the "SonarSPI" thread alone; the message signal's slots run
// synchronously inside OnData, so the framer is never re-entered.

#include <cstdint>

#include "kernel/Signal.h"
#include "sonar/SonarMessages.h"

inline constexpr uint8_t kSPISync1 = 0xA5;
inline constexpr uint8_t kSPISync2 = 0x5A;
inline constexpr int32_t kSPIHeaderSize = 8;

// The 8-bit sum of the seven header bytes other than the check.
uint8_t HeaderSum8(uint8_t type, uint16_t length, uint16_t crc);
// The eight header bytes of a frame around the payload into out.
void WriteSPIFrameHeader(uint8_t (&out)[kSPIHeaderSize], uint8_t type, const uint8_t* payload,
                         uint16_t length);

class tSPIDataProcessing : public tSlotHolder {
public:
  // One frame as received; handed out by reference and reused for the next.
  struct tMessage {
    uint8_t Type = 0;
    uint8_t HeaderCheck = 0;
    uint16_t Length = 0;
    uint16_t Crc = 0;
    tRangeCellArray Payload;  // exactly Length bytes
  };

  tSPIDataProcessing() = default;

  // The slot of the link's data signal: consumes the first count bytes of
  // the chunk (no more than it holds); a count below 1 does nothing.
  void OnData(const tRangeCellArray& chunk, int32_t count);

  // Once for every frame whose header check and CRC both pass.
  tSignal<const tMessage&> MessageSignal;
  // Re-emitted by the sonar I/O object; nothing here emits it.
  tSignal<> EventSignal;

  // The scan state: 0 searching, 1 type, 2 check, 3 length, 4 CRC, 5 payload.
  int32_t State() const { return state_; }

private:
  // Each handles the bytes from position p on and answers the next position.
  int32_t Search(const uint8_t* bytes, int32_t p, int32_t count);
  int32_t HeaderByte(const uint8_t* bytes, int32_t p);
  int32_t Payload(const uint8_t* bytes, int32_t p, int32_t count);
  bool PreparePayload();

  int32_t state_ = 0;
  int32_t sub_ = 0;       // sync search: 1 after an 0xA5; two-byte fields: bytes taken
  int32_t written_ = 0;   // payload bytes filled
  int32_t capacity_ = 0;  // bytes the payload buffer holds
  tMessage message_;
};
