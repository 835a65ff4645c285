#pragma once
// The low-speed course filter of the GPS package: below 3.5 knots a
// receiver's course wanders, so the published course follows a history of
// unit vectors (north and east components) and, after a fast stretch, holds
// the last fast course for 20 s.
//
// Owned by the GPS state and used under its lock only.

#include <cstdint>

#include "kernel/MercatorPoint.h"

class tCourseFilter {
public:
  static constexpr int32_t kHistoryLength = 20;
  static constexpr double kFastSpeed = 3.5;      // knots: the course is taken as given
  static constexpr double kHoldSpeed = 10.0;     // knots: above it the course holds afterwards
  static constexpr uint32_t kHoldMs = 20000;     // how long it holds
  static constexpr double kCreepSpeed = 0.6;     // knots: at or below it the history stands still
  static constexpr int32_t kMovementMetres = 2;  // a move above this (either axis) counts

  // Forgets the histories and the stored course (the task start).
  void Clear();
  // The course to publish, radians in [0, 2π): the given speed (knots) and
  // course (radians), the position in Mercator metres and now in ms.
  double Filter(double speed, double course, const tMercatorPoint& position, uint8_t flag, uint32_t now);

  // Option 80: switched off, every course is taken as given.
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }
  double StoredCourse() const { return storedCourse_; }

private:
  double HistoryCourse() const;
  void Push(int32_t count, int8_t north, int8_t east);

  double storedCourse_ = 0.0;
  int8_t north_[kHistoryLength] = {};
  int8_t east_[kHistoryLength] = {};
  uint32_t holdDeadline_ = 0;
  bool holding_ = false;
  tMercatorPoint remembered_;
  bool firstCall_ = true;
  bool enabled_ = true;
};
