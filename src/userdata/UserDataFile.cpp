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
// Bytes of the smallest entries, which every count is tested against: a
// waypoint record with empty texts (version 2, 3) and an icon.
constexpr int32_t kLeastRecordBytes2 = 30;
constexpr int32_t kLeastRecordBytes3 = 34;
constexpr int32_t kIconBytes = 12;

// The file's primitives, each refused when the stream has too few bytes
// left, so that a cut or lying file ends the read instead of running past.
class tUsrFileReader {
public:
  explicit tUsrFileReader(tSerialize& stream) : stream_(stream) {}
  // The file's version sets the waypoint record's layout.
  void SetVersion(int32_t version) { version_ = version; }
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
  int32_t LeastWaypointBytes() const { return version_ == 3 ? kLeastRecordBytes3 : kLeastRecordBytes2; }
  bool Waypoint(tWaypointRecord& record) {
    tWaypointRecord read;
    int16_t kind = 0;
    if (!Int32(read.Position.y) || !Int32(read.Position.x) || !Int32(read.Elevation) || !Text(read.Name) ||
        !Text(read.Comment) || !Int32(read.CreationTime) || !Int32(read.Symbol) || !Int16(kind))
      return false;
    read.Kind = kind;
    if (version_ == 3) {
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
  int32_t version_ = 3;
};

using userdata_sections::StoreWaypointOnce;

// --- Writing ----------------------------------------------------------------

// The file's byte forms: texts in UTF-8, flags as stored, waypoints in the
// version asked for.
class tUsrFileWriter {
public:
  tUsrFileWriter(tSerialize& stream, int32_t version) : stream_(stream), version_(version) {}
  void Int16(int16_t value) { stream_.WriteInt16(value); }
  void Text(const tString& text) { stream_.WriteString(text); }
  void Flag(uint8_t flag) { stream_.WriteUInt8(flag); }
  void Waypoint(const tWaypointRecord& record) { WriteWaypointRecord(stream_, record, version_); }
  void Icon(const tIconRecord& icon) { WriteIconRecord(stream_, icon); }
  void Chunk(const tTrailPoints& batch) { WriteTrailPoints(stream_, batch); }
  bool Full() const { return false; }

private:
  tSerialize& stream_;
  int32_t version_;
};

// --- Reading ----------------------------------------------------------------

struct tUsrRead {
  tUsrFileReader& in;
  const tUserDataProgress& progress;
};

int32_t ReadWaypoints(tUsrRead& read) {
  const bool selected = read.progress.Selected(kSectionWaypoints);
  int16_t count = 0;
  if (!read.in.Count(count, 2 + read.in.LeastWaypointBytes())) return kUserDataDamaged;
  tWaypointRecord record;
  for (int32_t i = 0; i < count; ++i) {
    int16_t ignored = 0;
    if (!read.in.Int16(ignored) || !read.in.Waypoint(record)) return kUserDataDamaged;
    if (!selected) continue;
    int16_t slot = 0;
    if (!StoreWaypointOnce(record, slot)) return kUserDataStorageFailed;
    read.progress.PostItem(kSectionWaypoints, i, count);
  }
  return kUserDataDone;
}

int32_t ReadRoutes(tUsrRead& read) { return userdata_sections::ReadRouteSection(read.in, read.progress); }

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

// A trail read from a file takes the default style: the file does not
// carry one.
int32_t ReadTrails(tUsrRead& read) {
  return userdata_sections::ReadTrailSection(read.in, read.progress, true);
}

}  // namespace

int32_t WriteUserData(int32_t flags, int32_t version, tSerialize& stream, tMailAddress requester) {
  const tUserDataProgress progress(flags, true, requester);
  stream.WriteInt16(static_cast<int16_t>(version)).WriteInt16(0);
  tUsrFileWriter out(stream, version);
  userdata_sections::WriteWaypointSection(out, progress);
  userdata_sections::WriteRouteSection(out, progress);
  userdata_sections::WriteIconSection(out, progress);
  userdata_sections::WriteTrailSection(out, progress);
  return kUserDataDone;
}

int32_t ReadUserData(int32_t flags, tSerialize& stream, tMailAddress requester) {
  tUsrFileReader in(stream);
  const tUserDataProgress progress(flags, false, requester);
  int16_t version = 0;
  int16_t ignored = 0;
  // Only versions 2 and 3 have a waypoint layout.
  if (!in.Int16(version) || (version != 2 && version != 3) || !in.Int16(ignored)) return kUserDataDamaged;
  in.SetVersion(version);
  tUsrRead read{in, progress};
  for (int32_t (*section)(tUsrRead&) : {ReadWaypoints, ReadRoutes, ReadIcons, ReadTrails}) {
    const int32_t result = section(read);
    if (result != kUserDataDone) return result;
  }
  return kUserDataDone;
}
