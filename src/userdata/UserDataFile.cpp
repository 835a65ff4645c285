// The ".usr" user-data file: its writer and its merging reader.

#include <cstring>

#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "search/UserDataTransfer.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "userdata/UserDataFormat.h"
#include "userdata/UserDataProgress.h"
#include "userdata/UserDataSections.h"

namespace {

constexpr int32_t kMaxFileText = 1024;
constexpr uint16_t kImportedTrailStyleWord = 0xFFFF;
constexpr uint8_t kImportedTrailStyleByte = 13;
// Bytes of the smallest entries, which every count is tested against: a
// waypoint record with empty texts (version 2, 3), a route header, an icon,
// a trail header and one chunk point.
constexpr int32_t kLeastRecordBytes2 = 30;
constexpr int32_t kLeastRecordBytes3 = 34;
constexpr int32_t kLeastRouteBytes = 7;
constexpr int32_t kIconBytes = 12;
constexpr int32_t kLeastTrailBytes = 9;

// The file's primitives, each refused when the stream has too few bytes
// left, so that a cut or lying file ends the read instead of running past.
class tUsrFileReader {
public:
  explicit tUsrFileReader(tSerialize& stream) : stream_(stream) {}
  bool Has(int64_t n) const { return n >= 0 && stream_.BytesLeft() >= n; }
  bool Int16(int16_t& value) { return Has(2) && (stream_.ReadInt16(value), true); }
  bool Int32(int32_t& value) { return Has(4) && (stream_.ReadInt32(value), true); }
  bool Float(float& value) { return Has(4) && (stream_.ReadFloat(value), true); }
  bool Byte(uint8_t& value) { return Has(1) && (stream_.ReadUInt8(value), true); }
  // A count outside 0..1024 reads as an empty text and takes no text bytes.
  bool Text(tString& text) {
    int32_t count = 0;
    if (!Int32(count)) return false;
    text.Clear();
    if (count <= 0 || count > kMaxFileText) return true;
    if (!Has(count)) return false;
    char bytes[kMaxFileText];
    if (stream_.ReadBytes(bytes, count) != count) return false;
    text.AssignCString(bytes, count);
    return true;
  }
  bool Waypoint(tWaypointRecord& record, int32_t version) {
    tWaypointRecord read;
    int16_t kind = 0;
    if (!Int32(read.Position.y) || !Int32(read.Position.x) || !Int32(read.Elevation) || !Text(read.Name) ||
        !Text(read.Comment) || !Int32(read.CreationTime) || !Int32(read.Symbol) || !Int16(kind))
      return false;
    read.Kind = kind;
    if (version == 3) {
      if (!Float(read.Depth)) return false;
      read.Depth = SanitiseDepth(read.Depth);
    } else {
      read.Depth = kNoDepth;
    }
    record = read;
    return true;
  }
  // A count that cannot be negative, whose entries of at least least bytes
  // each must all be there.
  bool Count(int16_t& count, int32_t least) {
    return Int16(count) && count >= 0 && Has(int64_t{count} * least);
  }

private:
  tSerialize& stream_;
};

using userdata_sections::StoreWaypointOnce;

// --- Writing ----------------------------------------------------------------

void WriteWaypoints(int32_t version, tSerialize& stream, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionWaypoints)) DataStorage.GetWaypointCount(count);
  stream.WriteInt16(count);
  tWaypointRecord record;
  for (int32_t i = 0; i < count; ++i) {
    int16_t slot = 0;
    DataStorage.GetWaypointSlot(i, slot);
    DataStorage.GetWaypoint(slot, record);
    stream.WriteInt16(slot);
    WriteWaypointRecord(stream, record, version);
    progress.PostItem(kSectionWaypoints, i, count);
  }
}

void WriteRoutes(int32_t version, tSerialize& stream, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionRoutes)) DataStorage.GetRouteCount(count);
  stream.WriteInt16(count);
  for (int32_t r = 0; r < count; ++r) {
    int16_t slot = 0;
    tString name;
    int16_t legs = 0;
    uint8_t flag = 0;
    DataStorage.GetRouteSlot(r, slot);
    DataStorage.GetRouteName(slot, name);
    DataStorage.GetRouteLegCount(slot, legs);
    DataStorage.GetRouteFlag(slot, flag);
    stream.WriteString(name).WriteInt16(legs).WriteUInt8(flag);
    for (int32_t j = 0; j < legs; ++j) {
      int16_t waypoint = 0;
      tWaypointRecord record;
      DataStorage.GetRouteLeg(slot, j, waypoint);
      DataStorage.GetWaypoint(waypoint, record);
      WriteWaypointRecord(stream, record, version);
      progress.PostPart(kSectionRoutes, j, legs, r, count);
    }
  }
}

void WriteIcons(tSerialize& stream, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionIcons)) DataStorage.GetIconCount(count);
  stream.WriteInt16(count);
  for (int32_t i = 0; i < count; ++i) {
    tIconRecord icon;
    DataStorage.GetIcon(i, icon.y, icon.x, icon.Symbol);
    WriteIconRecord(stream, icon);
    progress.PostItem(kSectionIcons, i, count);
  }
}

void WriteTrails(tSerialize& stream, const tUserDataProgress& progress) {
  int16_t count = 0;
  if (progress.Selected(kSectionTrails)) DataStorage.GetTrailCount(count);
  stream.WriteInt16(count);
  tTrailPoints batch;
  for (int32_t t = 0; t < count; ++t) {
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
    stream.WriteString(name).WriteUInt8(flag).WriteInt16(points).WriteInt16(limit);
    for (int32_t first = 0; first < points; first += kTrailChunkPoints) {
      const int32_t n = points - first < kTrailChunkPoints ? points - first : kTrailChunkPoints;
      DataStorage.GetTrailPoints(slot, first, n, batch);
      WriteTrailPoints(stream, batch);
      progress.PostPart(kSectionTrails, first, points, t, count);
    }
  }
}

// --- Reading ----------------------------------------------------------------

struct tUsrRead {
  tUsrFileReader& in;
  int32_t version;
  const tUserDataProgress& progress;
};

int32_t ReadWaypoints(tUsrRead& read) {
  const bool selected = read.progress.Selected(kSectionWaypoints);
  int16_t count = 0;
  const int32_t least = 2 + (read.version == 3 ? kLeastRecordBytes3 : kLeastRecordBytes2);
  if (!read.in.Count(count, least)) return kUserDataDamaged;
  tWaypointRecord record;
  for (int32_t i = 0; i < count; ++i) {
    int16_t ignored = 0;
    if (!read.in.Int16(ignored) || !read.in.Waypoint(record, read.version)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot)) return kUserDataStorageFailed;
    read.progress.PostItem(kSectionWaypoints, i, count);
  }
  return kUserDataDone;
}

int32_t ReadRoute(tUsrRead& read, int32_t r, int32_t routes) {
  const bool selected = read.progress.Selected(kSectionRoutes);
  tString name;
  int16_t legs = 0;
  uint8_t flag = 0;
  const int32_t least = read.version == 3 ? kLeastRecordBytes3 : kLeastRecordBytes2;
  if (!read.in.Text(name) || !read.in.Count(legs, 1) || !read.in.Byte(flag) ||
      !read.in.Has(int64_t{legs} * least))
    return kUserDataDamaged;
  int16_t route = -1;
  if (selected && (DataStorage.AddRoute(0, route) != 0 || DataStorage.SetRouteName(route, name) != 0 ||
                   DataStorage.SetRouteFlag(route, flag) != 0))
    return kUserDataStorageFailed;
  tWaypointRecord record;
  for (int32_t j = 0; j < legs; ++j) {
    if (!read.in.Waypoint(record, read.version)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot) || DataStorage.InsertRouteLeg(route, j, slot) != 0)
      return kUserDataStorageFailed;
    read.progress.PostPart(kSectionRoutes, j, legs, r, routes);
  }
  return selected ? userdata_sections::KeepRouteOnce(route) : kUserDataDone;
}

int32_t ReadRoutes(tUsrRead& read) {
  int16_t count = 0;
  if (!read.in.Count(count, kLeastRouteBytes)) return kUserDataDamaged;
  for (int32_t r = 0; r < count; ++r) {
    const int32_t result = ReadRoute(read, r, count);
    if (result != kUserDataDone) return result;
  }
  return kUserDataDone;
}

// A converted icon is a waypoint named "(iconN)", N counting the icons of
// this read.
int32_t ReadIcons(tUsrRead& read) {
  const bool selected = read.progress.Selected(kSectionIcons);
  int16_t count = 0;
  if (!read.in.Count(count, kIconBytes)) return kUserDataDamaged;
  for (int32_t i = 0; i < count; ++i) {
    tIconRecord icon;
    if (!read.in.Int32(icon.y) || !read.in.Int32(icon.x) || !read.in.Int32(icon.Symbol))
      return kUserDataDamaged;
    if (!selected) continue;
    tWaypointRecord record;
    record.Position = {icon.y, icon.x};
    record.Symbol = icon.Symbol;
    record.Kind = 0;
    record.CreationTime = WaypointCreationTimeNow();
    record.Name = tString("(icon");
    record.Name.AppendNumber(i);
    record.Name.AppendChar(')');
    record.Elevation = 0;
    record.Depth = kNoDepth;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot)) return kUserDataStorageFailed;
    read.progress.PostItem(kSectionIcons, i, count);
  }
  return kUserDataDone;
}

int32_t ReadTrail(tUsrRead& read, int32_t t, int32_t trails, tTrailPoints& batch) {
  const bool selected = read.progress.Selected(kSectionTrails);
  tString name;
  uint8_t flag = 0;
  int16_t points = 0;
  int16_t limit = 0;
  if (!read.in.Text(name) || !read.in.Byte(flag) || !read.in.Int16(points) || !read.in.Int16(limit))
    return kUserDataDamaged;
  int16_t trail = -1;
  if (selected &&
      (DataStorage.AddTrail(trail) != 0 || DataStorage.SetTrailName(trail, name) != 0 ||
       DataStorage.SetTrailFlag(trail, flag) != 0 || DataStorage.SetTrailPointLimit(trail, limit) != 0 ||
       DataStorage.SetTrailStyle(trail, kImportedTrailStyleWord, kImportedTrailStyleByte) != 0))
    return kUserDataStorageFailed;
  return userdata_sections::ReadTrailPoints(read.in, read.progress, selected, trail, points, t, trails,
                                            batch);
}

int32_t ReadTrails(tUsrRead& read) {
  int16_t count = 0;
  if (!read.in.Count(count, kLeastTrailBytes)) return kUserDataDamaged;
  tTrailPoints batch;
  for (int32_t t = 0; t < count; ++t) {
    const int32_t result = ReadTrail(read, t, count, batch);
    if (result != kUserDataDone) return result;
  }
  return kUserDataDone;
}

}  // namespace

int32_t WriteUserData(int32_t flags, int32_t version, tSerialize& stream, tMailAddress requester) {
  const tUserDataProgress progress(flags, true, requester);
  stream.WriteInt16(static_cast<int16_t>(version)).WriteInt16(0);
  WriteWaypoints(version, stream, progress);
  WriteRoutes(version, stream, progress);
  WriteIcons(stream, progress);
  WriteTrails(stream, progress);
  return kUserDataDone;
}

int32_t ReadUserData(int32_t flags, tSerialize& stream, tMailAddress requester) {
  tUsrFileReader in(stream);
  const tUserDataProgress progress(flags, false, requester);
  int16_t version = 0;
  int16_t ignored = 0;
  // Only versions 2 and 3 have a waypoint layout.
  if (!in.Int16(version) || (version != 2 && version != 3) || !in.Int16(ignored)) return kUserDataDamaged;
  tUsrRead read{in, version, progress};
  for (int32_t (*section)(tUsrRead&) : {ReadWaypoints, ReadRoutes, ReadIcons, ReadTrails}) {
    const int32_t result = section(read);
    if (result != kUserDataDone) return result;
  }
  return kUserDataDone;
}
