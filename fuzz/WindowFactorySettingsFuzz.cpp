// Settings record 26 as the store file holds it, through the record reader:
// whatever the bytes say, the record keeps its eight flags and reads back
// what it writes.

#include <cstddef>
#include <cstdint>

#include "kernel/Serialize.h"
#include "windows/PackageWindowFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(tPackedOptions::kMaxSize)) return 0;
  tPackedOptions stored;
  if (!stored.SetContents(data, int32_t(size))) return 0;
  tWindowFactorySettings record;
  const eSettingsRead read = ReadWindowFactorySettings(stored, record);
  if (record.FlagBlock.Length() != kFlagBlockLength) __builtin_trap();
  if (read == kSettingsBadLength && record.Value != 0) __builtin_trap();
  tPackedOptions written;
  WriteWindowFactorySettings(written, record);
  tPackedOptions again;
  if (!again.SetContents(written.Bytes(), written.Size())) __builtin_trap();
  tWindowFactorySettings back;
  if (ReadWindowFactorySettings(again, back) != kSettingsComplete) __builtin_trap();
  if (back.Flag0 != record.Flag0 || back.SonarFirst != record.SonarFirst || back.Flag2 != record.Flag2 ||
      back.Value != record.Value || back.FlagBlock != record.FlagBlock)
    __builtin_trap();
  return 0;
}
