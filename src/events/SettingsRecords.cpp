/*
 * Fills the record defaults that need a loop and moves single fields between a settings record and
 * its packed stream. VisitFields calls the reader or writer once per field, and the field's C++
 * type picks the overload, so changing a member's type changes its stored form. The reader keeps
 * no state of its own: the stream's past-end mark tells it to leave the remaining fields
 * untouched.
 */
#include "events/SettingsRecords.h"

#include "kernel/Serialize.h"

namespace {
constexpr int32_t kMaxTextBytes = 1024;
constexpr int32_t kFirstNetworkFlagOn = 9;
constexpr int32_t kLastNetworkFlagOn = 29;
constexpr int32_t kLateNetworkFlagOn = 57;
constexpr int32_t kFilledTableBytes = 120;
}  // namespace

// On top of the zeroed member initializers, flags 9 to 29 inclusive and flag 57, the last of the
// 58, start on.
tNetworkSettings162::tNetworkSettings162() {
  for (int32_t i = kFirstNetworkFlagOn; i <= kLastNetworkFlagOn; ++i) Flags[i] = true;
  Flags[kLateNetworkFlagOn] = true;
}

// The first 120 of the 125 bytes start at 255; the last five keep the zero of the member
// initializer.
tNetworkSettings168::tNetworkSettings168() {
  for (int32_t i = 0; i < kFilledTableBytes; ++i) Table[i] = 255;
}

bool tFieldReader::Exhausted() const { return stream_.ReadPastEnd != 0; }

void tFieldReader::operator()(bool& value) {
  if (!Exhausted()) stream_.ReadBool(value);
}
void tFieldReader::operator()(uint8_t& value) {
  if (!Exhausted()) stream_.ReadUInt8(value);
}
void tFieldReader::operator()(int8_t& value) {
  if (!Exhausted()) stream_.ReadChar(value);
}
void tFieldReader::operator()(int16_t& value) {
  if (!Exhausted()) stream_.ReadInt16(value);
}
void tFieldReader::operator()(uint16_t& value) {
  if (!Exhausted()) stream_.ReadUInt16(value);
}
void tFieldReader::operator()(int32_t& value) {
  if (!Exhausted()) stream_.ReadInt32(value);
}
void tFieldReader::operator()(uint32_t& value) {
  if (!Exhausted()) stream_.ReadUInt32(value);
}
void tFieldReader::operator()(float& value) {
  if (!Exhausted()) stream_.ReadFloat(value);
}
void tFieldReader::operator()(double& value) {
  if (!Exhausted()) stream_.ReadDouble(value);
}

void tFieldReader::operator()(tString& value) {
  if (Exhausted()) return;
  int32_t count = 0;
  stream_.ReadInt32(count);
  if (Exhausted()) return;
  // The upper limit also keeps the read below inside the local buffer. No bytes are skipped for a
  // rejected count.
  if (count <= 0 || count > kMaxTextBytes) {
    value = tString();
    return;
  }
  char bytes[kMaxTextBytes];
  // Setting the mark by hand makes the later fields stop too and lets LoadRecord see the record as
  // incomplete.
  if (stream_.ReadBytes(bytes, count) < count) {
    // Short: the field keeps its default like any other short field.
    stream_.ReadPastEnd = 1;
    return;
  }
  value.AssignCString(bytes, count);
}

void tFieldWriter::operator()(const bool& value) { stream_.WriteBool(value); }
void tFieldWriter::operator()(const uint8_t& value) { stream_.WriteUInt8(value); }
// The bit pattern is kept: -1 is written as 255.
void tFieldWriter::operator()(const int8_t& value) { stream_.WriteUInt8(uint8_t(value)); }
void tFieldWriter::operator()(const int16_t& value) { stream_.WriteInt16(value); }
void tFieldWriter::operator()(const uint16_t& value) { stream_.WriteUInt16(value); }
void tFieldWriter::operator()(const int32_t& value) { stream_.WriteInt32(value); }
void tFieldWriter::operator()(const uint32_t& value) { stream_.WriteUInt32(value); }
void tFieldWriter::operator()(const float& value) { stream_.WriteFloat(value); }
void tFieldWriter::operator()(const double& value) { stream_.WriteDouble(value); }
void tFieldWriter::operator()(const tString& value) { stream_.WriteString(value); }
