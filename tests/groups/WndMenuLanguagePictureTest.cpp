// The main menu with its system menu open, drawn in German (the longest
// texts of the shipped languages) and in Greek (a second script, drawn
// through the font-switch glyph set) and compared with their golden
// pictures: a caption cut at its line's end, a line left in English, or a
// glyph of the wrong set shows as a changed picture.

#include <string>

#include "RealMenuTest.h"
#include "support/Translations.h"

namespace {

constexpr int32_t kSystemLine = 3;  // the main menu's "System" item
constexpr int32_t kSystemMenu = 2;  // the menu that line opens

class LanguageMenuPictureTest : public RealMenuTest, public ::testing::WithParamInterface<const char*> {
protected:
  // Makes the named shipped language the unit's; false when its file is
  // not there.
  bool Use(const std::string& name) {
    for (const tShippedLanguage& language : ShippedLanguages())
      if (language.Name == name) {
        UseShippedLanguage(language);
        Language = language.Index;
        return true;
      }
    return false;
  }
};

TEST_P(LanguageMenuPictureTest, TheMainAndSystemMenusMatchTheirPictures) {
  const std::string language = GetParam();
  ASSERT_TRUE(Use(language)) << "no translation file for " << language;
  tWndMenu& main = OpenAndDraw(kMainMenuNumber);
  Select(main, kSystemLine);
  ASSERT_NE(LineOf(main, kSystemLine), nullptr);
  tWndMenu& sub = OpenAndDraw(kSystemMenu);
  ASSERT_GT(sub.LineCount, 0);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "menu_system_" + language, fonttest::DemoFontFingerprint());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageMenuPictureTest, ::testing::Values("German", "Greek"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
