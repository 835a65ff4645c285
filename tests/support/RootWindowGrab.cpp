#include "support/RootWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A failed request (a rectangle off the screen) is answered with an error
// event, which the library's own handler would end the process for: this
// one counts it, set only around the grab (a window of the test's own may
// have a handler of its own).
int failedRequests = 0;
int CountError(Display*, XErrorEvent*) {
  ++failedRequests;
  return 0;
}

// One connection for the process, opened again when DISPLAY names another
// server; null without one.
Display* Connection() {
  static Display* display = nullptr;
  static std::string opened;
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return nullptr;
  if (display && opened == name) return display;
  if (display) XCloseDisplay(display);
  display = XOpenDisplay(name);
  opened = display ? name : "";
  return display;
}

// The shift that brings a channel mask's top eight bits down to the low byte.
int ShiftOf(unsigned long mask) {
  int top = 63;
  while (top >= 0 && !(mask >> top & 1)) --top;
  return top - 7;
}

uint8_t Channel(unsigned long pixel, unsigned long mask, int shift) {
  const unsigned long bits = pixel & mask;
  return uint8_t(shift >= 0 ? bits >> shift : bits << -shift);
}

// The rectangle's pixels, channels bytes each (red, green, blue, then 255
// for a fourth).
bool GrabPixels(int x, int y, int width, int height, int channels, std::vector<uint8_t>& out) {
  Display* display = Connection();
  if (!display || width <= 0 || height <= 0) return false;
  const int screen = DefaultScreen(display);
  if (x < 0 || y < 0 || x + width > DisplayWidth(display, screen) ||
      y + height > DisplayHeight(display, screen))
    return false;
  const int failedBefore = failedRequests;
  const auto previous = XSetErrorHandler(&CountError);
  XImage* image = XGetImage(display, RootWindow(display, screen), x, y, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) return false;
  if (failedRequests != failedBefore) {
    XDestroyImage(image);
    return false;
  }
  const int redShift = ShiftOf(image->red_mask), greenShift = ShiftOf(image->green_mask),
            blueShift = ShiftOf(image->blue_mask);
  out.resize(size_t(width) * size_t(height) * size_t(channels));
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  for (int row = 0; row < height; ++row) {
    uint8_t* pixelOut = &out[size_t(row) * size_t(width) * size_t(channels)];
    const char* line = image->data + size_t(row) * size_t(image->bytes_per_line);
    for (int column = 0; column < width; ++column, pixelOut += channels) {
      unsigned long pixel;
      if (direct) {
        uint32_t word;
        std::memcpy(&word, line + size_t(column) * 4, 4);
        pixel = word;
      } else {
        pixel = XGetPixel(image, column, row);
      }
      pixelOut[0] = Channel(pixel, image->red_mask, redShift);
      pixelOut[1] = Channel(pixel, image->green_mask, greenShift);
      pixelOut[2] = Channel(pixel, image->blue_mask, blueShift);
      if (channels == 4) pixelOut[3] = 255;
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace

bool GrabRootWindowRect(int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
  return GrabPixels(x, y, width, height, 4, rgba);
}

bool GrabRootWindowRgb(int x, int y, int width, int height, std::vector<uint8_t>& rgb) {
  return GrabPixels(x, y, width, height, 3, rgb);
}

bool GrabRootWindowRgba(std::vector<uint8_t>& rgba, int& width, int& height) {
  Display* display = Connection();
  if (!display) return false;
  const int screen = DefaultScreen(display);
  width = DisplayWidth(display, screen);
  height = DisplayHeight(display, screen);
  return GrabRootWindowRect(0, 0, width, height, rgba);
}
