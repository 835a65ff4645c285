/*
 * Converts the file header and frame header of the sonar log between their structs and fixed byte
 * arrays. Store and Load walk the fields in the same order through a small packer or unpacker that
 * advances one pointer, so the order of the calls is the file layout. Bytes are assembled by
 * shifts, which makes the result independent of the host's byte order and struct padding.
 */
#include "events/Sl2Format.h"

#include <cstring>

namespace {

// Puts and takes little-endian values at a running position.
class tPacker {
public:
  explicit tPacker(uint8_t* bytes) : p_(bytes) {}
  void U8(uint8_t v) { *p_++ = v; }
  // Low byte first: 0x1234 is stored as 0x34, then 0x12. U32 builds on this, low half first.
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void F32(float v) {
    uint32_t bits = 0;
    // Copies the bit pattern of the float; a pointer cast would break the language's aliasing
    // rules.
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Bytes(const uint8_t* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) U8(v[i]);
  }

private:
  uint8_t* p_;
};

// The mirror of tPacker. Neither class knows the end of its buffer, so the widths taken must add
// up to no more than the array's size.
class tUnpacker {
public:
  explicit tUnpacker(const uint8_t* bytes) : p_(bytes) {}
  uint8_t U8() { return *p_++; }
  uint16_t U16() {
    // The low byte is taken in a statement of its own, because the order of two U8 calls within
    // one expression is not fixed.
    const uint16_t low = U8();
    return uint16_t(low | (uint16_t(U8()) << 8));
  }
  uint32_t U32() {
    const uint32_t low = U16();
    return low | (uint32_t(U16()) << 16);
  }
  float F32() {
    const uint32_t bits = U32();
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  void Bytes(uint8_t* v, int32_t n) {
    for (int32_t i = 0; i < n; ++i) v[i] = U8();
  }

private:
  const uint8_t* p_;
};

}  // namespace

void tSl2FileHeader::Store(uint8_t (&bytes)[kSl2FileHeaderSize]) const {
  tPacker out(bytes);
  out.U16(Format);
  out.U16(Version);
  out.U16(FrameSize);
  out.U16(Reserved);
}

// The fields are filled even when the result is false, so a caller can still look at what was
// found.
bool tSl2FileHeader::Load(const uint8_t (&bytes)[kSl2FileHeaderSize]) {
  tUnpacker in(bytes);
  Format = in.U16();
  Version = in.U16();
  FrameSize = in.U16();
  Reserved = in.U16();
  return Format == kSl2Format && Version == kSl2Version;
}

// The widths add up to exactly 144 bytes. A field added, removed or resized here shifts every
// later one, so Load and the offsets in the struct must change with it.
void tSl2FrameHeader::Store(uint8_t (&bytes)[kSl2FrameHeaderSize]) const {
  tPacker out(bytes);
  out.U32(FrameOffset);
  for (uint32_t offset : ChannelOffsets) out.U32(offset);
  out.U16(FrameLength);
  out.U16(PreviousLength);
  out.U16(Channel);
  out.U16(CellCount);
  out.U32(FrameNumber);
  out.F32(UpperLimit);
  out.F32(LowerLimit);
  out.Bytes(Reserved48, sizeof Reserved48);
  out.U8(FrequencySlot);
  out.Bytes(Reserved54, sizeof Reserved54);
  out.U32(Time);
  out.F32(Depth);
  out.F32(KeelOffset);
  out.U8(Level);
  out.Bytes(Reserved73, sizeof Reserved73);
  for (float v : Unused80) out.F32(v);
  out.Bytes(Reserved96, sizeof Reserved96);
  out.F32(Speed);
  out.F32(WaterTemperature);
  // Negative coordinates travel as two's complement: -1 is stored as 0xFFFFFFFF and Load casts it
  // back.
  out.U32(uint32_t(Easting));
  out.U32(uint32_t(Northing));
  out.F32(SpeedAgain);
  out.F32(Course);
  out.F32(Altitude);
  out.F32(Reserved128);
  out.U32(Flags);
  out.U8(SetupKind);
  out.U8(ModuleState);
  out.U8(Setting7Step);
  out.U8(Setting6First);
  out.U32(ColumnTime);
}

// Nothing is checked here: lengths, counts and offsets arrive exactly as stored.
void tSl2FrameHeader::Load(const uint8_t (&bytes)[kSl2FrameHeaderSize]) {
  tUnpacker in(bytes);
  FrameOffset = in.U32();
  for (uint32_t& offset : ChannelOffsets) offset = in.U32();
  FrameLength = in.U16();
  PreviousLength = in.U16();
  Channel = in.U16();
  CellCount = in.U16();
  FrameNumber = in.U32();
  UpperLimit = in.F32();
  LowerLimit = in.F32();
  in.Bytes(Reserved48, sizeof Reserved48);
  FrequencySlot = in.U8();
  in.Bytes(Reserved54, sizeof Reserved54);
  Time = in.U32();
  Depth = in.F32();
  KeelOffset = in.F32();
  Level = in.U8();
  in.Bytes(Reserved73, sizeof Reserved73);
  for (float& v : Unused80) v = in.F32();
  in.Bytes(Reserved96, sizeof Reserved96);
  Speed = in.F32();
  WaterTemperature = in.F32();
  Easting = int32_t(in.U32());
  Northing = int32_t(in.U32());
  SpeedAgain = in.F32();
  Course = in.F32();
  Altitude = in.F32();
  Reserved128 = in.F32();
  Flags = in.U32();
  SetupKind = in.U8();
  ModuleState = in.U8();
  Setting7Step = in.U8();
  Setting6First = in.U8();
  ColumnTime = in.U32();
}
