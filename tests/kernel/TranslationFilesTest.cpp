// Every translation file shipped in data/demo/translations as the phrase
// table reads it: its own language's index, as many texts as English has,
// a text only where English has one, every line within the unit's line
// buffer, UTF-8 throughout, and font switches only to the glyph set its
// language is written in.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/GlyphSets.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "support/Translations.h"

namespace {

struct tTranslationFile {
  std::vector<std::string> Lines;  // without their CR LF
  bool Read = false;
};

tTranslationFile ReadTranslationFile(int32_t language) {
  tTranslationFile file;
  std::ifstream in(ShippedTranslationsFolder() + TranslationFileName(language).Get(), std::ios::binary);
  if (!in) return file;
  std::stringstream content;
  content << in.rdbuf();
  const std::string text = content.str();
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    file.Lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  file.Read = true;
  return file;
}

int32_t GlyphSetOf(int32_t language) {
  for (const tLanguageGlyphSet& row : kLanguageGlyphSets)
    if (row.Language == language) return row.Set;
  return 0;
}

class TranslationFileTest : public testing::TestWithParam<tShippedLanguage> {};

// Each complaint names the language and the phrase, as a translator reads
// it: "French, phrase 12: ...".
TEST_P(TranslationFileTest, ReadsAsThePhraseTableReadsIt) {
  const tShippedLanguage& language = GetParam();
  const std::string file = language.Name + ", the file: ";
  const tTranslationFile own = ReadTranslationFile(language.Index);
  const tTranslationFile english = ReadTranslationFile(0);
  ASSERT_TRUE(own.Read && english.Read);
  ASSERT_GE(own.Lines.size(), 3u) << file << "no header";
  ASSERT_GE(english.Lines.size(), 3u);
  EXPECT_EQ(own.Lines[2], std::to_string(language.Index)) << file << "the language index of another language";
  EXPECT_EQ(own.Lines[1], english.Lines[1]) << file << "a phrase count other than English's";
  const size_t count = std::stoul(own.Lines[1]);
  ASSERT_EQ(own.Lines.size(), count + 3) << file << "not one line per phrase";
  ASSERT_EQ(english.Lines.size(), count + 3);
  const int32_t set = GlyphSetOf(language.Index);
  for (size_t id = 0; id < count; ++id) {
    const std::string& text = own.Lines[id + 3];
    const std::string at = language.Name + ", phrase " + std::to_string(id) + ": \"" + text + "\" ";
    EXPECT_LE(text.size() + 2, size_t(tPhrase::kLineBufferSize)) << at << "is longer than a line may be";
    EXPECT_TRUE(text.empty() || !english.Lines[id + 3].empty()) << at << "is not a phrase of English";
    const tString decoded(text.c_str());
    EXPECT_EQ(std::string(decoded.ToUtf8().Get()), text) << at << "is not UTF-8 the unit can draw";
    for (int32_t i = 0; i < decoded.Length(); ++i) {
      if (!IsFontSwitchAt(decoded, i)) continue;
      const int32_t switched = decoded.CodeAt(i + 1) - '0';
      EXPECT_TRUE(switched == 0 || switched == set) << at << "switches to glyph set " << switched;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Translations, TranslationFileTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

}  // namespace
