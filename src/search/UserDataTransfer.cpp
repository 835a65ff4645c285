/*
 * Compares stored waypoints, routes and trails to detect duplicates, converts a waypoint to and
 * from a packed byte form, and posts progress as one overall percentage. The duplicate tests walk
 * the stored lists by position, turn each position into a slot and compare the cheap properties
 * before the legs or points. Packing and unpacking must keep the same field order, as the bytes
 * carry no tags. Nothing here holds state between calls; stored data is reached through
 * DataStorage.
 */
#include "search/UserDataTransfer.h"

#include <cstring>
#include <utility>

#include "kernel/MailboxTable.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr int32_t kProgressWait = 1000;
constexpr int32_t kTrailCompareChunk = 200;
// Seven 32-bit words, two of them text lengths, and the 16-bit kind: 7 * 4 + 2 = 30.
constexpr int32_t kPackedFixedBytes = 30;

void PutInt32(uint8_t*& p, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // Lowest byte first, whatever the processor's own order: 0x01020304 is written as 04 03 02 01.
  // The caller's pointer moves on by four.
  for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}

void PutText(uint8_t*& p, const tString& text) {
  PutInt32(p, text.Length());
  // Only the low byte of a unit survives, so 0x0141 comes back as 0x41.
  for (int32_t i = 0; i < text.Length(); ++i) *p++ = static_cast<uint8_t>(text.CodeAt(i));
}

// Reads the packed form field by field, each checked against what is left.
class tPackedReader {
public:
  tPackedReader(const uint8_t* data, int32_t available) : p_(data), left_(available < 0 ? 0 : available) {}
  bool Int32(int32_t& value) {
    if (left_ < 4) return false;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
    value = static_cast<int32_t>(v);
    Skip(4);
    return true;
  }
  bool Int16(int16_t& value) {
    if (left_ < 2) return false;
    value = static_cast<int16_t>(p_[0] | (p_[1] << 8));
    Skip(2);
    return true;
  }
  bool Text(tString& text) {
    int32_t length = 0;
    // The length is tested against what remains after its own four bytes, before any text is read.
    // On failure the length word is already consumed, so the caller must give up on the whole
    // record.
    if (!Int32(length) || length < 0 || length > left_) return false;
    text = tString::FromBytes(p_, length);
    Skip(length);
    return true;
  }
  const uint8_t* Position() const { return p_; }

private:
  void Skip(int32_t n) {
    p_ += n;
    left_ -= n;
  }
  const uint8_t* p_;
  int32_t left_;
};

template <class tUpdate>
void PostProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection, tMailAddress requester) {
  tRef<tUpdate> update = tRef<tUpdate>::New(SectionProgress(sections, sectionIndex, percentOfSection));
  // Without memory the notice is simply dropped, and the save or load goes on.
  if (!update) return;
  MailboxTable.Send(requester, tMessageRef(std::move(update)), kProgressWait);
}

// The caller passes the name, leg count and flag of route a, so they are read once for all
// comparisons. Any failed read counts as a difference.
bool RoutesEqual(int32_t a, int32_t b, const tString& name, int16_t legs, uint8_t flag) {
  tString otherName;
  int16_t otherLegs = 0;
  uint8_t otherFlag = 0;
  if (DataStorage.GetRouteName(b, otherName) != 0 || !otherName.Equals(name)) return false;
  if (DataStorage.GetRouteLegCount(b, otherLegs) != 0 || otherLegs != legs) return false;
  if (DataStorage.GetRouteFlag(b, otherFlag) != 0 || otherFlag != flag) return false;
  for (int32_t leg = 0; leg < legs; ++leg) {
    int16_t slotA = -1;
    int16_t slotB = -1;
    tWaypointRecord recordA;
    tWaypointRecord recordB;
    if (DataStorage.GetRouteLeg(a, leg, slotA) != 0 || DataStorage.GetRouteLeg(b, leg, slotB) != 0)
      return false;
    if (DataStorage.GetWaypoint(slotA, recordA) != 0 || DataStorage.GetWaypoint(slotB, recordB) != 0)
      return false;
    // Two routes may use different slots for the same place, so the records decide; with no legs,
    // the name and flag alone make the routes equal.
    if (!recordA.Equals(recordB)) return false;
  }
  return true;
}

bool TrailPointsEqual(int32_t a, int32_t b, int32_t count) {
  tTrailPoints pointsA;
  tTrailPoints pointsB;
  for (int32_t first = 0; first < count; first += kTrailCompareChunk) {
    // The last piece is cut to what remains: 450 points are read as 200, 200 and 50.
    const int32_t n = count - first < kTrailCompareChunk ? count - first : kTrailCompareChunk;
    if (DataStorage.GetTrailPoints(a, first, n, pointsA) != 0) return false;
    if (DataStorage.GetTrailPoints(b, first, n, pointsB) != 0) return false;
    if (!pointsA.Equals(pointsB)) return false;
  }
  return true;
}

}  // namespace

bool FindMatchingWaypoint(const tWaypointRecord& record, int16_t& slot) {
  int16_t count = 0;
  DataStorage.GetWaypointCount(count);
  tWaypointRecord stored;
  for (int32_t position = 0; position < count; ++position) {
    int16_t candidate = -1;
    // A position without a slot ends the search, while a slot that cannot be read is only skipped.
    // The caller's slot is written only on a match.
    if (DataStorage.GetWaypointSlot(position, candidate) != 0) break;
    if (DataStorage.GetWaypoint(candidate, stored) != 0) continue;
    if (stored.Equals(record)) {
      slot = candidate;
      return true;
    }
  }
  return false;
}

bool IsDuplicateRoute(int32_t routeSlot) {
  tString name;
  int16_t legs = 0;
  uint8_t flag = 0;
  if (DataStorage.GetRouteName(routeSlot, name) != 0 || DataStorage.GetRouteLegCount(routeSlot, legs) != 0 ||
      DataStorage.GetRouteFlag(routeSlot, flag) != 0)
    return false;
  int16_t count = 0;
  DataStorage.GetRouteCount(count);
  for (int32_t position = 0; position < count; ++position) {
    int16_t other = -1;
    if (DataStorage.GetRouteSlot(position, other) != 0) break;
    // The route is in the list itself and would otherwise match itself.
    if (other != routeSlot && RoutesEqual(routeSlot, other, name, legs, flag)) return true;
  }
  return false;
}

bool IsDuplicateTrail(int32_t trailSlot) {
  tString name;
  uint8_t flag = 0;
  int16_t points = 0;
  int16_t limit = 0;
  if (DataStorage.GetTrailName(trailSlot, name) != 0 || DataStorage.GetTrailFlag(trailSlot, flag) != 0 ||
      DataStorage.GetTrailPointCount(trailSlot, points) != 0 ||
      DataStorage.GetTrailPointLimit(trailSlot, limit) != 0)
    return false;
  int16_t count = 0;
  DataStorage.GetTrailCount(count);
  for (int32_t position = 0; position < count; ++position) {
    int16_t other = -1;
    if (DataStorage.GetTrailSlot(position, other) != 0) break;
    if (other == trailSlot) continue;
    tString otherName;
    uint8_t otherFlag = 0;
    int16_t otherPoints = 0;
    int16_t otherLimit = 0;
    if (DataStorage.GetTrailName(other, otherName) != 0 || !otherName.Equals(name)) continue;
    if (DataStorage.GetTrailFlag(other, otherFlag) != 0 || otherFlag != flag) continue;
    if (DataStorage.GetTrailPointCount(other, otherPoints) != 0 || otherPoints != points) continue;
    if (DataStorage.GetTrailPointLimit(other, otherLimit) != 0 || otherLimit != limit) continue;
    // The points come last because they take repeated reads; by now both trails are known to have
    // the same number of them.
    if (TrailPointsEqual(trailSlot, other, points)) return true;
  }
  return false;
}

int32_t PackedWaypointSize(const tWaypointRecord& record) {
  return kPackedFixedBytes + record.Name.Length() + record.Comment.Length();
}

int32_t PackWaypointForTransfer(uint8_t* destination, int32_t room, const tWaypointRecord& record) {
  const int32_t size = PackedWaypointSize(record);
  // The full size is tested before the first byte is written, so a waypoint that does not fit
  // leaves the buffer untouched. A four-unit name without a comment needs 34 bytes.
  if (destination == nullptr || size > room) return 0;
  uint8_t* p = destination;
  PutInt32(p, record.Position.y);
  PutInt32(p, record.Position.x);
  PutInt32(p, record.Elevation);
  PutText(p, record.Name);
  PutText(p, record.Comment);
  PutInt32(p, record.CreationTime);
  PutInt32(p, record.Symbol);
  *p++ = static_cast<uint8_t>(record.Kind);
  *p++ = static_cast<uint8_t>(static_cast<uint32_t>(record.Kind) >> 8);
  return size;
}

int32_t UnpackWaypointFromTransfer(const uint8_t* source, int32_t available, tWaypointRecord& record) {
  if (source == nullptr) return 0;
  tPackedReader in(source, available);
  tWaypointRecord read;
  // The whole record is replaced on success, so the depth, which the bytes do not hold, is copied
  // over first.
  read.Depth = record.Depth;
  int16_t kind = 0;
  // The reads run from left to right and stop at the first failure, so this order must mirror
  // PackWaypointForTransfer. Working on a local copy keeps the caller's record whole when one
  // fails.
  if (!in.Int32(read.Position.y) || !in.Int32(read.Position.x) || !in.Int32(read.Elevation) ||
      !in.Text(read.Name) || !in.Text(read.Comment) || !in.Int32(read.CreationTime) ||
      !in.Int32(read.Symbol) || !in.Int16(kind))
    return 0;
  read.Kind = kind;
  record = read;
  // A complete waypoint takes at least 30 bytes, so 0 can only mean failure.
  return static_cast<int32_t>(in.Position() - source);
}

int16_t SectionProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection) {
  const int16_t count = static_cast<int16_t>(sections);
  // A count of zero or less gives 0 instead of a division by zero.
  if (count <= 0) return 0;
  // The section index counts from 0: halfway through the third of four sections gives (50 + 200) /
  // 4 = 62, and the end of the last gives (100 + 300) / 4 = 100.
  return static_cast<int16_t>(
      (static_cast<int16_t>(percentOfSection) + static_cast<int16_t>(sectionIndex) * 100) / count);
}

void PostSaveProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection,
                      tMailAddress requester) {
  PostProgress<tMsgDRSaveUserDataUpdate>(sections, sectionIndex, percentOfSection, requester);
}

void PostLoadProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection,
                      tMailAddress requester) {
  PostProgress<tMsgDRLoadUserDataUpdate>(sections, sectionIndex, percentOfSection, requester);
}
