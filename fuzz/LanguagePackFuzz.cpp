// The "language_pack" file as the language list reads it: whatever bytes it
// holds, only its first line up to the read limit counts, and the list is
// always one of the known lists.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "settings/LanguagePacks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t read = size < size_t(kLanguagePackReadLimit + 1) ? size : size_t(kLanguagePackReadLimit + 1);
  const char* text = reinterpret_cast<const char*>(data);
  for (bool chart : {false, true}) {
    const tLanguageList list = LanguageListOfPackText(text, read, chart);
    bool known = list.Ids == kAllLanguages.Ids && list.Count == kAllLanguages.Count;
    for (const tLanguagePack& pack : kLanguagePacks)
      known = known || (list.Ids == pack.List.Ids && list.Count == pack.List.Count);
    if (!known || list.Count < 2) __builtin_trap();
    // A chart unit never gets the sonar-only list.
    if (chart && list.Ids == kAllLanguages.Ids) __builtin_trap();
  }
  return 0;
}
