#pragma once
// Shared helpers of the kernel tests (and of others that need the same): a
// fresh temporary folder for one test, and a look into the trace ring.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/Trace.h"

// Makes /tmp/<prefix>XXXXXX; the folder and everything in it go with the
// object. Path is empty when the folder could not be made.
class tTempFolder {
public:
  explicit tTempFolder(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) Path = pattern;
  }
  ~tTempFolder() {
    if (!Path.empty()) std::system(("rm -rf " + Path).c_str());
  }
  tTempFolder(const tTempFolder&) = delete;
  tTempFolder& operator=(const tTempFolder&) = delete;

  std::string Path;
};

// A line of the trace ring holds text.
inline bool TraceHolds(const char* text) {
  for (int32_t i = 0; i < kTraceLineCount; ++i) {
    if (std::strstr(TraceRing.lines[i], text) != nullptr) return true;
  }
  return false;
}
