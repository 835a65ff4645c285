#pragma once
// The X root window's pixels for the window tests, read from the display
// server straight into memory (one request on a connection kept open),
// instead of through an image tool that encodes a picture file and the
// decoding of it: a grab of the unit's screen costs a few milliseconds, so
// tests that wait for a screen may grab often on a loaded machine.

#include <cstdint>
#include <vector>

// The rectangle x, y, width, height of the root window as RGBA rows; false
// when there is no display or the rectangle is not wholly on it.
bool GrabRootWindowRect(int x, int y, int width, int height, std::vector<uint8_t>& rgba);
// The same as RGB rows.
bool GrabRootWindowRgb(int x, int y, int width, int height, std::vector<uint8_t>& rgb);

// The whole root window as RGBA rows, and its size.
bool GrabRootWindowRgba(std::vector<uint8_t>& rgba, int& width, int& height);
