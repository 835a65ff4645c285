#include "windows/PackageWindowFactory.h"

#include "kernel/Serialize.h"
#include "storage/datastorage/SettingsIds.h"

namespace {

constexpr uint8_t kDefaultFlags[8] = {1, 0, 1, 0, 1, 0, 1, 0};

void WriteSettings(tSerialize& stream, const tWindowFactorySettings& settings) {
  stream.WriteUInt8(settings.Flag0).WriteUInt8(settings.SonarFirst).WriteInt32(settings.Value);
  stream.WriteUInt8(settings.Flag2).WriteByteBlock(settings.FlagBlock);
}

void ReadSettings(tSerialize& stream, tWindowFactorySettings& settings) {
  stream.ReadUInt8(settings.Flag0).ReadUInt8(settings.SonarFirst).ReadInt32(settings.Value);
  stream.ReadUInt8(settings.Flag2).ReadByteBlock(settings.FlagBlock);
}

}  // namespace

tWindowFactorySettings::tWindowFactorySettings() : FlagBlock(kDefaultFlags, 8) {}

void tPackageWindowFactory::LoadSettings(tWindowFactorySettings& settings) {
  settings = tWindowFactorySettings();
  ReadSettingsWithDefaults(kWindowFactorySettingsRecord, 0, settings, &ReadSettings, &WriteSettings);
}
