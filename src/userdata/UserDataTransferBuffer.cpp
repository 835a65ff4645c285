// The transfer buffer: the user data packed for another unit, and the merge
// of a buffer received from one. Texts travel one byte per code unit (its
// low byte) both ways, so Latin-1 text such as "é" survives.

#include <cstring>

#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "search/UserDataTransfer.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/UserDataFormat.h"
#include "userdata/UserDataProgress.h"
#include "userdata/UserDataSections.h"

namespace {

// Written as an int32 by SerialiseUserData and compared with the int16 that DeserialiseUserData
// reads first, so it must stay within 16 bits.
constexpr int32_t kTransferVersion = 3;
constexpr uint8_t kFlagSet = 0xFF;

// Appends to the buffer; once something does not fit, nothing more is
// written and the pack is refused.
class tTransferWriter {
public:
  tTransferWriter(uint8_t* data, int32_t capacity) : data_(data), capacity_(capacity) {}
  // Hands out the next n bytes and moves past them, or null. The overflow flag sticks: with 2
  // bytes left an Int32 is refused, and a later Byte is refused too although it would fit, so no
  // field ever follows a dropped one. Comparing n with the space left avoids a sum that could
  // overflow.
  uint8_t* Room(int32_t n) {
    if (overflow_ || n > capacity_ - used_) {
      overflow_ = true;
      return nullptr;
    }
    uint8_t* p = data_ + used_;
    used_ += n;
    return p;
  }
  void Int16(int16_t value) {
    if (uint8_t* p = Room(2)) {
      // Low byte first: 300 (0x012C) goes out as 2C 01. The tTransferReader puts the bytes
      // together in the same order.
      p[0] = static_cast<uint8_t>(value);
      p[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    }
  }
  void Int32(int32_t value) {
    if (uint8_t* p = Room(4))
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
  void Byte(uint8_t value) {
    if (uint8_t* p = Room(1)) *p = value;
  }
  void Text(const tString& text) {
    // The length takes four bytes even for an empty text, which is why kLeastRouteBytes is 4 + 2 +
    // 1 = 7 and kLeastTrailBytes is 4 + 1 + 2 + 2 = 9.
    Int32(text.Length());
    if (uint8_t* p = Room(text.Length()))
      for (int32_t i = 0; i < text.Length(); ++i) p[i] = static_cast<uint8_t>(text.CodeAt(i));
  }
  void Waypoint(const tWaypointRecord& record) {
    // The size is asked for first, so a waypoint is packed whole or not at all.
    const int32_t size = PackedWaypointSize(record);
    if (uint8_t* p = Room(size)) PackWaypointForTransfer(p, size, record);
  }
  // A set flag travels as 0xFF.
  void Flag(uint8_t flag) { Byte(flag != 0 ? kFlagSet : 0); }
  void Icon(const tIconRecord& icon) {
    Int32(icon.y);
    Int32(icon.x);
    Int32(icon.Symbol);
  }
  // The batch's own count comes before its points, since the last chunk of a trail is usually
  // shorter. At 9 bytes a point, a full chunk of 200 takes 2 + 1,800 = 1,802 bytes, and
  // ReadTrailPoints checks for those 9 bytes a point.
  void Chunk(const tTrailPoints& batch) {
    Int16(static_cast<int16_t>(batch.GetCount()));
    for (int32_t i = 0; i < batch.GetCount(); ++i) {
      Int32(batch.PointAt(i).y);
      Int32(batch.PointAt(i).x);
      Flag(batch.IsConnected(i) ? 1 : 0);
    }
  }
  // The section writers ask this before each item and stop early. SerialiseUserData asks once more
  // at the end to decide on the whole pack.
  bool Full() const { return overflow_; }
  int32_t Used() const { return used_; }

private:
  uint8_t* data_;
  int32_t capacity_;
  int32_t used_ = 0;
  bool overflow_ = false;
};

// Used to test counts before the items are read. It must not exceed the smallest packed waypoint,
// or good buffers would be refused as damaged.
constexpr int32_t kLeastPackedWaypoint = 30;

// Reads the buffer; every read is bounded by the bytes received.
class tTransferReader {
public:
  // Null data gets length 0, so every read of a byte or more fails before the pointer is used.
  tTransferReader(const uint8_t* data, int32_t length) : data_(data), length_(data ? length : 0) {}
  // Takes 64 bits because callers pass a count times an item size. A negative n is refused, so it
  // cannot move the position back.
  bool Has(int64_t n) const { return n >= 0 && length_ - at_ >= n; }
  bool Int16(int16_t& value) {
    if (!Has(2)) return false;
    value = static_cast<int16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool Int32(int32_t& value) {
    if (!Has(4)) return false;
    // Gathered unsigned, because the top byte is shifted into the sign bit.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(data_[at_ + i]) << (8 * i);
    value = static_cast<int32_t>(v);
    at_ += 4;
    return true;
  }
  bool Byte(uint8_t& value) {
    if (!Has(1)) return false;
    value = data_[at_++];
    return true;
  }
  bool Text(tString& text) {
    int32_t length = 0;
    // A failure here leaves the position after the length field, so the reader is not to be used
    // further; callers return kUserDataDamaged at once.
    if (!Int32(length) || length < 0 || !Has(length)) return false;
    text = tString::FromBytes(data_ + at_, length);
    at_ += length;
    return true;
  }
  int32_t LeastWaypointBytes() const { return kLeastPackedWaypoint; }
  bool Waypoint(tWaypointRecord& record) {
    // The unpacker is told how many bytes are left. Its answer is both the verdict (0 is a
    // failure) and the step to the next field.
    const int32_t used = UnpackWaypointFromTransfer(data_ + at_, length_ - at_, record);
    at_ += used;
    return used > 0;
  }
  bool Skip(int32_t n) {
    if (!Has(n)) return false;
    at_ += n;
    return true;
  }
  // Refuses a count the remaining bytes cannot hold, before any item is stored: 1,000 waypoints at
  // 32 bytes need 32,000 bytes left. Items can be longer than the least, so each read still checks
  // its own bounds.
  bool Count(int16_t& count, int32_t least) {
    return Int16(count) && count >= 0 && Has(int64_t{count} * least);
  }

private:
  const uint8_t* data_;
  int32_t length_;
  int32_t at_ = 0;
};

using userdata_sections::StoreWaypointOnce;

// --- Merging ----------------------------------------------------------------

struct tTransferMerge {
  // One reader is shared by reference, so each section starts where the one before it stopped.
  tTransferReader& in;
  const tUserDataProgress& progress;
};

// A section that is not selected is still read item by item, because only that brings the reader
// to the next section.
int32_t MergeWaypoints(tTransferMerge& merge) {
  const bool selected = merge.progress.Selected(kSectionWaypoints);
  int16_t count = 0;
  if (!merge.in.Count(count, 2 + kLeastPackedWaypoint)) return kUserDataDamaged;
  for (int32_t i = 0; i < count; ++i) {
    tWaypointRecord record;
    // The first two bytes are the waypoint's slot on the sending unit. It means nothing in this
    // store, which assigns its own.
    if (!merge.in.Skip(2) || !merge.in.Waypoint(record)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot)) return kUserDataStorageFailed;
    merge.progress.PostItem(kSectionWaypoints, i, count);
  }
  return kUserDataDone;
}

// Counts the stored icons afresh on each call, so an icon added earlier in the same merge is found
// too and a repeat within the buffer is stored once.
bool IconIsStored(const tIconRecord& icon) {
  int16_t count = 0;
  DataStorage.GetIconCount(count);
  for (int32_t i = 0; i < count; ++i) {
    tIconRecord stored;
    if (DataStorage.GetIcon(i, stored.y, stored.x, stored.Symbol) == 0 && stored.Equals(icon)) return true;
  }
  return false;
}

int32_t MergeIcons(tTransferMerge& merge) {
  const bool selected = merge.progress.Selected(kSectionIcons);
  int16_t count = 0;
  // An icon is three int32 values, 12 bytes.
  if (!merge.in.Count(count, 12)) return kUserDataDamaged;
  for (int32_t i = 0; i < count; ++i) {
    tIconRecord icon;
    if (!merge.in.Int32(icon.y) || !merge.in.Int32(icon.x) || !merge.in.Int32(icon.Symbol))
      return kUserDataDamaged;
    if (!selected) continue;
    int16_t position = 0;
    if (!IconIsStored(icon) && DataStorage.AddIcon(icon, position, true) != 0) return kUserDataStorageFailed;
    merge.progress.PostItem(kSectionIcons, i, count);
  }
  return kUserDataDone;
}

// A received trail keeps the style a new trail is given.
int32_t MergeSections(tTransferMerge& merge) {
  // The order must match SerialiseUserData: waypoints, routes, icons, trails. Nothing in the
  // buffer marks where a section begins, so a changed order would read one section's bytes as
  // another's.
  int32_t result = MergeWaypoints(merge);
  if (result != kUserDataDone) return result;
  if ((result = userdata_sections::ReadRouteSection(merge.in, merge.progress)) != kUserDataDone)
    return result;
  if ((result = MergeIcons(merge)) != kUserDataDone) return result;
  return userdata_sections::ReadTrailSection(merge.in, merge.progress, false);
}

}  // namespace

int32_t SerialiseUserData(tUserDataBuffer& request, tMailAddress requester) {
  // Reset before anything can fail, so a refused pack leaves no earlier buffer or length in the
  // request.
  request.Sections = kAllSections;
  request.ByteCount = 0;
  request.Buffer.Clear();
  tRef<uint8_t> buffer;
  if (!buffer.Create(kTransferBufferSize)) return kUserDataNoBuffer;
  const tUserDataProgress progress(kAllSections, true, requester);
  tTransferWriter out(buffer.Get(), kTransferBufferSize);
  out.Int32(kTransferVersion);
  userdata_sections::WriteWaypointSection(out, progress);
  userdata_sections::WriteRouteSection(out, progress);
  userdata_sections::WriteIconSection(out, progress);
  userdata_sections::WriteTrailSection(out, progress);
  // Data that outgrow the buffer are refused whole: a cut buffer would
  // merge as damaged on the other unit.
  if (out.Full()) return kUserDataNoBuffer;
  // Handed over only now that every section has fitted.
  request.Buffer = buffer;
  request.ByteCount = out.Used();
  return kUserDataDone;
}

int32_t DeserialiseUserData(tUserDataBuffer& request, int32_t flags, tMailAddress requester) {
  // No buffer is larger than a transfer buffer; a length past it lies.
  const bool lies = request.ByteCount < 0 || request.ByteCount > kTransferBufferSize;
  // A length of 0 makes the version read below fail, so a missing buffer and a false length both
  // end as kUserDataDamaged.
  const int32_t length = request.Buffer.IsEmpty() || lies ? 0 : request.ByteCount;
  tTransferReader in(request.Buffer.Get(), length);
  const tUserDataProgress progress(flags, false, requester);
  tTransferMerge merge{in, progress};
  // The version is written as an int32; its first two bytes decide.
  int16_t version = 0;
  int32_t result = kUserDataDamaged;
  // Version 3 arrives as 03 00 00 00: Int16 takes the first two bytes, and Skip passes the other
  // two so that the waypoint count is read next.
  if (in.Int16(version) && version == kTransferVersion && in.Skip(2)) result = MergeSections(merge);
  // Released whatever the result, but only after the merge, since the reader points straight into
  // this buffer.
  request.Buffer.Clear();
  request.ByteCount = 0;
  return result;
}
