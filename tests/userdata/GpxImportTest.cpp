// The GPX and LOC import over documents written in the tests: points,
// routes, tracks, the icon names, CDATA and entities, the elevation in feet,
// and the failures a user meets.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "UserDataTestSupport.h"
#include "gps/GPSState.h"
#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "platform/HostFileIo.h"
#include "search/PoiIcons.h"
#include "storage/flash/FlashTestFolder.h"
#include "userdata/GpxImport.h"
#include "userdata/NewWaypoint.h"
#include "userdata/UserDataFormat.h"

namespace {

using GpxImportTest = UserDataStoreTest;

// Imports straight from memory, so these tests need no card folder. The result code is handed back
// for the caller to check.
int32_t Import(const std::string& document) {
  return ImportGpxOrLocBuffer(document.data(), static_cast<int32_t>(document.size()), kNoMailAddress);
}

// Adds the XML declaration, without which the import refuses a document, and a closed root,
// without which it reports that the file ended early.
std::string Gpx(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\">\n" + body +
         "\n</gpx>\n";
}

// Goes through the same conversion from radians as the expected side of each position check, so
// results are compared for equality and not within a tolerance.
tMercatorPoint At(double latitude, double longitude) {
  return LatLonToMercator(tLatLon{latitude * kRadiansPerDegree, longitude * kRadiansPerDegree});
}

// Latitudes climb by 0.001 from the start value, so runs with different starts stay apart: point 1
// of a run from 1.0 lies at 1.001. The six decimals of to_string hold every step.
std::string TrackPoints(int n, double start = 0.0) {
  std::string points;
  for (int i = 0; i < n; ++i)
    points += "<trkpt lat=\"" + std::to_string(start + i * 0.001) + "\" lon=\"1.5\"><ele>3</ele></trkpt>\n";
  return points;
}

TEST(IconNameTest, TheFirstNameInTableOrderFoundInTheTextDecides) {
  struct tCase {
    const char* text;
    int32_t icon;
  };
  // A text can hold several names. "Geocache|Multi-cache" gives 10067, although "Geocache" alone
  // gives 10069 in the LOC test below, so the place in the table decides and not the place in the
  // text.
  const tCase cases[] = {
      {"Geocache|Multi-cache", 10067},
      {"Fishing spot", 10031},
      {"fish2 area", 10032},
      {"Camera man", 10019},
      {"CAMERA", 10048},
      {"Boat ramp", 10036},
      {"boatramp", 10037},
      {"Earthcache", 10062},
      {"nothing here", kNoIconForType},
      {"", kNoIconForType},
  };
  for (const tCase& c : cases) EXPECT_EQ(IconForTypeText(tString(c.text)), c.icon) << c.text;
  tWaypointRecord record;
  record.Symbol = 10000;
  // A text without a known name must leave the symbol as it was, so a point keeps the default it
  // was given before its type was read.
  ApplyIconFromTypeText(tString("nothing"), record);
  EXPECT_EQ(record.Symbol, 10000);
}

TEST(XmlTextTest, CdataIsTakenAsItStandsAndEntitiesAreExpanded) {
  char cdata[] = "<![CDATA[Bay]]>";
  EXPECT_STREQ(StripCdata(cdata), "Bay");
  char plain[] = "Bay";
  EXPECT_STREQ(StripCdata(plain), "Bay");
  struct tCase {
    const char* in;
    const char* out;
  };
  // References that are unknown, empty or malformed stay as written. So do number 0, which would
  // end the text early, and D800, which is half of a surrogate pair and no character of its own.
  const tCase cases[] = {
      {"A &amp; B", "A & B"},
      {"&lt;&gt;&quot;&apos;", "<>\"'"},
      {"caf&#233;", "caf\xc3\xa9"},
      {"&#xE9;&#x20AC;", "\xc3\xa9\xe2\x82\xac"},
      {"&unknown; &#; &#xZZ; &", "&unknown; &#; &#xZZ; &"},
      {"&#0;&#xD800;", "&#0;&#xD800;"},
  };
  for (const tCase& c : cases) {
    std::string text = c.in;
    // The text is expanded in its own buffer, which works because a result is never longer than
    // its reference here: the six bytes of "&#233;" become two. The string's size is not updated,
    // so the result is read up to its terminating null.
    ExpandXmlEntities(text.data());
    EXPECT_STREQ(text.c_str(), c.out) << c.in;
  }
}

TEST_F(GpxImportTest, AWaypointTakesItsPositionNameTypeAndElevationInFeet) {
  // The first point has its elements on one line and the second has them on lines of their own.
  // The second also leaves out the description and type, to show that each point starts from
  // defaults.
  ASSERT_EQ(
      Import(
          Gpx("<wpt lat=\"47.5\" lon=\"-122.25\"><ele>12.5</ele><name>A &amp; Co</name>"
              "<desc>caf&#233;</desc><type>Geocache|Multi-cache</type><time>2024-01-01T00:00:00Z</time>"
              "</wpt>\n<wpt lat=\"-1\" lon=\"2\">\n<ele>-12.5</ele>\n<name><![CDATA[Bay]]></name>\n</wpt>")),
      kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Position, At(47.5, -122.25));
  EXPECT_EQ(Utf8(stored[0].Name), "A & Co");
  EXPECT_EQ(Utf8(stored[0].Comment), "caf\xc3\xa9");
  EXPECT_EQ(stored[0].Symbol, 10067);
  // 12.5 / 0.3048 is 41.01, so 41 feet. The height below zero mirrors it as -41.
  EXPECT_EQ(stored[0].Elevation, 41) << "12.5 m";
  EXPECT_EQ(stored[0].Depth, kNoDepth);
  EXPECT_EQ(stored[0].Kind, 0);
  EXPECT_EQ(Utf8(stored[1].Name), "Bay");
  EXPECT_EQ(stored[1].Elevation, -41);
  EXPECT_TRUE(stored[1].Comment.IsEmpty()) << "nothing carries over from the point before";
  EXPECT_EQ(stored[1].Symbol, 10000);
}

// Whole and a half feet, written in metres: they are halves only when the
// factor is the nearest double to 1 / 0.3048 that the other readers use, one
// bit above what 1.0 / 0.3048 gives.
TEST_F(GpxImportTest, AnElevationOfAWholeAndAHalfFeetRoundsAwayFromZero) {
  // The metres stand for 1.5, -1.5, 2.5 and 12.5 feet. Rounding halves to even would give 2 and 12
  // for the last two, and rounding halves upwards would give -1 for the second.
  const struct {
    const char* metres;
    int32_t feet;
  } cases[] = {{"0.4572", 2}, {"-0.4572", -2}, {"0.762", 3}, {"3.81", 13}};
  std::string points;
  for (const auto& c : cases)
    points += std::string("<wpt lat=\"1\" lon=\"2\"><ele>") + c.metres + "</ele></wpt>\n";
  ASSERT_EQ(Import(Gpx(points)), kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  // The points share one position and have no name, so a count of four also shows that a different
  // elevation is enough to keep two points apart.
  ASSERT_EQ(stored.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(stored[i].Elevation, cases[i].feet) << cases[i].metres;
}

TEST_F(GpxImportTest, APointWithoutBothCoordinatesIsNotStored) {
  // One point lacks a longitude, one has a longitude that is no number and one lies beyond 90
  // degrees. They are passed over without turning the result into a failure. The last point is
  // good and has its attributes in the opposite order.
  ASSERT_EQ(
      Import(Gpx("<wpt lat=\"1\"><name>half</name></wpt>\n<wpt lat=\"1\" lon=\"x\"><name>bad</name></wpt>\n"
                 "<wpt lat=\"91\" lon=\"0\"><name>pole</name></wpt>\n<wpt lon=\"3\" lat=\"4\"></wpt>")),
      kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].Name.IsEmpty());
  EXPECT_EQ(stored[0].Position, At(4, 3));
}

TEST_F(GpxImportTest, ALocWaypointIsNamedByItsIdWithTheDeclarationOnTheRootsLine) {
  // The name comes from the id attribute with its entity expanded. The text inside the name
  // element is not kept, not even as a comment, and the link is passed over.
  ASSERT_EQ(
      Import("<?xml version=\"1.0\"?><loc version=\"1.0\" src=\"test\">\n<waypoint>\n"
             "<name id=\"GC12AB &amp; 1\"><![CDATA[Hidden by someone]]></name>\n"
             "<coord lat=\"10\" lon=\"20\"/>\n<type>Geocache</type>\n"
             "<link text=\"Details\">http://example.invalid/x?a=1&amp;b=2</link>\n</waypoint>\n</loc>\n"),
      kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Utf8(stored[0].Name), "GC12AB & 1");
  EXPECT_TRUE(stored[0].Comment.IsEmpty());
  EXPECT_EQ(stored[0].Position, At(10, 20));
  EXPECT_EQ(stored[0].Symbol, 10069);
}

TEST_F(GpxImportTest, ARouteIsNamedByItsLastNameAndItsPointsBecomeLegs) {
  // The label text comes after the name element and replaces "R1". The third point repeats the
  // first in name and position.
  const std::string route =
      "<rte><name>R1</name><extensions><label><label_text>Harbour run</label_text></label></extensions>"
      "<rtept lat=\"1\" lon=\"1\"><name>P1</name></rtept>\n<rtept lat=\"2\" "
      "lon=\"2\"><name>P2</name></rtept>\n"
      "<rtept lat=\"1\" lon=\"1\"><name>P1</name></rtept></rte>";
  ASSERT_EQ(Import(Gpx(route)), kUserDataDone);
  ASSERT_EQ(RouteCount(), 1);
  tString name;
  DataStorage.GetRouteName(SlotAt(0), name);
  EXPECT_EQ(Utf8(name), "Harbour run");
  int16_t legs = 0;
  DataStorage.GetRouteLegCount(SlotAt(0), legs);
  // Legs count the points passed through, so a place visited twice counts twice although it is
  // stored as one waypoint.
  EXPECT_EQ(legs, 3);
  EXPECT_EQ(StoredWaypointNames(), (std::vector<std::string>{"P1", "P2"}))
      << "the third point matches the first";
  EXPECT_TRUE(DataStorage.Routes[SlotAt(0)]->Saved);
}

TEST_F(GpxImportTest, ATrackKeepsItsSegmentsApartAndFillsBatchesOf200) {
  // 450 points make two full batches of 200 and a last one of 50, so the track crosses a batch
  // boundary twice and ends on a part-filled batch.
  ASSERT_EQ(Import(Gpx("<trk><name>Morning</name><trkseg>" + TrackPoints(3) + "</trkseg><trkseg>" +
                       TrackPoints(3, 1.0) + "</trkseg></trk>\n<trk><name>Long</name><trkseg>" +
                       TrackPoints(450) + "</trkseg></trk>")),
            kUserDataDone);
  ASSERT_EQ(TrailCount(), 2);
  const std::vector<tTrailPoint> morning = TrailPointsOf(SlotAt(0, true));
  ASSERT_EQ(morning.size(), 6u);
  // Index 3 is the first point of the second segment, so like the very first point it must not be
  // joined to the one before it.
  for (size_t i = 0; i < morning.size(); ++i) EXPECT_EQ(morning[i].connected, i != 0 && i != 3) << i;
  // Index 4 is the second point of the second segment, at 1.0 + 0.001.
  EXPECT_EQ(morning[4].y, At(1.001, 1.5).y);
  tString name;
  DataStorage.GetTrailName(SlotAt(0, true), name);
  EXPECT_EQ(Utf8(name), "Morning");
  uint16_t word = 0;
  uint8_t byte = 0;
  DataStorage.GetTrailStyle(SlotAt(0, true), word, byte);
  EXPECT_EQ(word, 0xFFFF);
  EXPECT_EQ(byte, 13);
  EXPECT_EQ(TrailPointsOf(SlotAt(1, true)).size(), 450u);
  EXPECT_TRUE(StoredWaypoints().empty());
}

TEST_F(GpxImportTest, ImportingAnEqualTrackAgainAddsNoTrail) {
  const std::string document = Gpx("<trk><name>T</name><trkseg>" + TrackPoints(5) + "</trkseg></trk>");
  ASSERT_EQ(Import(document), kUserDataDone);
  // Finding the track already stored is no failure: the second import also reports success.
  ASSERT_EQ(Import(document), kUserDataDone);
  EXPECT_EQ(TrailCount(), 1);
}

TEST_F(GpxImportTest, RefusedItemsGiveThreeAndTheRestIsStillImported) {
  std::string points;
  // A route takes 100 legs, so the last of these 101 points is refused as a leg. The waypoint
  // after the route shows that reading goes on past the refusal.
  for (int i = 0; i < 101; ++i)
    points += "<rtept lat=\"" + std::to_string(i * 0.01) + "\" lon=\"0\"><name>p" + std::to_string(i) +
              "</name></rtept>\n";
  ASSERT_EQ(Import(Gpx("<rte><name>Long</name>" + points +
                       "</rte>\n<wpt lat=\"5\" lon=\"5\"><name>after</name></wpt>")),
            kUserDataStorageFailed);
  int16_t legs = 0;
  DataStorage.GetRouteLegCount(SlotAt(0), legs);
  EXPECT_EQ(legs, 100);
  // 101 route points and the one waypoint after them.
  EXPECT_EQ(StoredWaypoints().size(), 102u) << "every point is stored, the last as well";

  DataStorage.DeleteAllRoutes();
  DataStorage.DeleteAllWaypoints();
  // The store refuses new items for as long as this object lives, which is to the end of the test,
  // so the clearing has to come before it.
  tStoreFull full;
  EXPECT_EQ(Import(Gpx("<wpt lat=\"1\" lon=\"1\"><name>x</name></wpt>")), kUserDataStorageFailed);
}

TEST_F(GpxImportTest, ADocumentOnOneLineImportsEveryPointAndQuotesOfBothKinds) {
  // As many programs write them: not one line break in the file.
  std::string track;
  // At 66 bytes a point this is about 165,000 bytes without a line break, so the import cannot
  // depend on holding a whole line. The step of 0.0001 still fits the six decimals of to_string.
  for (int i = 0; i < 2500; ++i)
    track += "<trkpt lat=\"" + std::to_string(i * 0.0001) + "\" lon='1.5'><ele>3</ele><time>t</time></trkpt>";
  ASSERT_EQ(Import("<?xml version=\"1.0\"?><gpx version=\"1.1\"><trk><name>Long</name><trkseg>" + track +
                   "</trkseg></trk></gpx>"),
            kUserDataDone);
  ASSERT_EQ(TrailCount(), 1);
  const std::vector<tTrailPoint> points = TrailPointsOf(SlotAt(0, true));
  ASSERT_EQ(points.size(), 2500u);
  EXPECT_EQ(points[2499].y, At(0.2499, 1.5).y);

  std::string waypoints;
  // The apostrophe in "Bob's" stands in text, where it must not be taken for the opening quote of
  // an attribute value.
  for (int i = 0; i < 300; ++i)
    waypoints += "<wpt lat='" + std::to_string(i * 0.01) + "' lon=\"2\"><name>Mark " + std::to_string(i) +
                 "</name><desc>Bob's</desc></wpt>";
  ASSERT_EQ(Import("<?xml version='1.0'?><gpx version='1.1'>" + waypoints + "</gpx>"), kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), 300u);
  EXPECT_EQ(Utf8(stored[299].Name), "Mark 299");
  EXPECT_EQ(stored[299].Position, At(2.99, 2));
  EXPECT_EQ(Utf8(stored[299].Comment), "Bob's");
}

// A point's time in the file is its creation time, in the unit's local
// time as every creation time; one that cannot be read leaves the import's.
TEST_F(GpxImportTest, APointKeepsTheTimeTheFileGivesIt) {
  tDateTime newYear;
  newYear.Year = 2024;
  tGPSState& gps = GetGPSState();
  // The file gives UTC and the store keeps local time, so both the zone and the daylight saving
  // offset are added.
  const int32_t local = newYear.ToSeconds() + gps.GetUtcOffset() + gps.GetDstOffset();
  const int32_t importTime = WaypointCreationTimeNow();
  // Were the two equal, the cases below could not tell a time that was read from one that was not.
  ASSERT_NE(local, importTime);
  // 02:30 at +02:30 and 19:00 the evening before at -05:00 are both midnight UTC. Fractions of a
  // second and outer spaces are dropped, and a time without a zone counts as UTC. A day that does
  // not exist, a time before 2000 and trailing letters leave the import's own time.
  const struct {
    const char* Time;
    int32_t Created;
  } cases[] = {
      {"2024-01-01T00:00:00Z", local},
      {"2024-01-01T02:30:00.250+02:30", local},
      {" 2023-12-31T19:00:00-05:00 ", local},
      {"2024-01-01T00:00:00", local},
      {"", importTime},
      {"yesterday", importTime},
      {"2024-02-30T00:00:00Z", importTime},
      {"1999-12-31T23:59:59Z", importTime},
      {"2024-01-01T00:00:00Zulu", importTime},
  };
  std::string points;
  // Each point gets its own longitude and name, so none is matched with another and the stored
  // index stays the case index.
  for (size_t i = 0; i < std::size(cases); ++i)
    points += "<wpt lat=\"1\" lon=\"" + std::to_string(i) + "\"><name>P" + std::to_string(i) +
              "</name><time>" + cases[i].Time + "</time></wpt>\n";
  points += "<rte><rtept lat=\"2\" lon=\"2\"><time>2024-01-01T00:00:00Z</time></rtept></rte>";
  ASSERT_EQ(Import(Gpx(points)), kUserDataDone);
  const std::vector<tWaypointRecord> stored = StoredWaypoints();
  ASSERT_EQ(stored.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(stored[i].CreationTime, cases[i].Created) << cases[i].Time;
  EXPECT_EQ(stored.back().CreationTime, local) << "a route point";
  // Its time makes a point imported again the one stored before.
  ASSERT_EQ(Import(Gpx("<wpt lat=\"1\" lon=\"0\"><name>P0</name><time>2024-01-01T00:00:00Z</time></wpt>")),
            kUserDataDone);
  // P0 comes back with the same name, position and time, so the count does not grow.
  EXPECT_EQ(StoredWaypoints().size(), std::size(cases) + 1);
}

// A file cut short keeps what it held whole up to its end, a route or track
// it cut through closed with the points read before, and says so.
TEST_F(GpxImportTest, AFileCutShortKeepsWhatItHeldAndSaysItEndedEarly) {
  // The text stops after the third track point, with the segment, the track and the root still
  // open.
  const std::string whole =
      "<wpt lat=\"1\" lon=\"1\"><name>w</name></wpt><rte><name>R</name><rtept lat=\"2\" "
      "lon=\"2\"></rtept><rtept lat=\"2\" lon=\"3\"></rtept></rte><trk><name>T</name><trkseg>" +
      TrackPoints(3);
  // The cuts fall inside a fourth point's start tag, right after a whole point, and after the
  // segment's end while the track is still open. Each must leave the same three track points.
  const std::string cuts[] = {"<trkpt lat=\"0.5\" lo", "", "</trkseg>"};
  for (const std::string& cut : cuts) {
    SCOPED_TRACE(cut);
    DataStorage.DeleteAllRoutes();
    DataStorage.DeleteAllTrails();
    DataStorage.DeleteAllWaypoints();
    const std::string document = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n" + whole + cut;
    EXPECT_EQ(Import(document), kUserDataEndedEarly);
    // The waypoint and the two route points, which are stored as waypoints too.
    EXPECT_EQ(StoredWaypointNames().size(), 3u);
    ASSERT_EQ(RouteCount(), 1);
    int16_t legs = 0;
    DataStorage.GetRouteLegCount(SlotAt(0), legs);
    EXPECT_EQ(legs, 2);
    ASSERT_EQ(TrailCount(), 1);
    EXPECT_EQ(TrailPointsOf(SlotAt(0, true)).size(), 3u);
    tString name;
    DataStorage.GetTrailName(SlotAt(0, true), name);
    EXPECT_EQ(Utf8(name), "T");
  }
  // Cut short and refused room as well: the room is what the user can mend.
  DataStorage.DeleteAllWaypoints();
  tStoreFull full;
  // The one waypoint is refused while track and root stay open, so both conditions hold at once
  // and the storage failure has to win.
  EXPECT_EQ(Import("<?xml version=\"1.0\"?><gpx><wpt lat=\"1\" lon=\"1\"></wpt><trk>"),
            kUserDataStorageFailed);
}

// A point of a file and where it lies.
struct tFilePoint {
  const char* Text;
  double Latitude, Longitude;
};

// What an import left, in words: its result, its waypoints by name ("@?"
// after one that lies off the file's point of that name), the legs of its
// route and its trail's points by their place in the file ("?" for one that
// is none of the file's).
std::string ImportOutcome(int32_t result, const std::map<std::string, tMercatorPoint>& named,
                          const std::vector<tMercatorPoint>& track) {
  // Puts the whole state into one line of text, so a test can compare it in one step and print
  // what differs.
  std::string text = "result " + std::to_string(result) + ", waypoints";
  for (const tWaypointRecord& stored : StoredWaypoints()) {
    const auto found = named.find(Utf8(stored.Name));
    text += " " + Utf8(stored.Name) + (found != named.end() && found->second == stored.Position ? "" : "@?");
  }
  int16_t legs = 0;
  // Without a route there is no slot to ask, and the count stays 0.
  if (RouteCount() > 0) DataStorage.GetRouteLegCount(SlotAt(0), legs);
  text += ", route " + std::to_string(legs) + ", track";
  if (TrailCount() == 0) return text;
  for (const tTrailPoint& point : TrailPointsOf(SlotAt(0, true))) {
    // Only the position is compared; whether the point is joined to the one before is not part of
    // the outcome.
    const auto same = [&](const tMercatorPoint& at) { return at.y == point.y && at.x == point.x; };
    const auto found = std::find_if(track.begin(), track.end(), same);
    text += found == track.end() ? " ?" : " " + std::to_string(found - track.begin());
  }
  return text;
}

// Wherever a file is cut, it stores whole points of the file and no other:
// the waypoints, route points and track points whose end tags came before
// the cut, never one made of a number, a name or a tag the cut went through.
TEST_F(GpxImportTest, AFileCutAnywhereStoresOnlyItsWholePoints) {
  // The texts mix both kinds of quotes. A cut inside "-71.06" leaves "-71.0", which still reads as
  // a number, so a point may count only once its end has been seen.
  const tFilePoint waypoints[] = {
      {"<wpt lat=\"42.36\" lon=\"-71.06\"><name>Dock</name></wpt>", 42.36, -71.06},
      {"<rtept lat=\"42.37\" lon=\"-71.07\"><name>A</name></rtept>", 42.37, -71.07},
      {"<rtept lat='42.38' lon='-71.08'><name>B</name></rtept>", 42.38, -71.08},
  };
  // The three points end in the three ways XML allows: a plain end tag, an end tag with a space
  // before the bracket, and a self-closing tag.
  const tFilePoint trackPoints[] = {
      {"<trkpt lat=\"42.35\" lon=\"-71.0843\"><ele>3</ele></trkpt>", 42.35, -71.0843},
      {"<trkpt lat=\"42.351\" lon='-71.0844'></trkpt >", 42.351, -71.0844},
      {"<trkpt lat=\"42.352\" lon=\"-71.0845\"/>", 42.352, -71.0845},
  };
  // Each point's name and the offset after its end tag.
  struct tEnd {
    std::string Name;
    size_t End;
  };
  std::vector<tEnd> waypointEnds;
  std::vector<size_t> trackEnds;
  std::map<std::string, tMercatorPoint> named;
  std::vector<tMercatorPoint> track;
  std::string document = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n";
  const size_t rootStart = document.find("<gpx");
  for (size_t i = 0; i < std::size(waypoints); ++i) {
    // The route opens before the second point, so the first stays a plain waypoint and the other
    // two become legs.
    if (i == 1) document += "<rte><name>R</name>";
    document += waypoints[i].Text;
    const std::string text = waypoints[i].Text;
    const size_t name = text.find("<name>") + 6;
    // The document has just grown by this point, so its size is the offset right after the end
    // tag: a cut there or later holds the point whole.
    waypointEnds.push_back({text.substr(name, text.find('<', name) - name), document.size()});
    named[waypointEnds.back().Name] = At(waypoints[i].Latitude, waypoints[i].Longitude);
  }
  document += "</rte>\n<trk><name>T</name><trkseg>\n";
  for (const tFilePoint& point : trackPoints) {
    document += point.Text;
    trackEnds.push_back(document.size());
    track.push_back(At(point.Latitude, point.Longitude));
    document += "\n";
  }
  document += "</trkseg></trk>\n</gpx>";
  // Taken before the final line break, so a cut between the root's end and that break already
  // counts as a complete file.
  const size_t rootEnd = document.size();
  document += "\n";
  std::string wrong;
  // The upper bound is included, so the last round imports the document uncut.
  for (size_t cut = 0; cut <= document.size(); ++cut) {
    DataStorage.DeleteAllRoutes();
    DataStorage.DeleteAllTrails();
    DataStorage.DeleteAllWaypoints();
    const int32_t result = Import(document.substr(0, cut));
    // Before the root element a cut file is refused or holds nothing.
    int32_t wantResult = result;
    // For cuts up to the root's start the result is compared with itself, which accepts any code
    // but still demands an empty store. From the first character of the root on, the code is
    // fixed.
    if (cut > rootStart) wantResult = cut < rootEnd ? kUserDataEndedEarly : kUserDataDone;
    std::string want = "result " + std::to_string(wantResult) + ", waypoints";
    size_t whole = 0;
    // The ends rise through the document, so the loop can stop at the first point the cut leaves
    // unfinished.
    for (; whole < waypointEnds.size() && waypointEnds[whole].End <= cut; ++whole)
      want += " " + waypointEnds[whole].Name;
    // All but the first are the route's points.
    want += ", route " + std::to_string(whole > 1 ? whole - 1 : 0) + ", track";
    for (size_t i = 0; i < trackEnds.size() && trackEnds[i] <= cut; ++i) want += " " + std::to_string(i);
    const std::string got = ImportOutcome(result, named, track);
    const size_t shown = cut < 24 ? cut : 24;
    // Mismatches are collected, not asserted one by one, so a single run shows every bad cut with
    // up to 24 characters of text before it.
    if (got != want)
      wrong += "\n  ..." + document.substr(cut - shown, shown) + " | " + got + " | not " + want;
  }
  EXPECT_EQ(wrong, "");
}

TEST_F(GpxImportTest, ADocumentWithoutADeclarationIsRefused) {
  // The document is otherwise sound, so the missing declaration alone causes the refusal. An empty
  // text is refused with the same code.
  EXPECT_EQ(Import("<gpx><wpt lat=\"1\" lon=\"1\"><name>x</name></wpt></gpx>"), kUserDataDamaged);
  EXPECT_EQ(Import(""), kUserDataDamaged);
  EXPECT_TRUE(StoredWaypoints().empty());
}

// Adds a temporary folder as card 0 to the store fixture, for the imports that go by file name.
// The base set-up runs first.
class GpxCardImportTest : public GpxImportTest {
protected:
  void SetUp() override {
    GpxImportTest::SetUp();
    card_ = folder_.Folder("card");
    SetCard0Directory(card_.c_str());
  }
  tFlashTestFolder folder_;
  std::string card_;
};

TEST_F(GpxCardImportTest, FilesAreOpenedOnlyByPlainNamesInTheCardFolder) {
  // The three bytes before the declaration are the UTF-8 byte order mark, which must not make the
  // import miss the declaration.
  tFlashTestFolder::WriteFile(card_ + "marks.gpx",
                              "\xef\xbb\xbf" + Gpx("<wpt lat=\"1\" lon=\"1\"><name>m</name></wpt>"));
  // This file exists and holds a good waypoint, so a name that leads to it is refused for its path
  // and not because nothing is there.
  tFlashTestFolder::WriteFile(folder_.Root + "/outside.gpx",
                              Gpx("<wpt lat=\"2\" lon=\"2\"><name>o</name></wpt>"));
  EXPECT_EQ(ImportGpxOrLoc(3, tString("marks.gpx"), kNoMailAddress), kUserDataDone);
  EXPECT_EQ(StoredWaypointNames(), std::vector<std::string>{"m"});
  // The last name has 304 characters, more than the 255 that common Linux file systems allow.
  for (const std::string& name :
       {std::string("../outside.gpx"), folder_.Root + "/outside.gpx", std::string("missing.gpx"),
        std::string(".."), std::string(""), std::string(300, 'a') + ".gpx"})
    EXPECT_EQ(ImportGpxOrLoc(3, tString(name.c_str()), kNoMailAddress), kUserDataNotOpened) << name;
  EXPECT_EQ(StoredWaypointNames(), std::vector<std::string>{"m"});
}

TEST_F(GpxCardImportTest, APipeOrALinkOutOfTheCardIsNeitherWaitedOnNorRead) {
  tFlashTestFolder::WriteFile(folder_.Root + "/outside.gpx",
                              Gpx("<wpt lat=\"2\" lon=\"2\"><name>o</name></wpt>"));
  // The relative target is resolved from the card folder and reaches the file outside, so the link
  // is not a broken one.
  std::filesystem::create_symlink("../outside.gpx", card_ + "link.gpx");
  const std::string pipe = card_ + "pipe.gpx";
  // Opening a named pipe for reading normally blocks until a writer opens it, which would hang the
  // import.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  EXPECT_EQ(ImportGpxOrLoc(3, tString("link.gpx"), kNoMailAddress), kUserDataNotOpened);
  // Run where a wait can be seen and ended by playing the writer.
  auto import =
      std::async(std::launch::async, [] { return ImportGpxOrLoc(3, tString("pipe.gpx"), kNoMailAddress); });
  const bool ended = import.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!ended) {
    // Opening the pipe as a writer releases a blocked reader, and closing it gives that reader end
    // of file. Without this get() below would wait forever. The non-blocking flag makes the open
    // fail at once when nobody is reading.
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  EXPECT_TRUE(ended) << "the import waited on the named pipe";
  EXPECT_EQ(import.get(), kUserDataNotOpened);
  EXPECT_TRUE(StoredWaypoints().empty());
}

TEST_F(GpxCardImportTest, AFileThatCannotBeReadWholeIsReportedUnreadable) {
  std::string waypoints;
  for (int i = 0; i < 500; ++i)
    waypoints += "<wpt lat=\"1\" lon=\"" + std::to_string(i * 0.01) + "\"><name>W" + std::to_string(i) +
                 "</name></wpt>";
  tFlashTestFolder::WriteFile(card_ + "big.gpx", Gpx(waypoints));
  // The hook below captures nothing, so its counter has to be static, and a static needs the reset
  // before each use.
  static int reads;
  reads = 0;
  // The mark, the first bytes, then a read error, on this file alone (the
  // store file reads on).
  SetHostTransferHook([](eHostTransfer kind, int32_t handle, uint8_t*, int64_t, int64_t) {
    char link[64], target[512];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    // "/big.gpx" has 8 characters. The length test also catches a failed readlink, whose -1 must
    // not become a string size. readlink writes no terminating null, so the string is built from
    // the length.
    const bool gpx = length > 8 && std::string(target, size_t(length)).ends_with("/big.gpx");
    // The counter moves only for reads of this file, since the earlier conditions end the
    // expression first. Reads one and two pass and the third fails.
    return kind != eHostTransfer::Read || !gpx || ++reads < 3;
  });
  const int32_t result = ImportGpxOrLoc(3, tString("big.gpx"), kNoMailAddress);
  // Removed before the checks, so neither they nor a later test runs with the hook in place.
  SetHostTransferHook(nullptr);
  EXPECT_EQ(result, kUserDataDamaged);
  EXPECT_TRUE(StoredWaypoints().empty()) << "what was read before the error is taken back";

  // An element longer than the reader can hold is no success either, and
  // the routes, tracks and waypoints before it go as well; those stored
  // before the import stay.
  AddStoredWaypoint(MakeWaypoint("kept"));
  // One waypoint, one route and one track, all complete before the oversized element, so that
  // undoing is tested for each kind.
  const std::string before =
      "<wpt lat=\"1\" lon=\"1\"><name>w</name></wpt><rte><rtept lat=\"2\" lon=\"2\"></rtept>"
      "<rtept lat=\"2\" lon=\"3\"></rtept></rte><trk><trkseg>" +
      TrackPoints(3) + "</trkseg></trk>";
  EXPECT_EQ(
      Import(Gpx(before + "<wpt lat=\"1\" lon=\"1\"><type>" + std::string(5000, 'n') + "</type></wpt>")),
      kUserDataDamaged);
  // Only the waypoint added before the import is left, so the undoing takes back this import's
  // items and does not empty the store.
  EXPECT_EQ(StoredWaypointNames(), std::vector<std::string>{"kept"});
  EXPECT_EQ(RouteCount(), 0);
  EXPECT_EQ(TrailCount(), 0);
}

}  // namespace
