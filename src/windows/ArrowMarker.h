#pragma once
// An arrow head marking a direction: two triangle halves, each filled
// (drawing colour) and then outlined, pointing up at angle 0 and turned
// clockwise by the angle in degrees about the point. Used over pages, for
// example around a data box the user moves.
//
// Draws through the caller's drawing interface on the caller's task.

#include <cstdint>

class tPackageGraphics;
struct tShortPair;

void DrawArrowMarker(tPackageGraphics& graphics, const tShortPair& point, int32_t angle, int32_t size);
