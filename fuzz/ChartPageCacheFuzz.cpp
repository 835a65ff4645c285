// The chart cache's byte readers over arbitrary file bytes and positions:
// a chart file of the fuzzer's bytes is opened in a slot with the caches of
// a component kind and a resident window, and a script of reads runs over
// it. A read either fails with the library's exception or answers the
// file's byte at its position (the window's byte on channel 1 and inside
// the window for the paged reader); a page never answers bytes it does not
// hold.
//
// Input: kind, window start and length (4 + 2 bytes), read count, then per
// read a channel byte (7: the paged reader) and a 32-bit position, then the
// file's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavException.h"
#include "chartlib/port/NavFile.h"

#include "ChartFuzzFolder.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

tChartFuzzFolder& Folder() {
  static tChartFuzzFolder folder("chartcachefuzz");
  return folder;
}

uint32_t Word(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

constexpr size_t kHeaderBytes = 8;
constexpr size_t kReadBytes = 5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes || size > 200000) return 0;
  tChartFuzzFolder& folder = Folder();
  const int32_t kind = data[0] % Orvane::kNavComponentKinds;
  const uint32_t windowFirst = Word(data + 1);
  const uint32_t windowLength = static_cast<uint32_t>(data[5]) | static_cast<uint32_t>(data[6]) << 8;
  const size_t reads = data[7];
  if (size < kHeaderBytes + reads * kReadBytes) return 0;
  const uint8_t* script = data + kHeaderBytes;
  const std::vector<uint8_t> file(script + reads * kReadBytes, data + size);
  std::ofstream(folder.Path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  // The window holds the file's bytes from its start where the file has
  // them, else bytes of its own.
  std::vector<uint8_t> window(windowLength);
  for (uint32_t i = 0; i < windowLength; ++i) {
    const uint64_t at = static_cast<uint64_t>(windowFirst) + i;
    window[i] = at < file.size() ? file[at] : static_cast<uint8_t>(i * 7 + 1);
  }

  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  const int32_t slot = cache.AcquireSlot();
  Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
  s.File = std::make_unique<Orvane::NavFile>();
  Check(s.File->Open(folder.Path, Orvane::NavFile::kModeRead));
  try {
    s.CreateCaches(kind);
  } catch (const Orvane::NavException&) {
    Check(false);  // every layout of the table fits
  }
  if (windowLength > 0) {
    s.WindowBuffer = window.data();
    s.WindowSize = static_cast<int32_t>(windowLength);
    s.WindowFirst = static_cast<int32_t>(windowFirst);
    s.WindowLast = static_cast<int32_t>(windowFirst + windowLength - 1);
  }

  for (size_t r = 0; r < reads; ++r) {
    const uint8_t* step = script + r * kReadBytes;
    const int32_t channel = step[0] % 9 - 1;  // -1 .. 7
    uint32_t position = Word(step + 1);
    const uint32_t asked = position;
    try {
      if (channel == 7) {
        const uint8_t byte = cache.ReadBytePaged(slot, position);
        const uint32_t windowLast = windowFirst + windowLength - 1;
        const bool inWindow = windowLength > 0 && asked >= windowFirst && asked <= windowLast &&
                              asked - windowFirst < windowLength;
        Check(byte == (inWindow ? window[asked - windowFirst] : file.at(asked)));
      } else {
        const uint8_t byte = cache.ReadByte(slot, position, channel);
        Check(byte == (channel == 1 ? window.at(asked) : file.at(asked)));
      }
      Check(position == asked + 1);
    } catch (const Orvane::NavException& e) {
      Check(e.Kind() == Orvane::kNavErrorFileAccess);
      Check(position == asked);
    }
  }
  cache.ReleaseSlot(slot);
  return 0;
}
