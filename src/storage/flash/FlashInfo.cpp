/*
 * Packs the flash package's records and data blocks into a flat run of stream values and unpacks
 * them again. No field names or tags are written here, so each Read must take the fields in the
 * order and width its Write used, and a change to one side needs the same change to the other.
 * Fields whose type differs from the stream's pass through casts or locals.
 */
#include "storage/flash/FlashInfo.h"

#include <bit>

#include "kernel/ByteBlock.h"
#include "kernel/Serialize.h"

namespace {

// The 64-bit figures travel as the 8-byte pattern of the double writer.
void WriteInt64Pattern(tSerialize& stream, int64_t value) {
  // The bits are kept, not the number: 1 travels as the double with bit pattern 1, about 4.9e-324,
  // which a numeric conversion would turn into 0.
  stream.WriteDouble(std::bit_cast<double>(value));
}

void ReadInt64Pattern(tSerialize& stream, int64_t& value) {
  double pattern = std::bit_cast<double>(value);
  stream.ReadDouble(pattern);
  value = std::bit_cast<int64_t>(pattern);
}

}  // namespace

void tFlashFileInfo::Write(tSerialize& stream) const {
  stream.WriteUInt32(FileId);
  stream.WriteInt32(Size);
  stream.WriteInt16(DeviceIndex);
  stream.WriteBool(Busy != 0);
  stream.WriteInt16(FileFlags);
  // Only the low 16 bits travel, and the reader extends the sign: 40000 comes back as -25536.
  stream.WriteInt16(static_cast<int16_t>(FileKind));
  stream.WriteString(Name);
  stream.WriteInt32(FileStamp);
}

void tFlashFileInfo::Read(tSerialize& stream) {
  bool busy = Busy != 0;
  int16_t kind = static_cast<int16_t>(FileKind);
  stream.ReadUInt32(FileId);
  stream.ReadInt32(Size);
  stream.ReadInt16(DeviceIndex);
  stream.ReadBool(busy);
  stream.ReadInt16(FileFlags);
  stream.ReadInt16(kind);
  stream.ReadString(Name);
  stream.ReadInt32(FileStamp);
  Busy = busy ? 1 : 0;
  FileKind = kind;
}

void tFlashDeviceInfo::Write(tSerialize& stream) const {
  stream.WriteInt32(DeviceKind);
  stream.WriteBool(Ready != 0);
  stream.WriteBool(Mounted != 0);
  WriteInt64Pattern(stream, Capacity);
  WriteInt64Pattern(stream, Used);
  stream.WriteInt32(UnitSize);
  stream.WriteInt16(MaxFileCount);
  stream.WriteBool(DetailsPresent != 0);
  if (DetailsPresent == 0) return;
  stream.WriteInt32(DetailA);
  stream.WriteString(DetailText);
  stream.WriteInt16(DetailB);
  stream.WriteInt16(DetailC);
  stream.WriteInt32(DetailD);
  stream.WriteInt16(DetailE);
  stream.WriteInt16(DetailF);
}

void tFlashDeviceInfo::Read(tSerialize& stream) {
  bool ready = Ready != 0;
  bool mounted = Mounted != 0;
  bool details = DetailsPresent != 0;
  stream.ReadInt32(DeviceKind);
  stream.ReadBool(ready);
  stream.ReadBool(mounted);
  ReadInt64Pattern(stream, Capacity);
  ReadInt64Pattern(stream, Used);
  stream.ReadInt32(UnitSize);
  stream.ReadInt16(MaxFileCount);
  stream.ReadBool(details);
  Ready = ready ? 1 : 0;
  Mounted = mounted ? 1 : 0;
  DetailsPresent = details ? 1 : 0;
  // Without details the record ends here, and the detail fields keep what they held before.
  if (!details) return;
  stream.ReadInt32(DetailA);
  stream.ReadString(DetailText);
  stream.ReadInt16(DetailB);
  stream.ReadInt16(DetailC);
  stream.ReadInt32(DetailD);
  stream.ReadInt16(DetailE);
  stream.ReadInt16(DetailF);
}

// No count precedes the folders, so both sides must agree on kCount.
void tFlashMapFolders::Write(tSerialize& stream) const {
  for (const tString& folder : Folders) stream.WriteString(folder);
}

void tFlashMapFolders::Read(tSerialize& stream) {
  for (tString& folder : Folders) stream.ReadString(folder);
}

void WriteFlashDataBlock(tSerialize& stream, const tByteBlock& block) {
  stream.WriteInt32(block.Length());
  const uint8_t* bytes = block.Bytes();
  for (int32_t i = 0; i < block.Length(); ++i) stream.WriteUInt8(bytes[i]);
}

bool ReadFlashDataBlock(tSerialize& stream, tByteBlock& block) {
  int32_t count = 0;
  stream.ReadInt32(count);
  // Tested before Allocate, so a wild count from the stream never sizes memory.
  if (count < 1 || count > kFlashDataBlockMax) return false;
  // Filled apart from the caller's block, which keeps its content when the allocation fails.
  tByteBlock incoming;
  if (!incoming.Allocate(count)) return false;
  // A short stream leaves the missing bytes zero, as the one-byte rule does.
  stream.ReadBytes(incoming.Bytes(), count);
  block = incoming;
  return true;
}
