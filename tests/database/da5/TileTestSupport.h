#pragma once
// Helpers of the raster tile tests: tile records in a host file with a
// stream on them, the raster definition they belong to, and the decoded
// tiles as RGB pictures for the golden comparisons.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "da5/DA5TileWriter.h"
#include "da5/DA5Writer.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5Tables.h"
#include "database/da5/RasterAttributes.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

// Tile records one after another in a memory file.
class tTileFile {
public:
  explicit tTileFile(const std::vector<tDA5Bytes>& records, int32_t version = 12) {
    std::vector<uint8_t> bytes(16, 0);  // no record at offset 0
    for (const tDA5Bytes& record : records) {
      positions_.push_back(static_cast<int32_t>(bytes.size()));
      bytes.insert(bytes.end(), record.Data.begin(), record.Data.end());
    }
    const int fd = memfd_create("tiles", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    stream_.OpenHandle(fd);
    stream_.Version = version;
  }
  // The stream at record n.
  tFileRead& At(size_t n) {
    stream_.Seek(positions_.at(n));
    return stream_;
  }

private:
  tFileRead stream_;
  std::vector<int32_t> positions_;
};

// The raster definition of tile records written by WriteRasterTile.
inline tRef<tFeatureDefinition> TileDefinition(int32_t version = 12) {
  const tDA5Bytes bytes = WriteFeatureDefinition(
      uint16_t(version), MakeRasterDefinition(uint16_t(version), "Photo", 2000, 1e5, 0));
  tReadStream stream(bytes.Data.data(), static_cast<int32_t>(bytes.Size()));
  stream.Version = version;
  tRef<tFeatureDefinition> definition = tRef<tFeatureDefinition>::New();
  EXPECT_TRUE(ParseFeatureDefinition(stream, *definition));
  return definition;
}

inline std::vector<uint16_t> DecodedWords(const tRasterAttributes& tile) {
  const auto* words = reinterpret_cast<const uint16_t*>(tile.Decoded.Get());
  if (!words) return {};
  return std::vector<uint16_t>(words, words + int32_t(tile.Width) * tile.Height);
}

// RGB of RGB565 (JPEG 2000 tiles) or RGB555 (DXT1 tiles) words.
inline std::vector<uint8_t> ColourWordsToRgb(const std::vector<uint16_t>& words, bool is565) {
  std::vector<uint8_t> rgb;
  for (uint16_t w : words) {
    const int r = is565 ? w >> 11 : (w >> 10) & 31;
    const int g = is565 ? ((w >> 5) & 63) >> 1 : (w >> 5) & 31;
    const int b = w & 31;
    for (int c : {r, g, b}) rgb.push_back(uint8_t(c << 3 | c >> 2));
  }
  return rgb;
}

// Grid cells as a picture: height as grey, rises reddish, falls bluish, both
// bits (the mask) magenta.
inline std::vector<uint8_t> GridToRgb(const std::vector<uint16_t>& cells, int lowest, int highest) {
  std::vector<uint8_t> rgb;
  for (uint16_t cell : cells) {
    const int marks = cell >> 14;
    const int value = cell & 0x3FFF;
    const int grey = highest > lowest ? std::clamp((value - lowest) * 255 / (highest - lowest), 0, 255) : 0;
    if (marks == 3) {
      rgb.insert(rgb.end(), {255, 0, 255});
    } else if (marks == 2) {
      rgb.insert(rgb.end(), {uint8_t(std::min(255, grey + 60)), uint8_t(grey), uint8_t(grey)});
    } else if (marks == 1) {
      rgb.insert(rgb.end(), {uint8_t(grey), uint8_t(grey), uint8_t(std::min(255, grey + 60))});
    } else {
      rgb.insert(rgb.end(), {uint8_t(grey), uint8_t(grey), uint8_t(grey)});
    }
  }
  return rgb;
}

// Relief samples: (width + 1) x height, smooth, every step a multiple of unit.
inline std::vector<uint16_t> Relief(int width, int height, int unit) {
  std::vector<uint16_t> samples;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x <= width; ++x) {
      const double h = 700 + 3.0 * x - 2.0 * y + 50 * std::sin(y / 7.0) * std::cos(x / 11.0);
      samples.push_back(uint16_t(int(h / unit) * unit));
    }
  return samples;
}

// The cells a grid of samples decodes to: rises and falls against the left
// neighbour marked, the first column dropped.
inline std::vector<uint16_t> ExpectedCells(const std::vector<uint16_t>& samples, int width, int height) {
  std::vector<uint16_t> cells;
  for (int y = 0; y < height; ++y)
    for (int x = 1; x <= width; ++x) {
      const int here = int16_t(samples[size_t(y * (width + 1) + x)]);
      const int left = int16_t(samples[size_t(y * (width + 1) + x - 1)]);
      cells.push_back(uint16_t(here | (here > left ? 0x8000 : here < left ? 0x4000 : 0)));
    }
  return cells;
}
