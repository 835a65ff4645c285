#include "gps/MagneticModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"

namespace {

constexpr double MagneticModelDegrees(double d) { return d * kRadiansPerDegree; }
constexpr double MagneticModelToDegrees(double r) { return r * kDegreesPerRadian; }

// A decimal year as the unit's clock counts it: seconds since 2000.0 in
// 365-day years.
int32_t Seconds(double year) { return static_cast<int32_t>(std::lround((year - 2000.0) * 3.1536e7)); }

double Declination(double year, double latitude, double longitude, double heightKilometres = 0.0) {
  tMagneticModel model;
  MagneticModelSetTime(model, Seconds(year));
  MagneticModelSetPositionAtHeight(model, {MagneticModelDegrees(latitude), MagneticModelDegrees(longitude)},
                                   heightKilometres);
  return MagneticModelToDegrees(model.Declination);
}

struct tReference {
  double year;
  double height;  // km
  double latitude;
  double longitude;
  double declination;  // degrees
};

// The published test values of the model (tools/wmm/extract-wmm.py).
std::vector<tReference> ReadReferences() {
  std::ifstream file(FwSourceDir() + "/tests/gps/data/wmm2025-values.csv");
  std::vector<tReference> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (char& c : line)
      if (c == ',') c = ' ';
    std::istringstream fields(line);
    tReference r{};
    if (fields >> r.year >> r.height >> r.latitude >> r.longitude >> r.declination) rows.push_back(r);
  }
  return rows;
}

TEST(MagneticModelTest, ReproducesThePublishedTestValues) {
  const std::vector<tReference> rows = ReadReferences();
  ASSERT_EQ(rows.size(), 100u);
  for (const tReference& r : rows) {
    EXPECT_NEAR(Declination(r.year, r.latitude, r.longitude, r.height), r.declination, 0.01)
        << r.year << " " << r.height << " km " << r.latitude << " " << r.longitude;
  }
}

TEST(MagneticModelTest, SeaLevelValuesAtTheEpoch) {
  EXPECT_NEAR(Declination(2025.0, 80.0, 0.0), 1.28, 0.01);
  EXPECT_NEAR(Declination(2025.0, 0.0, 120.0), -0.16, 0.01);
  // Until a time is set the model stands at its epoch.
  tMagneticModel model;
  MagneticModelSetPosition(model, {MagneticModelDegrees(80.0), 0.0});
  EXPECT_NEAR(MagneticModelToDegrees(model.Declination), 1.28, 0.01);
}

TEST(MagneticModelTest, PolesGiveAFiniteDeclinationThatMeetsTheirMeridian) {
  for (double latitude : {90.0, -90.0}) {
    for (double longitude : {0.0, 40.0, -135.0}) {
      const double atPole = Declination(2026.0, latitude, longitude);
      ASSERT_TRUE(std::isfinite(atPole)) << latitude << " " << longitude;
      const double near = Declination(2026.0, latitude > 0 ? 89.99999 : -89.99999, longitude);
      EXPECT_NEAR(atPole, near, 0.01) << latitude << " " << longitude;
    }
  }
}

TEST(MagneticModelTest, AnUnchangedPositionIsNotComputedAgain) {
  tMagneticModel model;
  EXPECT_EQ(model.Declination, 0.0);
  const tLatLon harbour{MagneticModelDegrees(50.0), MagneticModelDegrees(-5.0)};
  MagneticModelSetTime(model, Seconds(2025.0));
  MagneticModelSetPosition(model, harbour);
  const double first = model.Declination;
  EXPECT_NE(first, 0.0);
  // A new time alone changes nothing, and nor does the same position again.
  MagneticModelSetTime(model, Seconds(2029.0));
  EXPECT_EQ(model.Declination, first);
  MagneticModelSetPosition(model, harbour);
  EXPECT_EQ(model.Declination, first);
  // A different position is computed at the new time.
  MagneticModelSetPosition(model, {harbour.latitude, harbour.longitude + 1e-9});
  EXPECT_NEAR(MagneticModelToDegrees(model.Declination), Declination(2029.0, 50.0, -5.0), 1e-6);
  EXPECT_GT(std::fabs(model.Declination - first), MagneticModelDegrees(0.1));
}

TEST(MagneticModelTest, FirstPositionIsComputedEvenAtTheOrigin) {
  // Owners prime their model with (0, 0): that is a real position too.
  tMagneticModel model;
  MagneticModelSetTime(model, Seconds(2025.0));
  MagneticModelSetPosition(model, {0.0, 0.0});
  EXPECT_NEAR(MagneticModelToDegrees(model.Declination), Declination(2025.0, 0.0, 0.000001), 0.001);
  EXPECT_LT(MagneticModelToDegrees(model.Declination), -1.0);
}

int CountTraceLines(const char* text) {
  int count = 0;
  for (const auto& line : TraceRing.lines)
    if (std::strstr(line, text) != nullptr) ++count;
  return count;
}

TEST(MagneticModelTest, ExpiryIsTracedOncePerModelAfterFiveYears) {
  std::memset(&TraceRing, 0, sizeof TraceRing);
  const char* warning = "WARNING - TIME EXTENDS BEYOND MODEL 5-YEAR LIFE SPAN";
  tMagneticModel model;
  MagneticModelSetTime(model, 0);  // primed at 2000.0
  MagneticModelSetTime(model, Seconds(2030.0));
  EXPECT_EQ(CountTraceLines(warning), 0);
  const int32_t linesBefore = TraceRing.writeIndex;
  // Owners set the time every second; the ring must not fill with it.
  for (int second = 1; second <= 300; ++second) MagneticModelSetTime(model, Seconds(2030.0) + second);
  EXPECT_EQ(CountTraceLines(warning), 1);
  EXPECT_EQ(TraceRing.writeIndex - linesBefore, 7);  // the warning and where to get a newer model
  tMagneticModel another;
  MagneticModelSetTime(another, Seconds(2031.0));
  EXPECT_EQ(CountTraceLines(warning), 2);
  // It keeps computing with the extrapolated coefficients.
  MagneticModelSetPosition(another, {MagneticModelDegrees(50.0), MagneticModelDegrees(-5.0)});
  EXPECT_TRUE(std::isfinite(another.Declination));
}

}  // namespace
