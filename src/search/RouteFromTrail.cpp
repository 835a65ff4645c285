#include "search/RouteFromTrail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gps/Positions.h"
#include "plotter/Viewport.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"

namespace {

constexpr double kNearMetres = 50.0;
constexpr double kFloorMetres = 20.0;
constexpr double kVerticalSlope = 1e10;
constexpr int32_t kEnoughPoints = 20;
constexpr double kSmallestCosine = 1e-9;  // a trail at a pole

class tSimplifier {
public:
  explicit tSimplifier(const std::vector<tMercatorPoint>& points) : p_(points) {
    // Mercator metres stretch with the latitude: 50 m and 20 m on the ground.
    const double stretch =
        1.0 / std::max(std::cos(MercatorToLatLon(points.front()).latitude), kSmallestCosine);
    near_ = int64_t(kNearMetres * stretch);
    floor_ = int64_t(kFloorMetres * stretch);
  }

  std::vector<tMercatorPoint> Run() {
    const int32_t last = int32_t(p_.size()) - 1;
    std::vector<tMercatorPoint> result{p_.front()};
    if (last > 0) result.push_back(p_.back());
    for (;;) {
      std::vector<tMercatorPoint> work;
      int64_t maxAccepted = 0;
      if (!Pass(work, maxAccepted)) return result;
      result = std::move(work);
      if (maxAccepted <= floor_ || int32_t(result.size()) >= kEnoughPoints) return result;
      threshold_ = maxAccepted >> 1;
      if (threshold_ < 2 * floor_) threshold_ = floor_;
    }
  }

private:
  // The largest deviation of the points anchor..end-1 from the line
  // anchor-end and its index; on equal deviations the one nearer the
  // anchor.
  void Farthest(int32_t anchor, int32_t end, int64_t& deviation, int32_t& index) const {
    const tMercatorPoint& e = p_[size_t(end)];
    const tMercatorPoint& a = p_[size_t(anchor)];
    const int64_t run = WrapEasting(int64_t(e.x) - a.x);
    const double slope = run == 0 ? kVerticalSlope : double(int64_t(e.y) - a.y) / double(run);
    deviation = -1;
    index = anchor;
    for (int32_t i = end - 1; i >= anchor; --i) {
      const int64_t dy = int64_t(e.y) - p_[size_t(i)].y;
      const int64_t dx = WrapEasting(int64_t(e.x) - p_[size_t(i)].x);
      const int64_t d = std::fabs(slope) > 1.0 ? std::llabs(int64_t(std::trunc(double(dy) / slope)) - dx)
                                               : std::llabs(int64_t(std::trunc(double(dx) * slope)) - dy);
      if (d >= deviation) {
        deviation = d;
        index = i;
      }
    }
  }

  bool Near(int32_t anchor, int32_t index) const {
    const tMercatorPoint& a = p_[size_t(anchor)];
    const tMercatorPoint& q = p_[size_t(index)];
    return std::llabs(int64_t(a.y) - q.y) < near_ &&
           std::llabs(int64_t(WrapEasting(int64_t(a.x) - q.x))) < near_;
  }

  // One pass; false when it needs kRouteFromTrailWorkList points.
  bool Pass(std::vector<tMercatorPoint>& work, int64_t& maxAccepted) {
    const int32_t last = int32_t(p_.size()) - 1;
    work.assign(1, p_.front());
    int32_t anchor = 0;
    while (anchor != last) {
      int32_t end = last;
      int64_t deviation = 0;
      for (;;) {
        int32_t farthest = anchor;
        Farthest(anchor, end, deviation, farthest);
        if (threshold_ < 0) threshold_ = std::max(deviation >> 1, floor_);
        if (deviation <= threshold_ || farthest == anchor || Near(anchor, farthest)) break;
        end = farthest;
      }
      if (deviation < threshold_ && deviation > maxAccepted) maxAccepted = deviation;
      if (int32_t(work.size()) == kRouteFromTrailWorkList) return false;
      tMercatorPoint accepted = p_[size_t(end)];
      WrapMercatorX(accepted);
      work.push_back(accepted);
      anchor = end;
    }
    return int32_t(work.size()) < kRouteFromTrailWorkList;
  }

  const std::vector<tMercatorPoint>& p_;
  int64_t near_ = 0;
  int64_t floor_ = 0;
  int64_t threshold_ = -1;  // unset until the first line of the first pass
};

}  // namespace

std::vector<tMercatorPoint> SimplifyTrail(const std::vector<tMercatorPoint>& trail) {
  if (trail.empty()) return {};
  return tSimplifier(trail).Run();
}

std::vector<tMercatorPoint> CreateRouteFromTrail(int32_t trail) {
  tInterfaceDataStorage storage;
  int16_t count = 0;
  if (storage.GetTrailPointCount(trail, count) != 0 || count <= 0) return {};
  tTrailPoints read;
  if (storage.GetTrailPoints(trail, 0, count, read) != 0) return {};
  std::vector<tMercatorPoint> points;
  points.reserve(size_t(read.GetCount()));
  for (int32_t i = 0; i < read.GetCount(); ++i) points.push_back(read.PointAt(i));
  return SimplifyTrail(points);
}
