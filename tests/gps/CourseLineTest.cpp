/*
 * Checks the navigation figures of a course line, and the Mercator conversions and position moves.
 * Angles are in radians and distances in nautical miles. The first tests run the single
 * computations through LineTo, while the leg test lets Update derive everything from position,
 * speed and course.
 */
#include "gps/CourseLine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"

namespace {

constexpr double kCourseLineDegree = kRadiansPerDegree;
constexpr double kNm = 1.0 / kNauticalMilesPerRadian;  // one nautical mile in radians

// The destination comes first, the present position second. Both ends are set before Prepare, and
// Prepare runs before the computations.
tCourseLine LineTo(double latitude, double longitude, double fromLatitude, double fromLongitude) {
  tCourseLine line;
  line.Set(latitude, longitude);
  line.Position = {fromLatitude, fromLongitude};
  line.Prepare();
  line.ComputeDistance();
  line.ComputeBearing();
  line.ComputeBearing2();
  return line;
}

TEST(CourseLineTest, ShortDistancesUseThePlane) {
  EXPECT_NEAR(LineTo(0.5, 0.2, 0.5, 0.2).DistanceToGo, 0.0, 1e-12);
  EXPECT_NEAR(LineTo(0.5, 0.2, 0.5 + 0.05 * kNm, 0.2).DistanceToGo, 0.05, 1e-9);
  // Across the date line the plane difference wraps.
  EXPECT_NEAR(GreatCircleDistanceNm(0.0, kPi - 0.02 * kNm, 0.0, -kPi + 0.02 * kNm), 0.04, 1e-6);
  EXPECT_NEAR(GreatCircleDistanceNm(0.0, 0.0, 0.0, kCourseLineDegree), 60.0, 1e-9);
}

TEST(CourseLineTest, BearingsCoverTheCircle) {
  EXPECT_NEAR(LineTo(0.0, 0.01, 0.0, 0.0).BearingToDestination, kPi / 2, 1e-12);
  EXPECT_NEAR(LineTo(0.01, 0.0, 0.0, 0.0).BearingToDestination, 0.0, 1e-12);
  EXPECT_NEAR(LineTo(0.0, -0.01, 0.0, 0.0).BearingToDestination, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(LineTo(0.0, 0.01, 0.0, 0.0).BearingFromDestination, 3 * kPi / 2, 1e-12);
  // With both ends equal there is no direction, and the bearing is exactly 0.
  EXPECT_EQ(LineTo(0.3, 0.3, 0.3, 0.3).BearingToDestination, 0.0);
}

TEST(CourseLineTest, UpdateGivesCrossTrackAlongTrackAndTimeToGo) {
  tCourseLine line;
  // Here the start of the leg comes first and the destination second, so the course seen from the
  // destination points back west.
  line.SetAndComputeBearing(0.0, 0.0, 0.0, kCourseLineDegree);  // a leg of 60 nm due east
  EXPECT_NEAR(line.LegCourseFromDestination, 3 * kPi / 2, 1e-12);
  line.Position = {0.1 * kCourseLineDegree, 0.5 * kCourseLineDegree};  // 6 nm north of its middle
  line.Speed = 10.0;
  line.Course = kPi / 2;
  line.Update();
  line.Update();  // the abeam point follows the along-track distance of the previous update
  EXPECT_NEAR(std::fabs(line.CrossTrack), 6.0, 0.01);
  EXPECT_LT(line.CrossTrack, 0.0);  // left of the leg
  EXPECT_NEAR(line.AlongTrack, 30.0, 0.01);
  EXPECT_NEAR(line.TrackAtAbeam, kPi / 2, 1e-3);
  EXPECT_NEAR(line.VelocityMadeGood, 10.0 * std::cos(line.BearingToDestination - kPi / 2), 1e-9);
  // Seconds: the distance is about 30.6 nm and the speed towards the destination about 9.8 knots,
  // which gives 3.12 hours or some 11230 s.
  EXPECT_NEAR(line.TimeToGo, line.DistanceToGo / line.VelocityMadeGood * 3600.0, 1.0);

  for (double course : {0.0, 3 * kPi / 2}) {  // VMG 0 and VMG below 0
    line.Position = {0.0, 0.5 * kCourseLineDegree};
    line.Course = course;
    line.Update();
    EXPECT_EQ(line.TimeToGo, kNoTimeToGo) << course;
  }
  // Without speed nothing is made good on any course, and the time to go would be a division by
  // zero.
  line.Speed = 0.0;
  line.Update();
  EXPECT_EQ(line.TimeToGo, kNoTimeToGo);
}

TEST(GeodesyTest, MercatorConversionsAndMoves) {
  // Mercator y grows without limit towards a pole, so the poles get a fixed y, which converts back
  // to the pole.
  EXPECT_EQ(LatLonToMercator({kPi / 2, 0.0}).y, kMercatorPoleY);
  EXPECT_EQ(LatLonToMercator({-kPi / 2, 0.0}).y, -kMercatorPoleY);
  EXPECT_NEAR(MercatorToLatLon({kMercatorPoleY, 0}).latitude, kPi / 2, 1e-9);
  tMercatorPoint p = LatLonToMercator({0.0, kPi});
  EXPECT_EQ(p.x, 19970326);
  // One turn is 39940650, taken off as soon as x passes half of it.
  EXPECT_EQ(WrapMercatorX(p), -19970324);
  p.x = 60000000;
  // Only one turn is removed per call: 60000000 - 39940650 = 20059350, which is still more than
  // half a turn.
  EXPECT_EQ(WrapMercatorX(p), 20059350);
  tLatLon round = MercatorToLatLon(LatLonToMercator({0.7, -1.2}));
  EXPECT_NEAR(round.latitude, 0.7, 1e-6);
  EXPECT_NEAR(round.longitude, -1.2, 1e-6);

  tLatLon position{0.0, 0.0};
  // The arguments are the distance and then the course; 60 nm make one degree, and a negative
  // course such as -kPi / 2 is accepted as west.
  MovePosition(position, 60.0, 0.0);
  EXPECT_NEAR(position.latitude, kCourseLineDegree, 1e-12);
  EXPECT_NEAR(position.longitude, 0.0, 1e-12);
  position = {0.0, 0.0};
  MovePosition(position, 60.0, -kPi / 2);
  EXPECT_NEAR(position.longitude, -kCourseLineDegree, 1e-9);
  position = {0.0, kPi - 0.5 * kCourseLineDegree};
  MovePosition(position, 60.0, kPi / 2);
  EXPECT_NEAR(position.longitude, -kPi + 0.5 * kCourseLineDegree, 1e-9);
  // The Mercator sphere is the polar one, so a degree on the equator is a
  // little less than 60 nautical miles of 1852 m.
  EXPECT_NEAR(MercatorDistanceNm({0.0, 0.0}, {0.0, kCourseLineDegree}),
              MetresToNauticalMiles(kMercatorRadius * kCourseLineDegree), 1e-3);
  // One minute of longitude is about 1849 m on this sphere; the tolerance of 1 allows for rounding
  // to whole metres.
  EXPECT_NEAR(LongitudeMinutesToMercatorX({0, 0}, 1.0), std::lround(kMercatorRadius * kNm), 1);
}

}  // namespace
