// The position pair: its two edits, the entry dialog it opens and the texts
// that come back.

#include "WindowText.h"
#include "windows/LLEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowTestSupport.h"

namespace {

// RecordDialog is a free function with no state of its own, so the links it receives land here.
// Each test clears the list before counting.
std::vector<tRef<tLLEntryLink>> Opened;
// Keeps the link and opens no window; the test then plays the dialog's part by calling
// AcceptLLInput on it.
void RecordDialog(tWindow*, const tRef<tPackageGraphics>&, const tString&, const tString&,
                  const tRef<tLLEntryLink>& link) {
  Opened.push_back(link);
}

class tChangeCounter : public tWindow {
public:
  using tWindow::tWindow;
  void OnControlChanged(int32_t index) override { Changes.push_back(index); }
  std::vector<int32_t> Changes;
};

TEST(LLEditTest, EditsSitSideBySideOrStackedAndTheDialogSetsThem) {
  Opened.clear();
  SetLLInputOpener(&RecordDialog);
  // Declared before the owner, whose record takes its address, so it is destroyed after the owner.
  tCriticalSection lock(30003, "LLEditTest");
  const tInt32Pair id{1, 12};
  tChangeCounter owner(tProbeWindow::Record(id, &lock));
  // The change is expected under the owner's focus index, so this 4 is the value looked for in
  // Changes.
  owner.Focus = 4;
  tLLEdit side(PackPoint(0, 0), PackPoint(200, 30), tRef<tPackageGraphics>(), 1, &owner, tString("N  05"),
               tString("W 003"), 7, false);
  // Half of the 200 pixel width; the stacked pair below splits its height of 60 into 30 and 30
  // instead.
  EXPECT_EQ(side.Longitude->X1, 100);
  EXPECT_EQ(side.Longitude->Y1, 0);
  tLLEdit stacked(PackPoint(0, 0), PackPoint(200, 60), tRef<tPackageGraphics>(), 1, &owner, tString(),
                  tString(), 0, true);
  EXPECT_EQ(stacked.Longitude->X1, 0);
  EXPECT_EQ(stacked.Longitude->Y1, 30);
  side.BeginEdit(true);
  ASSERT_EQ(Opened.size(), 1u);
  EXPECT_EQ(Opened[0]->Value, 7);
  EXPECT_EQ(side.Latitude->Focused, 0);
  AcceptLLInput(Opened[0], tString("S  10"), tString("E 020"));
  EXPECT_EQ(Text(side.GetLatitudeText()), "S  10");
  EXPECT_EQ(Text(side.GetLongitudeText()), "E 020");
  // Two texts were set, but one accept reports one change.
  EXPECT_EQ(owner.Changes, std::vector<int32_t>{4});
  EXPECT_EQ(side.Editing, 0);
  EXPECT_EQ(side.Latitude->Focused, 1);
  SetLLInputOpener(nullptr);
}

TEST(LLEditTest, AnAcceptAfterTheControlIsGoneDoesNothing) {
  Opened.clear();
  SetLLInputOpener(&RecordDialog);
  {
    // The inner block destroys the edit while Opened still holds its link.
    tLLEdit edit(PackPoint(0, 0), PackPoint(200, 30), tRef<tPackageGraphics>(), 1, nullptr, tString(),
                 tString(), 0, false);
    edit.BeginEdit(true);
  }
  ASSERT_EQ(Opened.size(), 1u);
  AcceptLLInput(Opened[0], tString("S"), tString("E"));
  // The link outlives its control and its pointer has been cleared, which leaves the accept
  // nothing to write to.
  EXPECT_EQ(Opened[0]->Control, nullptr);
  SetLLInputOpener(nullptr);
}

}  // namespace
