#pragma once
// The great-circle geometry of one leg (tCourseLine) and the plane helpers on
// integer Mercator points that find the route or trail leg nearest to a
// point.
//
// Units: radians, nautical miles (one minute of arc), knots, seconds. A
// course line belongs to its owner (the navigation state, under that
// object's lock); the trigonometry goes through the shared memo.

#include <cstdint>

#include "gps/Positions.h"

inline constexpr int32_t kNoTimeToGo = 0x7FFFFFFF;

class tCourseLine {
public:
  // The fields the navigation package fills from each fix.
  tLatLon Position;
  double Speed = 0.0;
  double Course = 0.0;
  // Results of Update.
  double DistanceToGo = 0.0;
  double BearingToDestination = 0.0;    // from P to B, [0, 2π)
  double BearingFromDestination = 0.0;  // from B to P
  double TrackAtAbeam = 0.0;            // towards B from the point of the leg abeam of P
  double CrossTrack = 0.0;              // signed
  double AlongTrack = 0.0;              // from B back along the leg to the point abeam of P
  double VelocityMadeGood = 0.0;
  int32_t TimeToGo = kNoTimeToGo;
  tLatLon LegStart;
  tLatLon Destination;

  void Invalidate() { Valid = 0; }
  void Set(double latitude, double longitude);
  void SetAndComputeBearing(double startLatitude, double startLongitude, double latitude, double longitude);
  void Prepare();
  void ComputeDistance();
  void ComputeBearing();
  void ComputeBearing2();
  // AlongTrack from the distance and the bearing from the destination.
  void ComputeAlongTrack();
  void Update();

  double LegCourseFromDestination = 0.0;  // from B to A
  uint8_t Valid = 0;

private:
  double sinLatP_ = 0.0, cosLatP_ = 1.0;
  double sinLatB_ = 0.0, cosLatB_ = 1.0;
  double cosDeltaLon_ = 1.0, sinDeltaLon_ = 0.0;
};

double GreatCircleDistanceNm(double latitude1, double longitude1, double latitude2, double longitude2);
// The straight Mercator distance scaled to the ground at a.
double MercatorDistanceNm(const tLatLon& a, const tLatLon& b);
// The Mercator x difference that moving point by minutes of longitude makes.
int32_t LongitudeMinutesToMercatorX(const tMercatorPoint& point, double minutes);

// Plane geometry; differences in x are wrapped at the date line where noted.
tMercatorPoint PerpendicularFoot(const tMercatorPoint& p1, const tMercatorPoint& p2, const tMercatorPoint& q);
tMercatorPoint ClampToSegmentWrapped(const tMercatorPoint& p1, const tMercatorPoint& p2,
                                     const tMercatorPoint& foot);
tMercatorPoint ClampToSegment(const tMercatorPoint& p1, const tMercatorPoint& p2, const tMercatorPoint& foot);
// The nearest point of segment p1p2 to q and the squared distance in units
// of 2^shift; 0x7FFFFFFF when q is far away.
void SegmentDistanceSquared(int32_t shift, const tMercatorPoint& p1, const tMercatorPoint& p2,
                            const tMercatorPoint& q, int32_t* squaredDistance, tMercatorPoint* nearest);
// The nearest point, its rounded distance and whether it is p1.
tMercatorPoint SegmentDistance(const tMercatorPoint& p1, const tMercatorPoint& p2, const tMercatorPoint& q,
                               int32_t* distance, bool* atStart);
