#pragma once
// The second chart format's fuzz targets: a folder of their own that the
// flash store lists as the chart folder, holding one chart file whose bytes
// the target rewrites before each input; the other folders empty.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/port/NavFile.h"
#include "kernel/PathsConfig.h"
#include "storage/flash/FlashStore.h"

// A run of zeros in a fuzz input's file, so that a small input makes a file
// as large as a chart on a card: Bytes zeros after the first At bytes of the
// input. A target asks for it with a nibble of its options (that many
// 8 MB, up to 120 MB), followed in the input by a u24 At when not 0.
struct tFuzzGap {
  uint64_t Bytes = 0;
  size_t At = 0;

  static constexpr uint64_t kUnit = uint64_t{8} << 20;
  // The gap of the nibble, its u24 taken from the input; false when the
  // input is too short for it.
  static bool Take(uint32_t nibble, const uint8_t*& data, size_t& size, tFuzzGap& gap) {
    gap = tFuzzGap();
    if ((nibble & 15) == 0) return true;
    if (size < 3) return false;
    gap.Bytes = (nibble & 15) * kUnit;
    gap.At = std::min<size_t>(size_t{data[0]} | size_t{data[1]} << 8 | size_t{data[2]} << 16, size - 3);
    data += 3;
    size -= 3;
    return true;
  }
  // The file's byte i (the input's bytes around the gap's zeros).
  uint8_t ByteOf(const uint8_t* data, size_t size, uint64_t i) const {
    if (i < At) return data[i];
    if (i < At + Bytes) return 0;
    return i - Bytes < size ? data[i - Bytes] : 0;
  }
};

// Writes the input's bytes to path with the gap's zeros among them, sparse:
// a file of a hundred megabytes costs no more to write than the input.
inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size,
                          const tFuzzGap& gap = {}) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  const size_t at = std::min(gap.At, size);
  bool written = ::pwrite(fd, data, at, 0) == static_cast<ssize_t>(at);
  written = written && ::pwrite(fd, data + at, size - at, static_cast<off_t>(at + gap.Bytes)) ==
                           static_cast<ssize_t>(size - at);
  written = written && ::ftruncate(fd, static_cast<off_t>(size + gap.Bytes)) == 0;
  ::close(fd);
  if (!written) __builtin_trap();
}

struct tChartFuzzFolder {
  explicit tChartFuzzFolder(const char* name) {
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    const char* made = ::mkdtemp(pattern.data());
    Root = made != nullptr ? made : "/tmp";
    const std::string charts = Root + "/Orvane/Charts/";
    std::filesystem::create_directories(charts);
    std::filesystem::create_directories(Root + "/empty/");
    Path = charts + "fuzz.nv2";
    std::ofstream(Path, std::ios::binary).put('\0');
    for (int slot : {4, 6, 8})
      std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s/empty/", Root.c_str());
    std::snprintf(GlobalPathsConfig.Slots[5], kPathsSlotSize, "%s", charts.c_str());
    GetFlashStore().Start();
  }
  // Writes the chart file's bytes and opens them in a fresh slot of the chart
  // cache with its page caches of the given kind; -1 when the file does not
  // open (the slot is given back).
  int32_t OpenSlot(const std::vector<uint8_t>& file, int32_t cacheKind = 0) {
    return OpenSlot(file.data(), file.size(), {}, cacheKind);
  }
  // The same over the input's bytes with the gap's zeros among them.
  int32_t OpenSlot(const uint8_t* data, size_t size, const tFuzzGap& gap, int32_t cacheKind = 0) {
    WriteFuzzFile(Path, data, size, gap);
    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    const int32_t slot = cache.AcquireSlot();
    Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
    s.File = std::make_unique<Orvane::NavFile>();
    if (!s.File->Open(Path, Orvane::NavFile::kModeRead)) {
      cache.ReleaseSlot(slot);
      return -1;
    }
    s.CreateCaches(cacheKind);
    return slot;
  }
  ~tChartFuzzFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  std::string Root;
  std::string Path;
};
