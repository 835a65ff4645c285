/*
 * Loads and stores the window factory's settings as record 26, a packed byte stream. Reading and
 * writing must keep the same field order, since the stream is read back purely by position.
 */
#include "windows/PackageWindowFactory.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {
constexpr int32_t kWindowFactoryRecord = 26;
constexpr int32_t kFlagBlockSize = 8;

void Write(const tWindowFactorySettings& s) {
  tPackedOptions stream;
  stream.WriteUInt8(s.Flag0);
  stream.WriteUInt8(s.SonarFirst);
  stream.WriteInt32(s.Value);
  stream.WriteUInt8(s.Flag2);
  stream.WriteInt32(kFlagBlockSize);
  for (uint8_t flag : s.FlagBlock) stream.WriteUInt8(flag);
  int32_t id = kWindowFactoryRecord;
  tInterfaceDataStorage().WriteObject(id, 0, stream);
}
}  // namespace

// Starts from the defaults, so flags beyond a shorter stored block keep their default values. A
// stored length of 3 replaces flags 0 to 2 only.
void tPackageWindowFactory::LoadSettings(tWindowFactorySettings& s) {
  s = tWindowFactorySettings();
  tPackedOptions stream;
  int32_t id = kWindowFactoryRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, stream) == 0) {
    stream.ReadUInt8(s.Flag0);
    stream.ReadUInt8(s.SonarFirst);
    stream.ReadInt32(s.Value);
    stream.ReadUInt8(s.Flag2);
    int32_t length = 0;
    stream.ReadInt32(length);
    // The stored length is not trusted beyond the block's own size.
    for (int32_t i = 0; i < length && i < kFlagBlockSize; ++i) stream.ReadUInt8(s.FlagBlock[i]);
    // Only a read that stayed within the record returns here; a missing or short record is written
    // back in full.
    if (!stream.ReadPastEnd) return;
  }
  Write(s);
}
