/*
 * Finds the languages to offer in two steps: the pack file's first line picks a list, and
 * LanguagesWithFiles then drops languages without a translation file. A pack file that cannot be
 * opened gives every language, while one that is empty or names no known pack gives the standard
 * list.
 */
#include "settings/LanguagePacks.h"

#include <fcntl.h>

#include "device/ModelTable.h"
#include "kernel/HostFile.h"
#include "kernel/PathsConfig.h"

tLanguageList LanguageListOfPackText(const char* text, size_t length, bool unitHasChart) {
  std::string_view line(text, length);
  const size_t end = line.find_first_of("\n\r");
  if (end != std::string_view::npos) line = line.substr(0, end);
  for (int32_t i = 0; i < kLanguagePackCount; ++i) {
    if (kLanguagePacks[i].Name != line) continue;
    // Leaves the loop for the standard list below instead of trying further names.
    if (i == kSonarOnlyPack && unitHasChart) break;
    return kLanguagePacks[i].List;
  }
  return kLanguagePacks[0].List;
}

tLanguageList LanguageListOfPackFile(const char* path, bool unitHasChart) {
  const int32_t handle = PosixOpen(path, O_RDONLY);
  if (handle < 0) return kAllLanguages;
  // One byte past the limit tells a line that is too long from one that fits.
  char text[kLanguagePackReadLimit + 1];
  int32_t length = 0;
  // A read may return fewer bytes than asked, so this repeats until the buffer is full, the file
  // ends or a read fails.
  while (length < int32_t(sizeof text)) {
    const int32_t got = PosixRead(handle, text + length, int32_t(sizeof text) - length);
    if (got <= 0) break;
    length += got;
  }
  PosixClose(handle);
  return LanguageListOfPackText(text, size_t(length), unitHasChart);
}

tLanguageList InstalledLanguageList() {
  const std::string path = std::string(GetTranslationsDirectory()) + "language_pack";
  return LanguageListOfPackFile(path.c_str(), ProductHasChart() != 0);
}

tOfferedLanguages LanguagesWithFiles(const tLanguageList& list) {
  tOfferedLanguages offered;
  for (int32_t i = 0; i < list.Count && offered.Count < kLanguageCount; ++i) {
    const int32_t id = list.Ids[i];
    if (id == 0 || LanguageFileExists(id)) offered.Ids[offered.Count++] = id;
  }
  return offered;
}
