#pragma once
// The least of the window factory's proxy (package 21) until the window
// factory is built here: its settings record (26), read with its defaults
// written back when missing or short.
//
// Any task; each call goes to data storage through its own proxy.

#include <cstdint>

#include "kernel/ByteBlock.h"
#include "kernel/Package.h"

inline constexpr int32_t kWindowFactoryPackageId = 21;
inline constexpr int32_t kWindowFactorySettingsRecord = 26;

struct tWindowFactorySettings {
  tWindowFactorySettings();
  uint8_t Flag0 = 0;  // the advanced-menus flag
  uint8_t SonarFirst = 0;
  uint8_t Flag2 = 0;
  uint8_t Flag3 = 0;     // not stored
  tByteBlock FlagBlock;  // 8 bytes, 1, 0, 1, 0, 1, 0, 1, 0
  int32_t Value = 0;
};

class tPackageWindowFactory : public tPackage {
public:
  tPackageWindowFactory() : tPackage(kWindowFactoryPackageId) {}
  void LoadSettings(tWindowFactorySettings& settings);
};
