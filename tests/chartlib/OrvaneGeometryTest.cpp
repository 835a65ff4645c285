/*
 * Checks the chart core's geometry and lookup tables against literal expected values. The
 * transform, angle, rectangle and table tests call plain functions and need no chart. The cell
 * list tests write a component's bytes, open them in a cache slot through the fixture and let the
 * core read descriptors into an extent that the caller initialises first. X runs round a world of
 * 40076600 units, so many cases sit at the half turn of 20038300, where a coordinate has to be
 * moved by one turn before it can be compared.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "AllocationCount.h"
#include "OrvaneFixture.h"
#include "chartlib/NavSettings.h"
#include "chartlib/NavTimeSpan.h"
#include "chartlib/NavURL.h"
#include "chartlib/core/NavAngles.h"
#include "chartlib/core/NavCellList.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavRect.h"
#include "chartlib/core/NavStaticTables.h"
#include "chartlib/core/NavTransforms.h"

namespace {

using namespace Orvane;

// A cell of 1000 × 2000 fine units at (1000, 5000), one metre each.
NavChartContext CellContext(int32_t xOrigin = 1000, int32_t xEnd = 2000) {
  NavChartContext c;
  // Initialisation overwrites cell fields (X0 becomes 0, CellNumber 0xFFFF), so it has to run
  // before the assignments below.
  NavCoreInitChartContext(c, 320, 240);
  c.XOrigin = xOrigin;
  c.XEnd = xEnd;
  c.YOrigin = 5000;
  // At one metre per fine unit a fine coordinate is the distance from the origin, which keeps the
  // expected numbers readable: 1500 - 1000 is column 500.
  c.MetresPerFineX = 1.0f;
  c.MetresPerFineY = 1.0f;
  c.Cell.FineWidth = 1000;
  c.Cell.FineHeight = 2000;
  return c;
}

TEST(OrvaneTransformsTest, WorldFineAndViewUnits) {
  const NavChartContext c = CellContext();
  struct tCase {
    int32_t X, Y;
    uint32_t Result;
    int32_t FineX, FineY;
  };
  // The expected values fit adding one half and truncating toward zero: 500 - 1000 is -500, and
  // -499.5 becomes -499. The last case passes the half turn by 1, so 20038301 - 40076600 - 1000 is
  // -20039299, which becomes -20039298. Y is accepted up to 15433198 on both sides; one more gives
  // no position at all. A point outside the cell still gets its coordinates.
  const tCase cases[] = {
      {1500, 6000, kNavOk, 500, 1000},
      {500, 6000, kNavOutsideCell, -499, 1000},
      {1000, 15433198, kNavOutsideCell, 0, 15428198},
      {1000, 15433199, kNavWorldOutside, 0, 0},
      {1000, -15433199, kNavWorldOutside, 0, 0},
      {20038301, 5000, kNavOutsideCell, -20039298, 0},  // taken one turn back
  };
  for (const tCase& t : cases) {
    // Starting from 7 shows that a refused point has its output overwritten with zeros.
    NavFinePoint fine{7, 7};
    EXPECT_EQ(NavCoreWorldToScreen(c, {t.X, t.Y}, fine), t.Result) << t.X << " " << t.Y;
    EXPECT_EQ(fine.X, t.FineX);
    EXPECT_EQ(fine.Y, t.FineY);
  }
  NavChartContext tiny = c;
  // At a millionth of a metre per unit, 14995000 metres of height would need about 1.5e13 units,
  // far past int32, so the result is clamped and says so.
  tiny.MetresPerFineY = 1e-6f;
  NavFinePoint fine;
  EXPECT_EQ(NavCoreWorldToScreen(tiny, {1500, 15000000}, fine), kNavFineClamped);
  EXPECT_EQ(fine.Y, INT32_MAX);

  // Back to metres, half away from zero, and into the half turns.
  NavChartContext half = c;
  half.MetresPerFineX = 0.5f;
  half.MetresPerFineY = 0.5f;
  NavGeoPoint world;
  // One unit is half a metre here, so {1, 3} lies at 1000.5 and 5001.5.
  EXPECT_EQ(NavCoreScreenToWorld(half, {1, 3}, world), kNavOk);
  EXPECT_EQ(world.X, 1001);
  EXPECT_EQ(world.Y, 5002);
  half.YOrigin = 0;
  // Row -3 is -1.5 metres and rounds to -2; the negative row puts it outside the cell, yet the
  // position is still given.
  EXPECT_EQ(NavCoreScreenToWorld(half, {1, -3}, world), kNavOutsideCell);
  EXPECT_EQ(world.Y, -2);
  half.XOrigin = 20038000;
  // Column 1000 equals FineWidth and still counts as inside. 20038000 + 500 passes the half turn,
  // so one whole turn is taken off.
  EXPECT_EQ(NavCoreScreenToWorld(half, {1000, 0}, world), kNavOk);
  EXPECT_EQ(world.X, 20038500 - 40076600);

  NavChartContext view = c;
  view.ViewOriginX = 100;
  view.ViewOriginY = 300;
  view.ZoomShift = 2;
  NavFinePoint out;
  // (109 - 100) >> 2 is 2. (295 - 300) >> 2 is -2, where a division by 4 would give -1 and shift
  // cells left of or below the view origin by one.
  EXPECT_EQ(NavCoreCellToView(view, {109, 295}, out), kNavOk);
  EXPECT_EQ(out.X, 2);
  EXPECT_EQ(out.Y, -2) << "arithmetic shift";
}

TEST(OrvaneTransformsTest, ACellAcrossTheDateLineWrapsItsColumns) {
  const NavChartContext c = CellContext(20038000, -20038000);
  NavFinePoint fine;
  // -20037900 plus one turn is 20038700, which is 700 past the origin. It is accepted because 700
  // is within FineWidth, although XEnd lies only 600 past the origin.
  EXPECT_EQ(NavCoreWorldToScreen(c, {-20037900, 5000}, fine), kNavOk);
  EXPECT_EQ(fine.X, 700);
  // The two ends of the range are not treated alike: minus one turn comes back as a full turn,
  // plus one turn as 0. Callers can therefore meet both values for the same meridian.
  EXPECT_EQ(NavWrapX(-40076600), 40076600);
  EXPECT_EQ(NavWrapX(40076600), 0);
  EXPECT_EQ(NavWrapX(-1), 40076599);
}

TEST(OrvaneAnglesTest, AnglesUnitsAndRhumbLines) {
  EXPECT_EQ(NavNormalizeDegrees(-30), 330);
  EXPECT_EQ(NavSignedDegrees(190), -170);
  EXPECT_EQ(NavSignedDegrees(-190), 170);
  // Sectors run clockwise from the first limit to the second, so 350 to 20 passes through north
  // and is 30 wide.
  EXPECT_EQ(NavAngleInSector(10, 350, 20), 1);
  EXPECT_EQ(NavAngleInSector(30, 350, 20), 0);
  EXPECT_EQ(NavAngleInSector(350, 350, 20), 0) << "strictly inside";
  EXPECT_EQ(NavAngleInSector(100, 90, 180), 1);
  EXPECT_EQ(NavSectorWidth(350, 20), 30);
  // The second argument picks the direction: 0 multiplies by the unit's factor, 1 divides by it.
  EXPECT_DOUBLE_EQ(NavFeetFactor(1, 0), 3.280839895);
  EXPECT_DOUBLE_EQ(NavFeetFactor(3.280839895, 1), 1);
  EXPECT_DOUBLE_EQ(NavFathomFactor(2, 0), 1.09403998);
  EXPECT_DOUBLE_EQ(NavConvertFactorKm(1, 0), 1.8522700032);
  EXPECT_DOUBLE_EQ(NavConvertFactorMiles(1.1511900425, 1), 1);

  double d = -1;
  // Distances come in sixtieths of a degree of latitude. At bearing 0 the latitude difference is
  // used; near 90 and 270 it would vanish, so the longitude difference is used instead.
  EXPECT_EQ(NavRhumbDistance({10, 5}, {11, 5}, 0, d), kNavOk);
  EXPECT_NEAR(d, 60, 1e-9);
  EXPECT_EQ(NavRhumbDistance({0, 179}, {0, -179}, 90, d), kNavOk);
  EXPECT_NEAR(d, 120, 1e-9) << "the longitude branch across 180";
  EXPECT_EQ(NavRhumbDistance({60, 0}, {60, 1}, 268, d), kNavOk);
  // One degree of longitude at latitude 60 is 60 · cos 60 = 30, divided by the sine of the
  // bearing. That sine is negative at 268, hence the -1 to compare with a positive distance.
  EXPECT_NEAR(d, 30 / std::sin(268 / 57.29577951308) * -1, 1e-6);
  const std::tuple<NavLatLon, NavLatLon, double, uint32_t> refused[] = {
      {{80.1, 0}, {0, 0}, 0, kNavPositionOutOfRange},
      {{0, 0}, {0, 180.5}, 0, kNavPositionLimited},
      {{0, 0}, {1, 0}, 361, kNavRhumbBearing},
  };
  for (const auto& [from, to, bearing, result] : refused) {
    // The first refusal finds d still near 30 from the call above, so the 0 shows that a refusal
    // writes its output.
    EXPECT_EQ(NavRhumbDistance(from, to, bearing, d), result);
    EXPECT_EQ(d, 0);
  }
}

TEST(OrvaneRectTest, OutcodesMeetingsIntersectionsAndPieces) {
  const NavRect r = NavRectInit(0, 0, 100, 50);
  // Y grows upward: 60 lies past the upper edge of 50. Codes combine, one bit for a side, so a
  // point past a corner has two.
  EXPECT_EQ(NavRectOutcode(50, 60, r), kNavOutAbove);
  EXPECT_EQ(NavRectOutcode(-1, -1, r), kNavOutBelow | kNavOutLeft);
  EXPECT_EQ(NavRectOutcode(101, 25, r), kNavOutRight);
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {100, 50}, {0, 50}, {100, 0}, {50, 0}, {0, 25}})
    EXPECT_EQ(NavRectContainsPoint(r, x, y), 1) << x << "," << y;
  EXPECT_EQ(NavRectContainsPoint(r, 101, 0), 0);
  EXPECT_EQ(NavRectArea(r), 5000.0f);

  // Across the date line: east of it is inside after wrapping.
  const NavRect dateLine = NavRectInit(20000000, 0, -20000000, 10);
  // The rectangle runs from 20000000 to -20000000 + 40076600 = 20076600. The point at -20010000
  // becomes 20066600 and falls inside, and 20010000 does so as it stands.
  EXPECT_EQ(NavRectOutcodeWrapped(-20010000, 5, dateLine), 0);
  EXPECT_EQ(NavRectOutcodeWrapped(20010000, 5, dateLine), 0);
  EXPECT_NE(NavRectOutcodeWrapped(0, 5, dateLine) & (kNavOutLeft | kNavOutRight), 0);
  EXPECT_EQ(NavRectOutcodeWrapped(0, 60, r), kNavOutAbove);

  // 2 means the second rectangle lies wholly inside the first, 1 that they partly overlap, 0 that
  // they are apart. The second case has no corner inside r and still has to give 1.
  EXPECT_EQ(NavRectIntersects(r, NavRectInit(10, 10, 20, 20)), 2);
  EXPECT_EQ(NavRectIntersects(r, NavRectInit(-10, 10, 200, 20)), 1);
  EXPECT_EQ(NavRectIntersects(r, NavRectInit(-10, 60, 200, 70)), 0);
  const NavRect nearDateLine = NavRectInit(20038000, 0, 20038200, 10);
  // Plus one turn the second rectangle spans 20038100 to 20038150, inside the first. Its zero
  // height does not count against it.
  EXPECT_EQ(NavRectIntersects(nearDateLine, NavRectInit(-20038500, 5, -20038450, 5)), 2)
      << "unwrapped toward it";

  EXPECT_EQ(NavRectsMeet(r, NavRectInit(100, 50, 200, 60)), 1) << "touching corners";
  EXPECT_EQ(NavRectsMeet(r, NavRectInit(101, 0, 200, 60)), 0);
  EXPECT_EQ(NavRectsMeet(nearDateLine, NavRectInit(-20038500, 0, -20038300, 5)), 1);

  NavRect b = NavRectInit(50, 25, 150, 80);
  // The second argument is clipped in place, here to 50, 25, 100, 50.
  EXPECT_EQ(NavRectIntersect(r, b), 1);
  EXPECT_EQ(b.X0, 50);
  EXPECT_EQ(b.Y1, 50);
  b = NavRectInit(100, 0, 150, 80);
  // When the overlap of a real rectangle shrinks to a line, the call fails and clears b. A
  // rectangle that was a point to begin with is kept, as the next case shows.
  EXPECT_EQ(NavRectIntersect(r, b), 0) << "an edge has no area";
  EXPECT_EQ(b.X1, 0);
  b = NavRectInit(100, 50, 100, 50);
  EXPECT_EQ(NavRectIntersect(r, b), 1) << "a point on the corner";

  std::array<NavRect, 4> pieces;
  int32_t count = -1;
  // Cutting a hole out of the middle leaves four pieces. Their areas must add up to 5000 - 20 · 10
  // = 4800, which an overlap or a gap between pieces would upset.
  EXPECT_EQ(NavRectSubtract(r, NavRectInit(40, 20, 60, 30), pieces, count), 1);
  ASSERT_EQ(count, 4);
  float area = 0;
  for (int32_t i = 0; i < count; ++i) area += NavRectArea(pieces[static_cast<size_t>(i)]);
  EXPECT_EQ(area, 5000.0f - 200.0f);
  // The return value tells whether anything was cut, not whether anything is left: full cover
  // returns 1 with no pieces, no contact returns 0 with the first rectangle as the single piece.
  EXPECT_EQ(NavRectSubtract(r, NavRectInit(-10, -10, 200, 200), pieces, count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(NavRectSubtract(r, NavRectInit(300, 0, 400, 50), pieces, count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(pieces[0].X1, 100);
}

class OrvaneCellListTest : public tOrvaneComponentTest {};

TEST_F(OrvaneCellListTest, CellsExtentLevelsAndDateLineCopies) {
  orvane::tComponent c;
  c.Cells = {
      {-100000, 5000000, 100000, 5200000, 4, 4, 0, 0, 0},         // an ordinary cell
      {20000000, -10000000, -20000000, 10000000, 1, 1, 0, 0, 0},  // across the date line
  };
  const int32_t slot = Open(c);
  NavCellComponent extent;
  NavExtentInit(extent);
  int32_t count = 0;
  ASSERT_EQ(NavCoreReadCellList(slot, extent, count), kNavOk);
  // The date-line cell is wide enough at its scale to need a copy.
  ASSERT_EQ(count, 3);
  ASSERT_EQ(extent.Cells.size(), 3u);
  EXPECT_EQ(extent.Cells[0].CellNumber, 0);
  EXPECT_EQ(extent.Cells[1].CellNumber, 1);
  EXPECT_EQ(extent.Cells[2].CellNumber, 1) << "the copy keeps its cell's number";
  EXPECT_EQ(extent.Cells[2].X0, 20000000);
  EXPECT_EQ(extent.Cells[2].X1, 40076600 - 20000000);
  // The date-line cell is listed at both ends of the world, so the extent runs from -20076600 to
  // 20076600, 38300 past the half turn on each side.
  EXPECT_EQ(extent.Extent.X0, 20000000 - 40076600);
  EXPECT_EQ(extent.Extent.X1, 40076600 - 20000000);
  EXPECT_EQ(extent.Extent.Y0, -10000000);
  EXPECT_EQ(extent.Extent.Y1, 10000000);
  // The expected levels are folded over the copy as well: the greatest upper limit, and the
  // smallest lower limit, starting from 18.
  uint16_t highest = 0, lowest = 18;
  for (const NavCellDescriptor& d : extent.Cells) {
    highest = std::max(highest, d.UpperZoomLimit);
    lowest = std::min(lowest, d.LowerZoomLimit);
  }
  EXPECT_EQ(extent.HighestLevel, highest);
  EXPECT_EQ(extent.LowestLevel, lowest);

  // A second component appends.
  ASSERT_EQ(NavCoreReadCellList(slot, extent, count), kNavOk);
  // The count is the total in the extent, not what this call added, while cell numbers start again
  // at 0 for the appended component.
  EXPECT_EQ(count, 6);
  EXPECT_EQ(extent.Cells[3].CellNumber, 0);
  NavCoreFreeCellList(extent);
  EXPECT_EQ(extent.Count, 0);
  EXPECT_TRUE(extent.Cells.empty());
}

TEST_F(OrvaneCellListTest, RefusedCellLists) {
  // One extent serves all the cases. That works because the refusals before the last one leave it
  // empty; otherwise the final count would not be 1.
  NavCellComponent extent;
  NavExtentInit(extent);
  int32_t count = -1;
  orvane::tComponent none;
  none.WithCellList = false;
  EXPECT_EQ(NavCoreReadCellList(Open(none), extent, count), kNavNoCellList);
  // A list that is present but empty has its own result, apart from a missing list.
  EXPECT_EQ(NavCoreReadCellList(Open(orvane::tComponent{}), extent, count), kNavCellListEmpty);

  // A list record claiming more bytes than the component has.
  orvane::tBytes b;
  b.Raw({0x84, 0x80, 0x00, 0x00, 0x00, 0x40, 0, 0, 0, 0});
  EXPECT_EQ(NavCoreReadCellList(Open(b.Data), extent, count), kNavNoCellList);
  EXPECT_TRUE(extent.Cells.empty());

  // A bad second cell ends the reading with its error; the first stays.
  orvane::tComponent bad;
  // The second cell has 0 as its fifth value, which the cell header reader refuses.
  bad.Cells = {{0, 0, 1000, 1000, 4, 4, 0, 0, 0}, {0, 0, 1000, 1000, 0, 4, 0, 0, 0}};
  EXPECT_EQ(NavCoreReadCellList(Open(bad), extent, count), kNavNoCellHeader);
  EXPECT_EQ(count, 1);
}

// A component whose cell list names its one cell header n times: the first
// named of them for real, the rest at the component header (no cell header).
std::vector<uint8_t> OneHeaderNamed(uint32_t n, uint32_t named) {
  orvane::tComponent one;
  one.Cells = {{-100000, 5000000, 100000, 5200000, 4, 4, 0, 0, 0}};
  one.WithTextTable = false;
  orvane::tLayout layout;
  const std::vector<uint8_t> written = orvane::WriteComponent(one, &layout);
  const uint32_t listTag = layout.CellList - 3;  // a u16 tag and a one-byte length
  orvane::tBytes b;
  b.Raw(std::vector<uint8_t>(written.begin(), written.begin() + listTag));
  // The new list record takes a two-byte tag, a four-byte length and four bytes an entry, and the
  // cell header follows it directly. For 0xFFFF entries that is 262146 bytes after the tag.
  const uint32_t header = listTag + 6 + 4 * n;
  orvane::tBytes list;
  // Position 0 is the start of the component, where no cell header can be read.
  for (uint32_t i = 0; i < n; ++i) list.U32(i < named ? header : 0);
  // The width is fixed at four bytes because the header position above counts on it, and 262140
  // bytes of entries would not fit a two-byte length.
  orvane::WriteRecord(b, 4, list.Data, {.LengthWidth = 4});
  const auto cell = written.begin() + layout.CellHeaders[0];
  // 55 bytes are the whole header record: three of tag and length, then a body of 52.
  b.Raw(std::vector<uint8_t>(cell, cell + 55));
  orvane::WriteLink(b, orvane::kLinkEnd);
  return b.Data;
}

TEST_F(OrvaneCellListTest, ListsAreBoundedByTheCellNumbersAndCostTheHeadersRead) {
  // Numbers start at 0, so 0xFFFF cells end at 0xFFFE and leave 0xFFFF free. One entry more is
  // refused before a single cell is read, while a bad entry further on keeps the cells before it.
  struct tCase {
    const char* Name;
    uint32_t Listed, Named;
    uint32_t Result;
    int32_t Cells;
  } cases[] = {
      {"as many cells as the numbers reach", 0xFFFF, 0xFFFF, kNavOk, 0xFFFF},
      {"one more would take the number that marks a disabled cell", 0x10000, 0x10000, kNavNoCellList, 0},
      {"a long list that leads nowhere after its first cell", 0xFFFF, 1, kNavNoCellHeader, 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<uint8_t> file = OneHeaderNamed(c.Listed, c.Named);
    const int32_t slot = Open(file);
    NavCellComponent extent;
    NavExtentInit(extent);
    int32_t count = -1;
    // Counting starts after the slot is open and the extent set up, so the bytes are those of the
    // reading alone.
    const tAllocationCount allocated;
    EXPECT_EQ(NavCoreReadCellList(slot, extent, count), c.Result);
    const uint64_t bytes = allocated.Bytes();
    EXPECT_EQ(extent.Count, c.Cells);
    EXPECT_EQ(extent.Cells.size(), static_cast<size_t>(c.Cells));
    if (c.Cells > 0 && !extent.Cells.empty()) {
      EXPECT_EQ(extent.Cells.back().CellNumber, c.Cells - 1);
    }
    // Descriptors are made for the headers read, whatever the list claims.
    if (c.Result != kNavOk) {
      // The third case claims 65535 cells and holds one. Reserving by the claimed number would
      // break this bound at once; room for two descriptors leaves some slack for growth.
      EXPECT_LE(bytes, 2 * sizeof(NavCellDescriptor)) << "of a file of " << file.size();
    }
  }
}

TEST(OrvaneStaticTablesTest, ComponentsCategoriesAndSections) {
  EXPECT_EQ(NavComponentOfFlag(0x10), -1);
  EXPECT_EQ(NavComponentOfFlag(0x20), 4);
  std::vector<std::string> tried;
  // The probe notes each path asked for and accepts one, so the list shows both the order of the
  // search and where it stops.
  const auto record = [&](const std::string& path) {
    tried.push_back(path);
    return path == "c/set.nv2";
  };
  EXPECT_EQ(NavFindComponentFile("c/set", 0, record), "c/set.nv2");
  // Newer endings come first, in lower and then upper case. The search ends at the first hit, so
  // the upper-case form of nv2 is not asked for.
  EXPECT_EQ(tried, (std::vector<std::string>{"c/set.nv3", "c/set.NV3", "c/set.nv2"}));
  tried.clear();
  EXPECT_EQ(NavFindComponentFile("c/set", 6, record), "");
  EXPECT_EQ(tried, (std::vector<std::string>{"c/set.ap", "c/set.AP"}));

  // An unknown language code falls back to index 0, English.
  EXPECT_EQ(NavLanguageIndexOf("JA"), 0);
  EXPECT_EQ(NavCategoryName(263, NavLanguageIndexOf("JA")), "Lake");
  EXPECT_EQ(NavCategoryName(257, 0), "Port");
  EXPECT_EQ(NavCategoryName(264, 0), "Port");
  EXPECT_EQ(NavCategoryName(257, 4), "Porto");
  EXPECT_EQ(NavCategoryName(264, 4), "Porto");
  // Names are single-byte text, with octal 351 for the accented e. An octal escape ends after
  // three digits, so the following e stays a letter; a hexadecimal escape would swallow it.
  EXPECT_EQ(NavCategoryName(258, 1), "Mar\351e");
  EXPECT_EQ(NavCategoryName(-1000, 2), "All");
  EXPECT_EQ(NavCategoryName(300, 0), "");
  // Section names are matched in the language of the given index, so the French name is not
  // skipped under English.
  EXPECT_TRUE(NavIsSkippedSection("Autre Donn\351e", 1));
  EXPECT_FALSE(NavIsSkippedSection("Autre Donn\351e", 0));
  EXPECT_TRUE(NavIsSkippedSection("T&c", 7)) << "beyond Italian: English";
  EXPECT_TRUE(NavIsSkippedSection("Relaci\363n", 2));

  // The class layer's tables are the one copy of these.
  const std::array<std::string_view, 11> languages = {"EN", "FR", "ES", "DE", "IT", "DA",
                                                      "PT", "NL", "NO", "FI", "SV"};
  // The position in this array is the language index used above: 1 is French, 2 Spanish, 4
  // Italian.
  for (size_t i = 0; i < languages.size(); ++i) EXPECT_EQ(kNavLanguageCodes[i], languages[i]);
  EXPECT_STREQ(kNavUrlEntryOffset, "featureofs2");
  EXPECT_STREQ(kNavUrlLayerOffset, "layerofs");
  // 66 years with 16 leap days are 24106 days, and 24106 · 86400 is 2082758400 seconds.
  EXPECT_EQ(kNavSpan1970To2036.Milliseconds64(), NavTimeSpan::FromFixedSeconds(2082758400).Milliseconds64());
  EXPECT_EQ(kNavOneDay.Milliseconds64(), NavTimeSpan::FromFixedSeconds(86400).Milliseconds64());
  EXPECT_EQ(kNavOneMillisecond.Milliseconds64(), 1);
}

}  // namespace
