#pragma once
// A palette file: one or three sonar palettes given as colour points that
// are spread over the 256 levels. Little-endian: int16 format (2), int16
// target (2 the night palettes, else the day ones), int16 count flag (0 one
// palette, else three), three int16 point counts, three int16 start values,
// three int32 first extra colours, three int32 second extra colours
// (0x00RRGGBB), then each palette's points {int16 position, int32 colour}.
//
// The file comes from outside (a card): positions outside 0..255, positions
// that do not ascend and counts beyond the file's bytes make it unreadable.
// Pure; any thread.

#include <cstdint>

#include "sonar/SonarRecords.h"

inline constexpr int32_t kSonarPaletteFileFormat = 2;
inline constexpr int32_t kSonarPaletteFileNight = 2;

enum eSonarPaletteFileResult : int32_t {
  kPaletteFileLoaded = 0,
  kPaletteFileMissing = 1,  // no file, or no bytes
  kPaletteFileBad = 2,      // not format 2, or its points cannot be used
};

// One palette as the file gives it, its colours spread over the levels.
struct tSonarFilePalette {
  int16_t Start = 0;
  uint32_t Extra[2] = {};         // 0x00RRGGBB
  uint8_t Colours[256 * 3] = {};  // r, g, b by level; levels no point reaches stay 0
};

struct tSonarPaletteFile {
  int16_t Target = 0;
  bool Three = false;
  tSonarFilePalette Palettes[3];
};

// Reads the file's bytes; kPaletteFileLoaded with file filled.
int32_t ParseSonarPaletteFile(const uint8_t* bytes, int32_t length, tSonarPaletteFile& file);

// A file palette as a palette definition (records 73 and 74): its start
// value as the edge width, its two extra colours as the nearest colour
// indices of the colour table.
tSonarColourTable SonarColourTableOf(const tSonarFilePalette& palette);
