// The least keyboard and position entry windows as the running program
// installs them: a text edit and a position pair end their edits with their
// own texts, handed back through their links.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "settings/WndKeyboard.h"
#include "settings/WndLLInput.h"
#include "windows/WindowFactory.h"

namespace {

std::string EntryText(const tString& s) { return std::string(s.ToUtf8().Get()); }

class EntryWindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    SetKeyboardOpener(&tWndKeyboard::Open);
    SetLLInputOpener(&tWndLLInput::Open);
  }
  void TearDown() override {
    SetKeyboardOpener(nullptr);
    SetLLInputOpener(nullptr);
  }
};

TEST_F(EntryWindowsTest, TheTextEditGetsItsTrimmedTextBackAndStopsEditing) {
  tTextEdit edit(PackPoint(0, 0), PackPoint(160, 24), tRef<tPackageGraphics>(), 1, nullptr, false);
  edit.SetText(tString("Dock"));
  edit.BeginEdit(true);
  EXPECT_EQ(edit.Editing, 0);
  EXPECT_EQ(EntryText(edit.GetText()), "Dock");
  EXPECT_EQ(EntryText(edit.Link->Text), "Dock");  // not the padded text it was opened with
}

TEST_F(EntryWindowsTest, ThePositionPairKeepsItsPositionAndStopsEditing) {
  tLLEdit pair(PackPoint(0, 0), PackPoint(300, 24), tRef<tPackageGraphics>(), 1, nullptr, tString(),
               tString(), 0, false);
  pair.SetLatitudeText(tString("N 12 34.567"));
  const tString latitude = pair.GetLatitudeText();
  const tString longitude = pair.GetLongitudeText();
  pair.BeginEdit(true);
  EXPECT_EQ(pair.Editing, 0);
  EXPECT_EQ(EntryText(pair.GetLatitudeText()), EntryText(latitude));
  EXPECT_EQ(EntryText(pair.GetLongitudeText()), EntryText(longitude));
}

}  // namespace
