/*
 * Prepares scaled integer terms for a view and region in Set, and uses them in Project to turn a
 * point into fixed-point screen coordinates. Set must run first, because Project relies on its
 * terms, its rotation centre and its limits.
 */
#include "plotter/da5/FixedProjection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

int64_t Term(double value) {
  const double t = std::trunc(value + 0.5);
  // Written as negated tests so that NaN fails them too; such values become 0 before the cast.
  if (!(t > -9.0e18) || !(t < 9.0e18)) return 0;
  return static_cast<int64_t>(t);
}

int32_t Saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -kInt32Max - 1, kInt32Max));
}

// floor(a / b) for b > 0.
int64_t FloorDivide(int64_t a, int64_t b) {
  // Division truncates toward zero, so a negative remainder needs one less: -7 / 3 gives -2 and
  // becomes -3.
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

void tFixedProjection::Set(const tViewport& view, int32_t extent, int32_t step) {
  if (step <= 0) step = kDefaultRegionStep;
  if (extent <= 0) extent = 1;
  if (valid_ && View == &view && extent == Extent && step == Step) return;
  valid_ = true;
  View = &view;
  Extent = extent;
  Step = step;
  const double d = static_cast<double>(kInt32Max / step);
  const double ppmY = view.pixelsPerMetreY;
  const double quotient = ppmY > 0 ? std::trunc(d / ppmY / extent) : 0.0;
  // Takes the largest shift whose power of two does not exceed the quotient. Step 3, scale 0.1 and
  // extent 1000000 give 7158, so the shift is 12 (4096). It never goes below 4.
  Shift = 16;
  while (Shift > 4 && quotient < static_cast<double>(int64_t{1} << Shift)) --Shift;
  Unit = 1 << Shift;
  const double unit = Unit;
  const double cos = view.rotationCos, sin = view.rotationSin;
  const double ppmX = view.pixelsPerMetreX;
  RotationCentre = view.rotationCentre;
  CentreX = Term(view.rotationCentre.x * ppmX * unit);
  CentreY = Term(unit * (double(view.extent.y) - view.rotationCentre.y) * ppmY);
  Kxc = Term(unit * ppmX * cos * step);
  Kxs = Term(unit * step * ppmX * sin);
  Kys = Term(unit * step * ppmY * sin);
  Kyc = Term(unit * step * ppmY * cos);
  // The 1 keeps the limits below from dividing by zero.
  const int64_t yTerm = std::max<int64_t>({std::llabs(Kyc), std::llabs(Kxs), 1});
  const int64_t xTerm = std::max<int64_t>({std::llabs(Kxc), std::llabs(Kys), 1});
  LimitY = kInt32Max / yTerm;
  LimitX = kInt32Max / xTerm;
}

tScreenPoint32 tFixedProjection::Project(int32_t y, int32_t x) const {
  const int64_t dy = int64_t{y} - RotationCentre.y;
  const int64_t dx = int64_t{x} - RotationCentre.x;
  const int64_t e = Step > 0 ? Step : kDefaultRegionStep;
  int64_t X = 0, Y = 0;
  // Near points multiply first, which keeps the part of a step that dividing first would drop.
  if (std::llabs(dx) < LimitX && std::llabs(dy) < LimitY) {
    X = CentreX + dx * Kxc / e - dy * Kxs / e;
    Y = CentreY - dy * Kyc / e - dx * Kys / e;
  } else {
    // Far points: divided first, so the products stay small.
    const int64_t fx = FloorDivide(dx, e), fy = FloorDivide(dy, e);
    X = CentreX + fx * Kxc - fy * Kxs;
    Y = CentreY - fy * Kyc - fx * Kys;
  }
  return {Saturate(X), Saturate(Y)};
}
