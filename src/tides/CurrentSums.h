#pragma once
// The current engine's own arithmetic, shared by its sources: the harmonic
// sums of a record's components at a minute, the values made of them, and
// the step budget of the searches. Not for use outside src/tides.

#include <cmath>
#include <cstdint>

#include "kernel/Maths.h"
#include "tides/CurrentEngine.h"

namespace current_detail {

// One search's tests; every test takes one.
class tCurrentBudget {
public:
  bool Take() { return left_-- > 0; }

private:
  int32_t left_ = kCurrentSearchBudget;
};

// The speed and bearing of a two-component value.
struct tVector {
  double Speed = 0;
  double Bearing = 0;
};

// The bearing of a vector whose first component points to 360 (not 0) and
// whose second points to 90.
inline double BearingOf(double u, double w) {
  if (u == 0) return w > 0 ? 90 : (w < 0 ? 270 : 0);
  const double d = std::atan(w / u) * kDegreesPerRadian;
  if (u < 0) return d + 180;
  return w <= 0 ? d + 360 : d;
}

class tCurrentSums {
public:
  tCurrentSums(const tCurrentPredictor& predictor, const tCurrentHarmonicsRecord& harmonics)
      : record_(harmonics), axis1_(predictor, harmonics.Axis1()), axis2_(predictor, harmonics.Axis2()) {}

  const tCurrentHarmonicsRecord& Record() const { return record_; }
  // The value the one-axis searches compare and report: datum + sum.
  double V(int32_t t) const {
    tRemembered& slot = remembered_[size_t(t) % kRemembered];
    if (!slot.HasValue || slot.Minute != t) {
      slot = {t, true, false, record_.datum + axis1_.Sum(t), {}};
    }
    return slot.Value;
  }
  // The value reported at a time: the sum replaced by its signed root when
  // the record says so.
  double R(int32_t t) const {
    double h = axis1_.Sum(t);
    if (record_.signedRoot) h = (h < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(h));
    return record_.datum + h;
  }
  // Every test compares a minute with its neighbour and the next test moves
  // on by one, so the last few minutes are kept rather than summed again.
  tVector Vector(int32_t t) const {
    tRemembered& slot = remembered_[size_t(t) % kRemembered];
    if (!slot.HasVector || slot.Minute != t) slot = {t, false, true, 0, SumVector(t)};
    return slot.Vector;
  }
  double FromEbb(double bearing) const { return AngularDistance(bearing, record_.ebbDirection); }
  double FromFlood(double bearing) const { return AngularDistance(bearing, record_.floodDirection); }

private:
  static constexpr size_t kRemembered = 8;
  struct tRemembered {
    int32_t Minute = 0;
    bool HasValue = false;
    bool HasVector = false;
    double Value = 0;
    tVector Vector;
  };

  tVector SumVector(int32_t t) const {
    double u = record_.datum + axis1_.Sum(t);
    double w = record_.axis2Datum + axis2_.Sum(t);
    if (record_.axisMode == 2) {
      const double theta = record_.floodDirection / kDegreesPerRadian;
      const double turnedU = u * std::cos(theta) - w * std::sin(theta);
      const double turnedW = u * std::sin(theta) + w * std::cos(theta);
      u = turnedU;
      w = turnedW;
    }
    return {std::sqrt(u * u + w * w), BearingOf(u, w)};
  }

  const tCurrentHarmonicsRecord& record_;
  tHarmonicTerms axis1_;
  tHarmonicTerms axis2_;
  mutable tRemembered remembered_[kRemembered];
};

// The kind sought after an event of a kind: 4 → 7 → 5 → 6 → 4.
inline int32_t NextSoughtKind(int32_t kind) {
  switch (kind) {
    case kCurrentMaxFlood: return kCurrentEbbBegins;
    case kCurrentEbbBegins: return kCurrentMaxEbb;
    case kCurrentMaxEbb: return kCurrentFloodBegins;
    default: return kCurrentMaxFlood;
  }
}

}  // namespace current_detail
