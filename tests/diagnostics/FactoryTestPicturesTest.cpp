// The factory test pages compared with golden pictures: the thirteen
// display test patterns (the moving one also seven ticks on) and the
// software information page of a seven-inch model with sonar and chart.

#include <gtest/gtest.h>

#include <cstdio>

#include "FactoryTestFixture.h"
#include "device/DisplayEmulation.h"
#include "diagnostics/WndSoftwareInfo.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "graphics/GoldenImage.h"
#include "sonar/PackageSonar.h"

namespace {

using FactoryTestPicturesTest = FactoryTestPageTest;

TEST_F(FactoryTestPicturesTest, DisplayTestPatterns) {
  SetContrastPot(42);
  tRef<tWndDisplayTest> page = tRef<tWndDisplayTest>::New(Record(kDisplayTestId));
  page->HandleCommand(kCommandOpen, 0, 0);
  for (int32_t pattern = 1; pattern <= tWndDisplayTest::kPatternCount; ++pattern) {
    page->Pattern = pattern;
    page->Draw();
    char name[40];
    std::snprintf(name, sizeof name, "factory_display_pattern_%02d", int(pattern));
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  page->Pattern = 5;
  for (int32_t i = 0; i < 7; ++i) page->OnEvent(kEventDisplayTestTick);
  page->Draw();
  golden::ExpectMatchesGolden(Canvas, "factory_display_pattern_05_phase_7", fonttest::DemoFontFingerprint());
}

TEST_F(FactoryTestPicturesTest, SoftwareInformationPage) {
  tCSMSoftwareInfo module;
  module.Version[0] = 3;
  module.Version[1] = 1;
  module.Version[2] = 4;
  SetCSMSoftwareInfo(module);
  tPackageEventGenerator().SetVersionText(tString("0.0"));
  tRef<tWndTestPage> parent = NewPage();
  tRef<tWndSoftwareInfo> page = tRef<tWndSoftwareInfo>::New(*parent);
  page->HandleCommand(kCommandOpen, 0, 0);
  page->Draw();
  golden::ExpectMatchesGolden(Canvas, "factory_software_information", fonttest::DemoFontFingerprint());
  ClearCSMSoftwareInfo();
}

}  // namespace
