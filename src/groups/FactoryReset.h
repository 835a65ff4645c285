#pragma once
// The factory reset: the settings objects of the reset table are deleted
// (each owner writes its defaults back the next time it reads them), the
// packages that keep settings of their own reset them, the language goes
// back to "not chosen" and the menus and the first page come back. Item 2
// of the system menu runs it after its question, and demo mode runs it
// when it starts and when it ends, keeping the language.
//
// Runs on the caller's task; each package it calls takes its own lock.

#include <array>
#include <cstdint>

inline constexpr int32_t kFactoryResetTableSize = 170;

// Settings objects a factory reset keeps (0 is no settings object of the
// reset's own; the others hold what outlives a reset, such as the last
// position, the demo-mode flag and the distance log).
inline constexpr int16_t kFactoryResetKeptIds[] = {0,   25,  33,  34,  35,  36,  85,  86, 96,
                                                   102, 112, 115, 124, 135, 136, 141, 142};
inline constexpr int16_t kNotReset = -1;

// Entry i holds the id i, or kNotReset for a kept id.
inline constexpr std::array<int16_t, kFactoryResetTableSize> kFactoryResetIds = [] {
  std::array<int16_t, kFactoryResetTableSize> table{};
  for (int32_t i = 0; i < kFactoryResetTableSize; ++i) table[i] = int16_t(i);
  for (int16_t kept : kFactoryResetKeptIds) table[kept] = kNotReset;
  return table;
}();

void ResetToFactoryDefaults(bool keepLanguage = false);
