/*
 * Unpacks 15-bit pixels to 24-bit RGB, encodes them as PNG and hands the bytes over to the host
 * clipboard. Either step can fail, which tells the user and returns false.
 */
#include "device/Clipboard.h"

#include <string>

#include "device/ScreenPresent.h"
#include "kernel/Trace.h"
#include "platform/HostClipboard.h"
#include "platform/PngImage.h"

bool EncodeFramePng(const uint16_t* pixels, std::vector<uint8_t>& png) {
  if (!pixels) return false;
  std::vector<uint8_t> rgb(size_t(kFramePixelCount) * 3);
  for (int32_t i = 0; i < kFramePixelCount; ++i) {
    uint16_t p = pixels[i];
    // The masks drop bit 15. A component of 16 widens below to 128 | 4 = 132.
    uint8_t r = uint8_t((p >> 10) & 0x1F), g = uint8_t((p >> 5) & 0x1F), b = uint8_t(p & 0x1F);
    // Spread 5 bits over 8 so that full intensity stays 255.
    rgb[size_t(i) * 3 + 0] = uint8_t(r << 3 | r >> 2);
    rgb[size_t(i) * 3 + 1] = uint8_t(g << 3 | g >> 2);
    rgb[size_t(i) * 3 + 2] = uint8_t(b << 3 | b >> 2);
  }
  return platform::EncodePngRgb(rgb.data(), FrameWidth, FrameHeight, png);
}

bool CopyFrameToClipboard(const uint16_t* pixels) {
  std::vector<uint8_t> png;
  if (!EncodeFramePng(pixels, png)) {
    TellUser("Shell: the screen copy could not be encoded");
    return false;
  }
  std::string error;
  // The PNG is moved out, so png must not be used afterwards.
  if (!platform::OfferClipboardImage(std::move(png), &error)) {
    TellUser("Shell: screen copy not placed on the clipboard: %s", error.c_str());
    return false;
  }
  return true;
}
