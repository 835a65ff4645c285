#pragma once
// The search for a text's ink on a grabbed screen (chartpages/ScreenText.h),
// compiled optimised whatever the tree: a screenshot test searches every
// grab while it waits for a window, and a plain search of every place on the
// screen took most of a sanitizer test's time.

#include <cstdint>

// Whether the RGB screen of width x height pixels shows the ink (inkWidth x
// inkHeight values: 1 a glyph's pixel, 0 background, 2 an edge that may go
// either way) with its top-left corner somewhere in x1..x2 - inkWidth,
// y1..y2 - inkHeight: light ink on a dark ground or dark on light, wrong in
// at most a fiftieth of its values (the edges not counted).
bool ScreenShowsInk(const uint8_t* rgb, int32_t width, int32_t height, const uint8_t* ink, int32_t inkWidth,
                    int32_t inkHeight, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
