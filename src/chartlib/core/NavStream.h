#pragma once
// The three readers under every byte the chart core takes from a component
// file: the record stream (tagged records, read through the chart cache's
// channels), the paged stream (plain reads through a slot's paged reader)
// and the memory cursor (a block already in memory). All values are
// little-endian; nothing is allocated or locked here.
//
// Record layout: u16 tag (bits 0-5 code, bits 6-7 length width 1/2/4/4,
// bits 8-10 selector, bit 14 a record flag, bit 15 head), the length in
// that width, then the data. Code 0 is a link: one u32, the position where
// the sequence goes on, all ones ending it.
//
// Every walk is bounded: a record whose data end wraps past 4 GiB or lies
// beyond the component, or a walk of more steps than the component has
// bytes / 3 (a record takes at least three), ends as "record missing"
// instead of looping on a link to itself.
//
// Thread ownership: a stream is a plain value of one caller. The chart
// cache's readers under it may throw NavInternalError (a byte the slot
// cannot give); the class layer catches it.

#include <cstdint>

#include "chartlib/NavChartCache.h"

namespace Orvane {

inline constexpr uint32_t kNavLinkEnd = 0xFFFFFFFFu;
inline constexpr int32_t kNavLinkCode = 0;
inline constexpr uint16_t kNavHeadFlag = 0x8000;
// What a seek answers when its walk ran out of steps or into a wrapped record.
inline constexpr int32_t kNavRecordMissing = -1;

struct NavFileStream {
  int32_t Slot = -1;
  uint32_t Position = 0;
  int32_t Channel = 0;
};

struct NavRecordStream : NavFileStream {
  uint16_t Tag = 0;
  uint32_t Length = 0;
  uint8_t LengthSize = 0;
  uint32_t DataStart = 0;
  uint32_t DataEnd = 0;
};

struct NavPagedStream {
  int32_t Slot = -1;
  uint32_t Position = 0;
};

struct NavByteCursor {
  const uint8_t* At = nullptr;
};

void NavStreamInit(NavRecordStream& s, int32_t slot, uint32_t position);
inline void NavStreamSetPos(NavFileStream& s, uint32_t position) { s.Position = position; }
inline void NavStreamAdvance(NavFileStream& s, uint32_t n) { s.Position += n; }
inline void NavStreamSetChannel(NavFileStream& s, int32_t channel) { s.Channel = channel; }

// Inline: every byte of a component passes here. The wider reads keep the
// position in a register and store it once.
inline uint32_t NavStreamGetByte(NavFileStream& s) {
  return NavChartCache::Instance().ReadByte(s.Slot, s.Position, s.Channel);
}

inline uint32_t NavStreamGetU16(NavFileStream& s) {
  NavChartCache& cache = NavChartCache::Instance();
  uint32_t position = s.Position;
  const uint32_t low = cache.ReadByte(s.Slot, position, s.Channel);
  const uint32_t high = cache.ReadByte(s.Slot, position, s.Channel);
  s.Position = position;
  return low | high << 8;
}

inline uint32_t NavStreamGetU32(NavFileStream& s) {
  NavChartCache& cache = NavChartCache::Instance();
  const int32_t slot = s.Slot;
  const int32_t channel = s.Channel;
  uint32_t position = s.Position;
  const uint32_t b0 = cache.ReadByte(slot, position, channel);
  const uint32_t b1 = cache.ReadByte(slot, position, channel);
  const uint32_t b2 = cache.ReadByte(slot, position, channel);
  const uint32_t b3 = cache.ReadByte(slot, position, channel);
  s.Position = position;
  return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

// Reads a stream's bytes straight from the page that holds them, looking
// the page up once a page instead of once a byte; the values and failures
// are the stream readers'. It borrows the page: while it lives, nothing
// else may read the slot through the same channel (the cache could put
// another page in the borrowed one's place). Position() is where the next
// byte comes from; a caller hands it back to its stream when done.
class NavStreamCursor {
public:
  NavStreamCursor(int32_t slot, uint32_t position, int32_t channel)
      : cache_(NavChartCache::Instance()), slot_(slot), channel_(channel), base_(position) {}
  explicit NavStreamCursor(const NavFileStream& s) : NavStreamCursor(s.Slot, s.Position, s.Channel) {}

  uint32_t Position() const { return base_ + static_cast<uint32_t>(at_ - begin_); }
  // Moves to position; inside the borrowed bytes nothing is looked up.
  void Seek(uint32_t position) {
    const uint32_t into = position - base_;
    if (begin_ != nullptr && into <= static_cast<uint32_t>(end_ - begin_)) {
      at_ = begin_ + into;
      return;
    }
    base_ = position;
    begin_ = at_ = end_ = nullptr;
  }
  void Skip(uint32_t n) { Seek(Position() + n); }
  bool Has(uint32_t n) const { return static_cast<size_t>(end_ - at_) >= n; }
  // How many borrowed bytes are left from the position on.
  size_t Left() const { return static_cast<size_t>(end_ - at_); }
  // The borrowed bytes from the position on, for a reader that decodes in
  // place: only as many as Has answered for; Take moves past them.
  const uint8_t* Peek() const { return at_; }
  void Take(uint32_t n) { at_ += n; }

  uint32_t Byte() {
    if (at_ == end_) Borrow();
    return *at_++;
  }
  uint32_t U16() {
    if (Has(2)) {
      const uint32_t value = at_[0] | static_cast<uint32_t>(at_[1]) << 8;
      at_ += 2;
      return value;
    }
    const uint32_t low = Byte();
    return low | Byte() << 8;
  }
  uint32_t U32() {
    if (Has(4)) {
      const uint32_t value = at_[0] | static_cast<uint32_t>(at_[1]) << 8 |
                             static_cast<uint32_t>(at_[2]) << 16 | static_cast<uint32_t>(at_[3]) << 24;
      at_ += 4;
      return value;
    }
    const uint32_t low = U16();
    return low | U16() << 16;
  }

private:
  void Borrow() {
    const uint32_t position = Position();
    uint32_t count = 0;
    begin_ = at_ = cache_.BytesAt(slot_, position, channel_, count);
    end_ = begin_ + count;
    base_ = position;
  }

  NavChartCache& cache_;
  int32_t slot_;
  int32_t channel_;
  uint32_t base_;  // the position of begin_
  const uint8_t* begin_ = nullptr;
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
};

// Reads the tag and length at the position; the position is left at the
// data start. The record's code.
int32_t NavStreamReadTag(NavRecordStream& s);
// The same through a cursor over the stream's slot and channel: s takes the
// tag, length and data bounds, the cursor is left at the data start (s's
// own position is not moved).
inline int32_t NavStreamReadTag(NavRecordStream& s, NavStreamCursor& c) {
  s.Tag = static_cast<uint16_t>(c.U16());
  switch ((s.Tag >> 6) & 3) {
    case 0:
      s.LengthSize = 1;
      s.Length = c.Byte();
      break;
    case 1:
      s.LengthSize = 2;
      s.Length = c.U16();
      break;
    default:
      s.LengthSize = 4;
      s.Length = c.U32();
      break;
  }
  s.DataStart = c.Position();
  s.DataEnd = s.DataStart + s.Length;  // may wrap: NavStreamRecordOutside
  return s.Tag & 0x3F;
}
// The next record's code, read at the current record's data end.
int32_t NavStreamNextTag(NavRecordStream& s);
inline void NavStreamSkipRecord(NavRecordStream& s) { s.Position = s.DataEnd; }
// The code of the last tag read: wanted when the head record of that code
// was found (position at its data start); anything else is "missing".
int32_t NavStreamSeekRecord(NavRecordStream& s, int32_t wanted);
uint32_t NavStreamSkipCounted(NavRecordStream& s);
inline bool NavStreamInRecord(const NavRecordStream& s) { return s.Position < s.DataEnd; }
inline bool NavStreamAtRecordEnd(const NavRecordStream& s) { return s.Position >= s.DataEnd; }
inline int32_t NavStreamIsContinuation(const NavRecordStream& s) {
  return (s.Tag & kNavHeadFlag) == 0 ? 1 : 0;
}
// True when the data end of the last record read wrapped past 4 GiB or
// lies beyond the component's bytes: a walk ends there as "missing".
inline bool NavStreamRecordOutside(const NavRecordStream& s, uint32_t componentBytes) {
  return s.DataEnd < s.DataStart || s.DataEnd > componentBytes;
}

// The slot's component size in bytes: the file's, or the resident
// window's when that is larger. A walk visits at most a third as many
// records.
uint32_t NavStreamComponentBytes(int32_t slot);

uint32_t NavPagedGetByte(NavPagedStream& s);
uint32_t NavPagedGetU16(NavPagedStream& s);
uint32_t NavPagedGetU32(NavPagedStream& s);

int32_t NavMemGetByte(NavByteCursor& c);
int32_t NavMemGetU16(NavByteCursor& c);
uint32_t NavMemGetU32(NavByteCursor& c);
float NavMemGetFloat(NavByteCursor& c);

}  // namespace Orvane
