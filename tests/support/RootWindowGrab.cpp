#include "support/RootWindowGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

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

// An image in memory shared with the server, kept for the next grab of the
// same size: the server writes the pixels straight into it, where a plain
// request sends them over the connection into a new image each time (a
// screenshot test grabs many times a second). Null where the server has no
// such memory (a remote display): grabs then take the plain request.
class tSharedImage {
public:
  XImage* For(Display* display, int width, int height) {
    if (display != display_ || width != width_ || height != height_) Make(display, width, height);
    return image_;
  }

private:
  void Make(Display* display, int width, int height) {
    Drop();
    display_ = display, width_ = width, height_ = height;
    if (!XShmQueryExtension(display)) return;
    const int screen = DefaultScreen(display);
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                        ZPixmap, nullptr, &segment_, unsigned(width), unsigned(height));
    if (!image) return;
    segment_.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
      XDestroyImage(image);
      return;
    }
    segment_.shmaddr = image->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    segment_.readOnly = False;
    const int failedBefore = failedRequests;
    const auto previous = XSetErrorHandler(&CountError);
    const bool attached = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment_);
    XSync(display, False);
    XSetErrorHandler(previous);
    // Gone once both sides have let it go, whatever ends the process.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached || failedRequests != failedBefore) {
      if (segment_.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment_.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      return;
    }
    image_ = image;
  }
  void Drop() {
    if (!image_) return;
    if (display_ == Connection()) XShmDetach(display_, &segment_);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }

  Display* display_ = nullptr;
  int width_ = 0, height_ = 0;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
};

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
  static tSharedImage shared;
  XImage* const sharedImage = shared.For(display, width, height);
  const int failedBefore = failedRequests;
  const auto previous = XSetErrorHandler(&CountError);
  XImage* image = sharedImage;
  if (sharedImage) {
    if (!XShmGetImage(display, RootWindow(display, screen), sharedImage, x, y, AllPlanes)) image = nullptr;
  } else {
    image = XGetImage(display, RootWindow(display, screen), x, y, unsigned(width), unsigned(height),
                      AllPlanes, ZPixmap);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) return false;
  // The shared image is kept for the next grab; a plain one is freed here.
  const auto release = [&] {
    if (image != sharedImage) XDestroyImage(image);
  };
  if (failedRequests != failedBefore) {
    release();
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
  release();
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
