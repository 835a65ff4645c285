#include "gps/CourseFilter.h"

#include <cmath>
#include <cstdlib>

#include "kernel/Maths.h"

namespace {

// A Mercator x difference across the date line is the short way round.
int64_t WrapEasting(int64_t dx) {
  if (dx > kMercatorHalfCircumference) return dx - kMercatorCircumference;
  if (dx < -kMercatorHalfCircumference) return dx + kMercatorCircumference;
  return dx;
}

double IntoCircle(double course) {
  if (course < 0.0) return course + kTwoPi;
  if (course >= kTwoPi) return course - kTwoPi;
  return course;
}

}  // namespace

void tCourseFilter::Clear() {
  storedCourse_ = 0.0;
  for (int32_t i = 0; i < kHistoryLength; ++i) north_[i] = east_[i] = 0;
}

void tCourseFilter::Push(int32_t count, int8_t north, int8_t east) {
  for (int32_t i = kHistoryLength - 1; i >= count; --i) {
    north_[i] = north_[i - count];
    east_[i] = east_[i - count];
  }
  for (int32_t i = 0; i < count; ++i) {
    north_[i] = north;
    east_[i] = east;
  }
}

double tCourseFilter::HistoryCourse() const {
  int32_t north = 0, east = 0;
  for (int32_t i = 0; i < kHistoryLength; ++i) {
    north += north_[i];
    east += east_[i];
  }
  if (std::abs(north) < 10 && std::abs(east) < 10) return storedCourse_;
  return IntAtan2Coarse(east, north) / kDegreesPerRadian;
}

double tCourseFilter::Filter(double speed, double course, const tMercatorPoint& position, uint8_t flag,
                             uint32_t now) {
  // A first call at {0, 0} (the start-up priming) leaves nothing to measure
  // movement from.
  if (firstCall_ && (position.x != 0 || position.y != 0)) {
    remembered_ = position;
    firstCall_ = false;
  }
  const int64_t dy = static_cast<int64_t>(position.y) - remembered_.y;
  const int64_t dx = WrapEasting(static_cast<int64_t>(position.x) - remembered_.x);
  remembered_ = position;

  int32_t degrees = RoundToInt(course * kDegreesPerRadian);
  // The altitude flag has no bearing on whether the boat moved, so every
  // direction counts alike.
  (void)flag;
  if (std::llabs(dy) > kMovementMetres || std::llabs(dx) > kMovementMetres) {
    // Both differences stay within the int range after the shift that keeps
    // their ratio; the bearing only needs the ratio.
    int64_t east = dx, north = dy;
    while (std::llabs(east) > 0x3FFFFFFF || std::llabs(north) > 0x3FFFFFFF) {
      east /= 2;
      north /= 2;
    }
    const int32_t bearing = IntAtan2Coarse(static_cast<int32_t>(east), static_cast<int32_t>(north));
    int32_t difference = degrees - bearing;
    if (difference > 180) difference -= 360;
    if (std::abs(difference) > 5) degrees = bearing;
  }
  const auto north = static_cast<int8_t>((IntCos(degrees) * 100) >> 16);
  const auto east = static_cast<int8_t>((IntSin(degrees) * 100) >> 16);

  double result;
  if (speed >= kFastSpeed || !enabled_) {
    if (speed > kHoldSpeed) {
      holdDeadline_ = now + kHoldMs;
      holding_ = true;
    }
    storedCourse_ = course;
    Push(kHistoryLength, north, east);
    result = course;
  } else if (holding_ && static_cast<int32_t>(now - holdDeadline_) < 0) {
    result = storedCourse_;
  } else {
    holding_ = false;
    if (speed > kCreepSpeed) {
      int32_t k = RoundToInt((speed - kCreepSpeed) * 20.0 / 2.9);
      if (k > kHistoryLength) k = kHistoryLength;
      if (k >= 1) Push(k, north, east);
    }
    result = HistoryCourse();
  }
  return IntoCircle(result);
}
