/*
 * Holds the chart settings behind one mutex and turns a language code into an index. A setter
 * compares the new value with the stored one under the lock and reports whether it changed. For
 * the language just the code is stored; its index and text language are worked out at each query.
 */
#include "chartlib/NavSettings.h"

namespace Orvane {

int32_t NavLanguageIndexOf(std::string_view code) {
  for (int32_t i = 0; i < kNavLanguageCount; ++i)
    if (kNavLanguageCodes[static_cast<size_t>(i)] == code) return i;
  // An unknown code gets the same index as EN, and case matters: SV gives 10, sv gives 0.
  return 0;
}

// PT, index 6, falls back to 0.
int32_t NavTextLanguageOf(int32_t languageIndex) {
  return languageIndex >= 1 && languageIndex <= 5 ? languageIndex : 0;
}

bool NavSettings::SetUtcOffset(int32_t minutes) {
  NavMutexScope lock(mutex_);
  // An offset already stored and one out of range both give false; 780 is accepted, 781 is not.
  if (minutes == utcOffset_ || minutes > kMaxUtcOffsetMinutes || minutes < -kMaxUtcOffsetMinutes)
    return false;
  utcOffset_ = minutes;
  return true;
}

int32_t NavSettings::GetUtcOffset() {
  NavMutexScope lock(mutex_);
  return utcOffset_;
}

bool NavSettings::SetValue40(int32_t value) {
  NavMutexScope lock(mutex_);
  const bool changed = value != depthUnit_;
  depthUnit_ = value;
  return changed;
}

bool NavSettings::SetValue48(int32_t value) {
  NavMutexScope lock(mutex_);
  const bool changed = value != colourScheme_;
  colourScheme_ = value;
  return changed;
}

int32_t NavSettings::GetValue40() {
  NavMutexScope lock(mutex_);
  return depthUnit_;
}

int32_t NavSettings::GetValue44() {
  NavMutexScope lock(mutex_);
  return speedUnit_;
}

int32_t NavSettings::GetValue48() {
  NavMutexScope lock(mutex_);
  return colourScheme_;
}

int32_t NavSettings::GetValue52() {
  NavMutexScope lock(mutex_);
  return layerMode_;
}

bool NavSettings::SetLanguageCode(std::string_view code) {
  NavMutexScope lock(mutex_);
  if (code == languageCode_) return false;
  languageCode_ = code;
  return true;
}

std::string NavSettings::GetLanguageCode() {
  NavMutexScope lock(mutex_);
  return languageCode_;
}

int32_t NavSettings::GetLanguageIndex() {
  NavMutexScope lock(mutex_);
  return NavLanguageIndexOf(languageCode_);
}

int32_t NavSettings::GetTextLanguage() {
  NavMutexScope lock(mutex_);
  // The free functions take no lock, so the mutex is taken just once here.
  return NavTextLanguageOf(NavLanguageIndexOf(languageCode_));
}

}  // namespace Orvane

Orvane::NavSettings& GetOrvaneSettings() {
  // Lives for the whole run: the GPS clock may set the offset while the
  // process ends.
  static Orvane::NavSettings* settings = new Orvane::NavSettings;
  return *settings;
}
