// The sonar debug page: what it shows at open, what "Apply" and "Close"
// write (record 16 committed with its seventh flag kept, the debug values,
// the ping configuration), that EXIT writes nothing, the edits' limits and
// the geometry and focus walk.

#include <gtest/gtest.h>

#include "ServicePageFixture.h"
#include "diagnostics/WndSonarDebug.h"
#include "sonar/PackageSonar.h"
#include "sonar/Sonar.h"
#include "sonar/SonarDiagnostics.h"
#include "windows/MaskEdit.h"

namespace {

class SonarDebugPageTest : public ServicePageTest {
public:
  void TearDown() override {
    SetSonarDebugValues({});
    ServicePageTest::TearDown();
  }
  tRef<tWndSonarDebug> OpenPage() {
    tRef<tWndSonarDebug> page = tRef<tWndSonarDebug>::New(Record(kSonarDebugId));
    page->CanvasHeight = 480;  // the test canvas reports no target size
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  static tSonarTestOptions Record16() {
    tSonarTestOptions options;
    tPackageSonar().ReadSetting16(options);
    return options;
  }
};

TEST_F(SonarDebugPageTest, OpenShowsTheSwitchesAndNeverTheOverride) {
  tSonarTestOptions options;
  for (int32_t i = 0; i < kSonarTestOptionBytes; ++i) options.Bytes[i] = 1;
  tPackageSonar().WriteSetting16(options);
  SetSonarDebugValues({300, 4, 1});
  Sonar().SetServerSettingsByte(1);  // the sonar is overridden right now

  tRef<tWndSonarDebug> page = OpenPage();
  EXPECT_EQ(page->Title, tString("Sonar Debug"));
  for (int32_t slot :
       {tWndSonarDebug::kOverridePeriod, tWndSonarDebug::kFishId, tWndSonarDebug::kOverrideDisc,
        tWndSonarDebug::kShowParameters, tWndSonarDebug::kDigitalDepth, tWndSonarDebug::kDisableDigital,
        tWndSonarDebug::kMiscBool})
    EXPECT_TRUE(page->Checked(slot)) << slot;
  EXPECT_FALSE(page->Checked(tWndSonarDebug::kOverridePing));
  EXPECT_EQ(page->OverrideFlag, 0);
  EXPECT_EQ(page->EditValue(tWndSonarDebug::kPingPeriod), 300);
  EXPECT_EQ(page->EditValue(tWndSonarDebug::kDisc), 4);
  EXPECT_EQ(page->Focus, tWndSonarDebug::kClose);

  // Geometry: 366 x 427, centred vertically at the left edge.
  EXPECT_EQ(page->X, 0);
  EXPECT_EQ(page->Width, 366);
  EXPECT_EQ(page->Height, 427);
  EXPECT_EQ(page->Y, 26);
  EXPECT_EQ(page->ControlSlots[tWndSonarDebug::kApply]->Y1, 358 + 26);
  // The columns walk round; LEFT and RIGHT cross to the same row.
  EXPECT_EQ(page->NavigationRows[16][1], 0);
  EXPECT_EQ(page->NavigationRows[3][0], 17);
  EXPECT_EQ(page->NavigationRows[5][2], 4);
  EXPECT_EQ(page->NavigationRows[4][3], 5);
  EXPECT_EQ(page->NavigationRows[4][2], 4);
  EXPECT_EQ(page->NavigationRows[5][3], 5);
}

TEST_F(SonarDebugPageTest, ApplyWritesTheSwitchesTheValuesAndThePing) {
  tSonarTestOptions options;
  options.Bytes[6] = 1;  // the seventh flag, which the page keeps
  tPackageSonar().WriteSetting16(options);
  tRef<tWndSonarDebug> page = OpenPage();
  page->SetChecked(tWndSonarDebug::kDigitalDepth, true);
  page->SetChecked(tWndSonarDebug::kDisableDigital, true);
  page->SetChecked(tWndSonarDebug::kMiscBool, true);
  page->SetEditValue(tWndSonarDebug::kBurst, 250);
  page->SetEditValue(tWndSonarDebug::kIntraCorr, 77);
  page->SetEditValue(tWndSonarDebug::kInterCorr, 5);
  page->SetEditValue(tWndSonarDebug::kDcDc, 40);
  page->SetEditValue(tWndSonarDebug::kPingPeriod, 120);
  page->SetEditValue(tWndSonarDebug::kDisc, 3);
  Sonar().SetServerSettingsByte(1);
  page->OnControlSelected(tWndSonarDebug::kApply);

  const tSonarTestOptions written = Record16();
  EXPECT_EQ(written.Bytes[0], 1);  // digital depth, from its own box
  EXPECT_EQ(written.Bytes[1], 0);
  EXPECT_EQ(written.Bytes[5], 1);  // disable digital
  EXPECT_EQ(written.Bytes[6], 1);  // kept
  const tSonarDebugValues debug = GetSonarDebugValues();
  EXPECT_EQ(debug.PingPeriod, 120);
  EXPECT_EQ(debug.Discrimination, 3);
  EXPECT_EQ(debug.Misc, 1);
  // Unchecked override clears the server byte.
  EXPECT_EQ(Sonar().GetServerSettingsByte(), 0);
  const tSonarChartChannelRequest& r = page->LastRequest;
  EXPECT_EQ(r.SonarRunning, 1);
  EXPECT_EQ(r.ChartSlot, 0);
  EXPECT_EQ(r.BurstLength, 250);
  EXPECT_EQ(r.ItemCount, 40);
  EXPECT_EQ(r.SlotValue, 77);
  EXPECT_EQ(r.SlotValue2, 5);
  EXPECT_EQ(r.SlotValue3, 20);
  EXPECT_EQ(r.PingValueC, -1000);
  EXPECT_EQ(Sonar().SlotValues(0).PingPeriod, 250);

  // Record 16 was committed: it survives a new run on the same store.
  Restart();
  EXPECT_EQ(Record16().Bytes[0], 1);
  EXPECT_EQ(Record16().Bytes[6], 1);

  // Override checked sets the server byte.
  page->SetChecked(tWndSonarDebug::kOverridePing, true);
  page->OnControlSelected(tWndSonarDebug::kApply);
  EXPECT_EQ(Sonar().GetServerSettingsByte(), 1);
}

// The page opens with the sonar's channel state, and "Apply" with nothing
// edited hands the same ping configuration back: the channel keeps its
// frequency and its ping values.
TEST_F(SonarDebugPageTest, OpensWithTheChannelStateAndApplyKeepsIt) {
  tSonarChartChannelRequest state;
  state.Channel = 2;  // 83 kHz
  state.BurstLength = 180;
  state.PingInterval = 120;
  state.ItemCount = 40;
  state.SlotValue = 77;
  state.SlotValue2 = 5;
  state.Quiet = 1;
  tPackageSonar().SetChartChannel(state);

  tRef<tWndSonarDebug> page = OpenPage();
  EXPECT_EQ(page->EditValue(tWndSonarDebug::kBurst), 180);
  EXPECT_EQ(page->EditValue(tWndSonarDebug::kDcDc), 40);
  EXPECT_EQ(page->EditValue(tWndSonarDebug::kIntraCorr), 77);
  EXPECT_EQ(page->EditValue(tWndSonarDebug::kInterCorr), 5);
  page->OnControlSelected(tWndSonarDebug::kApply);
  EXPECT_EQ(page->LastRequest.Channel, 2);
  const tSonarSlot slot = Sonar().SlotValues(0);
  EXPECT_EQ(slot.PingPeriod, 180);
  EXPECT_EQ(slot.SimValueA, 120);
  EXPECT_EQ(slot.SimValueB, 77);
}

TEST_F(SonarDebugPageTest, CloseAppliesAndExitDoesNot) {
  tRef<tWndSonarDebug> page = OpenPage();
  page->SetChecked(tWndSonarDebug::kFishId, true);
  page->OnExitKey(true);
  page->OnExitKey(false);
  EXPECT_EQ(Record16().Bytes[1], 0);
  EXPECT_EQ(page->LastRequest.PingValueC, 0);

  tRef<tWndSonarDebug> other = OpenPage();
  other->SetChecked(tWndSonarDebug::kFishId, true);
  other->OnControlSelected(tWndSonarDebug::kClose);
  EXPECT_EQ(Record16().Bytes[1], 1);
  EXPECT_EQ(other->LastRequest.PingValueC, -1000);
}

TEST_F(SonarDebugPageTest, EditsHoldTheirRanges) {
  tRef<tWndSonarDebug> page = OpenPage();
  struct tCase {
    int32_t slot;
    int32_t maximum;
  };
  for (const tCase& c : {tCase{tWndSonarDebug::kInterCorr, 9}, tCase{tWndSonarDebug::kDcDc, 99},
                         tCase{tWndSonarDebug::kDisc, 5}}) {
    SCOPED_TRACE(c.slot);
    auto* edit = dynamic_cast<tNumberEdit*>(page->ControlSlots[c.slot].Get());
    ASSERT_NE(edit, nullptr);
    edit->SetValue(c.maximum);
    edit->BeginEdit(true);
    edit->OnUpKey(true);
    edit->OnUpKey(false);
    edit->EndEdit();
    EXPECT_LE(page->EditValue(c.slot), c.maximum);
  }
}

}  // namespace
