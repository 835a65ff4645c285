#pragma once
// The X server's root window as PNG bytes, grabbed with ImageMagick's
// `import` (the screenshot tests run under Xvfb); empty when the grab fails.

#include <cstdint>
#include <cstdio>
#include <vector>

inline std::vector<uint8_t> GrabRootWindowPng() {
  std::vector<uint8_t> png;
  FILE* pipe = popen("import -window root png:- 2>/dev/null", "r");
  if (!pipe) return png;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) png.insert(png.end(), buffer, buffer + n);
  pclose(pipe);
  return png;
}
