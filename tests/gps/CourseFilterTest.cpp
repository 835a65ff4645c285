/*
 * Feeds a course filter with timed fixes of speed, course and position and checks the course it
 * gives back. Fast fixes pass straight through, slower ones are answered from a history of
 * courses, and after more than 10 knots a hold keeps the old course for a while. The filter
 * carries the history, the hold and the last position from one fix to the next, so the steps of a
 * case depend on their order.
 */
#include "gps/CourseFilter.h"
#include "kernel/Maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kDegree = kRadiansPerDegree;

struct tStep {
  uint32_t at;    // ms
  double speed;   // knots
  double course;  // degrees
  int32_t north;  // metres moved since the previous step
  int32_t east;
  double expected;  // degrees
  // The wider tolerances belong to steps answered from the history. With 19 of 20 places east and
  // one north, the mean direction is atan(19), about 87 degrees.
  double tolerance = 0.01;
};

struct tCase {
  const char* name;
  bool enabled;
  std::vector<tStep> steps;
};

// Adding two turns first keeps fmod from returning a negative value: -10 becomes 710 and then 350,
// and 360 becomes 0.
double Wrapped(double degrees) { return std::fmod(degrees + 720.0, 360.0); }

TEST(CourseFilterTest, Cases) {
  // In the movement cases 999 m north and 35 m east is a bearing of 2 degrees, 3 away from 359,
  // while 940 and 342 is a bearing of 20, 21 away.
  const tCase cases[] = {
      {"fast courses are taken as given",
       true,
       {{0, 5.0, 10.0, 0, 0, 10.0}, {1000, 4.0, 200.0, 0, 0, 200.0}}},
      {"at 3.4 knots a turn shows as the history fills (19 of 20 places a fix)",
       true,
       {{0, 5.0, 0.0, 0, 0, 0.0}, {1000, 3.4, 90.0, 0, 0, 87.0, 1.5}, {2000, 3.4, 90.0, 0, 0, 90.0}}},
      {"at 0.6 knots or less the course stands",
       true,
       {{0, 5.0, 0.0, 0, 0, 0.0}, {1000, 0.6, 90.0, 0, 0, 0.0}, {2000, 0.3, 180.0, 0, 0, 0.0}}},
      {"after more than 10 knots slow fixes hold the course for 20 s",
       true,
       {{0, 12.0, 0.0, 0, 0, 0.0},
        {1000, 2.0, 90.0, 0, 0, 0.0},
        {19999, 2.0, 90.0, 0, 0, 0.0},
        // 2 knots shifts in 10 new places: half north, half east.
        {20000, 2.0, 90.0, 0, 0, 45.0, 0.6}}},
      {"10 knots exactly does not hold",
       true,
       {{0, 10.0, 0.0, 0, 0, 0.0}, {1000, 2.0, 90.0, 0, 0, 45.0, 0.6}}},
      {"a course 3 degrees off the movement is kept",
       true,
       // 359 degrees while moving on bearing 2: the history takes 359 (read
       // back at 0.6 knots, which adds nothing to it).
       {{0, 5.0, 359.0, 0, 0, 359.0},
        {1000, 5.0, 359.0, 999, 35, 359.0},
        {2000, 0.6, 359.0, 0, 0, 359.0, 1.5}}},
      {"a course more than 5 degrees off the movement gives way to it",
       true,
       {{0, 5.0, 359.0, 0, 0, 359.0},
        {1000, 5.0, 359.0, 940, 342, 359.0},
        {2000, 0.6, 359.0, 0, 0, 20.0, 1.5}}},
      {"moves of 2 m or less are no movement",
       true,
       {{0, 5.0, 90.0, 0, 0, 90.0}, {1000, 5.0, 90.0, 2, -2, 90.0}, {2000, 0.6, 90.0, 0, 0, 90.0, 1.5}}},
      {"switched off, slow courses are taken as given",
       false,
       {{0, 12.0, 0.0, 0, 0, 0.0}, {1000, 1.0, 90.0, 0, 0, 90.0}, {2000, 0.1, 300.0, 0, 0, 300.0}}},
      {"negative and full-circle courses come back inside the circle",
       true,
       {{0, 5.0, -10.0, 0, 0, 350.0}, {1000, 5.0, 360.0, 0, 0, 0.0}}},
  };
  for (const tCase& c : cases) {
    // A new filter for each case, or the history and hold of the previous one would leak in.
    tCourseFilter filter;
    filter.SetEnabled(c.enabled);
    tMercatorPoint position{5000000, 1000000};
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const tStep& step = c.steps[i];
      // The steps give moves but the filter takes absolute positions, so the moves are added up; y
      // grows northwards and x eastwards.
      position.y += step.north;
      position.x += step.east;
      const double result = filter.Filter(step.speed, step.course * kDegree, position, 0, 100000 + step.at);
      EXPECT_GE(result, 0.0) << c.name << " step " << i;
      EXPECT_LT(result, 2 * 3.141592653589793) << c.name << " step " << i;
      double difference = std::fabs(Wrapped(result / kDegree) - Wrapped(step.expected));
      // Takes the short way round, so that 359.9 and 0.1 differ by 0.2 and not by 359.8.
      if (difference > 180.0) difference = 360.0 - difference;
      EXPECT_LE(difference, step.tolerance) << c.name << " step " << i << ": " << result / kDegree;
    }
  }
}

TEST(CourseFilterTest, StartUpPrimingHoldsTheStoredCourseAndMeasuresNoMovement) {
  tCourseFilter filter;
  // The priming: 10.1 knots, the stored course, no position.
  filter.Filter(10.1, 30.0 * kDegree, tMercatorPoint{0, 0}, 1, 1000);
  // The first real fix is far from {0, 0}, yet is no movement; slow, it
  // gets the primed course while the hold lasts.
  EXPECT_NEAR(filter.Filter(1.0, 200.0 * kDegree, tMercatorPoint{5000000, 800000}, 0, 5000) / kDegree, 30.0,
              1e-9);
  // Primed at 1000, the 20 s hold ends at 21000, so this is its last millisecond.
  EXPECT_NEAR(filter.Filter(1.0, 200.0 * kDegree, tMercatorPoint{5000000, 800000}, 0, 20999) / kDegree, 30.0,
              1e-9);
}

TEST(CourseFilterTest, MovementAcrossTheDateLineIsTheShortWay) {
  tCourseFilter filter;
  // Eastward over the date line, slow: the history must point east, not west.
  filter.Filter(5.0, 90.0 * kDegree, tMercatorPoint{0, kMercatorHalfCircumference - 10}, 0, 0);
  // The points are 20 apart across the line, but their plain x difference is nearly a whole turn
  // westwards. Read that way, the movement would be more than 5 degrees off the course and would
  // put west into the history.
  filter.Filter(5.0, 90.0 * kDegree, tMercatorPoint{0, -kMercatorHalfCircumference + 10}, 0, 1000);
  // At 1.5 knots the answer comes from the history, which makes the recorded direction visible.
  EXPECT_NEAR(
      filter.Filter(1.5, 90.0 * kDegree, tMercatorPoint{0, -kMercatorHalfCircumference + 10}, 0, 2000) /
          kDegree,
      90.0, 0.6);
}

}  // namespace
