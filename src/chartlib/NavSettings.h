#pragma once
// The few process-wide settings that the host pushes into the chart
// library: the local time offset of tide and current information, the
// language of chart texts (fed from the unit's language as the offset is
// fed from the clock), and the selectors the drawing pass hands to the
// chart core. One instance for the process (GetOrvaneSettings), built on
// first use with the defaults below.
//
// Any thread: every method holds the settings' own mutex (NavMutex, 6149)
// for its whole run.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "chartlib/core/NavNumber.h"
#include "chartlib/port/NavMutex.h"

namespace Orvane {

// The chart library's languages by index; the settings' code is looked up
// here (the one copy of this table).
inline constexpr int32_t kNavLanguageCount = 11;
inline constexpr std::array<std::string_view, kNavLanguageCount> kNavLanguageCodes = {
    "EN", "FR", "ES", "DE", "IT", "DA", "PT", "NL", "NO", "FI", "SV"};

// The index of a code in the table (same length, same bytes), 0 when it is
// not there.
int32_t NavLanguageIndexOf(std::string_view code);
// The language the chart texts take for a language index: the index for 1
// to 5 (FR, ES, DE, IT, DA), else 0.
int32_t NavTextLanguageOf(int32_t languageIndex);

class NavSettings {
public:
  static constexpr int32_t kMaxUtcOffsetMinutes = 780;

  NavSettings() = default;
  NavSettings(const NavSettings&) = delete;
  NavSettings& operator=(const NavSettings&) = delete;

  // True when stored; false, nothing changed, when it equals the current
  // offset or lies beyond ±780 minutes.
  bool SetUtcOffset(int32_t minutes);
  int32_t GetUtcOffset();

  // The display depth unit (NavDisplayDepthUnit: 1 metres, 2 feet, 3 fathoms) and the colour
  // scheme, stored as passed; true when the value changed.
  bool SetValue40(int32_t value);
  bool SetValue48(int32_t value);
  int32_t GetValue40();  // display depth unit
  int32_t GetValue44();  // speed unit, always 0
  int32_t GetValue48();  // colour scheme
  int32_t GetValue52();  // layer mode, always 2

  // The language code (one of kNavLanguageCodes), stored as passed: the
  // host feeds it from the unit's language setting. True when it changed.
  bool SetLanguageCode(std::string_view code);
  std::string GetLanguageCode();
  int32_t GetLanguageIndex();
  int32_t GetTextLanguage();

private:
  NavMutex mutex_;
  std::string languageCode_ = "EN";
  int32_t utcOffset_ = 0;
  int32_t depthUnit_ = kNavDisplayMetres;
  int32_t speedUnit_ = 0;
  int32_t colourScheme_ = 1;
  int32_t layerMode_ = 2;
};

}  // namespace Orvane

// The process's settings instance.
Orvane::NavSettings& GetOrvaneSettings();
