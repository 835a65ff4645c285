#pragma once
// What the NMEA 2000 pages share: the window framework's layout metrics
// they lay out by, and the phrases more than one of them shows.

#include <cstdint>

#include "kernel/Phrase.h"
#include "kernel/String.h"

namespace n2kpages {

inline constexpr int16_t kMargin = 5;
inline constexpr int16_t kTitleHeight = 30;
inline constexpr int16_t kGap = 10;
inline constexpr int32_t kListFont = 15;

inline constexpr int32_t kUnknownDevicePhrase = 1322;
inline constexpr int32_t kNoDataPhrase = 1404;
inline constexpr int32_t kBusDownPhrase = 1962;

inline tString PhraseText(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

}  // namespace n2kpages
