// Describing chart objects: a buoy with its light, fog signal and topmark as
// one composed description in each language (aim < 20 us), and an object's
// attribute lines (aim < 50 us).

#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <initializer_list>

#include "chartlib/core/NavDescriptions.h"

namespace {

using namespace Orvane;

// Appends one entry to the list. For a byte list, value is the number of bytes, as 2 for the pair
// 3, 1; the bytes must fit the record's Bytes array.
void Put(NavAttributeList& list, uint8_t kind, uint16_t code, uint32_t type, uint32_t value,
         std::initializer_list<uint8_t> bytes = {}) {
  NavValueRecord r;
  r.Type = type;
  r.Value = value;
  std::memcpy(r.Bytes, bytes.begin(), bytes.size());
  NavCoreAppendAttribute(list, kind, code, r);
}

// The order of the calls is the structure: an object entry comes first and the values up to the
// next object entry belong to it.
NavAttributeList LitBuoy() {
  NavAttributeList list;
  Put(list, kNavEntryObject, 14, 0, 0);
  Put(list, kNavEntryValue, 72, 2, 2, {3, 1});
  Put(list, kNavEntryValue, 2, 1, 2);
  Put(list, kNavEntryObject, 71, 0, 0);
  Put(list, kNavEntryValue, 101, 1, 2);
  Put(list, kNavEntryValue, 72, 2, 2, {1, 3});
  // A value of type 4 travels as the bit pattern of a float, so 5.0f is stored as 0x40A00000 and
  // not as the integer 5.
  Put(list, 0x21, 128, 4, std::bit_cast<uint32_t>(5.0f));
  Put(list, 0x21, 142, 4, std::bit_cast<uint32_t>(10.0f));
  Put(list, kNavEntryObject, 56, 0, 0);
  Put(list, kNavEntryValue, 26, 1, 3);
  Put(list, kNavEntryObject, 143, 0, 0);
  Put(list, kNavEntryValue, 72, 2, 1, {3});
  Put(list, kNavEntryValue, 135, 1, 5);
  // These flags have to agree with the entries above: drop the light, fog signal or topmark and
  // its flag must go too.
  list.LightGroup = list.SeenLight = list.SeenFog = list.SeenTopmark = true;
  return list;
}

void BM_DescribeLitBuoy(benchmark::State& state) {
  NavTextLanguage language;
  NavCoreSelectTextLanguage(language, static_cast<int32_t>(state.range(0)));
  const NavAttributeList list = LitBuoy();
  NavDescribeContext context;
  char text[256];
  for (auto _ : state) {
    // Set anew in each pass so that every description starts from the same input.
    bool extra = true;
    NavCoreDescribeFeature(context, language, list, text, extra, 2);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_DescribeLitBuoy)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_AttributeLines(benchmark::State& state) {
  NavTextLanguage language;
  NavCoreSelectTextLanguage(language, kNavEnglish);
  const NavAttributeList list = LitBuoy();
  NavDescribeContext context;
  char text[256];
  for (auto _ : state) {
    // One pass formats the whole list, object entries included, so the reported time is for all
    // lines together and not for one.
    for (int32_t i = 0; i < list.Count; ++i) {
      NavCoreFormatAttribute(context, language, list, i, true, text);
      benchmark::DoNotOptimize(text);
    }
  }
}
BENCHMARK(BM_AttributeLines)->Unit(benchmark::kMicrosecond);

}  // namespace
