// Files another program writes: gpsbabel (when installed) converts a
// unicsv file made here into GPX 1.0, GPX 1.1 (waypoints, and the same
// points as a route and as a track) and LOC, and each is imported from the
// card folder.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cmath>

#include <string>
#include <vector>

#include "UserDataTestSupport.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/UnitFactors.h"
#include "storage/flash/FlashTestFolder.h"
#include "userdata/GpxImport.h"
#include "userdata/UserDataFormat.h"

// Writes three fixed places to a CSV, has the gpsbabel program turn it into GPX or LOC files,
// imports each through a temporary card folder and compares the store with the same places rounded
// as the format writes them. SetUp prepares the CSV, Convert makes one output file from it, and
// ExpectPlaces reads the waypoints back. A file must be converted before the import that names it.
// The store must be emptied between two imports in one test, because ExpectPlaces wants the exact
// number of waypoints.
extern char** environ;

namespace {

const char* const kGpsbabel = "/usr/bin/gpsbabel";

struct tPlace {
  double latitude, longitude, metres;
  std::string name;
};

// The values cover both signs of latitude, longitude and height, a point close to the equator and
// the 180 degree meridian, a character XML must escape and a two-byte UTF-8 letter.
const std::vector<tPlace> kPlaces = {
    {47.512345678, -122.250987654, 12.5, "Fish & Chips"},
    {-33.918861, 18.423300, -3.0, "Caf\xc3\xa9 du Port"},
    {0.000001, 179.999999, 100.0, "Edge"},
};

// Runs gpsbabel with the arguments as given (no shell); true on exit 0.
bool RunGpsbabel(const std::vector<std::string>& arguments) {
  // The pointers lead into the caller's strings, which outlive the spawn. The first entry is the
  // program's own path, and the null pushed last ends the list.
  std::vector<char*> argv{const_cast<char*>(kGpsbabel)};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, kGpsbabel, nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  // Waiting also reaps the child. One ended by a signal has no exit status and counts as a
  // failure.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class GpsbabelInteropTest : public UserDataStoreTest {
protected:
  void SetUp() override {
    if (access(kGpsbabel, X_OK) != 0) GTEST_SKIP() << "gpsbabel is not installed";
    UserDataStoreTest::SetUp();
    card_ = folder_.Folder("card");
    SetCard0Directory(card_.c_str());
    std::string csv = "lat,lon,alt,name\n";
    for (const tPlace& p : kPlaces) {
      char line[200];
      // Nine decimals carry the coordinates over without loss. The quotes keep a name one CSV
      // field.
      snprintf(line, sizeof line, "%.9f,%.9f,%.3f,\"%s\"\n", p.latitude, p.longitude, p.metres,
               p.name.c_str());
      csv += line;
    }
    source_ = folder_.Root + "/places.csv";
    tFlashTestFolder::WriteFile(source_, csv);
  }
  // Converts the places into card_/name with the output options and any
  // filter arguments.
  void Convert(const std::string& format, const std::string& name,
               const std::vector<std::string>& filter = {}) {
    // gpsbabel works through its arguments in order, so a filter has to stand after the input and
    // before the output.
    std::vector<std::string> arguments{"-i", "unicsv", "-f", source_};
    arguments.insert(arguments.end(), filter.begin(), filter.end());
    arguments.insert(arguments.end(), {"-o", format, "-F", card_ + name});
    ASSERT_TRUE(RunGpsbabel(arguments)) << format;
  }
  // The places as the format writes them: GPX with nine decimals, LOC with
  // six (1e-6 degrees), read to their last decimal.
  static tMercatorPoint Written(const tPlace& p, int decimals) {
    // With six decimals 47.512345678 becomes 47512345.678, rounds to 47512346 and gives 47.512346.
    // Dividing a whole number by the scale yields the same double as parsing the written decimal,
    // so positions can be compared exactly.
    const double scale = std::pow(10.0, decimals);
    return LatLonToMercator(tLatLon{std::round(p.latitude * scale) / scale * kRadiansPerDegree,
                                    std::round(p.longitude * scale) / scale * kRadiansPerDegree});
  }
  void ExpectPlaces(bool withElevation, int decimals = 9) {
    const std::vector<tWaypointRecord> stored = StoredWaypoints();
    ASSERT_EQ(stored.size(), kPlaces.size());
    for (size_t i = 0; i < kPlaces.size(); ++i) {
      const tPlace& p = kPlaces[i];
      EXPECT_EQ(stored[i].Position, Written(p, decimals)) << p.name;
      EXPECT_EQ(Utf8(stored[i].Name).substr(0, p.name.size()), p.name);
      if (withElevation) {
        // 12.5 m is 41.01 feet and gives 41, while -3 m is -9.84 feet and gives -10.
        EXPECT_EQ(stored[i].Elevation, static_cast<int32_t>(std::lround(p.metres / kMetresPerFoot)));
      }
    }
  }
  tFlashTestFolder folder_;
  std::string card_;
  std::string source_;
};

TEST_F(GpsbabelInteropTest, GpxWaypointsOfBothVersionsImport) {
  Convert("gpx", "v10.gpx");
  ASSERT_EQ(ImportGpxOrLoc(3, tString("v10.gpx"), kNoMailAddress), kUserDataDone);
  ExpectPlaces(true);
  DataStorage.DeleteAllWaypoints();
  Convert("gpx,gpxver=1.1", "v11.gpx");
  ASSERT_EQ(ImportGpxOrLoc(3, tString("v11.gpx"), kNoMailAddress), kUserDataDone);
  ExpectPlaces(true);
}

TEST_F(GpsbabelInteropTest, AGpxRouteImportsAsARouteThroughThePlaces) {
  // The filter turns the waypoints into a route and del drops the originals, so the waypoints
  // found afterwards can only come from the route's points.
  Convert("gpx,gpxver=1.1", "route.gpx", {"-x", "transform,rte=wpt,del"});
  ASSERT_EQ(ImportGpxOrLoc(3, tString("route.gpx"), kNoMailAddress), kUserDataDone);
  ExpectPlaces(true);
  ASSERT_EQ(RouteCount(), 1);
  int16_t legs = 0;
  DataStorage.GetRouteLegCount(SlotAt(0), legs);
  EXPECT_EQ(legs, static_cast<int16_t>(kPlaces.size()));
}

TEST_F(GpsbabelInteropTest, AGpxTrackImportsAsATrail) {
  Convert("gpx,gpxver=1.1", "track.gpx", {"-x", "transform,trk=wpt,del"});
  ASSERT_EQ(ImportGpxOrLoc(3, tString("track.gpx"), kNoMailAddress), kUserDataDone);
  ASSERT_EQ(TrailCount(), 1);
  const std::vector<tTrailPoint> points = TrailPointsOf(SlotAt(0, true));
  ASSERT_EQ(points.size(), kPlaces.size());
  for (size_t i = 0; i < kPlaces.size(); ++i) {
    const tMercatorPoint expected = Written(kPlaces[i], 9);
    EXPECT_EQ(points[i].y, expected.y);
    EXPECT_EQ(points[i].x, expected.x);
    // Only the first point starts a line, since gpsbabel was given one unbroken track.
    EXPECT_EQ(points[i].connected, i != 0);
  }
}

TEST_F(GpsbabelInteropTest, ALocFileImportsItsWaypoints) {
  Convert("geo", "caches.loc");
  ASSERT_EQ(ImportGpxOrLoc(3, tString("caches.loc"), kNoMailAddress), kUserDataDone);
  ExpectPlaces(false, 6);
}

}  // namespace
