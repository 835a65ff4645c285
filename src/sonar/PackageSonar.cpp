#include "sonar/PackageSonar.h"

#include "device/ModelTable.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kChannelSelectionRecord = 5;
constexpr int32_t kSetupCount = 9;
// The default transducer's channels (200, 83, 455 and 800 kHz).
constexpr int32_t kDefaultTransducerBits = 29;
constexpr int32_t kConventionalBits = 0x7;
constexpr int32_t kImagingBits = 0x18;

int32_t CapabilityMask() { return GetProductFeatureMask() & kDefaultTransducerBits; }

tSonarChannelBlock DefaultBlock(bool imaging) {
  tSonarChannelBlock block;
  if (imaging) {
    block.PrimaryChannel = block.SecondaryChannel = 3;
    block.FishSymbols = block.FishDepth = false;
  }
  return block;
}

void ReadBlock(tSerialize& stream, tSonarChannelBlock& block) {
  stream.ReadBool(block.AutoRange);
  stream.ReadInt32(block.PrimaryChannel);
  stream.ReadInt32(block.SecondaryChannel);
  stream.ReadBool(block.FishSymbols);
  stream.ReadBool(block.FishDepth);
  stream.ReadBool(block.ThirdFlag);
}

void WriteBlock(tSerialize& stream, const tSonarChannelBlock& block) {
  stream.WriteBool(block.AutoRange);
  stream.WriteInt32(block.PrimaryChannel);
  stream.WriteInt32(block.SecondaryChannel);
  stream.WriteBool(block.FishSymbols);
  stream.WriteBool(block.FishDepth);
  stream.WriteBool(block.ThirdFlag);
}

}  // namespace

void tPackageSonar::GetDepth(float& depth, uint8_t& valid) {
  depth = 0.0f;
  valid = 0;
}

bool tPackageSonar::HasPlumbeamCapability() { return (CapabilityMask() & kImagingBits) != 0; }

bool tPackageSonar::HasConventionalCapability() { return (CapabilityMask() & kConventionalBits) != 0; }

bool tPackageSonar::HasTransducerCapability(int32_t bit) {
  return bit >= 0 && bit < kSonarChannelCount && (CapabilityMask() >> bit & 1) != 0;
}

void tPackageSonar::ReadSetting108(int32_t& setup) { setup = 0; }

void tPackageSonar::ReadSetting5(int32_t setup, tSonarChannelBlock& block1, tSonarChannelBlock& block2) {
  block1 = DefaultBlock(false);
  block2 = DefaultBlock(true);
  if (setup < 0 || setup >= kSetupCount) setup = 0;
  tPackedOptions stream;
  int32_t id = kChannelSelectionRecord;
  if (tInterfaceDataStorage().ReadObject(id, setup, stream) != 0) return;
  ReadBlock(stream, block1);
  ReadBlock(stream, block2);
}

void tPackageSonar::WriteSetting5(int32_t setup, const tSonarChannelBlock& block1,
                                  const tSonarChannelBlock& block2) {
  if (setup < 0 || setup >= kSetupCount) return;
  tPackedOptions stream;
  WriteBlock(stream, block1);
  WriteBlock(stream, block2);
  stream.WriteBool(true);  // the notify flag
  int32_t id = kChannelSelectionRecord;
  tInterfaceDataStorage().WriteObject(id, setup, stream);
}
