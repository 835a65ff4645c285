// Settings record 26: the window factory's flags, the page-variant flag block
// and the angle mode, in data storage (object 26, slot 0).

#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/AngleFormat.h"
#include "windows/WindowFactory.h"

namespace {
constexpr uint8_t kDefaultFlagBlock[kFlagBlockLength] = {1, 0, 1, 0, 1, 0, 1, 0};
}  // namespace

void tWindowFactorySettings::SetDefaults() {
  Flag0 = SonarFirst = Flag2 = Flag3 = 0;
  Value = 0;
  FlagBlock = tByteBlock(kDefaultFlagBlock, kFlagBlockLength);
}

eSettingsRead ReadWindowFactorySettings(tSerialize& stream, tWindowFactorySettings& record) {
  // A field the stream cannot supply keeps its value, and ReadPos stays at
  // the end: what follows cannot be read either.
  const int32_t end = stream.Capacity;
  auto left = [&stream, end] { return end - stream.ReadPos; };
  if (left() < 1) return kSettingsShort;
  stream.ReadUInt8(record.Flag0);
  if (left() < 1) return kSettingsShort;
  stream.ReadUInt8(record.SonarFirst);
  if (left() < 4) return kSettingsShort;
  stream.ReadInt32(record.Value);
  if (left() < 1) return kSettingsShort;
  stream.ReadUInt8(record.Flag2);
  if (left() < 4) return kSettingsShort;
  int32_t length = 0;
  stream.ReadInt32(length);
  // The length comes from the store file: the block in memory never grows
  // past its eight flags whatever it says.
  if (length < 0 || length > kFlagBlockLength) {
    DebugPrint("WindowFactory: settings flag block of %d bytes, defaults used\n", int(length));
    record.SetDefaults();
    return kSettingsBadLength;
  }
  uint8_t bytes[kFlagBlockLength];
  for (int32_t i = 0; i < kFlagBlockLength; ++i) bytes[i] = kDefaultFlagBlock[i];
  const int32_t available = left() < length ? left() : length;
  for (int32_t i = 0; i < available; ++i) stream.ReadUInt8(bytes[i]);
  record.FlagBlock = tByteBlock(bytes, kFlagBlockLength);
  return available < length ? kSettingsShort : kSettingsComplete;
}

void WriteWindowFactorySettings(tSerialize& stream, const tWindowFactorySettings& record) {
  stream.WriteUInt8(record.Flag0);
  stream.WriteUInt8(record.SonarFirst);
  stream.WriteInt32(record.Value);
  stream.WriteUInt8(record.Flag2);
  stream.WriteByteBlock(record.FlagBlock);
}

void tWindowFactory::LoadSettings(tWindowFactorySettings& record) {
  record.SetDefaults();
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t id = kWindowFactorySettingsId;
  bool writeBack = true;
  if (storage.ReadObject(id, 0, options) == 0)
    writeBack = ReadWindowFactorySettings(options, record) != kSettingsComplete;
  if (writeBack) {
    tPackedOptions stored;
    WriteWindowFactorySettings(stored, record);
    id = kWindowFactorySettingsId;
    storage.WriteObject(id, 0, stored);
  }
  AngleMode.store(record.Value, std::memory_order_relaxed);
}

void tWindowFactory::SaveSettings(const tWindowFactorySettings& record) {
  tInterfaceDataStorage storage;
  tPackedOptions stored;
  WriteWindowFactorySettings(stored, record);
  int32_t id = kWindowFactorySettingsId;
  storage.WriteObject(id, 0, stored);
  {
    tLockScope lock(WindowListLock);
    Settings = record;
  }
  AngleMode.store(record.Value, std::memory_order_relaxed);
  id = kWindowFactorySettingsId;
  storage.CommitObject(id, 0);
}
