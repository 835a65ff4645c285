// Feature attribute records over outside bytes: the first byte picks the
// class and the format version, the second where the definition's record
// ends; the definition is read with its words, then a feature record into a
// copy of it, then the label is built.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/da5/AreaAttributes.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RasterAttributes.h"
#include "kernel/Serialize.h"

namespace {

// Reads two records one after the other, each from its own stream over its own bytes. The second
// goes into a copy of the object the first one filled, so a feature is read on top of its
// definition's values and not into a blank object. Both streams carry the same format version, set
// before the read.
template <class T>
void ReadBoth(const uint8_t* definition, size_t definitionSize, const uint8_t* feature, size_t featureSize,
              int32_t version) {
  tReadStream first(definition, static_cast<int32_t>(definitionSize));
  first.Version = version;
  T object;
  ReadFeatureAttributes(first, object);
  T copy = object;
  tReadStream second(feature, static_cast<int32_t>(featureSize));
  second.Version = version;
  ReadFeatureAttributes(second, copy);
  // The requires test compiles the label calls only for classes that have GetLabelText. The first
  // index runs from -1 to 2: version 4 gives -1, version 3 gives 2.
  if constexpr (requires { copy.GetLabelText(0); }) {
    (void)copy.GetLabelText(static_cast<int32_t>(version % 4) - 1);
    (void)copy.GetLabelText(2);
  }
  // The null argument sits in an unevaluated test and is never passed. The real call gets an array
  // with room for one position per point.
  if constexpr (requires { copy.Points.MapPositions(nullptr); }) {
    std::vector<tMercatorPoint> positions(static_cast<size_t>(copy.Points.Count));
    copy.Points.MapPositions(positions.data());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The low three bits pick the class and the upper five the version, 2 to 12. A first byte of
  // 0x5B gives class 3 and, from 11 % 11 = 0, version 2.
  const int32_t version = 2 + (data[0] >> 3) % 11;
  // The product is divided by 256, so the split stays below the end whenever a byte follows the
  // first two. With size 102 and a second byte of 128 it is 2 + 12800 / 256 = 52, which leaves 50
  // bytes for each record.
  const size_t split = 2 + (data[1] * (size - 2)) / 256;
  const uint8_t* definition = data + 2;
  const size_t definitionSize = split - 2;
  const uint8_t* feature = data + split;
  const size_t featureSize = size - split;
  switch (data[0] & 7) {
    case 0: ReadBoth<tPointAttributes>(definition, definitionSize, feature, featureSize, version); break;
    case 1: ReadBoth<tLineAttributes>(definition, definitionSize, feature, featureSize, version); break;
    case 2: ReadBoth<tAreaAttributes>(definition, definitionSize, feature, featureSize, version); break;
    case 3: ReadBoth<tRasterAttributes>(definition, definitionSize, feature, featureSize, version); break;
    case 4: ReadBoth<t3DAttributes>(definition, definitionSize, feature, featureSize, version); break;
    case 5: ReadBoth<tAreaStyleHeader>(definition, definitionSize, feature, featureSize, version); break;
    case 6: ReadBoth<tLineStyleHeader>(definition, definitionSize, feature, featureSize, version); break;
    default: ReadBoth<tPointStyleHeader>(definition, definitionSize, feature, featureSize, version); break;
  }
  return 0;
}
