// The service pages compared with golden pictures: the system information
// page with a scripted ring and trace, the burn-in table with a prepared
// history, and both screen savers after a number of frames from a seeded
// generator.

#include <gtest/gtest.h>

#include "ServicePageFixture.h"
#include "device/ModelTable.h"
#include "diagnostics/BurnInScreenSaver.h"
#include "diagnostics/WndBurnInTest.h"
#include "diagnostics/WndInternalSystemInformation.h"
#include "graphics/GoldenImage.h"
#include "kernel/Random.h"
#include "kernel/Trace.h"

namespace {

class ServicePagesPictureTest : public ServicePageTest {
public:
  void SetUp() override {
    ServicePageTest::SetUp();
    ResetProductForTest("Quillonex7");
    tWndBurnInTest::ResetDisplayForTest();
    JumpingTitle().Reset();
    // A seed alone does not set the generator: the reseed mixes in the next
    // value of the state before it, which the earlier cases moved on.
    RandomInit(SharedRandom());
    SeedRandom(SharedRandom(), 1234);
  }
};

TEST_F(ServicePagesPictureTest, SystemInformationPage) {
  {
    // A rising ring of arena use, in the arena's scale.
    tTestsData& data = TestsData();
    tLockScope lock(data.Lock());
    data.SampleKind = kRingArenaBytes;
    data.RingTail = 0;
    data.RingHead = 150;
    for (int32_t i = 1; i <= 150; ++i) data.Samples[i] = 2000000 + i * 150000;
  }
  ClearTraceLines();
  for (int32_t i = 0; i < 12; ++i) DebugPrint("Trace line %d: the task went on", i);
  tRef<tWndInternalSystemInformation> page =
      tRef<tWndInternalSystemInformation>::New(Record(kSystemInformationPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  page->PaintFlags[0] = 1;
  page->Draw();
  // The arena's use changes from run to run: its two labels are covered.
  for (int16_t index :
       {tWndInternalSystemInformation::kArenaUsed, tWndInternalSystemInformation::kArenaPeak}) {
    const tRect r = page->Controls[index]->GetRect();
    Canvas->FillRect(r.x1, r.y1, r.x2, r.y2, 0x7C1F);
  }
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "service_system_information", fonttest::DemoFontFingerprint());
}

TEST_F(ServicePagesPictureTest, BurnInTable) {
  tPackageTests::WriteBurnInMode(true);
  const tBurnInRecord runs[] = {{0, 318, 320, 3900},
                                {1, 310, 320, 3900},
                                {2, 320, 320, 3900},
                                {3, 319, 321, 3900},
                                {4, 317, 320, 3900}};
  for (const tBurnInRecord& run : runs) StoreRun(run);
  tRef<tWndBurnInTest> page = tRef<tWndBurnInTest>::New(Record(kBurnInPage));
  page->HandleCommand(kCommandOpen, 0, 0);
  {
    // The sixth run is under way.
    tTestsData& data = TestsData();
    tLockScope lock(data.Lock());
    data.CurrentRecord = {5, 140, 142, 1420};
  }
  page->OnEvent(58);
  page->Draw();
  ASSERT_TRUE(tWndBurnInTest::ShowsTable());
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "service_burn_in_table", fonttest::DemoFontFingerprint());
}

TEST_F(ServicePagesPictureTest, FallingCharacters) {
  for (int32_t i = 0; i < 12; ++i) FallingCharacters().DrawFrame(*Graphics, {0, 0, 799, 479});
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "service_falling_characters", fonttest::DemoFontFingerprint());
}

TEST_F(ServicePagesPictureTest, JumpingTitle) {
  for (int32_t i = 0; i < 23; ++i) JumpingTitle().DrawFrame(*Graphics, {0, 0, 799, 479});
  EXPECT_EQ(JumpingTitle().Colour, 3);
  EXPECT_TRUE(Canvas.GuardsIntact());
  golden::ExpectMatchesGolden(Canvas, "service_jumping_title", fonttest::DemoFontFingerprint());
}

}  // namespace
