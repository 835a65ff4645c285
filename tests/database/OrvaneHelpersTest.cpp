// The routines around an Orvane draw: position round trips through the
// library's units, the view slots' draw settings from the overlay sublayer
// flags, the base colours per colour theme and the colour components.

#include "database/OrvaneHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/OverlayCategories.h"
#include "gps/Positions.h"
#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

constexpr double kOrvaneTestPi = 3.14159265358979323846;

// Degrees are turned into the radians tLatLon takes; the result is in the unit's own Mercator
// metres, so a test can use it both as input and as the expected position.
tMercatorPoint OrvaneAtDegrees(double latitude, double longitude) {
  return LatLonToMercator(tLatLon{latitude * kOrvaneTestPi / 180.0, longitude * kOrvaneTestPi / 180.0});
}

TEST(OrvanePositionTest, RoundTripStaysWithinOneMetreUpToEightyDegrees) {
  const double latitudes[] = {-80.0, -79.99,  -60.5, -36.1495, -1e-6,  0.0,
                              0.3,   36.1495, 45.0,  71.2,     79.999, 80.0};
  const double longitudes[] = {-180.0, -179.9, -95.843, -0.0001, 0.0, 12.5, 95.843, 179.99};
  for (double latitude : latitudes)
    for (double longitude : longitudes) {
      SCOPED_TRACE(std::to_string(latitude) + " " + std::to_string(longitude));
      const tMercatorPoint start = OrvaneAtDegrees(latitude, longitude);
      // Past about 79.9° the library's inverse refuses its own positions; at
      // ±80° it may hold a latitude a hair past the limit.
      const uint32_t edge = std::abs(latitude) > 79.8 ? Orvane::kNavPositionLimited : Orvane::kNavOk;
      Orvane::NavGeoPoint library;
      const uint32_t there = ToOrvanePosition(start, library);
      // Outside the edge band edge equals kNavOk, so both alternatives demand plain success;
      // within it either status passes, but the position checks below hold just the same.
      EXPECT_TRUE(there == Orvane::kNavOk || there == edge) << there;
      tMercatorPoint back;
      const uint32_t again = OrvaneToMercator(library, back);
      EXPECT_TRUE(again == Orvane::kNavOk || again == edge) << again;
      EXPECT_LE(std::abs(back.y - start.y), 1);
      // Both ends of the date line are one place.
      const int64_t dx = std::abs(int64_t(back.x) - start.x) % kMercatorCircumference;
      // A start at -180° may come back as +180°, a whole circumference away: the remainder is then
      // 0. A remainder of circumference - 1 is really one metre the other way, which the min
      // takes.
      EXPECT_LE(std::min<int64_t>(dx, kMercatorCircumference - dx), 1);
      // The variant that returns the point has no status to give, so it must agree exactly with
      // the first, also where that one reported a limited position.
      const tMercatorPoint twin = OrvaneToMercator2(library);
      EXPECT_EQ(twin.y, back.y);
      EXPECT_EQ(twin.x, back.x);
    }
}

TEST(OrvanePositionTest, LibraryUnitsAreMetresOfItsOwnSphere) {
  Orvane::NavGeoPoint library;
  ASSERT_EQ(ToOrvanePosition(OrvaneAtDegrees(0.0, 1.0), library), Orvane::kNavOk);
  EXPECT_EQ(library.Y, 0);
  // One degree is about 111324 m on the library's sphere and 110946 m on the unit's; with 378 m
  // between them, a tolerance of 1 m shows which radius was used.
  EXPECT_NEAR(library.X, 6378388.0 * kOrvaneTestPi / 180.0, 1.0);  // not the unit's 6356752 m sphere
  // North of 80° the library holds the latitude and says so.
  Orvane::NavGeoPoint north, limit;
  EXPECT_EQ(ToOrvanePosition(OrvaneAtDegrees(85.0, 10.0), north), Orvane::kNavPositionLimited);
  // The status is left unchecked here because exactly 80° may or may not count as limited; only
  // the position is needed for the comparison.
  ToOrvanePosition(OrvaneAtDegrees(80.0, 10.0), limit);
  EXPECT_EQ(north.Y, limit.Y);
  EXPECT_EQ(north.X, limit.X);
}

TEST(OrvanePositionTest, PositionsPastEightyDegreesAreHeldThere) {
  // INT32_MIN has no positive counterpart in 32 bits, so a limit check that negated y or took its
  // absolute value in that width would break on it.
  for (int32_t y : {16000000, -16000000, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(y);
    tMercatorPoint point;
    EXPECT_EQ(OrvaneToMercator(Orvane::NavGeoPoint{1000, y}, point), Orvane::kNavPositionLimited);
    EXPECT_NEAR(point.y, OrvaneAtDegrees(y > 0 ? 80.0 : -80.0, 0.0).y, 1);
    // 1000 * 6356752 / 6378388 is 996.6, rounded to 997: holding the latitude leaves x merely
    // rescaled.
    EXPECT_NEAR(point.x, 997, 1);  // 1000 m of the larger sphere
  }
}

// --- draw settings

std::string OrvanePhrase(int32_t id) { return tString(GetPhrase(id, CurrentLanguageIndex())).ToUtf8().Get(); }

class OrvaneDrawSettingsTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
    // The database is shared between tests, so leftovers are overwritten; 0xEE is neither 0 nor 1
    // and thus marks a byte no load has written.
    for (tOrvaneDrawSettings& s : database.OrvaneDrawSettings) std::memset(s.Bytes, 0xEE, sizeof s.Bytes);
  }
  // Stores a sublayer of the chart overlays with its shown flag.
  static void Store(int32_t sublayer, uint8_t shown) {
    // The store finds a sublayer by its layer's and its own name as text, so the phrases must come
    // from the language that is current when the settings are loaded.
    tInterfaceDataStorage().SetSublayerFlag1(tString(OrvanePhrase(kOrvaneCategoryPhrase).c_str()),
                                             tString(OrvanePhrase(sublayer).c_str()), shown);
  }
  const uint8_t* Bytes(int16_t slot) const { return database.OrvaneDrawSettings[slot].Bytes; }

  tDatabase& database = GetDatabase();
};

TEST_F(OrvaneDrawSettingsTest, NothingStoredShowsNothing) {
  database.LoadOrvaneDrawSettings(1);
  // Each byte must be written as 0, since one the load skipped would still hold 0xEE.
  for (int32_t b = 0; b < kOrvaneDrawSettingsSize; ++b) EXPECT_EQ(Bytes(1)[b], 0) << b;
  EXPECT_EQ(Bytes(0)[0], 0xEE);  // other slots untouched
  // Slot numbers out of range are to be ignored; slot 3, next to the first of them, must keep its
  // fill.
  database.LoadOrvaneDrawSettings(4);
  database.LoadOrvaneDrawSettings(-1);
  EXPECT_EQ(Bytes(3)[0], 0xEE);
}

TEST_F(OrvaneDrawSettingsTest, EachSublayerReachesItsBytes) {
  struct tCase {
    int32_t Sublayer;
    std::vector<int32_t> Bytes;
  };
  // Phrase id of the sublayer and the bytes it switches. 383 alone drives two, 5 and 6; bytes 10,
  // 11 and 13 to 15 have no sublayer here and so must be 0 in each case.
  const tCase cases[] = {
      {1505, {0}},  {1506, {1}},  {1507, {2}},  {382, {3}},   {1508, {4}}, {383, {5, 6}}, {384, {7}},
      {385, {8}},   {386, {9}},   {1509, {12}}, {1510, {16}}, {377, {17}}, {378, {18}},   {1501, {19}},
      {1502, {20}}, {1503, {21}}, {379, {22}},  {1504, {23}}, {380, {24}}, {381, {25}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Sublayer);
    // Each case has to start without the flag stored by the one before, or that sublayer's byte
    // would read 1 as well.
    Restart();
    Store(c.Sublayer, 1);
    database.LoadOrvaneDrawSettings(2);
    for (int32_t b = 0; b < kOrvaneDrawSettingsSize; ++b) {
      const bool expected = std::find(c.Bytes.begin(), c.Bytes.end(), b) != c.Bytes.end();
      EXPECT_EQ(Bytes(2)[b], expected ? 1 : 0) << "byte " << b;
    }
  }
}

TEST_F(OrvaneDrawSettingsTest, HiddenOrElsewhereStoredSublayersStayOff) {
  Store(1505, 0);
  Store(377, 1);
  // The same name under another layer is another sublayer.
  tInterfaceDataStorage().SetSublayerFlag1(tString("Depths"), tString(OrvanePhrase(1506).c_str()), 1);
  // Phrase 1509 acts as a layer name here and as an overlay sublayer in the next store; showing
  // the latter must not bring in 378 from under the former.
  tInterfaceDataStorage().SetSublayerFlag1(tString(OrvanePhrase(1509).c_str()),
                                           tString(OrvanePhrase(378).c_str()), 1);
  Store(1509, 1);
  database.LoadOrvaneDrawSettings(0);
  EXPECT_EQ(Bytes(0)[kOrvaneDepthAreasByte], 0);
  EXPECT_EQ(Bytes(0)[kOrvaneDepthContoursByte], 0);
  EXPECT_EQ(Bytes(0)[kOrvaneMarinasByte], 1);
  EXPECT_EQ(Bytes(0)[kOrvaneFuelByte], 0);
  // The combined flag is 1 although fuel is off, so it does not need all of its sublayers shown.
  EXPECT_EQ(OrvanePointsOfInterestFlag(database.OrvaneDrawSettings[0]), 1);
  // A later switch is read again.
  Store(377, 0);
  // Without a restart in between, the load must also take a byte from 1 back to 0, not just set
  // the ones shown.
  database.LoadOrvaneDrawSettings(0);
  EXPECT_EQ(Bytes(0)[kOrvaneMarinasByte], 0);
}

// --- colours

class OrvanePaletteTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    GraphicsState.ResetForTest();
  }
  // The colour table is global state, so it is reset after each test too, before the store goes
  // down.
  void TearDown() override {
    GraphicsState.ResetForTest();
    StoreTest::TearDown();
  }
  static void SetTheme(int32_t theme) {
    tDisplaySettings display;
    // The stored settings are loaded first so that saving changes the colour scheme and nothing
    // else.
    tInterfaceGraphics().LoadDisplaySettings(display);
    display.ColourScheme = theme;
    tInterfaceGraphics().SaveDisplaySettings(display, 0);
  }
  static uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) {
    // Five bits a component, red on top, the low three bits dropped: (28, 191, 204) gives 3072 +
    // 736 + 25 = 0x0EF9. 255 and 254 pack alike, so the day palette's last colour compares as
    // white.
    return uint16_t((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
  }
};

TEST_F(OrvanePaletteTest, ThemeChoosesTheSixteenColours) {
  struct tCase {
    int32_t Theme, Palette;
    uint16_t First, Seventh, Last;
  };
  const uint16_t dayFirst = Pack(0, 0, 0), daySeventh = Pack(28, 191, 204), dayLast = Pack(255, 255, 254);
  const tCase cases[] = {
      {0, 1, dayFirst, daySeventh, dayLast},
      {1, 1, dayFirst, daySeventh, dayLast},
      {2, 2, Pack(255, 255, 255), Pack(36, 130, 254), Pack(0, 0, 0)},  // night: the first colour white
      {3, 1, dayFirst, daySeventh, dayLast},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Theme);
    SetTheme(c.Theme);
    EXPECT_EQ(SetOrvanePalette(), c.Palette);
    // The palette starts at entry 172, so its seventh colour is at 172 + 6 and its sixteenth at
    // 172 + 15.
    EXPECT_EQ(GraphicsState.ColourTableEntry(172), c.First);
    EXPECT_EQ(GraphicsState.ColourTableEntry(178), c.Seventh);
    EXPECT_EQ(GraphicsState.ColourTableEntry(187), c.Last);
  }
}

TEST_F(OrvanePaletteTest, OnlyEntries172To187Change) {
  // The neighbours on both sides get colours that are neither black nor white, the night palette's
  // two end colours, so a write one entry too far would show.
  GraphicsState.SetColourTableEntry(171, 8, 16, 24);
  GraphicsState.SetColourTableEntry(188, 40, 48, 56);
  const uint16_t before = GraphicsState.ColourTableEntry(171), after = GraphicsState.ColourTableEntry(188);
  SetTheme(2);
  SetOrvanePalette();
  EXPECT_EQ(GraphicsState.ColourTableEntry(171), before);
  EXPECT_EQ(GraphicsState.ColourTableEntry(188), after);
}

TEST(OrvaneColourComponentTest, ColoursOfTheTableAndOthersAsTheyCame) {
  tDatabase& database = GetDatabase();
  // Row 14 belongs to the shared database and is put back at the end; the checks are EXPECTs,
  // which go on after a failure, so the restoring lines are still reached.
  const uint8_t saved[3] = {database.OrvaneColours[14][0], database.OrvaneColours[14][1],
                            database.OrvaneColours[14][2]};
  database.OrvaneColours[0][0] = 9;
  database.OrvaneColours[14][0] = 10, database.OrvaneColours[14][1] = 20, database.OrvaneColours[14][2] = 30;
  EXPECT_EQ(OrvaneColourComponent(14, 0), 10);
  EXPECT_EQ(OrvaneColourComponent(14, 1), 20);
  EXPECT_EQ(OrvaneColourComponent(14, 2), 30);
  EXPECT_EQ(OrvaneColourComponent(0, 0), 9);
  // Row 14 is the last of the table: from 15 up, and below 0, the colour number itself comes back
  // whatever the component, with its sign kept.
  EXPECT_EQ(OrvaneColourComponent(15, 0), 15);
  EXPECT_EQ(OrvaneColourComponent(200, 2), 200);
  EXPECT_EQ(OrvaneColourComponent(-3, 1), -3);
  // For a colour of the table, a component outside 0 to 2 gives 0 and not a byte from beside the
  // row.
  EXPECT_EQ(OrvaneColourComponent(14, 3), 0);
  EXPECT_EQ(OrvaneColourComponent(14, -1), 0);
  std::memcpy(database.OrvaneColours[14], saved, 3);
  database.OrvaneColours[0][0] = 0;
}

}  // namespace
