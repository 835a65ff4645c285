// Every parser and unpack function of the stack on any received message of
// 0..500 bytes, held in a buffer of exactly its length: none may read past
// it. And every builder on any record: none may write past the message's
// buffer or claim more bytes than it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "n2k/stack/GroupFunction.h"
#include "n2k/stack/N2kApi.h"
#include "n2k/stack/NodePgns.h"
#include "n2k/stack/Unpack.h"

namespace {

// The record type is deduced from the parser's second parameter, so a call names only the
// function. The decoded record is dropped: the run exercises how the message is read, not the
// values that come out.
template <typename R>
void Parse(void (*parse)(const N2kMsg*, R*), const N2kMsg& message) {
  R record{};
  parse(&message, &record);
}

// Builds from a record made of the input's bytes into a buffer of exactly
// the kind's size.
template <typename R>
void Build(void (*fill)(N2kTransmitRegistration*, N2kMsg*), const uint8_t* data, size_t size, uint8_t kind) {
  // Zeroed first, so a short input leaves the rest of the record at zero: three input bytes on an
  // eight-byte record set the first three and leave five zero.
  R record{};
  // The input overlays the record's raw bytes, so its counts and lengths can hold values no caller
  // would set. This needs a record type that may be copied bytewise.
  std::memcpy(static_cast<void*>(&record), data, size < sizeof record ? size : sizeof record);
  N2kTransmitRegistration registration;
  registration.Data = &record;
  const size_t capacity = kind == kN2kSingleFrame ? kN2kSingleFrameSize : kN2kFastPacketSize;
  // A heap block of exactly the capacity, so that one byte written too far already lies outside
  // the allocation.
  std::vector<uint8_t> buffer(capacity);
  N2kMsg message;
  message.Kind = kind;
  message.Data = buffer.data();
  fill(&registration, &message);
  // Length may equal the capacity but not exceed it; this catches a builder that claims too much
  // even when it wrote nothing outside.
  if (message.Length > capacity) std::abort();
}

// Plain bytes as the record for the builders called with eight bytes. Build cannot deduce a record
// type, because a builder sees it only through the registration, so each call spells it out.
template <size_t N>
struct tBytes {
  uint8_t B[N];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte only chooses the destination; the rest is the payload, so a one-byte input
  // gives an empty message.
  const uint8_t destination = data[0];
  ++data;
  --size;
  if (size > kN2kMultiPacketSize) size = kN2kMultiPacketSize;
  // Copied after the cap, so the input's bytes beyond the cap are not readable behind the message.
  std::vector<uint8_t> exact(data, data + size);
  N2kMsg message;
  // With null for an empty message, a parser that reads before checking Length fails at once.
  message.Data = exact.empty() ? nullptr : exact.data();
  message.Length = static_cast<uint16_t>(size);
  message.Pgn = N2kPgnTo(kPgnGroupFunction, destination);
  message.Kind = size <= kN2kFastPacketSize ? kN2kFastPacket : kN2kMultiPacket;

  Parse(&N2kParseProductInfo, message);
  Parse(&N2kParseGroupFunction, message);
  Parse(&N2kParsePgn65291, message);
  Parse(&N2kParsePgn65293, message);
  Parse(&N2kParsePgn128267, message);
  Parse(&N2kParsePgn129540, message);
  Parse(&N2kParsePgn130074, message);
  Parse(&N2kParsePgn130818, message);
  Parse(&N2kUnpack127250, message);
  Parse(&N2kUnpack127251, message);
  Parse(&N2kUnpackAttitude, message);
  Parse(&N2kUnpackRudder, message);
  Parse(&N2kUnpack128259, message);
  Parse(&N2kUnpack129025, message);
  Parse(&N2kUnpack129026, message);
  Parse(&N2kUnpack129029, message);
  Parse(&N2kUnpack129539, message);
  Parse(&N2kUnpackWind, message);
  Parse(&N2kUnpack130310, message);
  Parse(&N2kUnpack130311, message);
  Parse(&N2kUnpack130312, message);
  Parse(&N2kUnpack65285, message);
  N2kManufacturerCode(&message);

  // Builders that run with both kinds must take their limit from Kind: the record is the same, but
  // the single-frame buffer is much smaller.
  Build<N2kProductInfo>(&N2kFillProductInfo, data, size, kN2kFastPacket);
  Build<N2kProductInfo>(&N2kFillProductInfo, data, size, kN2kSingleFrame);
  Build<N2kGroupFunction>(&N2kFillGroupFunction, data, size, kN2kFastPacket);
  Build<N2kGroupFunction>(&N2kFillGroupFunction, data, size, kN2kSingleFrame);
  Build<tBytes<8>>(&N2kFillPgn65287, data, size, kN2kSingleFrame);
  Build<tBytes<8>>(&N2kFillPgn65290, data, size, kN2kSingleFrame);
  Build<tBytes<8>>(&N2kFillPgn65291, data, size, kN2kSingleFrame);
  Build<tBytes<8>>(&N2kFillPgn65293, data, size, kN2kSingleFrame);
  Build<N2kWaypointList>(&N2kFillPgn130074, data, size, kN2kFastPacket);
  Build<N2kWaypointList>(&N2kFillPgn130074, data, size, kN2kSingleFrame);
  Build<N2kPgn130818>(&N2kFillPgn130818, data, size, kN2kFastPacket);
  Build<N2kPgn130818>(&N2kFillPgn130818, data, size, kN2kSingleFrame);
  Build<N2kPgn130828>(&N2kFillPgn130828, data, size, kN2kFastPacket);
  Build<N2kPgn130856>(&N2kFillPgn130856, data, size, kN2kFastPacket);
  Build<N2kPgn130856>(&N2kFillPgn130856, data, size, kN2kSingleFrame);
  return 0;
}
