#pragma once
// Two small figures that show a value instead of a number: the steering
// arrow of the data overlays and the battery-shaped level gauge of the sonar
// pages. Both draw through the caller's drawing interface on the caller's
// task.

#include <cstdint>

class tPackageGraphics;
struct tShortPair;

// The arrow points up at angle 0 and turns clockwise with the angle (whole
// degrees; one turn either way is brought into 0..359).
void DrawSteerArrow(tPackageGraphics& graphics, int32_t angle, const tShortPair& centre, int32_t size);
// value 760 is empty, 1260 full; the "+" end carries the terminal nub.
void DrawLevelGauge(tPackageGraphics& graphics, int32_t value, const tShortPair& topLeft,
                    const tShortPair& bottomRight);

// The level in percent of a gauge value, kept to 16 bits like the value.
int16_t LevelGaugePercent(int32_t value);
