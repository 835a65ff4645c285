/*
 * Packs waypoints, icons, routes, trails, modes, settings objects and layer flags into store
 * records and parses them back. Each WriteStored function opens a record on the shared
 * PersistantStore, streams its fields in a fixed order and ends in Commit; it must not return in
 * between, because the store lock is held until then. The matching reader takes the same fields in
 * the same order and widths, so both sides have to change together, and records already stored
 * must still parse. Readers fill their output as they go, so after false it may be partly filled.
 */
#include "storage/datastorage/RecordPayloads.h"

#include <cstring>

#include "kernel/Serialize.h"
#include "storage/store/Persistant.h"

namespace {

// Bytes not yet read. Readers compare it with the size a count implies before they loop or
// allocate.
int32_t Left(const tSerialize& stream) { return stream.Capacity - stream.ReadPos; }

// Brings x back into range by at most one circumference, which is enough for the sum or difference
// of two nearby positions. Values exactly on either limit stay as they are.
int32_t WrapX(int32_t x) {
  if (x > kMercatorHalfCircumference) return x - kMercatorCircumference;
  if (x < -kMercatorHalfCircumference) return x + kMercatorCircumference;
  return x;
}

// Ends the record begun by the caller. The commit works on a copy of the offset, so the caller's
// value changes only when the result is 0.
int32_t Commit(int32_t& offset) {
  int32_t placed = offset;
  const int32_t result = PersistantStore.CommitRecord(placed);
  if (result == 0) offset = placed;
  return result;
}

}  // namespace

// The leading byte counts UTF-8 bytes, not characters: "Zoë" is written as 4 followed by four
// bytes. LimitWaypointName runs first, and its limit has to stay below 256 for the count to fit.
void WriteShortName(tSerialize& stream, const tString& name) {
  const tCharRef utf8 = LimitWaypointName(name).ToUtf8();
  const char* bytes = utf8.Get();
  const int32_t count = utf8.Length();
  stream.WriteUInt8(static_cast<uint8_t>(count));
  for (int32_t i = 0; i < count; ++i) stream.WriteChar(bytes[i]);
}

void ReadShortName(tSerialize& stream, tString& name) {
  uint8_t count = 0;
  stream.ReadUInt8(count);
  char bytes[256];
  int32_t got = 0;
  // A count above the limit reads nothing and gives an empty name, so the fixed buffer cannot
  // overflow. The string takes its length from what ReadBytes returns, not from the stored count.
  if (count <= kMaxShortNameBytes) got = stream.ReadBytes(bytes, count);
  name = tString(bytes, got);
  // Zero characters at the end are padding, not part of the name; a name made only of them becomes
  // empty.
  while (name.Length() > 0 && name.CodeAt(name.Length() - 1) == 0)
    name.Delete(name.Length() - 1, name.Length() - 1);
}

// The comment follows the fixed fields: records that lack it (written before
// comments were kept) still load, with an empty comment.
void WriteWaypointPayload(tSerialize& stream, int32_t slot, const tWaypointRecord& record) {
  // Slot and Symbol are stored in 16 bits and Kind in 8, so larger values would lose their upper
  // bits. Positions go y before x, as in the icon record and in full trail points.
  stream.WriteInt16(static_cast<int16_t>(slot));
  WriteShortName(stream, record.Name);
  stream.WriteInt32(record.Position.y).WriteInt32(record.Position.x).WriteInt32(record.Elevation);
  stream.WriteInt32(record.CreationTime).WriteUInt16(static_cast<uint16_t>(record.Symbol));
  stream.WriteUInt8(static_cast<uint8_t>(record.Kind)).WriteFloat(record.Depth);
  stream.WriteString(record.Comment);
}

int32_t WriteStoredWaypoint(int32_t slot, const tWaypointRecord& record, int32_t& offset) {
  PersistantStore.BeginRecord(kRecordWaypoint);
  WriteWaypointPayload(PersistantStore, slot, record);
  return Commit(offset);
}

bool ReadStoredWaypoint(tSerialize& stream, tStoredWaypoint& out) {
  tWaypointRecord& record = out.Record;
  // Symbol and Kind are read into locals of the stored width and then widened into the record's
  // own fields.
  uint16_t symbol = 0;
  uint8_t kind = 0;
  stream.ReadInt16(out.Slot);
  ReadShortName(stream, record.Name);
  stream.ReadInt32(record.Position.y).ReadInt32(record.Position.x).ReadInt32(record.Elevation);
  stream.ReadInt32(record.CreationTime).ReadUInt16(symbol).ReadUInt8(kind).ReadFloat(record.Depth);
  record.Symbol = symbol;
  record.Kind = kind;
  record.Depth = SanitiseDepth(record.Depth);
  // Cleared first, so that an output used for an earlier record cannot keep that record's comment
  // when this one has none.
  record.Comment = tString();
  if (Left(stream) >= 4) stream.ReadString(record.Comment);
  return out.Slot >= 0 && out.Slot < kMaxWaypointSlots;
}

int32_t WriteStoredIcon(const tIconRecord& icon, int32_t& offset) {
  PersistantStore.BeginRecord(kRecordIcon);
  PersistantStore.WriteInt32(icon.y).WriteInt32(icon.x).WriteInt32(icon.Symbol);
  return Commit(offset);
}

// An icon has no slot and no counts, so there is no limit to test and the answer is always true.
bool ReadStoredIcon(tSerialize& stream, tIconRecord& out) {
  stream.ReadInt32(out.y).ReadInt32(out.x).ReadInt32(out.Symbol);
  return true;
}

int32_t WriteStoredRoute(int32_t slot, const tRouteEntry& route, int32_t& offset) {
  // The leg count is clamped to 0..kMaxRouteLegs, and the same clamped number is both written and
  // used for the loop, so the count always matches the legs that follow.
  int16_t legs = route.LegCount < 0 ? 0 : route.LegCount > kMaxRouteLegs ? kMaxRouteLegs : route.LegCount;
  PersistantStore.BeginRecord(kRecordRoute);
  PersistantStore.WriteInt16(static_cast<int16_t>(slot)).WriteString(route.Name);
  PersistantStore.WriteBool(route.Reversed != 0).WriteInt16(legs).WriteBool(route.ShowOnChart != 0);
  for (int32_t i = 0; i < legs; ++i) PersistantStore.WriteInt16(route.Legs[i]);
  PersistantStore.WriteUInt32(route.OptionWord);
  return Commit(offset);
}

bool ReadStoredRoute(tSerialize& stream, tStoredRoute& out) {
  tRouteRecord& route = out.Route;
  bool reversed = false, visible = false;
  int16_t legs = 0;
  stream.ReadInt16(out.Slot).ReadString(route.Name).ReadBool(reversed).ReadInt16(legs).ReadBool(visible);
  route.Reversed = reversed;
  route.ShowOnChart = visible;
  // Tested before any leg is stored: the count must fit the Legs array and the payload must still
  // hold two bytes per leg. A count of 5 with 8 bytes left is refused, as it needs 10.
  if (legs < 0 || legs > kMaxRouteLegs || Left(stream) < legs * 2) return false;
  route.LegCount = legs;
  for (int32_t i = 0; i < legs; ++i) stream.ReadInt16(route.Legs[i]);
  stream.ReadUInt32(route.OptionWord);
  return out.Slot >= 0 && out.Slot < kMaxRouteSlots;
}

int32_t WriteStoredTrailHeader(int32_t slot, const tTrail& trail, int32_t& offset) {
  PersistantStore.BeginRecord(kRecordTrailHeader);
  PersistantStore.WriteInt16(static_cast<int16_t>(slot)).WriteString(trail.Name).WriteInt16(trail.PointLimit);
  // Bit 0 carries the trail's flag. Bit 1 tells the reader that the style fields follow, so a
  // trail with Flag 1 writes 3 and one with Flag 0 writes 2.
  PersistantStore.WriteUInt8(static_cast<uint8_t>((trail.Flag & 1) | 2));
  PersistantStore.WriteUInt16(trail.StyleWord).WriteUInt8(trail.StyleByte);
  return Commit(offset);
}

bool ReadStoredTrailHeader(tSerialize& stream, tStoredTrailHeader& out) {
  tTrailHeader& header = out.Header;
  uint8_t flags = 0;
  stream.ReadInt16(out.Slot).ReadString(header.Name).ReadInt16(header.PointLimit).ReadUInt8(flags);
  header.Flag = flags & 1;
  // A header without bit 1 holds no style bytes, so the style takes fixed defaults instead of
  // reading past the flags.
  if (flags & 2) {
    stream.ReadUInt16(header.StyleWord).ReadUInt8(header.StyleByte);
  } else {
    header.StyleWord = 0xFFFF;
    header.StyleByte = 13;
  }
  return out.Slot >= 0 && out.Slot < kMaxTrailSlots;
}

// Writes each point as two 16-bit differences from the one before (4 bytes) where they fit,
// otherwise as a marker, a connected flag and the full position (12 bytes). From x 1000, y 500 to
// a connected point at x 1300, y 450 it writes 300 and -50; a step of 40000 takes the full form.
// The differences go x first, the full position y first.
void WriteTrailPointsPayload(tSerialize& stream, int32_t slot, const tTrailPoints& points, uint32_t serial) {
  int32_t count = points.GetCount();
  // Points past kMaxSegmentPoints are not written, so a longer trail has to reach this function in
  // pieces.
  if (count > kMaxSegmentPoints) count = kMaxSegmentPoints;
  stream.WriteInt16(static_cast<int16_t>(slot)).WriteUInt32(serial).WriteInt16(static_cast<int16_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const tMercatorPoint& point = points.PointAt(i);
    const bool connected = points.IsConnected(i);
    // The first point has no predecessor, and the short form has no room for a broken connection,
    // so both cases use the full form.
    if (connected && i > 0) {
      const tMercatorPoint& previous = points.PointAt(i - 1);
      // Wrapping keeps a step across the edge of the map short. With a circumference of twice the
      // half, going from 10 below the upper limit to 10 above the lower one gives 20, and the
      // reader's WrapX undoes it.
      const int64_t dx = WrapX(static_cast<int32_t>(static_cast<int64_t>(point.x) - previous.x));
      const int64_t dy = static_cast<int64_t>(point.y) - previous.y;
      // The range stops at -32767 because -32768 is kTrailFullPoint: a dx of that value would be
      // read back as the marker.
      if (dx >= -32767 && dx <= 32767 && dy >= -32767 && dy <= 32767) {
        stream.WriteInt16(static_cast<int16_t>(dx)).WriteInt16(static_cast<int16_t>(dy));
        continue;
      }
    }
    stream.WriteInt16(static_cast<int16_t>(kTrailFullPoint)).WriteInt16(connected ? 1 : 0);
    stream.WriteInt32(point.y).WriteInt32(point.x);
  }
}

int32_t WriteStoredTrailPoints(int32_t slot, const tTrailPoints& points, uint32_t serial, int32_t& offset) {
  PersistantStore.BeginRecord(kRecordTrailPoints);
  WriteTrailPointsPayload(PersistantStore, slot, points, serial);
  return Commit(offset);
}

bool ReadStoredTrailPoints(tSerialize& stream, tStoredTrailPoints& out) {
  int16_t count = 0;
  stream.ReadInt16(out.Slot).ReadUInt32(out.Serial).ReadInt16(count);
  // Four bytes is the least a point can take, so 10 points need at least 40 bytes. This bounds the
  // count before SetCount sizes the output.
  if (count < 0 || count > kMaxSegmentPoints || Left(stream) < count * 4) return false;
  out.Points.SetCount(count);
  tMercatorPoint previous;
  for (int32_t i = 0; i < count; ++i) {
    int16_t a = 0, b = 0;
    stream.ReadInt16(a).ReadInt16(b);
    tMercatorPoint point;
    bool connected = true;
    // The first number decides the form. In a full point the second is the connected flag;
    // otherwise the pair is dx and dy and the point counts as connected.
    if (a == kTrailFullPoint) {
      stream.ReadInt32(point.y).ReadInt32(point.x);
      connected = b != 0;
    } else {
      point.x = WrapX(static_cast<int32_t>(static_cast<int64_t>(previous.x) + a));
      point.y = static_cast<int32_t>(static_cast<int64_t>(previous.y) + b);
    }
    out.Points.PointAt(i) = point;
    out.Points.SetConnected(i, connected);
    // The next difference is taken from this point, whichever form it came in.
    previous = point;
  }
  return out.Slot >= 0 && out.Slot < kMaxTrailSlots;
}

int32_t WriteStoredMode(int32_t mode, const tModeTreeMode& object, int32_t& offset) {
  PersistantStore.BeginRecord(kRecordMode);
  PersistantStore.WriteInt16(static_cast<int16_t>(mode)).WriteString(object.Name).WriteInt16(object.Value);
  PersistantStore.WriteBool(object.FlagA != 0).WriteBool(object.FlagB != 0);
  return Commit(offset);
}

bool ReadStoredMode(tSerialize& stream, tStoredMode& out) {
  stream.ReadInt16(out.Mode).ReadString(out.Name).ReadInt16(out.Value).ReadBool(out.FlagA).ReadBool(
      out.FlagB);
  return out.Mode >= 0 && out.Mode < kMaxModes;
}

int32_t WriteStoredModeEntry(int32_t mode, int32_t entry, const tModeTreeEntry& object, int32_t& offset) {
  int16_t windows = object.WindowCount < 0                  ? 0
                    : object.WindowCount > kMaxEntryWindows ? kMaxEntryWindows
                                                            : object.WindowCount;
  tSerialize& s = PersistantStore;
  PersistantStore.BeginRecord(kRecordModeEntry);
  s.WriteInt16(static_cast<int16_t>(mode)).WriteInt16(static_cast<int16_t>(entry)).WriteString(object.Name);
  s.WriteInt16(object.Value).WriteInt16(windows);
  for (uint8_t flag : object.Flags) s.WriteBool(flag != 0);
  // An empty window pointer is written as a default window, so the record still holds as many
  // windows as its count says and later windows keep their index.
  static const tModeTreeWindow kNone;
  for (int32_t i = 0; i < windows; ++i) {
    const tModeTreeWindow& w = object.Windows[i] ? *object.Windows[i] : kNone;
    // Only the low byte of Identifier[0] is stored. DataIdent is written whole, while the reader
    // takes kPackedDataIdentSize bytes, so the two sizes have to stay equal.
    s.WriteUInt8(static_cast<uint8_t>(w.Identifier[0])).WriteInt32(w.Identifier[1]);
    s.WriteInt16(w.Position[0]).WriteInt16(w.Position[1]).WriteInt16(w.Size[0]).WriteInt16(w.Size[1]);
    for (uint8_t byte : w.DataIdent) s.WriteUInt8(byte);
  }
  return Commit(offset);
}

bool ReadStoredModeEntry(tSerialize& stream, tStoredModeEntry& out) {
  int16_t windows = 0;
  stream.ReadInt16(out.Mode).ReadInt16(out.Entry).ReadString(out.Name).ReadInt16(out.Value).ReadInt16(
      windows);
  for (bool& flag : out.Flags) stream.ReadBool(flag);
  // The count is refused before the loop, since Windows has room for kMaxEntryWindows only.
  if (windows < 0 || windows > kMaxEntryWindows) return false;
  out.WindowCount = windows;
  for (int32_t i = 0; i < windows; ++i) {
    tModeTreeWindow& w = out.Windows[i];
    uint8_t first = 0;
    stream.ReadUInt8(first).ReadInt32(w.Identifier[1]);
    w.Identifier[0] = first;
    stream.ReadInt16(w.Position[0]).ReadInt16(w.Position[1]).ReadInt16(w.Size[0]).ReadInt16(w.Size[1]);
    stream.ReadBytes(w.DataIdent, kPackedDataIdentSize);
  }
  return out.Mode >= 0 && out.Mode < kMaxModes && out.Entry >= 0 && out.Entry < kMaxModeEntries;
}

void WriteObjectPayload(tSerialize& stream, int32_t id, int32_t slot, const uint8_t* bytes, int32_t count) {
  stream.WriteInt16(static_cast<int16_t>(id)).WriteInt16(static_cast<int16_t>(slot));
  stream.WriteInt16(static_cast<int16_t>(count));
  for (int32_t i = 0; i < count; ++i) stream.WriteUInt8(bytes[i]);
}

int32_t WriteStoredObject(int32_t id, int32_t slot, const tSettingsSlot& object, int32_t& offset) {
  PersistantStore.BeginRecord(kRecordSettingsObject);
  WriteObjectPayload(PersistantStore, id, slot, object.Bytes.Bytes(), object.ByteCount);
  return Commit(offset);
}

bool ReadStoredObject(tSerialize& stream, tStoredObject& out) {
  int16_t count = 0;
  stream.ReadInt16(out.Id).ReadInt16(out.Slot).ReadInt16(count);
  // The count is tested against the remaining bytes before memory is allocated, so a damaged count
  // cannot cause a large allocation. An object of zero bytes is refused, and so is one whose
  // allocation fails.
  if (count <= 0 || Left(stream) < count || !out.Bytes.Allocate(count)) return false;
  stream.ReadBytes(out.Bytes.Bytes(), count);
  return out.Id >= 0 && out.Id < kMaxSettingsObjects && out.Slot >= 0 && out.Slot < kMaxSettingsSlots;
}

int32_t WriteStoredModeList(const tStoredModeList& list, int32_t& offset) {
  tSerialize& s = PersistantStore;
  PersistantStore.BeginRecord(kRecordModeList);
  const int16_t modes = list.ModeCount < 0 ? 0 : list.ModeCount > kMaxModes ? kMaxModes : list.ModeCount;
  s.WriteInt16(modes).WriteInt16(list.CurrentMode);
  for (int32_t m = 0; m < modes; ++m) {
    const tStoredModeListMode& mode = list.Modes[m];
    const int16_t entries = mode.EntryCount < 0                 ? 0
                            : mode.EntryCount > kMaxModeEntries ? kMaxModeEntries
                                                                : mode.EntryCount;
    s.WriteInt16(mode.Mode).WriteInt16(entries).WriteInt16(mode.CurrentEntry);
    for (int32_t e = 0; e < entries; ++e)
      s.WriteInt16(mode.Entries[e].Entry).WriteInt16(mode.Entries[e].FocusedWindow);
  }
  return Commit(offset);
}

bool ReadStoredModeList(tSerialize& stream, tStoredModeList& out) {
  int16_t modes = 0;
  stream.ReadInt16(modes).ReadInt16(out.CurrentMode);
  out.ModeCount = 0;
  if (modes < 0 || modes > kMaxModes) return false;
  for (int32_t m = 0; m < modes; ++m) {
    tStoredModeListMode& mode = out.Modes[m];
    int16_t entries = 0;
    // A mode starts with three 16-bit fields, 6 bytes, and each entry adds 4. A mode with 3
    // entries therefore takes 18 bytes.
    if (Left(stream) < 6) return false;
    stream.ReadInt16(mode.Mode).ReadInt16(entries).ReadInt16(mode.CurrentEntry);
    if (mode.Mode < 0 || mode.Mode >= kMaxModes || entries < 0 || entries > kMaxModeEntries ||
        Left(stream) < entries * 4)
      return false;
    mode.EntryCount = entries;
    for (int32_t e = 0; e < entries; ++e)
      stream.ReadInt16(mode.Entries[e].Entry).ReadInt16(mode.Entries[e].FocusedWindow);
    // Raised only once a mode is complete: if the third of five is bad, ModeCount stays 2 and the
    // first two remain usable.
    out.ModeCount = static_cast<int16_t>(m + 1);
  }
  return true;
}

int32_t WriteStoredLayerFlags(const tStoredLayerFlags& flags, int32_t& offset) {
  tSerialize& s = PersistantStore;
  PersistantStore.BeginRecord(kRecordLayerFlags);
  s.WriteInt16(static_cast<int16_t>(flags.Layers.size()));
  for (const tStoredLayerFlag& layer : flags.Layers) {
    // A layer takes 7 bytes (key 4, flag 1, sublayer count 2) and each sublayer 5. The layer's
    // flag is reduced to 0 or 1, while a sublayer's flag keeps its whole byte.
    s.WriteUInt32(layer.Key)
        .WriteUInt8(layer.Flag ? 1 : 0)
        .WriteInt16(static_cast<int16_t>(layer.Sublayers.size()));
    for (const tStoredSublayerFlag& sub : layer.Sublayers) s.WriteUInt32(sub.Key).WriteUInt8(sub.Flag);
  }
  return Commit(offset);
}

bool ReadStoredLayerFlags(tSerialize& stream, tStoredLayerFlags& out) {
  int16_t layers = 0;
  stream.ReadInt16(layers);
  out.Layers.clear();
  // Seven bytes per layer is the minimum, with no sublayers; each sublayer list is checked
  // separately once its count is known.
  if (layers < 0 || Left(stream) < layers * 7) return false;
  for (int32_t l = 0; l < layers; ++l) {
    tStoredLayerFlag layer;
    int16_t subs = 0;
    stream.ReadUInt32(layer.Key).ReadUInt8(layer.Flag).ReadInt16(subs);
    if (subs < 0 || Left(stream) < subs * 5) return false;
    for (int32_t i = 0; i < subs; ++i) {
      tStoredSublayerFlag sub;
      stream.ReadUInt32(sub.Key).ReadUInt8(sub.Flag);
      layer.Sublayers.push_back(sub);
    }
    // A layer joins the output only with its full sublayer list, so after a failure the list holds
    // just the complete layers before it.
    out.Layers.push_back(std::move(layer));
  }
  return true;
}
