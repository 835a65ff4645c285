/*
 * Moves waypoints, icons, trail points and routes between memory and a stream, and edits the parts
 * of them that need more than plain assignment. Every Write function has a Read partner that must
 * take the same fields in the same order, because the stream carries bare values with nothing to
 * mark a field. Counts taken from the stream are checked before they drive a loop. A waypoint's
 * comment doubles as a list of numbered fields, reached through one getter and one setter that
 * find the separators afresh on each call. Trail points live in two buffers, points and connected
 * bits, which are created and released together.
 */
#include "storage/datastorage/UserDataRecords.h"

#include <cstring>

#include "kernel/Serialize.h"

namespace {

constexpr tUnit kSeparator = MakeUnit('~');

}  // namespace

// Works on UTF-8 bytes, not characters. bytes[count] is the first byte to be dropped; while it is
// a continuation byte (10xxxxxx) the cut would split a character, so the cut moves back to that
// character's first byte. A two-byte character at bytes 127 and 128 moves the cut from 128 to 127
// and is dropped whole.
tString LimitWaypointName(const tString& name) {
  const tCharRef utf8 = name.ToUtf8();
  int32_t count = utf8.Length();
  if (count <= kMaxWaypointNameBytes) return name;
  const char* bytes = utf8.Get();
  count = kMaxWaypointNameBytes;
  while (count > 0 && (static_cast<uint8_t>(bytes[count]) & 0xC0) == 0x80) --count;
  return tString(bytes, count);
}

bool tWaypointRecord::Equals(const tWaypointRecord& other) const {
  return Position == other.Position && Elevation == other.Elevation && Depth == other.Depth &&
         Name.Equals(other.Name) && Comment.Equals(other.Comment) && CreationTime == other.CreationTime &&
         Symbol == other.Symbol && Kind == other.Kind;
}

int32_t tWaypointRecord::GetTextNumber() const { return Comment.ToInteger(); }

// Replaces the whole comment, so fields set earlier with SetCommentField1 to 4 are gone.
void tWaypointRecord::SetTextFromNumber(int32_t number) { Comment = tString(number, false); }

// Fields count from 1, and field k lies between separators k - 1 and k. For "a~bc~d" and k = 2 the
// separators are at 1 and 4, so start is 2, end is 4 and units 2 to 3 give "bc". A missing or
// empty field leaves the result empty.
void tWaypointRecord::GetCommentField(int32_t k, tString& field) const {
  field.Clear();
  int32_t start = 0;
  if (k > 1) {
    const int32_t before = Comment.FindNth(kSeparator, k - 1);
    if (before < 0) return;
    start = before + 1;
  }
  int32_t end = Comment.FindNth(kSeparator, k);
  if (end < 0) {
    // Field 2 needs its closing separator; fields 1, 3 and 4 run to the end.
    if (k == 2) return;
    end = Comment.Length();
  }
  if (end > start) field = Comment.SubString(start, end - 1);
}

void tWaypointRecord::GetCommentField1(tString& field) const { GetCommentField(1, field); }
void tWaypointRecord::GetCommentField2(tString& field) const { GetCommentField(2, field); }
void tWaypointRecord::GetCommentField3(tString& field) const { GetCommentField(3, field); }
void tWaypointRecord::GetCommentField4(tString& field) const { GetCommentField(4, field); }

// The value brings its own closing separator, so the old one is deleted along with the old text.
// The field must not contain '~' itself, since nothing escapes it and the getters would see an
// extra boundary.
void tWaypointRecord::SetCommentField(int32_t k, const tString& field) {
  tString value(field);
  value.AppendUnit(kSeparator);
  if (k == 1) {
    const int32_t first = Comment.Find(kSeparator);
    if (first >= 0) Comment.Delete(0, first);
    Comment.Insert(0, value);
    return;
  }
  // Adds separators until there are k of them, so both searches below succeed. Setting field 3 to
  // "v" in "a" first makes "a~~~", then replaces the third separator by "v~", giving "a~~v~".
  for (int32_t j = 1; j <= k; ++j)
    if (Comment.FindNth(kSeparator, j) < 0) Comment.AppendUnit(kSeparator);
  const int32_t before = Comment.FindNth(kSeparator, k - 1);
  const int32_t closing = Comment.FindNth(kSeparator, k);
  Comment.Delete(before + 1, closing);
  Comment.Insert(before + 1, value);
}

void tWaypointRecord::SetCommentField1(const tString& field) { SetCommentField(1, field); }
void tWaypointRecord::SetCommentField2(const tString& field) { SetCommentField(2, field); }
void tWaypointRecord::SetCommentField3(const tString& field) { SetCommentField(3, field); }
void tWaypointRecord::SetCommentField4(const tString& field) { SetCommentField(4, field); }

tTrailPoints::tTrailPoints(const tTrailPoints& other) { *this = other; }

tTrailPoints& tTrailPoints::operator=(const tTrailPoints& other) {
  if (this == &other) return *this;
  Resize(other.room_);
  // Resize leaves the count alone, so it is set here: the source's count if the buffers could be
  // made, otherwise 0 to match the released buffers.
  count_ = room_ == other.room_ ? other.count_ : 0;
  if (room_ > 0) {
    // The whole room is copied, not just the counted points, because SetCountInRoom can later
    // bring points beyond the count into use.
    memcpy(points_.Get(), other.points_.Get(), sizeof(tMercatorPoint) * static_cast<size_t>(room_));
    memcpy(flags_.Get(), other.flags_.Get(), sizeof(uint32_t) * static_cast<size_t>((room_ + 31) / 32));
  }
  return *this;
}

tTrailPoints::~tTrailPoints() {
  flags_.Clear();
  points_.Clear();
}

void tTrailPoints::Resize(int32_t n) {
  // One flag word serves 32 points, rounded up: 33 points need (33 + 31) / 32 = 2 words. If either
  // buffer cannot be made, both are released below, so room_ never promises points without flags.
  if (n > 0 && points_.Create(n) && flags_.Create((n + 31) / 32)) {
    room_ = n;
    return;
  }
  flags_.Clear();
  points_.Clear();
  room_ = 0;
}

void tTrailPoints::SetCount(int32_t n) {
  if (static_cast<uint16_t>(n) > kMaxTrailPoints) return;
  Resize(n);
  // Taken from the room rather than from n, so a failed allocation gives a count of 0.
  count_ = static_cast<int16_t>(room_);
}

bool tTrailPoints::IsConnected(int32_t i) const {
  if (i < 0 || i >= room_) return false;
  // Point 37 is bit 5 of word 1. The check above is against the room, not the count, so bits can
  // be prepared before the count is set.
  return (flags_[i / 32] >> (i % 32)) & 1u;
}

void tTrailPoints::SetConnected(int32_t i, bool connected) {
  if (i < 0 || i >= room_) return;
  uint32_t& word = flags_[i / 32];
  const uint32_t bit = 1u << (i % 32);
  word = connected ? word | bit : word & ~bit;
}

// The caller must make sure both ranges fit their buffers, as the points are copied unchecked.
// Copying runs upwards, so within one array overlapping points may only move to lower positions.
// The count does not change.
void tTrailPoints::CopyPoints(int32_t destination, const tTrailPoints& source, int32_t sourceIndex,
                              int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    points_[destination + i] = source.points_[sourceIndex + i];
    SetConnected(destination + i, source.IsConnected(sourceIndex + i));
  }
}

bool tTrailPoints::Equals(const tTrailPoints& other) const {
  if (count_ != other.count_) return false;
  for (int32_t i = 0; i < count_; ++i)
    if (PointAt(i) != other.PointAt(i) || IsConnected(i) != other.IsConnected(i)) return false;
  return true;
}

// Depth comes last and only in version 3, so the two versions agree up to that field. Any other
// version writes nothing.
tSerialize& WriteWaypointRecord(tSerialize& stream, const tWaypointRecord& record, int32_t version) {
  if (version != 2 && version != 3) return stream;
  stream.WriteInt32(record.Position.y).WriteInt32(record.Position.x).WriteInt32(record.Elevation);
  stream.WriteString(record.Name).WriteString(record.Comment);
  stream.WriteInt32(record.CreationTime).WriteInt32(record.Symbol);
  stream.WriteInt16(static_cast<int16_t>(record.Kind));
  if (version == 3) stream.WriteFloat(record.Depth);
  return stream;
}

tSerialize& ReadWaypointRecord(tSerialize& stream, tWaypointRecord& record, int32_t version) {
  if (version != 2 && version != 3) return stream;
  stream.ReadInt32(record.Position.y).ReadInt32(record.Position.x).ReadInt32(record.Elevation);
  stream.ReadString(record.Name).ReadString(record.Comment);
  stream.ReadInt32(record.CreationTime).ReadInt32(record.Symbol);
  int16_t kind = static_cast<int16_t>(record.Kind);
  stream.ReadInt16(kind);
  record.Kind = kind;
  // Version 2 has no depth in the stream, so the record's earlier depth is replaced by "none"
  // instead of surviving the read. In version 3 a negative, too large or NaN value becomes "none"
  // as well.
  if (version == 2) {
    record.Depth = kNoDepth;
  } else {
    stream.ReadFloat(record.Depth);
    record.Depth = SanitiseDepth(record.Depth);
  }
  return stream;
}

tSerialize& WriteIconRecord(tSerialize& stream, const tIconRecord& record) {
  return stream.WriteInt32(record.y).WriteInt32(record.x).WriteInt32(record.Symbol);
}

tSerialize& ReadIconRecord(tSerialize& stream, tIconRecord& record) {
  return stream.ReadInt32(record.y).ReadInt32(record.x).ReadInt32(record.Symbol);
}

tSerialize& WriteTrailPoints(tSerialize& stream, const tTrailPoints& points) {
  stream.WriteInt16(points.GetCount());
  for (int32_t i = 0; i < points.GetCount(); ++i) {
    stream.WriteInt32(points.PointAt(i).y).WriteInt32(points.PointAt(i).x);
    stream.WriteUInt8(points.IsConnected(i) ? 1 : 0);
  }
  return stream;
}

tSerialize& ReadTrailPoints(tSerialize& stream, tTrailPoints& points) {
  int16_t count = 0;
  stream.ReadInt16(count);
  // A count of 0 or less stops here too, before SetCount, so the array keeps the points it had.
  if (count <= 0 || count > kMaxTrailPoints) return stream;
  points.SetCount(count);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t connected = 0;
    stream.ReadInt32(points.PointAt(i).y).ReadInt32(points.PointAt(i).x).ReadUInt8(connected);
    points.SetConnected(i, connected != 0);
  }
  return stream;
}

tSerialize& WriteRouteRecord(tSerialize& stream, const tRouteRecord& route) {
  // The clamped count is what gets written, so it always agrees with the number of legs that
  // follow and stays within the limit ReadRouteRecord accepts.
  int16_t legs = route.LegCount;
  if (legs < 0) legs = 0;
  if (legs > kMaxRouteLegs) legs = kMaxRouteLegs;
  stream.WriteString(route.Name).WriteUInt8(route.Reversed).WriteInt16(legs).WriteUInt32(route.OptionWord);
  for (int32_t i = 0; i < legs; ++i) stream.WriteInt16(route.Legs[i]);
  return stream;
}

tSerialize& ReadRouteRecord(tSerialize& stream, tRouteRecord& route) {
  int16_t legs = 0;
  stream.ReadString(route.Name).ReadUInt8(route.Reversed).ReadInt16(legs).ReadUInt32(route.OptionWord);
  // The name, direction and option word have already been replaced at this point; only the leg
  // count and legs keep their old values.
  if (legs < 0 || legs > kMaxRouteLegs) return stream;
  route.LegCount = legs;
  for (int32_t i = 0; i < legs; ++i) stream.ReadInt16(route.Legs[i]);
  return stream;
}

tSerialize& WriteUInt16Field(tSerialize& stream, uint16_t value) { return stream.WriteUInt16(value); }
tSerialize& ReadUInt16Field(tSerialize& stream, uint16_t& value) { return stream.ReadUInt16(value); }
tSerialize& WriteInt32Field(tSerialize& stream, int32_t value) { return stream.WriteInt32(value); }
tSerialize& ReadInt32Field(tSerialize& stream, int32_t& value) { return stream.ReadInt32(value); }
// Only the low 16 bits travel, and ReadEnum16 widens them with their sign, so values must fit
// -32768..32767 to come back unchanged.
tSerialize& WriteEnum16(tSerialize& stream, int32_t value) {
  return stream.WriteInt16(static_cast<int16_t>(value));
}

tSerialize& ReadEnum16(tSerialize& stream, int32_t& value) {
  int16_t narrow = static_cast<int16_t>(value);
  stream.ReadInt16(narrow);
  value = narrow;
  return stream;
}
