// The text edit: the keyboard it opens and the text that comes back.

#include "WindowText.h"
#include "windows/TextEdit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "WindowTestSupport.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"

namespace {

// File-wide because the keyboard opener is a plain function with nowhere of its own to keep state;
// SetUp empties it before each test.
std::vector<tKeyboardRequest> Opened;
void RecordKeyboard(const tKeyboardRequest& request) { Opened.push_back(request); }

class tChangeCounter : public tWindow {
public:
  using tWindow::tWindow;
  void OnControlChanged(int32_t index) override { Changes.push_back(index); }
  std::vector<int32_t> Changes;
};

class TextEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    Opened.clear();
    SetKeyboardOpener(&RecordKeyboard);
  }
  // The opener outlives the fixture, so it is cleared before another test can reach it.
  void TearDown() override { SetKeyboardOpener(nullptr); }
};

// The field holds 10 characters: "abc" goes out padded with seven spaces, and "Harbour  " loses
// its two trailing ones on return.
TEST_F(TextEditTest, KeyboardGetsThePaddedTextAndTheTrimmedTextComesBackOnce) {
  tCriticalSection lock(30001, "TextEditTest");
  const tInt32Pair id{1, 9};
  tChangeCounter owner(tProbeWindow::Record(id, &lock));
  // The owner's focus is the index OnControlChanged reports, hence the single 2 expected below.
  owner.Focus = 2;
  tTextEdit edit(PackPoint(0, 0), PackPoint(160, 24), tRef<tPackageGraphics>(), 1, &owner, false);
  edit.SetText(tString("abc"));
  edit.BeginEdit(true);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Text(Opened[0].Text), "abc       ");
  EXPECT_EQ(Opened[0].MaximumLength, 10);
  EXPECT_EQ(edit.Editing, 1);
  // Set by hand so that the accept can be seen to clear it.
  owner.Editing = 1;
  AcceptKeyboardText(Opened[0].Link, tString("Harbour  "), Opened[0].MaximumLength);
  EXPECT_EQ(Text(edit.GetText()), "Harbour");
  EXPECT_EQ(Text(Opened[0].Link->Text), "Harbour");
  EXPECT_EQ(owner.Changes, std::vector<int32_t>{2});
  EXPECT_EQ(owner.Editing, 0);
  EXPECT_EQ(edit.Editing, 0);
  // Too long for the field: cut to the maximum.
  AcceptKeyboardText(Opened[0].Link, tString("A very long name"), 10);
  EXPECT_EQ(Text(edit.GetText()), "A very lon");
}

// A keyboard can be accepted after its control is gone. The link holds its own text, so the late
// accept still stores "Late" there.
TEST_F(TextEditTest, ArrowsAreUnusedAndALateAcceptFindsNoControl) {
  tRef<tKeyboardLink> link;
  {
    tTextEdit edit(PackPoint(0, 0), PackPoint(160, 24), tRef<tPackageGraphics>(), 1, nullptr, false);
    EXPECT_TRUE(edit.OnUpKey(true));
    EXPECT_TRUE(edit.OnDownKey(true));
    EXPECT_TRUE(edit.OnLeftKey(true));
    EXPECT_TRUE(edit.OnRightKey(true));
    edit.BeginEdit(true);
    // Copied out of the request so the link lives on after the edit is destroyed and Opened is
    // cleared.
    link = Opened.at(0).Link;
  }
  Opened.clear();
  AcceptKeyboardText(link, tString("Late"), 10);
  EXPECT_EQ(Text(link->Text), "Late");
}

}  // namespace
