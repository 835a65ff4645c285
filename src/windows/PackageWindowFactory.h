#pragma once
// The least of the window factory (package 21) that the event generator's
// start-up needs until the factory is built here: its settings record.
//
// Any task (through the DataStorage proxy).

#include <cstdint>

inline constexpr int32_t kWindowFactoryPackageId = 21;

// Settings record 26.
struct tWindowFactorySettings {
  uint8_t Flag0 = 0;
  uint8_t SonarFirst = 0;
  uint8_t Flag2 = 0;
  uint8_t Flag3 = 0;  // not stored
  uint8_t FlagBlock[8] = {1, 0, 1, 0, 1, 0, 1, 0};
  int32_t Value = 0;
};

class tPackageWindowFactory {
public:
  // Defaults, then the stored fields; the record is written back when it is
  // missing or short.
  static void LoadSettings(tWindowFactorySettings& settings);
};
