#pragma once
// Where a line or a second circle meets a circle, in integer coordinates
// (the drawing engine cuts polygon edges at a circle with the first).

#include <cstdint>

// The unbounded line through (x1, y1) and (x2, y2) against the circle of
// centre (cx, cy) and radius r: the number of points (0, 1 or 2), written to
// (xa, ya) and (xb, yb), truncated toward zero. Two equal points define no
// line: 0.
int32_t CircleLineIntersection(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cx, int32_t cy,
                               int32_t r, int32_t* xa, int32_t* ya, int32_t* xb, int32_t* yb);

// 0 apart, 1 touching, 2 crossing (points in (xa, ya) and (xb, yb)), 3 the
// first circle lies inside the second, 4 the second inside the first.
int32_t CircleCircleIntersection(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2,
                                 int32_t* xa, int32_t* ya, int32_t* xb, int32_t* yb);
