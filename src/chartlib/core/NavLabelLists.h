#pragma once
// The labels that point drawing leaves for the host: light characteristics
// (the abbreviated text of a light, at its position) and picture references
// (a feature's name, the picture's path and number, its orientation). Each
// list keeps up to 500 entries; a full list or a missing attribute adds
// nothing and is no error. The picture path is chart data: it is stored
// for the host, which must keep it inside the chart folder; nothing here
// opens it.
//
// Also the three small text routines of the queries. Plain functions over
// the caller's records; the drawing thread.

#include <array>
#include <cstdint>

#include "chartlib/core/NavChartContext.h"
#include "chartlib/core/NavObjects.h"
#include "chartlib/core/NavTextTable.h"

namespace Orvane {

inline constexpr int32_t kNavLabelEntries = 500;
inline constexpr int32_t kNavLightTextChars = 20;
inline constexpr int32_t kNavNamePartChars = 50;
inline constexpr int32_t kNavNameChars = 150;
inline constexpr int32_t kNavPicturePathChars = 136;
// Room behind the path for the picture number (a 32-bit integer: sign and
// ten digits) and the terminator.
inline constexpr int32_t kNavPictureNumberChars = 11;

inline constexpr uint16_t kNavObjectNameAttribute = 109;
inline constexpr uint16_t kNavOrientationAttribute = 110;
inline constexpr uint16_t kNavLightCharacterAttribute = 152;
inline constexpr uint16_t kNavPictureNumberAttribute = 213;
inline constexpr uint16_t kNavPicturePathAttribute = 214;

struct NavLightLabel {
  int32_t X = 0;
  int32_t Y = 0;
  std::array<char, kNavLightTextChars + 1> Text = {};
};

struct NavPictureLabel {
  int32_t X = 0;
  int32_t Y = 0;
  std::array<std::array<char, kNavNamePartChars + 1>, 3> Name = {};
  std::array<char, kNavPicturePathChars + kNavPictureNumberChars + 1> Path = {};
  int32_t Orientation = 0;
};

struct NavLabelLists {
  int32_t LightCount = 0;
  std::array<NavLightLabel, kNavLabelEntries> Lights = {};
  int32_t PictureCount = 0;
  std::array<NavPictureLabel, kNavLabelEntries> Pictures = {};
};

// The feature's attributes are read through the context's stream slot;
// texts stored as ids come from the text source (none: such a text counts
// as missing).
uint32_t NavAddLightLabel(NavLabelLists* lists, const NavChartContext& context, const NavTextTable* texts,
                          const NavFeatureRecord& feature, int32_t x, int32_t y);
uint32_t NavAddPictureLabel(NavLabelLists* lists, const NavChartContext& context, const NavTextTable* texts,
                            const NavFeatureRecord& feature, int32_t x, int32_t y);

// The difference of the first differing bytes (as unsigned), 0 when equal.
int32_t NavTextCompare(const char* a, const char* b);
// Appends at most n characters of source and terminates; n <= 0 leaves the
// text as it is. The caller's buffer must hold the result.
char* NavTextAppendN(char* text, const char* source, int32_t n);
// The position of the first occurrence of c that another character
// follows; -1 when there is none.
int32_t NavTextFindInner(const char* text, char c);

}  // namespace Orvane
