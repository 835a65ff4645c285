// The attribute reader over arbitrary blocks: a walk with
// NavCoreNextAttribute to its end, then NavCoreGetSlotAttribute of every
// code of the class. The block is the file's last bytes, so a read beyond
// it is a read past the file, which the chart cache raises: any exception
// here is a fault. Walks end within 64 steps and values stay inside their
// payload.
//
// Input: the feature class, the presence pair (two u32, little-endian), the
// band's low and high levels (signed bytes), the feature's unit kind, then
// the block.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/core/NavAttributes.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/port/NavFile.h"

#include "ChartFuzzFolder.h"

namespace {

void AttrCheck(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& AttrFolder() {
  static tChartFuzzFolder folder("orvaneattributesfuzz");
  return folder;
}

uint32_t AttrU32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void CheckValue(uint32_t result, const Orvane::NavAttributeValue& v) {
  if (Orvane::NavIsError(result)) return;
  AttrCheck(v.Kind <= Orvane::kNavValueLevels);
  if (v.Kind == Orvane::kNavValueText || v.Kind == Orvane::kNavValueList) AttrCheck(v.Value <= 253);
  if (v.Kind == Orvane::kNavValueLevels)
    AttrCheck(v.Value <= static_cast<uint32_t>(Orvane::kNavMaxLevelEntries));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kPrefix = 12;
  if (size < kPrefix || size > 70000) return 0;
  tChartFuzzFolder& folder = AttrFolder();
  std::vector<uint8_t> file = {0xEE};
  file.insert(file.end(), data + kPrefix, data + size);
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = folder.OpenSlot(file);
  AttrCheck(slot >= 0);

  Orvane::NavFeatureRecord feature;
  feature.FeatureClass = data[0];
  feature.ObjectAttributes = {AttrU32(data + 1), AttrU32(data + 5)};
  feature.LowLevel = static_cast<int8_t>(data[9]);
  feature.HighLevel = static_cast<int8_t>(data[10]);
  feature.UnitKind = data[11] % 5;
  feature.AttributePosition = 1;
  feature.AttributeLength = static_cast<uint32_t>(size - kPrefix);
  const uint32_t blockEnd = feature.AttributePosition + feature.AttributeLength;

  try {
    Orvane::NavAttributeValue value;
    uint32_t result = Orvane::NavCoreNextAttribute(slot, feature, value, true);
    int steps = 1;
    while (result != Orvane::kNavNoMoreAttributes) {
      CheckValue(result, value);
      AttrCheck(feature.AttributeReadPosition >= feature.AttributePosition &&
                feature.AttributeReadPosition <= blockEnd);
      AttrCheck(++steps <= 65);
      result = Orvane::NavCoreNextAttribute(slot, feature, value, false);
    }
    for (int i = 0; i < Orvane::kNavClassCodes; ++i) {
      const uint16_t code = Orvane::NavCoreClassAttribute(feature.FeatureClass, i);
      if (code == 0) break;
      CheckValue(Orvane::NavCoreGetSlotAttribute(slot, feature, value, code), value);
    }
  } catch (...) {
    AttrCheck(false);
  }
  cache.ReleaseSlot(slot);
  return 0;
}
