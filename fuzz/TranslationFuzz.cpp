// Outside translation files through the loader: whatever the file holds,
// loading and looking up stay within their buffers.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool prepared = [] {
    char pattern[] = "/tmp/translationfuzzXXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) std::abort();
    GlobalPathsConfig.Slots[7][0] = '\0';
    return true;
  }();
  (void)prepared;
  std::FILE* file = std::fopen("EnglishVelto-7.target", "wb");
  if (file == nullptr) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  ResetPhrasesForTest();
  SetLanguage(size > 0 ? data[0] % 3 : 0);
  for (int32_t id : {-1, 0, 1, 2, 100, 1000, 65535}) {
    tCharRef text = GetPhrase(id, CurrentLanguageIndex());
    (void)text.Length();
  }
  (void)PhraseOfLanguageName(31);
  return 0;
}
