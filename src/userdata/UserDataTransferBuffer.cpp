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

constexpr int32_t kTransferVersion = 3;
constexpr uint8_t kFlagSet = 0xFF;

// Appends to the buffer; once something does not fit, nothing more is
// written and the pack is refused.
class tTransferWriter {
public:
  tTransferWriter(uint8_t* data, int32_t capacity) : data_(data), capacity_(capacity) {}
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
    Int32(text.Length());
    if (uint8_t* p = Room(text.Length()))
      for (int32_t i = 0; i < text.Length(); ++i) p[i] = static_cast<uint8_t>(text.CodeAt(i));
  }
  void Waypoint(const tWaypointRecord& record) {
    const int32_t size = PackedWaypointSize(record);
    if (uint8_t* p = Room(size)) PackWaypointForTransfer(p, size, record);
  }
  bool Overflowed() const { return overflow_; }
  int32_t Used() const { return used_; }

private:
  uint8_t* data_;
  int32_t capacity_;
  int32_t used_ = 0;
  bool overflow_ = false;
};

// Reads the buffer; every read is bounded by the bytes received.
class tTransferReader {
public:
  tTransferReader(const uint8_t* data, int32_t length) : data_(data), length_(data ? length : 0) {}
  bool Has(int64_t n) const { return n >= 0 && length_ - at_ >= n; }
  bool Int16(int16_t& value) {
    if (!Has(2)) return false;
    value = static_cast<int16_t>(data_[at_] | (data_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool Int32(int32_t& value) {
    if (!Has(4)) return false;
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
    if (!Int32(length) || length < 0 || !Has(length)) return false;
    text = tString::FromBytes(data_ + at_, length);
    at_ += length;
    return true;
  }
  bool Waypoint(tWaypointRecord& record) {
    const int32_t used = UnpackWaypointFromTransfer(data_ + at_, length_ - at_, record);
    at_ += used;
    return used > 0;
  }
  bool Skip(int32_t n) {
    if (!Has(n)) return false;
    at_ += n;
    return true;
  }
  bool Count(int16_t& count, int32_t least) {
    return Int16(count) && count >= 0 && Has(int64_t{count} * least);
  }

private:
  const uint8_t* data_;
  int32_t length_;
  int32_t at_ = 0;
};

constexpr int32_t kLeastPackedWaypoint = 30;

using userdata_sections::StoreWaypointOnce;

// --- Packing ----------------------------------------------------------------

void PackWaypoints(tTransferWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  DataStorage.GetWaypointCount(count);
  out.Int16(count);
  tWaypointRecord record;
  for (int32_t i = 0; i < count && !out.Overflowed(); ++i) {
    int16_t slot = 0;
    DataStorage.GetWaypointSlot(i, slot);
    DataStorage.GetWaypoint(slot, record);
    out.Int16(slot);
    out.Waypoint(record);
    progress.PostItem(kSectionWaypoints, i, count);
  }
}

void PackRoutes(tTransferWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  DataStorage.GetRouteCount(count);
  out.Int16(count);
  for (int32_t r = 0; r < count && !out.Overflowed(); ++r) {
    int16_t slot = 0;
    tString name;
    int16_t legs = 0;
    uint8_t flag = 0;
    DataStorage.GetRouteSlot(r, slot);
    DataStorage.GetRouteName(slot, name);
    DataStorage.GetRouteLegCount(slot, legs);
    DataStorage.GetRouteFlag(slot, flag);
    out.Text(name);
    out.Int16(legs);
    out.Byte(flag != 0 ? kFlagSet : 0);
    for (int32_t j = 0; j < legs && !out.Overflowed(); ++j) {
      int16_t waypoint = 0;
      tWaypointRecord record;
      DataStorage.GetRouteLeg(slot, j, waypoint);
      DataStorage.GetWaypoint(waypoint, record);
      out.Waypoint(record);
      progress.PostPart(kSectionRoutes, j, legs, r, count);
    }
  }
}

void PackIcons(tTransferWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  DataStorage.GetIconCount(count);
  out.Int16(count);
  for (int32_t i = 0; i < count && !out.Overflowed(); ++i) {
    int32_t y = 0, x = 0, symbol = 0;
    DataStorage.GetIcon(i, y, x, symbol);
    out.Int32(y);
    out.Int32(x);
    out.Int32(symbol);
    progress.PostItem(kSectionIcons, i, count);
  }
}

void PackTrails(tTransferWriter& out, const tUserDataProgress& progress) {
  int16_t count = 0;
  DataStorage.GetTrailCount(count);
  out.Int16(count);
  tTrailPoints batch;
  for (int32_t t = 0; t < count && !out.Overflowed(); ++t) {
    int16_t slot = 0;
    tString name;
    uint8_t flag = 0;
    int16_t points = 0;
    int16_t limit = 0;
    DataStorage.GetTrailSlot(t, slot);
    DataStorage.GetTrailName(slot, name);
    DataStorage.GetTrailFlag(slot, flag);
    DataStorage.GetTrailPointCount(slot, points);
    DataStorage.GetTrailPointLimit(slot, limit);
    out.Text(name);
    out.Byte(flag != 0 ? kFlagSet : 0);
    out.Int16(points);
    out.Int16(limit);
    for (int32_t first = 0; first < points && !out.Overflowed(); first += kTrailChunkPoints) {
      const int32_t n = points - first < kTrailChunkPoints ? points - first : kTrailChunkPoints;
      DataStorage.GetTrailPoints(slot, first, n, batch);
      out.Int16(static_cast<int16_t>(batch.GetCount()));
      for (int32_t i = 0; i < batch.GetCount(); ++i) {
        out.Int32(batch.PointAt(i).y);
        out.Int32(batch.PointAt(i).x);
        out.Byte(batch.IsConnected(i) ? kFlagSet : 0);
      }
      progress.PostPart(kSectionTrails, first, points, t, count);
    }
  }
}

// --- Merging ----------------------------------------------------------------

struct tTransferMerge {
  tTransferReader& in;
  const tUserDataProgress& progress;
};

int32_t MergeWaypoints(tTransferMerge& merge) {
  const bool selected = merge.progress.Selected(kSectionWaypoints);
  int16_t count = 0;
  if (!merge.in.Count(count, 2 + kLeastPackedWaypoint)) return kUserDataDamaged;
  for (int32_t i = 0; i < count; ++i) {
    tWaypointRecord record;
    if (!merge.in.Skip(2) || !merge.in.Waypoint(record)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot)) return kUserDataStorageFailed;
    merge.progress.PostItem(kSectionWaypoints, i, count);
  }
  return kUserDataDone;
}

int32_t MergeRoute(tTransferMerge& merge, int32_t r, int32_t routes) {
  const bool selected = merge.progress.Selected(kSectionRoutes);
  tString name;
  int16_t legs = 0;
  uint8_t flag = 0;
  if (!merge.in.Text(name) || !merge.in.Count(legs, 1) || !merge.in.Byte(flag) ||
      !merge.in.Has(int64_t{legs} * kLeastPackedWaypoint))
    return kUserDataDamaged;
  int16_t route = -1;
  if (selected && (DataStorage.AddRoute(0, route) != 0 || DataStorage.SetRouteName(route, name) != 0 ||
                   DataStorage.SetRouteFlag(route, flag != 0 ? 1 : 0) != 0))
    return kUserDataStorageFailed;
  for (int32_t j = 0; j < legs; ++j) {
    tWaypointRecord record;
    if (!merge.in.Waypoint(record)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot) || DataStorage.InsertRouteLeg(route, j, slot) != 0)
      return kUserDataStorageFailed;
    merge.progress.PostPart(kSectionRoutes, j, legs, r, routes);
  }
  return selected ? userdata_sections::KeepRouteOnce(route) : kUserDataDone;
}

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

int32_t MergeTrail(tTransferMerge& merge, int32_t t, int32_t trails, tTrailPoints& batch) {
  const bool selected = merge.progress.Selected(kSectionTrails);
  tString name;
  uint8_t flag = 0;
  int16_t points = 0;
  int16_t limit = 0;
  if (!merge.in.Text(name) || !merge.in.Byte(flag) || !merge.in.Int16(points) || !merge.in.Int16(limit))
    return kUserDataDamaged;
  int16_t trail = -1;
  if (selected && (DataStorage.AddTrail(trail) != 0 || DataStorage.SetTrailName(trail, name) != 0 ||
                   DataStorage.SetTrailFlag(trail, flag != 0 ? 1 : 0) != 0 ||
                   DataStorage.SetTrailPointLimit(trail, limit) != 0))
    return kUserDataStorageFailed;
  return userdata_sections::ReadTrailPoints(merge.in, merge.progress, selected, trail, points, t, trails,
                                            batch);
}

int32_t MergeSections(tTransferMerge& merge) {
  int32_t result = MergeWaypoints(merge);
  if (result != kUserDataDone) return result;
  int16_t routes = 0;
  if (!merge.in.Count(routes, 7)) return kUserDataDamaged;
  for (int32_t r = 0; r < routes; ++r)
    if ((result = MergeRoute(merge, r, routes)) != kUserDataDone) return result;
  if ((result = MergeIcons(merge)) != kUserDataDone) return result;
  int16_t trails = 0;
  if (!merge.in.Count(trails, 9)) return kUserDataDamaged;
  tTrailPoints batch;
  for (int32_t t = 0; t < trails; ++t)
    if ((result = MergeTrail(merge, t, trails, batch)) != kUserDataDone) return result;
  return kUserDataDone;
}

}  // namespace

int32_t SerialiseUserData(tUserDataBuffer& request, tMailAddress requester) {
  request.Sections = kAllSections;
  request.ByteCount = 0;
  request.Buffer.Clear();
  tRef<uint8_t> buffer;
  if (!buffer.Create(kTransferBufferSize)) return kUserDataNoBuffer;
  const tUserDataProgress progress(kAllSections, true, requester);
  tTransferWriter out(buffer.Get(), kTransferBufferSize);
  out.Int32(kTransferVersion);
  PackWaypoints(out, progress);
  PackRoutes(out, progress);
  PackIcons(out, progress);
  PackTrails(out, progress);
  // Data that outgrow the buffer are refused whole: a cut buffer would
  // merge as damaged on the other unit.
  if (out.Overflowed()) return kUserDataNoBuffer;
  request.Buffer = buffer;
  request.ByteCount = out.Used();
  return kUserDataDone;
}

int32_t DeserialiseUserData(tUserDataBuffer& request, int32_t flags, tMailAddress requester) {
  // No buffer is larger than a transfer buffer; a length past it lies.
  const bool lies = request.ByteCount < 0 || request.ByteCount > kTransferBufferSize;
  const int32_t length = request.Buffer.IsEmpty() || lies ? 0 : request.ByteCount;
  tTransferReader in(request.Buffer.Get(), length);
  const tUserDataProgress progress(flags, false, requester);
  tTransferMerge merge{in, progress};
  // The version is written as an int32; its first two bytes decide.
  int16_t version = 0;
  int32_t result = kUserDataDamaged;
  if (in.Int16(version) && version == kTransferVersion && in.Skip(2)) result = MergeSections(merge);
  request.Buffer.Clear();
  request.ByteCount = 0;
  return result;
}
