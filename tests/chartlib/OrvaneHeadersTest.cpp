/*
 * Checks how the core reads component headers, cell headers and the index, and the view arithmetic
 * those descriptors rest on. Components are written to bytes with chosen fields, opened in a cache
 * slot, and read back; the writer's layout gives the positions at which a stream is started.
 * Expected scales are worked out here from a separate latitude formula rather than taken from the
 * core. The last tests need no file and cover ground distances, zoom limits and the chart
 * context's class set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OrvaneFixture.h"
#include "chartlib/core/NavComponentHeaders.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavViewMaths.h"

namespace {

using namespace Orvane;

class OrvaneHeadersTest : public tOrvaneComponentTest {};

// The latitude of a Mercator row on the chart core's sphere.
double LatitudeOf(double y) {
  // The inner part is the inverse Mercator projection on a sphere, in radians. The tangent of that
  // latitude is then scaled by a fixed factor, and the last constant turns radians into degrees.
  return std::atan(std::tan(2.0 * std::atan(std::exp(y / 6378388.0)) - 1.570796327) * 1.0067642927) *
         57.29577951308;
}

TEST_F(OrvaneHeadersTest, ComponentHeaderChecksOfBothKinds) {
  struct tCase {
    const char* Name;
    orvane::tComponent Component;
    uint32_t Result;
    int32_t Mode;
  };
  // The header flag is set in all these components, so an accepted header must show 1.
  auto component = [](int mode, uint32_t length, bool seek = false, bool header = true) {
    orvane::tComponent c;
    c.Mode = mode;
    c.HeaderLength = length;
    c.SeekToHeader = seek;
    c.WithHeader = header;
    c.HeaderFlag = true;
    return c;
  };
  // The cases stand on both sides of the limits: 127 bytes is the shortest header taken, and 5 the
  // highest mode. After a refusal Mode reads -1, so a caller can tell that nothing was read.
  const tCase cases[] = {
      {"length 127", component(0, 127), kNavOk, 0},
      {"length 126", component(0, 126), kNavComponentHeaderShort, -1},
      {"mode 5", component(5, 160), kNavOk, 5},
      {"mode 6", component(6, 160), kNavComponentModeA, -1},
      {"mode 7", component(7, 160), kNavComponentModeA, -1},
      {"behind a continuation record", component(1, 160, true), kNavOk, 1},
      {"no header record", component(0, 160, false, false), kNavNoComponentHeader, -1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    NavComponentHeader header;
    EXPECT_EQ(NavCoreReadHeaderA(Open(c.Component), header), c.Result);
    EXPECT_EQ(header.Mode, c.Mode);
    if (c.Mode >= 0) {
      EXPECT_EQ(header.Flag, 1);
    }
  }
  // Station headers are opened as kind 4 and have the same highest mode but their own error code.
  // The flag is written for mode 5 alone, which shows it is read and not assumed.
  for (int mode : {0, 5, 6, 7}) {
    SCOPED_TRACE(mode);
    NavComponentHeader header;
    const uint32_t result =
        NavCoreReadHeaderB(Open(orvane::WriteStationHeader(mode, mode == 5, 30, 40), 4), header);
    EXPECT_EQ(result, mode <= 5 ? kNavOk : kNavComponentModeB);
    EXPECT_EQ(header.Mode, mode <= 5 ? mode : -1);
    EXPECT_EQ(header.Flag, mode == 5 ? 1 : 0);
  }
}

TEST_F(OrvaneHeadersTest, CellHeadersBecomeDescriptors) {
  orvane::tComponent c;
  c.Cells = {
      {-50000, 0, 50000, 1110000, 4, 4, 7, 9, 1234},       // inside the limits
      {-50000, 15433200, 50000, 15433300, 4, 4, 7, 9, 5},  // y past the limit: not scaled
      {0, 0, 10, 10, 0, 4, 0, 0, 0},                       // A of 0
      {0, 0, 10, 10, 4, 0, 0, 0, 0},                       // B of 0
      {0, 0, 10, 10, 131072, 4, 0, 0, 0},                  // A · 16384 past int32
      {0, 0, 10, 10, 4, 131071, 0, 0, 0},                  // the largest B that scales
  };
  orvane::tLayout layout;
  const int32_t slot = Open(c, &layout);
  // A new stream is started at the header's position for each read, so the cases do not depend on
  // their order. With the default part the read goes to the file.
  auto read = [&](size_t i, NavCellDescriptor& out, NavPartBounds part = {}) {
    NavRecordStream s;
    NavStreamInit(s, slot, layout.CellHeaders[i]);
    return NavCoreReadCellHeader(s, static_cast<uint16_t>(i), part, out);
  };

  NavCellDescriptor cell;
  ASSERT_EQ(read(0, cell), kNavOk);
  EXPECT_EQ(cell.Slot, slot);
  EXPECT_EQ(cell.CellNumber, 0);
  EXPECT_EQ(cell.X0, -50000);
  EXPECT_EQ(cell.Y1, 1110000);
  EXPECT_EQ(cell.FineWidth, 4 * 16384);
  EXPECT_EQ(cell.FineHeight, 4 * 16384);
  EXPECT_EQ(cell.FirstObject, 1234u);
  // B is 4 here, so 32 · 4 = 128 and the level is 7. The same 128 divides the first scale to give
  // the second.
  EXPECT_EQ(cell.Level, 7) << "log2(32 · B)";
  // The cell's height on the ground: the difference of the two latitudes in degrees, times the
  // metres in a degree.
  const double metres = std::fabs(LatitudeOf(1110000) - LatitudeOf(0)) * 111136.2;
  EXPECT_NEAR(cell.Scale1, metres, metres * 1e-6);
  EXPECT_NEAR(cell.Scale2, metres / 128, metres * 1e-6 / 128);
  EXPECT_EQ(cell.UpperZoomLimit, NavCoreZoomLimit(cell.Scale1 / 3704.54));
  EXPECT_EQ(cell.LowerZoomLimit, NavCoreZoomLimit(cell.Scale2 * 16384.0 / 3704.54));

  ASSERT_EQ(read(1, cell), kNavOk);
  // A cell beyond the y limit has no ground height, yet it is still accepted; level and scales
  // then take these fixed values.
  EXPECT_EQ(cell.Level, 0);
  EXPECT_EQ(cell.Scale1, 6.0f);
  EXPECT_EQ(cell.Scale2, -14.0f);

  // 131072 · 16384 is 2^31, one more than int32 holds. The default slot of 0xFFFF shows that a
  // refused header leaves the descriptor alone.
  for (size_t i : {2, 3, 4}) {
    SCOPED_TRACE(i);
    NavCellDescriptor untouched;
    EXPECT_EQ(read(i, untouched), kNavNoCellHeader);
    EXPECT_EQ(untouched.Slot, 0xFFFF);
  }
  ASSERT_EQ(read(5, cell), kNavOk);
  // This is 2147467264, just under the int32 limit of 2147483647.
  EXPECT_EQ(cell.FineHeight, 131071 * 16384);

  // Not a cell header at all.
  NavRecordStream s;
  NavStreamInit(s, slot, layout.CellList - 3);
  EXPECT_EQ(NavCoreReadCellHeader(s, 0, {}, cell), kNavNoCellHeader);
}

TEST_F(OrvaneHeadersTest, ACellHeaderInsideTheResidentPartReadsFromTheWindow) {
  orvane::tComponent c;
  c.Mode = 1;
  c.Cells = {{-50000, 0, 50000, 1110000, 4, 4, 0, 0, 77}};
  orvane::tLayout layout;
  const std::vector<uint8_t> bytes = orvane::WriteComponent(c, &layout);
  const int32_t slot = Open(bytes);
  ASSERT_LT(layout.WindowFirst, layout.CellHeaders[0]);
  // The window holds the part with one byte changed: the first object
  // position shows which source was read.
  std::vector<uint8_t> window(bytes.begin() + layout.WindowFirst, bytes.begin() + layout.WindowLast + 1);
  // The first object position starts 48 bytes into the body, after three bytes of tag and length.
  // Its low byte comes first, so this turns 77 into 78.
  window[layout.CellHeaders[0] - layout.WindowFirst + 3 + 48] = 78;
  NavFileSlot& s = *NavChartCache::Instance().SlotOrNull(slot);
  // The slot borrows the vector's memory and does not own it. The pointer has to be cleared at the
  // end of the test, because the vector is gone by the time the fixture releases the slot.
  s.WindowBuffer = window.data();
  s.WindowSize = static_cast<int32_t>(window.size());
  NavRecordStream stream;
  NavStreamInit(stream, slot, layout.CellHeaders[0]);
  NavCellDescriptor cell;
  ASSERT_EQ(NavCoreReadCellHeader(stream, 0, {layout.WindowFirst, layout.WindowLast}, cell), kNavOk);
  EXPECT_EQ(cell.FirstObject, 78u);
  EXPECT_EQ(stream.Channel, kNavWindowChannel);
  // The first read switched the stream to the window channel, so it is started afresh before
  // reading from the file.
  NavStreamInit(stream, slot, layout.CellHeaders[0]);
  ASSERT_EQ(NavCoreReadCellHeader(stream, 0, {}, cell), kNavOk);
  EXPECT_EQ(cell.FirstObject, 77u);
  s.WindowBuffer = nullptr;
  s.WindowSize = 0;
}

TEST_F(OrvaneHeadersTest, TheIndexRunsOutUntilRestarted) {
  orvane::tComponent c;
  c.WithIndex = true;
  c.Index = {11, 22, 33};
  NavComponentIndex index;
  ASSERT_EQ(NavCoreOpenIndex(Open(c), index), kNavOk);
  uint32_t value = 0;
  std::vector<uint32_t> read;
  // The restart argument is 1 for the first call and 0 afterwards; leaving it at 1 would return
  // the first entry for ever.
  for (int32_t restart = 1; NavCoreNextIndexEntry(index, value, restart) == kNavOk; restart = 0)
    read.push_back(value);
  EXPECT_EQ(read, (std::vector<uint32_t>{11, 22, 33}));
  EXPECT_EQ(NavCoreNextIndexEntry(index, value, 0), kNavIndexExhausted);
  EXPECT_EQ(NavCoreNextIndexEntry(index, value, 1), kNavOk);
  EXPECT_EQ(value, 11u);

  // An index of 6 bytes has one whole entry; a component without one is
  // closed.
  orvane::tBytes b;
  // Six bytes hold one four-byte entry and two left over, which must not be read as an entry.
  orvane::WriteRecord(b, kNavIndexCode, {5, 0, 0, 0, 6, 0});
  orvane::WriteLink(b, orvane::kLinkEnd);
  ASSERT_EQ(NavCoreOpenIndex(Open(b.Data), index), kNavOk);
  EXPECT_EQ(NavCoreNextIndexEntry(index, value, 1), kNavOk);
  EXPECT_EQ(NavCoreNextIndexEntry(index, value, 0), kNavIndexExhausted);
  // The index object was open on another component until now. The failed opening has to close it,
  // or the next call would return that component's entry.
  EXPECT_EQ(NavCoreOpenIndex(Open(orvane::tComponent{}), index), kNavIndexMissing);
  EXPECT_EQ(NavCoreNextIndexEntry(index, value, 1), kNavIndexMissing);
  EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST(OrvaneViewMathsTest, PowersOfTwoGroundDistancesAndZoomLimits) {
  const std::pair<double, float> powers[] = {{1, 1},     {2, 2},     {5, 8}, {8, 8},
                                             {0.5, 0.5}, {0.3, 0.5}, {0, 0}, {-4, 0}};
  // Exact powers stay as they are, 5 goes up to 8 and 0.3 to 0.5. Zero and negative input gives 0.
  for (const auto& [x, expected] : powers) {
    float out = -1;
    NavPowerOfTwoAbove(x, out);
    EXPECT_EQ(out, expected) << x;
  }
  float metres = -1;
  EXPECT_EQ(NavCoreGroundDistance(0, 1110000, 0, 0, metres), kNavOk);
  EXPECT_NEAR(metres, std::fabs(LatitudeOf(1110000)) * 111136.2, 1.0);
  float halved = -1;
  // Rows in the opposite order still give a positive distance, and the arguments 3 and 2 halve it.
  EXPECT_EQ(NavCoreGroundDistance(1110000, 0, 3, 2, halved), kNavOk);
  EXPECT_FLOAT_EQ(halved, metres / 2);
  // The limit is the same 15433198 as for world points, and the refused call sets the distance to
  // 0.
  EXPECT_EQ(NavCoreGroundDistance(0, 15433199, 0, 0, metres), kNavWorldOutside);
  EXPECT_EQ(metres, 0.0f);
  EXPECT_EQ(NavCoreGroundDistance(-15433198, 0, 0, 0, metres), kNavOk);

  // trunc(log2(choice)) + 3, choosing the power below when w is within 1/16.
  const std::pair<double, uint16_t> limits[] = {
      {1.0, 3}, {1.5, 4}, {1.9375, 4}, {3.0, 5}, {100.0, 10}, {0.0, 65534}, {-61.9, 65534},
  };
  // For 100 the choice is 128, so the limit is 7 + 3 = 10. Zero and negative values have no
  // logarithm and give 65534.
  for (const auto& [w, expected] : limits) EXPECT_EQ(NavCoreZoomLimit(w), expected) << w;
}

TEST(OrvaneChartContextTest, InitialisationAndTheClassSet) {
  NavChartContext context;
  // Stale values are planted first, so the checks show that initialisation replaces them.
  context.ZoomShift = 3;
  context.Cell.X0 = 9;
  EXPECT_EQ(NavCoreInitChartContext(context, 640, 480), kNavOk);
  EXPECT_EQ(context.ZoomShift, 14);
  EXPECT_EQ(context.ViewWidth, 640);
  EXPECT_EQ(context.Cell.X0, 0);
  EXPECT_EQ(context.Cell.CellNumber, 0xFFFF);
  for (int n : {0, 31, 32, 255}) EXPECT_EQ(NavCoreIsClassEnabled(context, static_cast<uint8_t>(n)), 1);
  NavCoreDisableClass(context, 33);
  EXPECT_EQ(NavCoreIsClassEnabled(context, 33), 0);
  // The neighbours on both sides stay enabled, so disabling touches a single class.
  EXPECT_EQ(NavCoreIsClassEnabled(context, 32), 1);
  EXPECT_EQ(NavCoreIsClassEnabled(context, 34), 1);
  NavCoreClearClassSet(context);
  NavCoreEnableClass(context, 255);
  // The whole range is checked, as a class left over from the initial full set would show up here.
  for (int n = 0; n < 256; ++n)
    EXPECT_EQ(NavCoreIsClassEnabled(context, static_cast<uint8_t>(n)), n == 255 ? 1 : 0);
}

}  // namespace
