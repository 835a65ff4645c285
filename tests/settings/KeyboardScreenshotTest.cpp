// The on-screen keyboard in the running emulator under Xvfb: the sonar
// logging page's name field opens it over the page, its layout button
// switches to QWERTY, and the next run of the unit, from the same memory,
// opens the keyboard in QWERTY. The screens are kept beside the build to be
// looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"
#include "chartpages/ScreenText.h"
#include "settings/WndKeyboard.h"
#include "sonarpages/SonarLogPageWalk.h"

namespace {

using screentext::InkOfText;
using screentext::kMenuFont;
using screentext::ScreenWithText;
using namespace sonarlogwalk;

// The layout held by the store file, read as the keyboard reads it.
uint8_t StoredLayout(const std::filesystem::path& store) {
  tPersistant::SetFileName(store.c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  const uint8_t layout = LoadKeyboardLayout();
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  return layout;
}

// The pixels of the key at row 2, column 1 of the grid ("B" alphabetical,
// "W" QWERTY), which none of the screens has the focus on.
std::vector<uint8_t> SecondLetterKey(const std::vector<uint8_t>& screen) {
  return tEmulatorSession::Region(screen, 85, 266, 161, 296);
}

// From the start page to the sonar page, its logging page, and ENTER on the
// name field above the close button, where the page opens with the focus:
// the keyboard, whose screen is at rest (it covers the page).
std::vector<uint8_t> OpenKeyboardOverLoggingPage(tEmulatorSession& emulator) {
  if (!OpenSonarLogPage(emulator)) return {};
  emulator.KeysEachChanging({"Up"}, kLogPageX1, kLogPageY1, kLogPageX2, kLogPageY2);
  emulator.Keys({"Return"}, 0);
  ScreenWithText(emulator, InkOfText(kMenuFont, "Backspace"));
  return emulator.ScreenAtRest();
}

TEST(KeyboardScreenshotTest, NameFieldOpensTheKeyboardWhoseLayoutOutlivesARestart) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  fonttest::UseDemoFonts();
  std::filesystem::path store;
  std::vector<uint8_t> first, typed;
  {
    tEmulatorSession emulator("Quillonex7");
    ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
    first = OpenKeyboardOverLoggingPage(emulator);
    tEmulatorSession::Save(first, "keyboard-over-log-page.png");
    // The focus opens on Clear: DOWN to Cancel, LEFT twice to the layout
    // button; then UP to the case button and to the key above it, which
    // types a letter of the new layout.
    for (const char* key : {"Down", "Left", "Left"}) emulator.Step(key);
    emulator.Keys({"Return"}, 0);
    ScreenWithText(emulator, InkOfText(kMenuFont, "QWERTY"));
    emulator.ScreenAtRest();
    emulator.Step("Up");
    emulator.Step("Up");
    typed = emulator.Step("Return");
    tEmulatorSession::Save(typed, "keyboard-qwerty-typed.png");
    emulator.Keys({"Escape"}, 0);
    const std::string output = emulator.Output();
    EXPECT_TRUE(emulator.Stop()) << output;
    store = emulator.Folder().parent_path() / "keyboard-shot-store.dat";
    std::filesystem::copy_file(emulator.StoreFile(), store,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ASSERT_FALSE(first.empty()) << "the grab failed";
  EXPECT_NE(SecondLetterKey(first), SecondLetterKey(typed)) << "the layout button changed no key";
  EXPECT_EQ(StoredLayout(store), 0) << "the layout button did not store QWERTY";

  tEmulatorSession again("Quillonex7");
  std::filesystem::copy_file(store, again.StoreFile());
  std::filesystem::remove(store);
  ASSERT_TRUE(again.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << again.Output();
  const std::vector<uint8_t> second = OpenKeyboardOverLoggingPage(again);
  tEmulatorSession::Save(second, "keyboard-after-restart.png");
  again.Keys({"Escape"}, 0);
  const std::string output = again.Output();
  EXPECT_TRUE(again.Stop()) << output;
  EXPECT_EQ(StoredLayout(again.StoreFile()), 0);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(SecondLetterKey(second), SecondLetterKey(typed)) << "the keyboard opened in another layout";
}

}  // namespace
