#pragma once
// The chart core's angle helpers. LEAST VERSION until the core's coordinate
// transforms land here: only what the class layer's bearing needs.
//
// Plain functions; any thread.

namespace Orvane {

// a modulo 360, plus 360 when negative (0 ≤ result < 360 for finite a).
double NavNormalizeDegrees(double a);

}  // namespace Orvane
