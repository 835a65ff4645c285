#pragma once
// The user-data tests' shared pieces: a started store on a file of its own,
// bytes of ".usr" files and transfer buffers written by hand, and the
// stored waypoints, routes and trails read back as plain values.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/datastorage/UserDataRestartSupport.h"
#include "storage/store/StoreTestSupport.h"

// Little-endian bytes, appended field by field.
class tBytes {
public:
  tBytes& I16(int32_t v) { return Raw(static_cast<uint32_t>(v), 2); }
  tBytes& I32(int32_t v) { return Raw(static_cast<uint32_t>(v), 4); }
  tBytes& U8(int32_t v) { return Raw(static_cast<uint32_t>(v), 1); }
  tBytes& F32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    return Raw(bits, 4);
  }
  // A file text: int32 byte count and the bytes.
  tBytes& Str(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // A ".usr" waypoint record; depth only for version 3.
  tBytes& Waypoint(int32_t version, int32_t y, int32_t x, const std::string& name,
                   const std::string& comment = "", float depth = 12.5f, int32_t elevation = 7,
                   int32_t time = 1000, int32_t symbol = 10000, int32_t kind = 0) {
    I32(y).I32(x).I32(elevation).Str(name).Str(comment).I32(time).I32(symbol).I16(kind);
    if (version == 3) F32(depth);
    return *this;
  }
  tBytes& Append(const tBytes& other) {
    bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
    return *this;
  }
  std::vector<uint8_t> bytes;

private:
  tBytes& Raw(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
};

// A read stream over exactly the bytes given, in a heap block of that size,
// so that a read past the end is caught by the address sanitizer as well.
class tExactStream {
public:
  explicit tExactStream(const std::vector<uint8_t>& bytes)
      : copy_(new uint8_t[bytes.empty() ? 1 : bytes.size()]), stream_() {
    if (!bytes.empty()) std::memcpy(copy_, bytes.data(), bytes.size());
    stream_.SetBuffer(copy_, static_cast<int32_t>(bytes.size()));
  }
  ~tExactStream() { delete[] copy_; }
  tExactStream(const tExactStream&) = delete;
  tExactStream& operator=(const tExactStream&) = delete;
  tSerialize& Stream() { return stream_; }

private:
  uint8_t* copy_;
  tReadStream stream_;
};

// A write stream into memory that grows as it is written.
class tGrowingStream : public tSerialize {
public:
  bool Refill(uint8_t* endFlag) override {
    if (endFlag) *endFlag = 1;
    return false;
  }
  bool Flush() override {
    const size_t size = block_.empty() ? 4096 : block_.size() * 2;
    std::vector<uint8_t> grown(size);
    if (!block_.empty()) std::memcpy(grown.data(), block_.data(), block_.size());
    block_.swap(grown);
    ResetBuffer(block_.data(), static_cast<int32_t>(block_.size()));
    return true;
  }
  std::vector<uint8_t> Bytes() const { return {block_.begin(), block_.begin() + WritePos}; }

private:
  std::vector<uint8_t> block_;
};

// A store started empty on a file of its own.
class UserDataStoreTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    DataStorage.Start();
  }
};

inline std::vector<tWaypointRecord> StoredWaypoints() {
  std::vector<tWaypointRecord> found;
  int16_t count = 0;
  DataStorage.GetWaypointCount(count);
  for (int32_t i = 0; i < count; ++i) {
    int16_t slot = -1;
    tWaypointRecord record;
    if (DataStorage.GetWaypointSlot(i, slot) == 0 && DataStorage.GetWaypoint(slot, record) == 0)
      found.push_back(record);
  }
  return found;
}

inline std::vector<std::string> StoredWaypointNames() {
  std::vector<std::string> names;
  for (const tWaypointRecord& record : StoredWaypoints()) names.push_back(Utf8(record.Name));
  return names;
}

inline int16_t RouteCount() {
  int16_t count = 0;
  DataStorage.GetRouteCount(count);
  return count;
}

inline int16_t TrailCount() {
  int16_t count = 0;
  DataStorage.GetTrailCount(count);
  return count;
}

inline int16_t SlotAt(int32_t position, bool trail = false) {
  int16_t slot = -1;
  if (trail)
    DataStorage.GetTrailSlot(position, slot);
  else
    DataStorage.GetRouteSlot(position, slot);
  return slot;
}

inline tWaypointRecord MakeWaypoint(const std::string& name, int32_t y = 100, int32_t x = 200,
                                    const std::string& comment = "") {
  tWaypointRecord record;
  record.Name = tString(name.c_str());
  record.Comment = tString(comment.c_str());
  record.Position = {y, x};
  record.Elevation = 7;
  record.Depth = 12.5f;
  record.CreationTime = 1000;
  record.Symbol = 10000;
  return record;
}

inline int16_t AddStoredWaypoint(const tWaypointRecord& record) {
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddWaypoint(record, slot), 0);
  return slot;
}

// A route of the given waypoint slots, named and flagged.
inline int16_t AddStoredRoute(const std::string& name, const std::vector<int16_t>& legs, uint8_t flag = 0) {
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddRoute(0, slot), 0);
  DataStorage.SetRouteName(slot, tString(name.c_str()));
  DataStorage.SetRouteFlag(slot, flag);
  for (size_t i = 0; i < legs.size(); ++i) DataStorage.InsertRouteLeg(slot, static_cast<int32_t>(i), legs[i]);
  return slot;
}

// A trail of n points on a line, a segment starting at every point in starts.
inline int16_t AddStoredTrail(const std::string& name, int32_t n, const std::vector<int32_t>& starts = {0}) {
  int16_t slot = -1;
  EXPECT_EQ(DataStorage.AddTrail(slot), 0);
  DataStorage.SetTrailName(slot, tString(name.c_str()));
  DataStorage.SetTrailFlag(slot, 1);
  DataStorage.SetTrailPointLimit(slot, kMaxTrailPoints);
  for (int32_t first = 0; first < n; first += 200) {
    const int32_t count = n - first < 200 ? n - first : 200;
    tTrailPoints batch;
    batch.SetCount(count);
    for (int32_t i = 0; i < count; ++i) {
      batch.PointAt(i) = {1000 + first + i, -2000 - (first + i)};
      bool start = false;
      for (int32_t s : starts) start = start || s == first + i;
      batch.SetConnected(i, !start);
    }
    EXPECT_EQ(DataStorage.AddTrailPoints(slot, batch), 0);
  }
  return slot;
}

// Points of a stored trail as (y, x, connected).
struct tTrailPoint {
  int32_t y, x;
  bool connected;
  bool operator==(const tTrailPoint&) const = default;
};
inline std::vector<tTrailPoint> TrailPointsOf(int16_t slot) {
  int16_t count = 0;
  DataStorage.GetTrailPointCount(slot, count);
  tTrailPoints batch;
  std::vector<tTrailPoint> points;
  if (count > 0 && DataStorage.GetTrailPoints(slot, 0, count, batch) == 0)
    for (int32_t i = 0; i < batch.GetCount(); ++i)
      points.push_back({batch.PointAt(i).y, batch.PointAt(i).x, batch.IsConnected(i)});
  return points;
}
