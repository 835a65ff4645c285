#pragma once
// The sonar pages' options (settings record 15), per page index.
//
// LEAST VERSION: the record as the bytes the man-overboard preparation
// touches, kept in memory (defaults all zero) until the sonar pages are
// built here with the record's fields and its store.
//
// Any task; the copies have a lock of their own.

#include <cstdint>

inline constexpr int32_t kSonarPageOptionBytes = 16;
// The option the man-overboard preparation clears on page index 0.
inline constexpr int32_t kSonarPageManOverboardByte = 14;
// The same byte, option 8 (every pane held at zoom level 0), as the sonar
// settings' start-up and reset clear it.
inline constexpr int32_t kSonarPageFullZoomByte = kSonarPageManOverboardByte;

struct tSonarPageOptions {
  uint8_t Bytes[kSonarPageOptionBytes] = {};
};

// False for an index outside 0..3.
bool ReadSonarPageOptions(int32_t index, tSonarPageOptions& record);
bool WriteSonarPageOptions(int32_t index, const tSonarPageOptions& record);
