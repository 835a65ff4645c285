// Descriptions on one thread while another draws labels and symbols into
// its own raster, as the chart database's query and drawing tasks do: the
// descriptions share only constant tables, so both sides give the same
// results as alone.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <thread>

#include "RasterTestSupport.h"
#include "chartlib/core/NavDescriptions.h"
#include "chartlib/core/NavLabels.h"
#include "chartlib/core/NavSymbols.h"

namespace {

using namespace Orvane;
using raster_test::Raster;

// Checks that describing a feature and drawing into a raster do not disturb each other when they
// run at once. Each helper keeps its working state in locals and returns its result by value, so
// runs can be compared directly. The test records both results on one thread first, then repeats
// the work on two threads and counts the runs that differ.
class OrvaneDescriptionThreadsTest : public raster_test::tRasterRegistryTest {
protected:
  void SetUp() override { NavCoreRegisterFonts(0); }
};

void PutEntry(NavAttributeList& list, uint8_t kind, uint16_t code, uint32_t type, uint32_t value,
              uint8_t byte = 0) {
  NavValueRecord r;
  r.Type = type;
  r.Value = value;
  r.Bytes[0] = byte;
  NavCoreAppendAttribute(list, kind, code, r);
}

std::string DescribeOnce(int32_t kind) {
  NavAttributeList list;
  PutEntry(list, kNavEntryObject, 14, 0, 0);
  PutEntry(list, kNavEntryValue, 72, 2, 1, 3);
  PutEntry(list, kNavEntryObject, 71, 0, 0);
  PutEntry(list, kNavEntryValue, 101, 1, 2);
  PutEntry(list, kNavEntryValue, 72, 2, 1, 3);
  // The value field holds 32 bits, so the float goes in as its bit pattern: 4.0f becomes
  // 0x40800000, which the expected text shows as 4 seconds.
  PutEntry(list, 0x21, 128, 4, std::bit_cast<uint32_t>(4.0f));
  PutEntry(list, kNavEntryObject, 143, 0, 0);
  PutEntry(list, kNavEntryValue, 72, 2, 1, 3);
  PutEntry(list, kNavEntryValue, 135, 1, 5);
  list.LightGroup = list.SeenLight = list.SeenTopmark = true;
  NavTextLanguage language;
  NavCoreSelectTextLanguage(language, kind);
  char text[256];
  bool extra = false;
  NavCoreDescribeFeature({}, language, list, text, extra, 0);
  return text;
}

std::vector<uint32_t> DrawOnce() {
  Raster r(96, 48, 0x1234);
  NavCoreRegisterSymbolSets(r.c);
  r.c.transparent = 1;
  NavCoreDrawText(r.c, {1, 1, 1}, 4, 4, "Harbour");
  NavCoreDrawSymbolAt(r.c, 60, 30, 0, 0, 50, 3);
  return r.Pixels();
}

TEST_F(OrvaneDescriptionThreadsTest, DescriptionsBesideLabelDrawing) {
  std::string alone[5];
  for (int32_t k = 0; k < 5; ++k) alone[k] = DescribeOnce(k);
  // Only kind 0 is held to fixed words; the other four are compared just with their own
  // single-threaded result.
  EXPECT_EQ(alone[0],
            "red lateral buoy having red flashing light with a period of 4 seconds. Red topmark; shape: "
            "cylinder (can).");
  const std::vector<uint32_t> drawn = DrawOnce();
  // Plain ints are enough, as each counter is written by one thread and read only after both
  // joins.
  int mismatches = 0, drawMismatches = 0;
  std::thread describer([&] {
    // The 200 passes describe each of the five kinds 40 times.
    for (int i = 0; i < 200; ++i)
      if (DescribeOnce(i % 5) != alone[i % 5]) ++mismatches;
  });
  std::thread drawer([&] {
    for (int i = 0; i < 40; ++i)
      if (DrawOnce() != drawn) ++drawMismatches;
  });
  describer.join();
  drawer.join();
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(drawMismatches, 0);
}

}  // namespace
