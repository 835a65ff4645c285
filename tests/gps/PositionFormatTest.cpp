/*
 * Checks how positions become display text and how that text is read back. Cases build a context
 * for a numbered kind, convert degrees to radians, call the formatter and compare up to three
 * lines, or feed them to the parser and measure the distance from the starting point. UTM text
 * doesn't carry the hemisphere, so the flag the formatter returns has to travel beside the lines
 * into the parser. Later cases compare UTM and MGRS texts with the GeoConvert tool, then cover
 * building a context from settings and storing those settings.
 */
#include "gps/PositionFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NMEATestSupport.h"
#include "OracleTools.h"
#include "TreePaths.h"
#include "gps/Datums.h"
#include "gps/Grids.h"
#include "gps/Positions.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

// Runs on the store fixture and adds the phrase tables, which supply the compass letters. The
// phrases are reset again in TearDown so that those loaded for one test don't carry over into the
// next.
class PositionFormatTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The folder is set before the reset and the language choice, so phrases loaded from then on
    // come from the demo translations.
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    ResetPhrasesForTest();
    SetLanguage(0);
  }
  void TearDown() override {
    ResetPhrasesForTest();
    StoreTest::TearDown();
  }
};

// The degree sign as two UTF-8 bytes. Keeping it a separate string matters: in one literal, digits
// right after \xB0 would be read as part of the hex escape.
const std::string kDegree = "\xC2\xB0";

// Gives a context that is complete for most kinds. Scale, reference, offset unit and language keep
// their defaults, so chart offsets (kind 6) stay blank until a test sets a scale.
tPositionFormat Context(int32_t kind, int32_t datum = 0) {
  tPositionFormat context;
  context.Kind = kind;
  // The grid index has to match the kind, so it is derived here rather than left to the tests.
  FormatKindToGridIndex(kind, &context.GridIndex);
  context.DatumRow = datum;
  context.LoranChain = 9960;
  context.FirstSecondary = 'X';
  context.SecondSecondary = 'Y';
  return context;
}

struct tLines {
  std::string t1, t2, t3;
  eFormatPositionResult result = kPositionShown;
  // Blank() fills in only the three texts, so its result still reads kPositionShown and says
  // nothing about the template.
  uint8_t utmNorth = 9;
};

// Takes degrees, while the formatter takes radians. The default kind means "use the context's
// own"; passing another number overrides it for that call.
tLines Format(const tPositionFormat& context, double latitude, double longitude, uint16_t fill = ' ',
              int32_t kind = kSelectedPositionFormat) {
  tString t1, t2, t3;
  tLines lines;
  // utmNorth is an output. Its starting value 9 is neither north (1) nor south (0), so an unset
  // flag can't pass for an answer.
  lines.result = FormatPosition(context, {Radians(latitude), Radians(longitude)}, t1, t2, t3, lines.utmNorth,
                                fill, kind);
  lines.t1 = Text(t1);
  lines.t2 = Text(t2);
  lines.t3 = Text(t3);
  return lines;
}

tLines Blank(const tPositionFormat& context) {
  tString t1, t2, t3;
  FormatBlankPosition(context, t1, t2, t3);
  return {Text(t1), Text(t2), Text(t3)};
}

// The north argument matters for UTM, where the "N" in the third line marks the northing and not
// the hemisphere. A southern UTM position must be parsed with 0, or with the flag that Format
// returned.
eParsePositionResult Parse(const tPositionFormat& context, const std::string& t1, const std::string& t2,
                           const std::string& t3, tLatLon& position, int16_t north = 1) {
  return ParsePosition(context, position, tString(t1.c_str()), tString(t2.c_str()), tString(t3.c_str()),
                       north);
}

// Metres between two positions on a sphere (close enough for test bounds).
double Metres(const tLatLon& a, const tLatLon& b) {
  // Longitude differences shrink with the cosine of the latitude. The difference isn't wrapped, so
  // two points on either side of the antimeridian would come out almost a full turn apart; the
  // cases keep both points on one side.
  return 6371000.0 * std::hypot(b.latitude - a.latitude, (b.longitude - a.longitude) * std::cos(a.latitude));
}

// The position of grid coordinates (WGS 84 ellipsoid, datum row 0).
tLatLon GridPosition(int32_t kind, int32_t easting, int32_t northing) {
  tLatLon position;
  // The inverse takes a grid index counted from the British grid's kind, so only the national grid
  // kinds may be passed. A failed inverse marks the test as failed but still returns the position.
  EXPECT_TRUE(GridInverse(DatumEllipsoid(0), kind - kPositionBritishGrid, easting, northing,
                          position.latitude, position.longitude));
  return position;
}

// Goes through degrees and back to radians. The error this adds is far below the last digit of any
// text.
tLines FormatRadians(const tPositionFormat& context, const tLatLon& position) {
  return Format(context, DegreesOf(position.latitude), DegreesOf(position.longitude));
}

TEST_F(PositionFormatTest, CompassLettersAreThePhrases) {
  const char letters[] = "NSEWUDLR";
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(GetCompassLetter(i, 0), letters[i]) << i;
  // Indexes on both sides of the eight letters give 0 instead of reading past the table.
  EXPECT_EQ(GetCompassLetter(8, 0), 0);
  EXPECT_EQ(GetCompassLetter(-1, 0), 0);
}

TEST_F(PositionFormatTest, DegreeKinds) {
  // The '0' fill pads only the degrees: longitude 4 becomes "004", where the default fill would
  // give "  4". Latitude has two blanks after its letter and longitude one, so two and three digit
  // degrees end in the same column.
  const tLines minutes = Format(Context(1), -(12.0 + 34.567 / 60.0), -(4.0 + 15.25 / 60.0), '0');
  EXPECT_EQ(minutes.t1, "S  12" + kDegree + "34.567'");
  EXPECT_EQ(minutes.t2, "W 004" + kDegree + "15.250'");
  EXPECT_EQ(minutes.t3, "");
  EXPECT_EQ(minutes.result, kPositionShown);
  // 179.99999 is the last value below 180 that five decimals can show, and it must not round up.
  const tLines degrees = Format(Context(0), 52.508333, 179.99999);
  EXPECT_EQ(degrees.t1, "N  52.50833" + kDegree);
  EXPECT_EQ(degrees.t2, "E 179.99999" + kDegree);
  const tLines seconds =
      Format(Context(2), 12.0 + 34.0 / 60.0 + 56.7 / 3600.0, 5.0 + 6.0 / 60.0 + 7.8 / 3600.0);
  // Minutes and seconds are zero-padded even with the blank fill: 6 and 7.8 print as 06'07.8",
  // while the degrees before them stay "  5".
  EXPECT_EQ(seconds.t1, "N  12" + kDegree + "34'56.7\"");
  EXPECT_EQ(seconds.t2, "E   5" + kDegree + "06'07.8\"");

  // The language chooses the decimal separator.
  tPositionFormat german = Context(0);
  // The separator follows the context's language; the fixture's global language is still 0 here.
  german.Language = 2;
  EXPECT_EQ(Format(german, 52.508333, 1.0).t1, "N  52,50833" + kDegree);
}

TEST_F(PositionFormatTest, EdgeCases) {
  // Latitude 0 is north, longitude 0 west.
  const tLines zero = Format(Context(1), 0.0, 0.0);
  EXPECT_EQ(zero.t1, "N   0" + kDegree + "00.000'");
  EXPECT_EQ(zero.t2, "W   0" + kDegree + "00.000'");
  // Hemispheres follow the rounded value.
  EXPECT_EQ(Format(Context(0), -0.000004, 1.0).t1.substr(0, 1), "N");
  // Five decimals make half a step 0.000005°. So -0.000004 rounds to zero and counts as north,
  // while -0.0000051 rounds to -0.00001 and stays south.
  EXPECT_EQ(Format(Context(0), -0.0000051, 1.0).t1.substr(0, 1), "S");
  // Rounded to zero, a longitude takes the west letter, so only a value that rounds to at least
  // 0.00001 gives "E".
  EXPECT_EQ(Format(Context(0), 1.0, -0.000004).t2.substr(0, 1), "W");
  EXPECT_EQ(Format(Context(0), 1.0, 0.0000051).t2.substr(0, 1), "E");

  // UTM up to 84° exactly.
  EXPECT_EQ(Format(Context(3), 84.0, 10.0).result, kPositionShown);
  const tLines far = Format(Context(3), 84.0001, 10.0);
  EXPECT_EQ(far.result, kPositionBlank);
  EXPECT_EQ(far.t1, "--");
  EXPECT_EQ(far.t2, " ------ E");
  EXPECT_EQ(far.t3, "------- N");

  // Chart offsets without a scale.
  tPositionFormat offsets = Context(6);
  // With no scale a distance on paper can't be worked out, so the template appears; its unit still
  // follows OffsetUnit.
  const tLines inches = Format(offsets, 50.0, 1.0);
  EXPECT_EQ(inches.result, kPositionBlank);
  EXPECT_EQ(inches.t1, "U: ---.--\"");
  EXPECT_EQ(inches.t2, "R: ---.--\"");
  offsets.OffsetUnit = kOffsetCentimetres;
  EXPECT_EQ(Format(offsets, 50.0, 1.0).t1, "U: ---.-- cm");

  // A kind past 18 shows nothing; 18 is the context's kind.
  const tLines none = Format(Context(1), 10.0, 10.0, ' ', 19);
  EXPECT_EQ(none.result, kPositionBlank);
  EXPECT_EQ(none.t1 + none.t2 + none.t3, "");
  // The explicit kind 1 wins over the context's Mercator kind 17.
  EXPECT_EQ(Format(Context(17), 10.0, 10.0, ' ', 1).t1, "N  10" + kDegree + "00.000'");

  tLatLon position;
  const tPositionFormat minutes = Context(1);
  // The two limits differ: a latitude of exactly 90° is refused, while a longitude of exactly 180°
  // is accepted and 180°00.001' is not.
  EXPECT_EQ(Parse(minutes, "N  90" + kDegree + "00.000'", "E  10" + kDegree + "00.000'", "", position),
            kLatitudeOutOfRange);
  EXPECT_EQ(Parse(minutes, "N  10" + kDegree + "00.000'", "E 180" + kDegree + "00.000'", "", position),
            kParsedPosition);
  EXPECT_NEAR(DegreesOf(position.longitude), 180.0, 1e-12);
  EXPECT_EQ(Parse(minutes, "N  10" + kDegree + "00.000'", "E 180" + kDegree + "00.001'", "", position),
            kLongitudeOutOfRange);
  // Minutes of 60.000 are not carried into the next degree. 10°60.000' counts as a latitude out of
  // range, and with longitude 181° both are reported.
  EXPECT_EQ(Parse(minutes, "N  10" + kDegree + "60.000'", "E 181" + kDegree + "00.000'", "", position),
            kBothOutOfRange);
  EXPECT_EQ(Parse(minutes, "S  10" + kDegree + "30.000'", "W 020" + kDegree + "15.000'", "", position),
            kParsedPosition);
  EXPECT_NEAR(DegreesOf(position.latitude), -10.5, 1e-12);
  EXPECT_NEAR(DegreesOf(position.longitude), -20.25, 1e-12);

  // MGRS: zone 33 takes columns S to Z only; an unknown letter fails too.
  EXPECT_EQ(Parse(Context(4), "33UWR", "71666", "39109", position), kParsedPosition);
  // The digits stand for whole metres, so the parsed point can be off by part of a metre along
  // each axis.
  EXPECT_LT(Metres({Radians(50.0), Radians(16.0)}, position), 1.5);
  EXPECT_EQ(Parse(Context(4), "33UAR", "71666", "39109", position), kPositionNotParsed);
  EXPECT_EQ(Parse(Context(4), "33UWI", "71666", "39109", position), kPositionNotParsed);
  // UTM has 60 zones, so 61 fails although the easting and northing are plausible.
  EXPECT_EQ(Parse(Context(3), "61", " 500000 E", "5000000 N", position), kPositionNotParsed);
  // UTM typed far from its zone's meridian, south: no position of zone 3.
  EXPECT_EQ(Parse(Context(3), "3", " 60287842", "25108 N", position, 0), kPositionNotParsed);

  // Mercator x is held to the wrap limit.
  EXPECT_EQ(Parse(Context(17), "5000000", "30000000", "", position), kParsedPosition);
  // Points are written y first, then x. The typed x of 30000000 is clamped to 19970326; taking off
  // one turn of 39940650 would have given -9940650, a different place. The exact comparison works
  // because both sides go through the same conversion.
  const tLatLon held = MercatorToLatLon({5000000, 19970326});
  EXPECT_EQ(position.latitude, held.latitude);
  EXPECT_EQ(position.longitude, held.longitude);
}

TEST_F(PositionFormatTest, PlaneKinds) {
  // The letters stand for a 100 km square, so only the last five digits stay in the text: easting
  // 538884 leaves 38884 and northing 177342 leaves 77342.
  const tLines british = FormatRadians(Context(8), GridPosition(8, 538884, 177342));
  EXPECT_EQ(british.t1, "TQ");
  EXPECT_EQ(british.t2, "38884 E");
  EXPECT_EQ(british.t3, "77342 N");
  const tLines irish = FormatRadians(Context(9), GridPosition(9, 315904, 234671));
  EXPECT_EQ(irish.t1, "O");
  EXPECT_EQ(irish.t2, "15904 E");
  EXPECT_EQ(irish.t3, "34671 N");
  // This grid has no letter squares, so the full seven digits appear on two lines and the third
  // stays empty.
  const tLines finnish = FormatRadians(Context(10), GridPosition(10, 3385000, 6672000));
  EXPECT_EQ(finnish.t1, "3385000 E");
  EXPECT_EQ(finnish.t2, "6672000 N");
  // Mercator text puts y on the first line and x on the second, right-aligned to nine characters
  // with room for a minus sign.
  const tLines mercator = FormatRadians(Context(17), MercatorToLatLon({5000000, -1234567}));
  EXPECT_EQ(mercator.t1, "  5000000");
  EXPECT_EQ(mercator.t2, " -1234567");

  // The Irish grid's 500 km edges have no letter: the blank template.
  for (const auto& [easting, northing] : {std::pair{500000, 300000}, std::pair{300000, 500000}}) {
    // A coordinate of 500000 falls in 100 km column or row 5, one past the range 0 to 4 that the
    // letters cover.
    const tLines edge = FormatRadians(Context(9), GridPosition(9, easting, northing));
    EXPECT_EQ(edge.result, kPositionBlank) << easting << " " << northing;
    EXPECT_EQ(edge.t1, "-");
    EXPECT_EQ(edge.t2, "----- E");
  }

  // Chart offsets: 1:1000 from a reference on the equator, in centimetres.
  tPositionFormat offsets = Context(6);
  offsets.Scale = 1000;
  offsets.OffsetUnit = kOffsetCentimetres;
  // At 1:1000, 1235 m north is 1.235 m on paper, hence 123.50 cm up. The x of -500 m becomes 50.00
  // cm with the letter L, so direction shows in the letter and not in a sign.
  const tLines paper = FormatRadians(offsets, MercatorToLatLon({1235, -500}));
  EXPECT_EQ(paper.t1, "U: 123.50 cm");
  EXPECT_EQ(paper.t2, "L:  50.00 cm");
  EXPECT_EQ(FormatRadians(offsets, MercatorToLatLon({1000000, 0})).result, kPositionBlank);  // off the paper

  const tLines loran = Format(Context(7), 41.0, -71.0);
  EXPECT_EQ(loran.result, kPositionShown);
  EXPECT_EQ(loran.t1, "9960XY");
  EXPECT_EQ(loran.t2.size(), 8u);
  // The test fixes only the shape, five characters, a point and two decimals, and leaves the
  // values to the round-trip test.
  EXPECT_EQ(loran.t2[5], '.');
  tPositionFormat unknown = Context(7);
  unknown.LoranChain = 1234;
  EXPECT_EQ(Format(unknown, 41.0, -71.0).t1, "1234XY");  // the blank template names the chain
}

TEST_F(PositionFormatTest, BlankTemplates) {
  struct tCase {
    int32_t kind;
    std::string t1, t2, t3;
  };
  // The compass letters in the blank degree lines are the ones a zero position gets, N and W. Only
  // digits turn into dashes, so a display keeps its layout when a fix is lost.
  const tCase cases[] = {
      {0, "N  --.-----" + kDegree, "W ---.-----" + kDegree, ""},
      {1, "N  --" + kDegree + "--.---'", "W ---" + kDegree + "--.---'", ""},
      {2, "N  --" + kDegree + "--'--.-\"", "W ---" + kDegree + "--'--.-\"", ""},
      {3, "--", " ------ E", "------- N"},
      {5, "-----", "-----", "-----"},
      {6, "U: ---.--\"", "R: ---.--\"", ""},
      {7, "9960XY", "-----.--", "-----.--"},
      {8, "--", "----- E", "----- N"},
      {9, "-", "----- E", "----- N"},
      {14, "------- E", "------- N", ""},
      {17, "---------", "---------", ""},
  };
  for (const tCase& c : cases) {
    const tLines blank = Blank(Context(c.kind));
    EXPECT_EQ(blank.t1, c.t1) << c.kind;
    EXPECT_EQ(blank.t2, c.t2) << c.kind;
    EXPECT_EQ(blank.t3, c.t3) << c.kind;
  }
  // 18 means "the context's kind" and names no layout of its own, so a context that holds it has
  // no template.
  EXPECT_EQ(Blank(Context(18)).t1, "");
}

// Runs over all kinds, including chart offsets that have no scale here and therefore show their
// template. Values and templates must both line up.
TEST_F(PositionFormatTest, TwoLinesEndInOneColumn) {
  for (int32_t kind = 0; kind < kPositionFormatKindCount; ++kind) {
    tPositionFormat context = Context(kind);
    tString line1, line2;
    FormatPositionTwoLines(context, {Radians(51.5), Radians(-0.12)}, line1, line2);
    EXPECT_EQ(line1.Length(), line2.Length()) << kind << " " << Text(line1) << " / " << Text(line2);
    FormatBlankPositionTwoLines(context, line1, line2);
    EXPECT_EQ(line1.Length(), line2.Length()) << kind << " " << Text(line1) << " / " << Text(line2);
  }
  tString line1, line2;
  FormatPositionTwoLines(Context(3), {Radians(60.0), Radians(5.0)}, line1, line2);
  // The zone goes before the easting, and the second line is padded by three blanks so both are 12
  // characters long. Longitude 5° would normally lie in zone 31; at 60° north the widened zone 32
  // off Norway applies.
  EXPECT_EQ(Text(line1), "32  276980 E");
  EXPECT_EQ(Text(line2), "   6658157 N");
}

struct tRoundTrip {
  int32_t kind;
  double latitude, longitude;
  // Rounding loses up to half a step on each axis. For kind 0, 0.00001° is about 1.11 m, so half a
  // step is 0.56 m and the diagonal 0.79 m, hence 0.8. Steps of 0.001' and 0.1" lead to 1.3 and
  // 2.2 in the same way.
  double metres;  // what the text's resolution allows
};

TEST_F(PositionFormatTest, EveryKindRoundTripsWithDatumZero) {
  // Kind 6 is left out because it needs a scale and a reference; it has its own loop below.
  // Southern points are included so that the hemisphere flag is exercised.
  const tRoundTrip cases[] = {
      {0, 52.5, -4.25, 0.8},    {0, -33.912345, 151.2, 0.8}, {1, 52.51234, -4.25, 1.3},
      {1, -0.5, 179.99, 1.3},   {2, 12.3456, 5.4321, 2.2},   {2, -45.0, -120.5, 2.2},
      {3, 60.0, 5.0, 1.0},      {3, -33.9, 18.4, 1.0},       {4, 47.3, 8.5, 1.0},
      {4, -33.9, 18.4, 1.0},    {4, 83.9, 100.0, 1.0},       {5, 47.3, 8.5, 1.0},
      {5, -79.9, -60.0, 1.0},   {7, 41.0, -71.0, 5.0},       {8, 51.5, -0.12, 1.0},
      {9, 53.35, -6.26, 1.0},   {10, 60.17, 24.94, 1.0},     {11, 50.1, 8.7, 1.0},
      {12, -41.3, 174.8, 1.0},  {13, 59.33, 18.07, 1.0},     {14, 46.95, 7.44, 1.0},
      {15, 25.03, 121.56, 1.0}, {16, 37.98, 23.73, 1.0},     {17, 52.5, -4.25, 1.0},
      {17, -60.0, 179.0, 1.0},
  };
  for (const tRoundTrip& c : cases) {
    const tPositionFormat context = Context(c.kind);
    const tLines lines = Format(context, c.latitude, c.longitude);
    ASSERT_EQ(lines.result, kPositionShown) << c.kind << " " << c.latitude;
    tLatLon parsed;
    ASSERT_EQ(Parse(context, lines.t1, lines.t2, lines.t3, parsed, lines.utmNorth), kParsedPosition)
        << c.kind << ": " << lines.t1 << " / " << lines.t2 << " / " << lines.t3;
    EXPECT_LT(Metres({Radians(c.latitude), Radians(c.longitude)}, parsed), c.metres)
        << c.kind << ": " << lines.t1 << " / " << lines.t2 << " / " << lines.t3;
  }

  // Chart offsets from a reference near the position, both units.
  for (const int32_t unit : {kOffsetInches, kOffsetCentimetres}) {
    tPositionFormat context = Context(6);
    // A hundredth of an inch at 1:50000 is 12.7 m. Rounding costs at most 6.35 m per axis, about 9
    // m on the diagonal, which the 10 m bound covers for both units.
    context.Scale = 50000;
    context.OffsetUnit = unit;
    context.Reference = LatLonToMercator({Radians(50.0), Radians(0.0)});
    const tLines lines = Format(context, 50.01, 0.015);
    ASSERT_EQ(lines.result, kPositionShown);
    tLatLon parsed;
    ASSERT_EQ(Parse(context, lines.t1, lines.t2, "", parsed), kParsedPosition);
    EXPECT_LT(Metres({Radians(50.01), Radians(0.015)}, parsed), 10.0) << lines.t1 << " / " << lines.t2;
  }
}

// A round trip alone can't show that a datum shift took place, because parsing undoes what
// formatting did. The last two checks therefore compare the texts of datum row 1 with those of row
// 0.
TEST_F(PositionFormatTest, DatumShiftRoundTripsAndMercatorIsNotShifted) {
  const tLatLon here{Radians(40.0), Radians(-100.0)};
  for (const int32_t kind : {1, 3, 17}) {
    const tPositionFormat shifted = Context(kind, 1);
    const tLines lines = FormatRadians(shifted, here);
    tLatLon parsed;
    ASSERT_EQ(Parse(shifted, lines.t1, lines.t2, lines.t3, parsed, lines.utmNorth), kParsedPosition);
    EXPECT_LT(Metres(here, parsed), 2.0) << kind << ": " << lines.t1 << " / " << lines.t2;
  }
  // The datum shows in the degree texts, not in the Mercator ones.
  EXPECT_NE(FormatRadians(Context(0, 1), here).t1, FormatRadians(Context(0), here).t1);
  EXPECT_EQ(FormatRadians(Context(17, 1), here).t1, FormatRadians(Context(17), here).t1);
}

TEST_F(PositionFormatTest, UTMAndMGRSTextsAgreeWithGeoConvert) {
  REQUIRE_TOOL("GeoConvert", "geographiclib-tools");
  // The points are chosen for zone rules and limits: the widened zones near Norway (60, 5) and
  // Svalbard (75, 10), latitudes close to 84 and -80, both sides of the equator, and the first
  // zone at -179.99.
  const double points[][2] = {{60.0, 5.0},    {75.0, 10.0},  {-33.9, 18.4},  {-45.0, 170.0}, {0.5, 0.5},
                              {-79.9, -60.0}, {83.9, 100.0}, {21.3, -157.8}, {35.7, 139.7},  {-0.001, 30.0},
                              {47.3, 8.5},    {64.1, 5.0},   {71.9, 20.0},   {-8.0, 115.2},  {10.0, -179.99}};
  std::vector<std::string> input;
  // std::to_string writes six decimals, more than these points have, so the tool and the formatter
  // work on the same position.
  for (const auto& p : points) input.push_back(std::to_string(p[0]) + " " + std::to_string(p[1]));
  const std::vector<std::string> utm = RunTool("GeoConvert -u -p 3", input);
  // Precision 3 asks for millimetres, fine enough to check the rounding of our whole metres.
  const std::vector<std::string> mgrs = RunTool("GeoConvert -m -p 3", input);
  ASSERT_EQ(utm.size(), input.size());
  ASSERT_EQ(mgrs.size(), input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    int zone = 0;
    char hemisphere = '?';
    double easting = 0, northing = 0;
    // The zone and the hemisphere letter are printed without a gap, so %c directly follows %d.
    // Fewer than four fields means the output was not a UTM position.
    ASSERT_EQ(std::sscanf(utm[i].c_str(), "%d%c %lf %lf", &zone, &hemisphere, &easting, &northing), 4)
        << utm[i];
    const tLines ours = Format(Context(3), points[i][0], points[i][1]);
    char zoneText[8];
    std::snprintf(zoneText, sizeof zoneText, "%02d", zone);
    EXPECT_EQ(ours.t1, zoneText) << input[i];
    EXPECT_EQ(ours.utmNorth, hemisphere == 'n' ? 1 : 0) << input[i];
    // The easting has six digits behind a leading blank, the northing seven from the first column.
    // A bound of 0.51 requires rounding to the nearest metre: cutting 71666.9 to 71666 would miss
    // by 0.9.
    EXPECT_NEAR(std::stoi(ours.t2.substr(1, 6)), easting, 0.51) << input[i];
    EXPECT_NEAR(std::stoi(ours.t3.substr(0, 7)), northing, 0.51) << input[i];

    // "33UXP" followed by eight easting and eight northing digits (mm).
    const tLines grid = Format(Context(4), points[i][0], points[i][1]);
    ASSERT_EQ(mgrs[i].size(), 21u) << mgrs[i];
    EXPECT_EQ(grid.t1, mgrs[i].substr(0, 5)) << input[i];
    EXPECT_NEAR(std::stoi(grid.t2), std::stod(mgrs[i].substr(5, 8)) / 1000.0, 0.51) << input[i];
    EXPECT_NEAR(std::stoi(grid.t3), std::stod(mgrs[i].substr(13, 8)) / 1000.0, 0.51) << input[i];
  }
}

// Every window builds its context here: all of the record (the Loran
// secondaries too), the kind's grid index, and the offset unit from the
// unit options' offset selector whatever the distance unit.
TEST(PositionFormatFrom, CarriesTheRecordTheGridAndTheOffsetUnit) {
  tPositionFormatSettings settings;
  settings.Kind = kPositionLoranC;
  settings.DatumRow = 42;
  settings.Reference = {-5, 7};
  settings.Scale = 50000;
  settings.LoranChain = 9960;
  settings.FirstSecondary = 'W';
  settings.SecondSecondary = 'Z';
  tUnitOptions units;
  units.S[kDistanceSelector] = 2;  // kilometres
  units.S[kPositionOffsetSelector] = kOffsetInches;
  tPositionFormat context = PositionFormatFrom(settings, units, 3);
  EXPECT_EQ(context.Kind, kPositionLoranC);
  // A kind without a national grid gives index 0, so the index means something only together with
  // Kind.
  EXPECT_EQ(context.GridIndex, 0);
  EXPECT_EQ(context.DatumRow, 42);
  EXPECT_EQ(context.Reference, (tMercatorPoint{-5, 7}));
  EXPECT_EQ(context.Scale, 50000);
  EXPECT_EQ(context.OffsetUnit, kOffsetInches);
  EXPECT_EQ(context.LoranChain, 9960);
  EXPECT_EQ(context.FirstSecondary, 'W');
  EXPECT_EQ(context.SecondSecondary, 'Z');
  EXPECT_EQ(context.Language, 3);

  settings.Kind = kPositionIrishGrid;
  units.S[kDistanceSelector] = 0;  // statute miles
  units.S[kPositionOffsetSelector] = kOffsetCentimetres;
  context = PositionFormatFrom(settings, units, 0);
  EXPECT_EQ(context.GridIndex, 1);
  EXPECT_EQ(context.OffsetUnit, kOffsetCentimetres);
}

TEST_F(PositionFormatTest, SettingsRecordIsReadCheckedAndRepaired) {
  Restart();
  tPositionFormatSettings settings;
  // Starts from a kind other than the default, so the check below proves that the read overwrote
  // it.
  settings.Kind = 7;
  ReadPositionFormatSettings(settings);  // missing: the defaults, written back
  EXPECT_EQ(settings.Kind, 1);
  EXPECT_EQ(settings.SecondValue, 3);
  EXPECT_EQ(settings.LoranChain, 9610);
  EXPECT_EQ(settings.FirstSecondary, 'X');
  tPackedOptions stored;
  int32_t id = 17;
  // Reads the raw object behind the settings functions, which shows that the defaults were really
  // stored and not just returned.
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0);
  EXPECT_EQ(stored.Size(), 22);

  settings.Kind = 12;
  // 191 is the highest datum row accepted; the loop below shows 192 being replaced by row 0.
  settings.DatumRow = 191;
  settings.Reference = {-5, 7};
  settings.Scale = 50000;
  settings.LoranChain = 9960;
  settings.SecondSecondary = 'Z';
  WritePositionFormatSettings(settings);
  tPositionFormatSettings read;
  ReadPositionFormatSettings(read);
  EXPECT_EQ(read.Kind, 12);
  EXPECT_EQ(read.DatumRow, 191);
  EXPECT_EQ(read.Reference, (tMercatorPoint{-5, 7}));
  EXPECT_EQ(read.Scale, 50000);
  EXPECT_EQ(read.LoranChain, 9960);
  EXPECT_EQ(read.SecondSecondary, 'Z');

  // Values that would index past the kind and datum tables.
  for (const auto& [kind, datum] : {std::pair{18, 192}, std::pair{-1, -1}, std::pair{400, 30000}}) {
    // The pairs lie just past the tables, below zero and far outside. Kind 18 is valid as a
    // formatting argument but not as a stored setting.
    settings.Kind = kind;
    settings.DatumRow = datum;
    WritePositionFormatSettings(settings);
    ReadPositionFormatSettings(read);
    EXPECT_EQ(read.Kind, 1) << kind;
    EXPECT_EQ(read.DatumRow, 0) << datum;
  }

  // A short record reads as the defaults and is repaired.
  tPackedOptions shortRecord;
  // Two 16-bit values take 4 bytes where the full record has 22. The record is not used in part:
  // the kind comes back as the default 1.
  shortRecord.WriteInt16(5).WriteInt16(3);
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, shortRecord), 0);
  ReadPositionFormatSettings(read);
  EXPECT_EQ(read.Kind, 1);
  tPackedOptions repaired;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, repaired), 0);
  EXPECT_EQ(repaired.Size(), 22);
}

}  // namespace
