#pragma once
// The sonar package's proxy (package 18), built on the caller's stack.
//
// LEAST VERSION: what the window keys call until the package is built here:
// the current depth (never valid yet), the capability tests (the model's
// sonar features with the default transducer's channels), the current
// setup index (record 108, always setup 0 yet) and the channel selection of
// record 5, stored in data storage with its two blocks.
//
// Any task; record 5 goes through data storage, which has its own lock.

#include <cstdint>

// Capability bits, one per sonar channel: 0..2 conventional (200, 50,
// 83 kHz), 3 and 4 down-looking imaging (455, 800 kHz).
inline constexpr int32_t kSonarChannelCount = 5;

// One block of record 5, the channel selection of a view.
struct tSonarChannelBlock {
  bool AutoRange = true;
  int32_t PrimaryChannel = 0;
  int32_t SecondaryChannel = 0;
  bool FishSymbols = true;
  bool FishDepth = true;
  bool ThirdFlag = false;
};

class tPackageSonar {
public:
  // The current depth in feet and whether it is valid; both zero on failure.
  void GetDepth(float& depth, uint8_t& valid);
  bool HasPlumbeamCapability();
  bool HasConventionalCapability();
  bool HasTransducerCapability(int32_t bit);
  // The current setup index 0..8.
  void ReadSetting108(int32_t& setup);
  // Block 1 the conventional view, block 2 the down-looking view; the
  // defaults for a record not stored.
  void ReadSetting5(int32_t setup, tSonarChannelBlock& block1, tSonarChannelBlock& block2);
  void WriteSetting5(int32_t setup, const tSonarChannelBlock& block1, const tSonarChannelBlock& block2);
};
