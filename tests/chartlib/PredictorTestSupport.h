#pragma once
// Stations for the predictor tests and an independent double-precision sum
// of the same constants: node factors and phases from the nodal array, every
// angle and product in double.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "chartlib/core/NavHarmonic.h"

namespace predictor_test {

using namespace Orvane;

inline int32_t RowOf(const char* name) {
  for (int32_t i = 0; i < kNavConstituentCount; ++i)
    if (std::strcmp(kNavConstituentNames[i], name) == 0) return i;
  return -1;
}

struct Constant {
  const char* Name;
  int32_t Amplitude;  // mm
  double PhaseDegrees;
};

inline NavConstituentSet MakeSet(int16_t z0, const std::vector<Constant>& constants) {
  NavConstituentSet set;
  set.Z0 = z0;
  for (const Constant& c : constants) {
    NavConstituentEntry& e = set.Entries[set.Count++];
    e.Index = uint16_t(RowOf(c.Name));
    e.Amplitude = int16_t(c.Amplitude);
    e.Phase = int32_t(std::lround(c.PhaseDegrees / 360.0 * 65536));
  }
  return set;
}

// Z0 + Σ f H cos(phase of t + u + V0 - g) in double, before any square root.
inline double ExactSum(const NavConstituentSet& set, uint32_t t) {
  NavNodalArray nodal;
  NavComputeNodalArray(int64_t(t) - set.ZoneOffset, nodal);
  double sum = 0;
  for (int32_t i = 0; i < set.Count; ++i) {
    const NavConstituentEntry& e = set.Entries[i];
    const NavConstituentRow& row = kNavConstituentTable[e.Index];
    const double period = std::ldexp(double(row.Period), -int32_t(row.Scale));
    const double turns = std::fmod(double(t), period) / period +
                         (nodal.Slot[43 + row.PhaseSlot] + double(row.V0) - e.Phase) / 65536.0;
    sum += nodal.Slot[row.FactorSlot] / 65536.0 * e.Amplitude * std::cos(2 * M_PI * turns);
  }
  return sum;
}

inline double ExactHeight(const NavConstituentSet& set, uint32_t t) { return set.Z0 + ExactSum(set, t); }

struct ExactEvent {
  uint8_t Kind;  // 0 high (maximum), 1 low (minimum)
  uint32_t Time;
};

// Turning points of f between from and to, found on a 60-s grid and refined
// by golden-section search to a second.
template <typename F>
std::vector<ExactEvent> ExactExtremes(F f, uint32_t from, uint32_t to) {
  std::vector<ExactEvent> out;
  double before = f(from - 60), now = f(from);
  for (uint32_t t = from; t < to; t += 60) {
    const double after = f(t + 60);
    const bool high = now > before && now >= after, low = now < before && now <= after;
    if (high || low) {
      double a = t - 60, b = t + 60;
      for (int i = 0; i < 40; ++i) {
        const double m1 = a + (b - a) * 0.382, m2 = a + (b - a) * 0.618;
        const double v1 = f(uint32_t(std::lround(m1))), v2 = f(uint32_t(std::lround(m2)));
        if ((v1 > v2) == high)
          b = m2;
        else
          a = m1;
      }
      out.push_back({uint8_t(high ? 0 : 1), uint32_t(std::lround((a + b) / 2))});
    }
    before = now;
    now = after;
  }
  return out;
}

}  // namespace predictor_test
