// The NMEA 0183 output page: which groups a model shows and where, the
// sentence bits it reads and stores, and the baud-rate code it keeps.

#include <gtest/gtest.h>

#include "SettingsDialogFixture.h"
#include "device/ModelTable.h"
#include "gps/PackageSerialServer.h"
#include "settings/WndNMEA0183SentenceSelection.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Label.h"

namespace {

using tPage = tWndNMEA0183SentenceSelection;

// Opens the page for a chosen model and reads or writes the stored settings past the page, through
// the same serial server class. A test can so set what the page finds and see what it leaves
// behind.
class NmeaOutputPageTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    // This model shows both the chart and the sonar group. Tests that need another one call
    // UseModel again before opening a page.
    UseModel("Quillonex7");
    parent_ = tRef<tWindow>::New(Record({kGroupDialogs, 1}));
  }
  void TearDown() override {
    // The parent is let go before the base fixture is taken down, the reverse of the order in
    // SetUp.
    parent_ = nullptr;
    SettingsDialogTest::TearDown();
  }
  static void UseModel(const char* name) { ResetProductForTest(name); }
  // The page is also sent the open command, as a newly made one has not yet handled it. The result
  // can be null when no page could be made.
  tRef<tPage> Open() {
    tRef<tPage> page = tRef<tPage>::New(parent_.Get());
    if (page) page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  static void StoreMask(uint32_t mask) {
    tPackageSerialServer serial;
    tNmeaOutputSettings output;
    // Reads the stored record first, so that writing it back changes the mask and leaves its other
    // fields as they were.
    serial.ReadNMEAOutputSettings(output);
    output.SentenceMask = mask;
    serial.WriteNMEAOutputSettings(output);
  }
  static uint32_t StoredMask() {
    tNmeaOutputSettings output;
    tPackageSerialServer().ReadNMEAOutputSettings(output);
    return output.SentenceMask;
  }
  static void StoreBaud(int32_t code) {
    tPackageSerialServer serial;
    tSerialPortSettings ports;
    // Only the rate of port 0 is replaced; the other port settings go back as read.
    serial.ReadPortSettings(ports);
    ports.Port0Baud = code;
    serial.WritePortSettings(ports);
  }
  static int32_t StoredBaud() {
    tSerialPortSettings ports;
    tPackageSerialServer().ReadPortSettings(ports);
    return ports.Port0Baud;
  }

private:
  tRef<tWindow> parent_;
};

TEST_F(NmeaOutputPageTest, EachKindOfModelShowsItsGroupsWhereTheyBelong) {
  const struct {
    const char* Model;
    bool Chart, Sonar;
    int16_t SonarTop, BaudTop, Focus;
  } models[] = {
      {"Quillonex7", true, true, 167, 304, 0},
      {"Velto-7m", true, false, 167, 167, 0},
      {"Velto-7x-ZQM", false, true, 30, 167, 6},
      {"KappilVyd", false, false, 30, 167, 14},
  };
  for (const auto& m : models) {
    SCOPED_TRACE(m.Model);
    UseModel(m.Model);
    tRef<tPage> page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Controls[tPage::kGpsFrame]->IsVisible(), m.Chart);
    EXPECT_EQ(page->Controls[tPage::kSonarFrame]->IsVisible(), m.Sonar);
    for (int16_t i = 0; i <= tPage::kLastSentenceBox; ++i)
      EXPECT_EQ(page->Box(i)->IsVisible(), i < tPage::kFirstSonarBox ? m.Chart : m.Sonar) << i;
    EXPECT_EQ(page->Controls[tPage::kSonarFrame]->Y1, m.SonarTop);
    // The boxes keep their distance of 21 below the frame when the group moves: 188 or 51.
    EXPECT_EQ(page->Box(tPage::kFirstSonarBox)->Y1, m.SonarTop + 21);
    EXPECT_EQ(page->BaudList()->Y1, m.BaudTop);
    EXPECT_EQ(page->Controls[tPage::kBaudLabel]->Y1, m.BaudTop);
    EXPECT_EQ(page->Focus, m.Focus);
    // Unlike the groups, the Accept button stands at the same place for every model.
    const tRect accept = page->Controls[tPage::kAcceptButton]->GetRect();
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ((std::vector<int>{accept.x1, accept.y1, accept.x2, accept.y2}),
              (std::vector<int>{269, 432, 528, 475}));
  }
}

TEST_F(NmeaOutputPageTest, APairOfSentencesShowsCheckedByEitherBitAndStoresBoth) {
  // Only one bit of the pair 0x6 is set. The box still shows ticked, and Accept, with nothing
  // touched, writes both bits.
  StoreMask(0x2);
  tRef<tPage> page = Open();
  EXPECT_EQ(page->Box(2)->Ticked, 1);  // "RMC/RMB"
  for (int16_t i : {0, 1, 3, 4, 5, 6}) EXPECT_EQ(page->Box(i)->Ticked, 0) << i;
  page->Accept();
  EXPECT_EQ(StoredMask(), 0x6u);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
}

TEST_F(NmeaOutputPageTest, AcceptingStoresTheBitsOfTheShownGroupsOnly) {
  const struct {
    const char* Model;
    // The masks fit together: 0x107F of the chart side and 0xF80 of the sonar side make 0x1FFF,
    // and a model with neither stores 0. Bits beyond the shown groups are dropped from the full
    // mask.
    uint32_t Stored;
  } models[] = {{"Quillonex7", 0x1FFF}, {"Velto-7m", 0x107F}, {"Velto-7x-ZQM", 0xF80}, {"KappilVyd", 0}};
  for (const auto& m : models) {
    SCOPED_TRACE(m.Model);
    UseModel(m.Model);
    StoreMask(0xFFFFFFFFu);  // the default of a model with both sides
    Open()->Accept();
    EXPECT_EQ(StoredMask(), m.Stored);
  }
}

TEST_F(NmeaOutputPageTest, ToggledBoxesAreStoredOnAcceptAndForgottenOnCancel) {
  StoreMask(0x1);
  {
    tRef<tPage> page = Open();
    // The page opens with its focus on box 0, so ENTER toggles that one without a FocusControl.
    Key(*page, kCommandEnterPress);  // GLL off
    page->FocusControl(tPage::kFirstSonarBox);
    Key(*page, kCommandEnterPress);  // DBT on
    page->FocusControl(tPage::kCancelButton);
    Key(*page, kCommandEnterPress);
    EXPECT_EQ(StoredMask(), 0x1u);
  }
  // The second page reads the store again, so the same two toggles start from 0x1 once more and
  // give 0x800. A toggle left over from the cancelled page would come out differently.
  tRef<tPage> page = Open();
  Key(*page, kCommandEnterPress);
  page->FocusControl(tPage::kFirstSonarBox);
  Key(*page, kCommandEnterPress);
  page->FocusControl(tPage::kAcceptButton);
  Key(*page, kCommandEnterPress);
  EXPECT_EQ(StoredMask(), 0x800u);
}

TEST_F(NmeaOutputPageTest, TheBaudRateCodeIsKeptUnlessAnotherRateIsChosen) {
  // The number of the chosen item is stored as the code itself. Codes 3, 8 and 10 show their rate
  // and are written back unchanged when nothing is chosen.
  const struct {
    int32_t Stored;
    int16_t Chosen;  // -1: left as shown
    const char* Shown;
    int32_t Accepted;
  } cases[] = {
      {3, -1, "9600", 3}, {3, 6, "9600", 6}, {8, -1, "230400", 8}, {8, 0, "230400", 0}, {10, 2, "921600", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    StoreBaud(c.Stored);
    tRef<tPage> page = Open();
    // Checked before the choice is made, so Shown belongs to the stored code and not to the chosen
    // item.
    EXPECT_EQ(Text(page->BaudList()->GetSelectedText()), c.Shown);
    if (c.Chosen >= 0) page->BaudList()->SelectItem(c.Chosen);
    page->Accept();
    EXPECT_EQ(StoredBaud(), c.Accepted);
  }
}

TEST_F(NmeaOutputPageTest, ReleasesWhosePressWentElsewhereDoNothing) {
  StoreMask(0x1);
  tRef<tPage> page = Open();
  // An alarm over the page took these presses.
  page->HandleCommand(kCommandEnterPress + 1, 0, 0);
  page->HandleCommand(kCommandExitPress + 1, 0, 0);
  EXPECT_EQ(page->Box(0)->Ticked, 1);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 0);
  // A press and release that both reach the page do act, so the checks above did not pass merely
  // because the page was deaf.
  Key(*page, kCommandEnterPress);
  EXPECT_EQ(page->Box(0)->Ticked, 0);
  Key(*page, kCommandExitPress);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
}

TEST_F(NmeaOutputPageTest, TheContextMenuLeavesOrAccepts) {
  StoreMask(0x10);
  tRef<tPage> page = Open();
  Key(*page, kCommandEnterPress);  // GLL on
  // Menu item 0 leaves the page without storing, so the tick just set is lost and 0x10 remains.
  // Item 1 accepts, and the second page stores 0x10 with 0x1 added.
  page->OnMenuCommand(0, 0);
  EXPECT_EQ(StoredMask(), 0x10u);
  tRef<tPage> again = Open();
  Key(*again, kCommandEnterPress);
  again->OnMenuCommand(1, 0);
  EXPECT_EQ(StoredMask(), 0x11u);
}

}  // namespace
