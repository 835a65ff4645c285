// Every translation file shipped in data/demo/translations as the phrase
// table reads it: its own language's index, as many texts as English has,
// a text only where English has one, every line within the unit's line
// buffer, UTF-8 throughout, and font switches only to the glyph set its
// language is written in; and a value put in place of a phrase's token is
// drawn with its own letters, whatever the scripts of the two.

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

// The tokens of a text ("[name]", "[first point/waypoint]"), in order.
std::vector<std::string> TokensOf(const std::string& text) {
  std::vector<std::string> tokens;
  for (size_t open = text.find('['); open != std::string::npos; open = text.find('[', open + 1)) {
    const size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    tokens.push_back(text.substr(open, close - open + 1));
  }
  return tokens;
}

// Every phrase that carries a value, with a Greek value (a set-up name, a
// unit name, as the Greek file writes them, in font-switch form) and a Latin
// one whose letters the Greek glyph set would draw as others: the text drawn
// is the phrase's own with the value's letters in place of the token.
TEST_P(TranslationFileTest, ValuesKeepTheirLettersInEveryPhraseWithAToken) {
  const tShippedLanguage& language = GetParam();
  constexpr int32_t kGreek = 21, kSetupOne = 1127, kMetres = 1252;
  const tTranslationFile own = ReadTranslationFile(language.Index);
  const tTranslationFile english = ReadTranslationFile(0);
  const tTranslationFile greek = ReadTranslationFile(kGreek);
  ASSERT_TRUE(own.Read && english.Read && greek.Read);
  ASSERT_EQ(own.Lines.size(), english.Lines.size());
  ASSERT_GT(greek.Lines.size(), size_t(kMetres) + 3);
  const tString values[] = {tString(greek.Lines[kSetupOne + 3].c_str()),
                            tString(greek.Lines[kMetres + 3].c_str()), tString("Caf\xC3\xA9 \xC3\x96st")};
  ASSERT_TRUE(HasFontSwitch(values[0]) && HasFontSwitch(values[1]));
  int32_t phrases = 0;
  for (size_t id = 0; id + 3 < english.Lines.size(); ++id) {
    const std::vector<std::string> tokens = TokensOf(english.Lines[id + 3]);
    if (tokens.empty()) continue;
    ++phrases;
    const std::string& text = own.Lines[id + 3];
    const std::string at = language.Name + ", phrase " + std::to_string(id) + ": \"" + text + "\" ";
    for (const tString& value : values) {
      tString filled(text.c_str());
      std::string expected = ShownText(filled);
      for (const std::string& token : tokens) {
        const size_t place = expected.find(token);
        ASSERT_NE(place, std::string::npos) << at << "has lost its token " << token;
        expected.replace(place, token.size(), ShownText(value));
        EXPECT_TRUE(ReplacePhraseToken(filled, tString(token.c_str()), value)) << at << token;
      }
      const std::string shown = ShownText(filled);
      EXPECT_TRUE(shown == expected) << at << "with the value \"" << ShownText(value) << "\" is drawn \""
                                     << shown << "\", not \"" << expected << "\"";
    }
  }
  EXPECT_GE(phrases, 18);
}

INSTANTIATE_TEST_SUITE_P(Translations, TranslationFileTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

}  // namespace
