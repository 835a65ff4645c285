// The sonar test and sonar debug pages compared with golden pictures: the
// amplitude plot of a basic item from a fixed column (a surface band, a
// strong echo and noise) with fixed noise figures, and the debug page.

#include <gtest/gtest.h>

#include "FactoryTestFixture.h"
#include "diagnostics/WndSonarDebug.h"
#include "diagnostics/WndSonarTest.h"
#include "graphics/GoldenImage.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarDiagnostics.h"

namespace {

using SonarTestPicturesTest = FactoryTestPageTest;

TEST_F(SonarTestPicturesTest, AmplitudePlotOfAFixedColumn) {
  SetSonarNoiseFigures(0, {3.25f, 41, -1});
  tRef<tWndSonarTest> page = tRef<tWndSonarTest>::New(Record(kSonarTestId));
  page->HandleCommand(kCommandOpen, 0, 0);
  page->OnOptionsChanged();
  for (int32_t i = 0; i < tWndSonarTest::kColumnCells; ++i) {
    uint8_t a = uint8_t(4 + (i * 37) % 11);                    // noise
    if (i < 60) a = 200;                                       // the surface band
    if (i >= 600 && i < 640) a = uint8_t(90 + (i - 600) * 2);  // the bottom echo
    page->Column[i] = a;
  }
  page->Draw();
  golden::ExpectMatchesGolden(Canvas, "sonar_test_amplitude_plot", fonttest::DemoFontFingerprint());
  SetSonarNoiseFigures(0, {});
}

TEST_F(SonarTestPicturesTest, DebugPage) {
  SetSonarDebugValues({250, 2, 0});
  // The page opens with the sonar's channel state.
  tSonarChartChannelRequest state;
  state.BurstLength = 180;
  state.PingInterval = 120;
  state.ItemCount = 40;
  state.SlotValue = 77;
  state.SlotValue2 = 5;
  state.Quiet = 1;
  tPackageSonar().SetChartChannel(state);
  tRef<tWndSonarDebug> page = tRef<tWndSonarDebug>::New(Record(kSonarDebugId));
  page->CanvasHeight = 480;  // the test canvas reports no target size
  page->HandleCommand(kCommandOpen, 0, 0);
  page->SetChecked(tWndSonarDebug::kFishId, true);
  page->Draw();
  golden::ExpectMatchesGolden(Canvas, "sonar_debug_page", fonttest::DemoFontFingerprint());
  SetSonarDebugValues({});
}

}  // namespace
