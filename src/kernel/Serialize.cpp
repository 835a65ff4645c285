/*
 * Moves numbers, byte blocks and map positions in and out of a byte buffer, low byte first
 * whatever the processor's own order. Reads take bytes at ReadPos and writes put them at WritePos,
 * two independent positions in one buffer. When the buffer runs out, Refill or Flush of the
 * derived stream gets a chance to provide more. A number that cannot be read leaves its
 * destination as it was and reports no error, so callers preset a default. The derived streams
 * differ mainly in those hooks: a read stream ends, a write stream takes a new buffer, packed
 * options grow to a limit.
 */
#include "kernel/Serialize.h"

#include <cstring>

#include "kernel/LatLon.h"
#include "kernel/MercatorPoint.h"
#include "kernel/SerializeMemory.h"

namespace {

constexpr int32_t kFallbackSize = 256;

inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void Store16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Store32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// Only the fallback block belongs to the base class; buffers passed to SetBuffer stay with whoever
// supplied them, and the derived streams free their own.
tSerialize::~tSerialize() {
  if (ownBlock_ != nullptr) FreeTextBlock(ownBlock_);
}

void tSerialize::SetBuffer(void* data, int32_t capacity) {
  Data = static_cast<uint8_t*>(data);
  Capacity = capacity;
  ReadPos = 0;
  WritePos = 0;
}

// Swaps the memory under a stream in use: both positions survive, so the new buffer must already
// hold the old bytes at the same offsets. A stream that had no capacity starts at 0 instead.
void tSerialize::ResetBuffer(void* data, int32_t capacity) {
  const int32_t old = Capacity;
  Data = static_cast<uint8_t*>(data);
  Capacity = capacity;
  if (old <= 0) {
    ReadPos = 0;
    WritePos = 0;
  }
}

const uint8_t* tSerialize::NeedBytesSlow(int32_t n) {
  // Positions are compared in 64 bits: a derived stream may leave them at any
  // value and the sum must not wrap.
  if (static_cast<int64_t>(ReadPos) + n > Capacity) {
    uint8_t end = 0;
    // A nonzero RefillAlwaysSupplies makes the stream go on whatever Refill answers; the check
    // below still decides whether the bytes are really there.
    if (!Refill(&end) && RefillAlwaysSupplies == 0) return nullptr;
  }
  // Refill may have changed Data, Capacity and ReadPos, so everything is tested again before a
  // pointer is handed out. The n bytes must lie in one piece: a number is not put together from
  // the two sides of a refill here.
  if (Data == nullptr || ReadPos < 0 || static_cast<int64_t>(ReadPos) + n > Capacity) return nullptr;
  const uint8_t* p = Data + ReadPos;
  ReadPos += n;
  return p;
}

int64_t tSerialize::BytesLeft() const {
  // Counts what is in the current buffer only; what a Refill could still bring is not included.
  if (Data == nullptr || ReadPos < 0 || ReadPos >= Capacity) return 0;
  return static_cast<int64_t>(Capacity) - ReadPos;
}

// The last resort of NeedRoom: writing goes on at offset 0 of a zeroed block, and bytes written
// before are not carried over. The new block is obtained before the old one is freed, and the old
// one goes even when that fails, which is why Data must then be cleared.
bool tSerialize::StartOverInOwnBlock() {
  auto* block = static_cast<uint8_t*>(AllocateTextBlock(kFallbackSize));
  if (ownBlock_ != nullptr) FreeTextBlock(ownBlock_);
  ownBlock_ = block;
  if (block == nullptr) {
    // Out of memory: nothing can be written; keep the stream inert.
    Data = nullptr;
    Capacity = 0;
    ReadPos = 0;
    WritePos = 0;
    return false;
  }
  std::memset(block, 0, kFallbackSize);
  Data = block;
  Capacity = kFallbackSize;
  ReadPos = 0;
  WritePos = 0;
  return true;
}

// Reserves n bytes and moves WritePos past them; the caller must fill them all. The fallback block
// is not tested for size, so n may not exceed kFallbackSize; the writers here ask for 8 at most.
uint8_t* tSerialize::NeedRoom(int32_t n) {
  auto fits = [&] {
    return Data != nullptr && WritePos >= 0 && static_cast<int64_t>(WritePos) + n <= Capacity;
  };
  if (!fits()) {
    // Flush is asked only when space has run out, for example 4 bytes at position 254 of 256. A
    // missing buffer with room on paper, or a negative position, goes straight to the fallback
    // block.
    const bool flushed = static_cast<int64_t>(WritePos) + n > Capacity ? Flush() : false;
    // A Flush that succeeds may still provide too little room, hence the second test.
    if (!(flushed && fits()) && !StartOverInOwnBlock()) return nullptr;
  }
  uint8_t* p = Data + WritePos;
  WritePos += n;
  return p;
}

tSerialize& tSerialize::ReadChar(char& value) {
  if (const uint8_t* p = NeedBytes(1)) value = static_cast<char>(p[0]);
  return *this;
}

tSerialize& tSerialize::ReadChar(int8_t& value) {
  if (const uint8_t* p = NeedBytes(1)) value = static_cast<int8_t>(p[0]);
  return *this;
}

tSerialize& tSerialize::ReadUInt8(uint8_t& value) {
  if (const uint8_t* p = NeedBytes(1)) value = p[0];
  return *this;
}

tSerialize& tSerialize::ReadBool(bool& value) {
  if (const uint8_t* p = NeedBytes(1)) value = p[0] != 0;
  return *this;
}

tSerialize& tSerialize::ReadInt16(int16_t& value) {
  if (const uint8_t* p = NeedBytes(2)) value = static_cast<int16_t>(Load16(p));
  return *this;
}

tSerialize& tSerialize::ReadUInt16(uint16_t& value) {
  if (const uint8_t* p = NeedBytes(2)) value = Load16(p);
  return *this;
}

tSerialize& tSerialize::ReadInt32(int32_t& value) {
  if (const uint8_t* p = NeedBytes(4)) value = static_cast<int32_t>(Load32(p));
  return *this;
}

tSerialize& tSerialize::ReadUInt32(uint32_t& value) {
  if (const uint8_t* p = NeedBytes(4)) value = Load32(p);
  return *this;
}

tSerialize& tSerialize::ReadFloat(float& value) {
  if (const uint8_t* p = NeedBytes(4)) {
    const uint32_t bits = Load32(p);
    std::memcpy(&value, &bits, sizeof value);
  }
  return *this;
}

tSerialize& tSerialize::ReadDouble(double& value) {
  if (const uint8_t* p = NeedBytes(8)) {
    // The low word comes first, so the eight bytes are one little-endian 64-bit pattern.
    const uint64_t bits = Load32(p) | (static_cast<uint64_t>(Load32(p + 4)) << 32);
    std::memcpy(&value, &bits, sizeof value);
  }
  return *this;
}

tSerialize& tSerialize::ReadCompactInt16(int16_t& value) {
  // Ask for the long form's size, then give back what the short form leaves.
  const uint8_t* p = NeedBytes(3);
  if (p == nullptr) return *this;
  const auto first = static_cast<int8_t>(p[0]);
  // -128 marks the long form, so the bytes 80 34 12 (hex) give 0x1234, while a single FE gives -2.
  // The value -128 itself can only come in the long form.
  if (first == -128) {
    value = static_cast<int16_t>(Load16(p + 1));
  } else {
    value = first;
    ReadPos -= 2;
  }
  return *this;
}

tSerialize& tSerialize::ReadCompactUInt16(uint16_t& value) {
  const uint8_t* p = NeedBytes(3);
  if (p == nullptr) return *this;
  // Here FF is the marker: 0 to 254 take one byte, and 255 or more need all three.
  if (p[0] == 0xFF) {
    value = Load16(p + 1);
  } else {
    value = p[0];
    ReadPos -= 2;
  }
  return *this;
}

tSerialize& tSerialize::ReadCompactInt16Pair(int16_t& first, int16_t& second) {
  const int32_t start = ReadPos;
  // Room for two long forms is required before either value is read, so a stream that ends early
  // changes neither of them.
  if (NeedBytes(6) == nullptr) return *this;
  ReadPos = start;
  ReadCompactInt16(first);
  ReadCompactInt16(second);
  return *this;
}

namespace {

// Length and tag shift of the variable-length 32-bit form, by the low three
// bits of its first byte: xxxxxxx1 one byte, xxxxxx10 two, xxxxx100 three,
// xxxxx000 four. A table keeps the chart parser's hot loop free of branches.
struct tCompactForm {
  uint8_t Length;
  uint8_t Shift;
};
// The shift drops the tag bits, which leaves 7, 14, 21 or 29 bits for the value. Odd first bytes
// all select the one-byte form, since their lowest bit alone decides.
constexpr tCompactForm kCompactForms[8] = {{4, 3}, {1, 1}, {2, 2}, {1, 1}, {3, 3}, {1, 1}, {2, 2}, {1, 1}};

inline void CompactLength(uint8_t first, int32_t& length, int32_t& shift) {
  const tCompactForm form = kCompactForms[first & 7];
  length = form.Length;
  shift = form.Shift;
}

}  // namespace

tSerialize& tSerialize::ReadCompactInt32(int32_t& value) {
  // All four bytes must be obtainable even when the value turns out to take one; otherwise value
  // is left alone.
  const uint8_t* p = NeedBytes(4);
  if (p == nullptr) return *this;
  int32_t length = 0, shift = 0;
  CompactLength(p[0], length, shift);
  // All four bytes are present: take the word and keep the value's bytes.
  const uint32_t word = Load32(p) & (0xFFFFFFFFu >> (8 * (4 - length)));
  // For the bytes 0A 01 (hex) the low bits 010 mean length 2 and shift 2: the masked word is
  // 0x010A, or 266, and 266 >> 2 is 66. The two unused bytes are then given back.
  const uint32_t decoded = word >> shift;
  // This form is unsigned, with one exception: the four-byte form with all 29 value bits set
  // stands for -1.
  value = (length == 4 && decoded == 0x1FFFFFFFu) ? -1 : static_cast<int32_t>(decoded);
  ReadPos -= 4 - length;
  return *this;
}

tSerialize& tSerialize::ReadCompactSInt32(int32_t& value) {
  const uint8_t* p = NeedBytes(4);
  if (p == nullptr) return *this;
  int32_t length = 0, shift = 0;
  CompactLength(p[0], length, shift);
  // Sign-extend from the last byte of the value, then the arithmetic shift.
  const int32_t unused = 8 * (4 - length);
  // The left shift moves the value's top byte to the top of the word, so that shifting back copies
  // its sign. For the single byte FD (hex), length 1 and shift 1, this gives -3, and -3 >> 1 is
  // -2.
  const auto word = static_cast<int32_t>(Load32(p) << unused) >> unused;
  value = word >> shift;
  ReadPos -= 4 - length;
  return *this;
}

tSerialize& tSerialize::ReadByteBlock(tByteBlock& block) {
  // The block's present length is the default, used when the four length bytes cannot be had.
  int32_t length = block.Length();
  const uint8_t* p = NeedBytes(4);
  if (p != nullptr) length = static_cast<int32_t>(Load32(p));
  // A negative length from outside data reads as an empty block; a length the
  // arena cannot hold leaves the block empty as well.
  if (!block.Allocate(length < 0 ? 0 : length)) return *this;
  uint8_t* bytes = block.Bytes();
  // Going byte by byte lets a block be longer than the buffer, with refills in between.
  for (int32_t i = 0; i < block.Length(); ++i) {
    const uint8_t* b = NeedBytes(1);
    if (b == nullptr) break;  // the rest stays zero
    bytes[i] = *b;
  }
  return *this;
}

// Copies in pieces across refills and returns how many bytes arrived. With 30 bytes left and 100
// wanted, it copies 30, refills, and goes on with the other 70. endFlag is written only when it
// stops early, so the caller must set it beforehand.
int32_t tSerialize::ReadBytes(void* destination, int32_t count, uint8_t* endFlag) {
  auto* out = static_cast<uint8_t*>(destination);
  int32_t total = 0;
  while (count > 0) {
    if (static_cast<int64_t>(ReadPos) + 1 > Capacity) {
      uint8_t end = 0;
      if (!Refill(&end) && RefillAlwaysSupplies == 0) {
        if (endFlag != nullptr) *endFlag = end;
        return total;
      }
    }
    // Ends the loop when a refill was reported or assumed but brought nothing; without this test n
    // could be zero and the loop would never finish.
    if (Data == nullptr || ReadPos < 0 || ReadPos >= Capacity) {
      if (endFlag != nullptr) *endFlag = 1;
      return total;
    }
    int32_t n = Capacity - ReadPos;
    if (n > count) n = count;
    std::memcpy(out, Data + ReadPos, static_cast<size_t>(n));
    out += n;
    ReadPos += n;
    total += n;
    count -= n;
  }
  return total;
}

tSerialize& tSerialize::WriteChar(char value) {
  if (uint8_t* p = NeedRoom(1)) p[0] = static_cast<uint8_t>(value);
  return *this;
}

tSerialize& tSerialize::WriteUInt8(uint8_t value) {
  if (uint8_t* p = NeedRoom(1)) p[0] = value;
  return *this;
}

// The signed writers reuse the unsigned ones: the cast keeps the bit pattern, and the matching
// read casts it back.
tSerialize& tSerialize::WriteInt16(int16_t value) { return WriteUInt16(static_cast<uint16_t>(value)); }

tSerialize& tSerialize::WriteUInt16(uint16_t value) {
  if (uint8_t* p = NeedRoom(2)) Store16(p, value);
  return *this;
}

tSerialize& tSerialize::WriteInt32(int32_t value) { return WriteUInt32(static_cast<uint32_t>(value)); }

tSerialize& tSerialize::WriteUInt32(uint32_t value) {
  if (uint8_t* p = NeedRoom(4)) Store32(p, value);
  return *this;
}

tSerialize& tSerialize::WriteFloat(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return WriteUInt32(bits);
}

tSerialize& tSerialize::WriteDouble(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  if (uint8_t* p = NeedRoom(8)) {
    Store32(p, static_cast<uint32_t>(bits));
    Store32(p + 4, static_cast<uint32_t>(bits >> 32));
  }
  return *this;
}

// The layout ReadByteBlock expects: a 32-bit length, then the bytes. Each byte reserves its own
// room, so the buffer may run out anywhere within the block.
tSerialize& tSerialize::WriteByteBlock(const tByteBlock& block) {
  WriteInt32(block.Length());
  const uint8_t* bytes = block.Bytes();
  for (int32_t i = 0; i < block.Length(); ++i) WriteUInt8(bytes[i]);
  return *this;
}

// ---------------------------------------------------------------------------

tReadStream::tReadStream(const void* data, int32_t length) {
  // A negative length becomes an empty stream. The bytes are not copied, so they must outlive the
  // stream.
  SetBuffer(const_cast<void*>(data), length < 0 ? 0 : length);
}

bool tReadStream::Refill(uint8_t* endFlag) {
  if (endFlag != nullptr) *endFlag = 1;
  return false;
}

bool tReadStream::Flush() { return false; }

// ---------------------------------------------------------------------------

tWriteStream::~tWriteStream() {
  if (buffer_ != nullptr) FreeTextBlock(buffer_);
}

bool tWriteStream::Refill(uint8_t* endFlag) {
  if (endFlag != nullptr) *endFlag = 1;
  return false;
}

bool tWriteStream::Flush() {
  // Obtained before the old buffer is given up, so a failed allocation leaves the stream unchanged
  // here and NeedRoom turns to its fallback block.
  auto* fresh = static_cast<uint8_t*>(AllocateTextBlock(kBufferSize));
  if (fresh == nullptr) return false;
  std::memset(fresh, 0, kBufferSize);
  if (buffer_ != nullptr) FreeTextBlock(buffer_);
  buffer_ = fresh;
  // Both positions return to 0 in the zeroed buffer; Flush does not copy earlier bytes into it.
  SetBuffer(buffer_, kBufferSize);
  return true;
}

// ---------------------------------------------------------------------------

tPackedOptions::~tPackedOptions() {
  if (buffer_ != nullptr) FreeTextBlock(buffer_);
  buffer_ = nullptr;
}

bool tPackedOptions::Refill(uint8_t*) {
  // Records that a read wanted more than the options hold, since the read itself only leaves its
  // value unchanged.
  ReadPastEnd = 1;
  return false;
}

bool tPackedOptions::Grow(int32_t newSize) {
  if (newSize <= Capacity) return true;
  auto* fresh = static_cast<uint8_t*>(AllocateTextBlock(static_cast<size_t>(newSize)));
  if (fresh == nullptr) return false;
  std::memset(fresh, 0, static_cast<size_t>(newSize));
  // The whole old capacity is copied, not just the written part, so both positions stay valid when
  // ResetBuffer keeps them. This must come before the old buffer is freed, as Data may point into
  // it.
  if (Data != nullptr && Capacity > 0) std::memcpy(fresh, Data, static_cast<size_t>(Capacity));
  if (buffer_ != nullptr) FreeTextBlock(buffer_);
  buffer_ = fresh;
  ResetBuffer(buffer_, newSize);
  return true;
}

// Grows in at most two steps: an empty object gets kFirstSize, and a smaller buffer, including one
// sized by SetContents, goes straight to kMaxSize. At the limit it refuses, and NeedRoom falls
// back to the base class's block.
bool tPackedOptions::Flush() {
  if (Capacity <= 0) return Grow(kFirstSize);
  if (Capacity < kMaxSize) return Grow(kMaxSize);
  return false;
}

bool tPackedOptions::SetContents(const void* bytes, int32_t count) {
  // Emptying first means that each failure below leaves no contents. It also frees the old buffer,
  // so bytes must not point into it.
  Empty();
  if (count < 0 || count > kMaxSize || (count > 0 && bytes == nullptr)) return false;
  auto* fresh = static_cast<uint8_t*>(AllocateTextBlock(static_cast<size_t>(count)));
  if (fresh == nullptr) return false;
  if (count > 0) std::memcpy(fresh, bytes, static_cast<size_t>(count));
  if (buffer_ != nullptr) FreeTextBlock(buffer_);
  buffer_ = fresh;
  SetBuffer(buffer_, count);
  // Later writes append after the contents, while reading starts at 0.
  WritePos = count;
  ReadPastEnd = 0;
  return true;
}

void tPackedOptions::Empty() {
  if (buffer_ != nullptr) FreeTextBlock(buffer_);
  buffer_ = nullptr;
  // With the capacity back at 0, the next write makes Flush start again from kFirstSize.
  SetBuffer(nullptr, 0);
}

tSerialize& tSerialize::ReadLatLon(tLatLon& position) {
  return ReadDouble(position.latitude).ReadDouble(position.longitude);
}

// Points and rectangles are stored y before x, and the writers below keep the same order; changing
// one side alone would swap the coordinates.
tSerialize& tSerialize::ReadPoint(tMercatorPoint& point) { return ReadInt32(point.y).ReadInt32(point.x); }

// The four numbers are read separately, so a stream that ends midway leaves the remaining corners
// at their old values.
tSerialize& tSerialize::ReadRect(tMercatorRect& rect) {
  return ReadInt32(rect.y1).ReadInt32(rect.x1).ReadInt32(rect.y2).ReadInt32(rect.x2);
}

tSerialize& tSerialize::WriteLatLon(const tLatLon& position) {
  return WriteDouble(position.latitude).WriteDouble(position.longitude);
}

tSerialize& tSerialize::WritePoint(const tMercatorPoint& point) {
  return WriteInt32(point.y).WriteInt32(point.x);
}

tSerialize& tSerialize::WriteRect(const tMercatorRect& rect) {
  return WriteInt32(rect.y1).WriteInt32(rect.x1).WriteInt32(rect.y2).WriteInt32(rect.x2);
}
