// The system information text by what the unit has, and its box.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "events/EventGenerator.h"
#include "groups/GroupManagerMessages.h"
#include "groups/SystemInformation.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "sonar/PackageSonar.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"
#include "windows/WndPopupBox.h"

namespace {

// std::getline drops the line ends, and a line end at the very end of the text adds no empty
// entry, so "a\nb" and "a\nb\n" both give two lines. A caller that cares about the last line end
// has to look at the text itself.
std::vector<std::string> Lines(const tString& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text.ToUtf8().Get());
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

struct tInfoCase {
  const char* Product;
  // False leaves the report as SetUp cleared it; a product with sonar then shows "Sonar version:
  // Unknown".
  bool ModuleReported;
  // "0.0" stands for no version and is expected as "Unknown"; "3.1" is expected unchanged.
  const char* ChartVersion;
  std::vector<std::string> Tail;  // the lines after the build label
};

// The module report is global state, so it is cleared on both sides of each case and does not
// reach the tests that run next.
class SystemInformationTest : public ::testing::TestWithParam<tInfoCase> {
protected:
  void SetUp() override {
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    // The sonar module's report outlives a case that made one up.
    ClearCSMSoftwareInfo();
  }
  void TearDown() override { ClearCSMSoftwareInfo(); }
};

TEST_P(SystemInformationTest, LinesFollowWhatTheUnitHas) {
  const tInfoCase& c = GetParam();
  ResetProductForTest(c.Product);
  if (c.ModuleReported) SetCSMSoftwareInfo(tCSMSoftwareInfo{{2, 5, 17}, "SONAR"});
  {
    // The inner block ends the lock's scope before the text is built, so the build does not run
    // with the lock held here.
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().SonarConfigVersion = tString(c.ChartVersion);
  }
  const tString text = BuildSystemInformationText(0);
  const std::vector<std::string> lines = Lines(text);
  // Stops the test before lines[3] and begin() + 4 could reach past the end. Exactly four lines
  // would be valid and mean an empty tail.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], c.Product);
  EXPECT_EQ(lines[1], "Software version: 2.0.2.dev.0");
  EXPECT_EQ(lines[2], "Release name: Unknown");
  EXPECT_EQ(lines[3], std::string("Build: ") + GetBuildLabel());
  // Comparing the whole rest catches a missing, extra or reordered line, not just a wrong one.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), c.Tail);
  // The last line has no line end.
  EXPECT_NE(std::string(text.ToUtf8().Get()).back(), '\n');
}

// The product decides which lines exist and the reports only fill them: Velto-5m has a module
// report of 2.5.17 yet no sonar line, and Velto-5x has chart version 3.1 yet no chart line.
INSTANTIATE_TEST_SUITE_P(
    Products, SystemInformationTest,
    ::testing::Values(
        tInfoCase{"Velto-5",
                  true,
                  "3.1",
                  {"GPS: Unknown", "Platform: WIN32", "Sonar version: 2.5.17", "Chart version: 3.1"}},
        tInfoCase{"Velto-5",
                  false,
                  "0.0",
                  {"GPS: Unknown", "Platform: WIN32", "Sonar version: Unknown", "Chart version: Unknown"}},
        // Sonar without charts: no receiver and no chart version.
        tInfoCase{"Velto-5x", true, "3.1", {"Platform: WIN32", "Sonar version: 2.5.17"}},
        tInfoCase{"Velto-5m", true, "3.1", {"GPS: Unknown", "Platform: WIN32", "Chart version: 3.1"}},
        tInfoCase{"KappilVyd", false, "3.1", {"Platform: WIN32"}}));

// Takes over the phrase and report set-up of the parameterised fixture; its tests are plain TEST_F
// and have no parameter, so they must not call GetParam.
class SystemInformationBoxTest : public SystemInformationTest {};

TEST_F(SystemInformationBoxTest, TheBoxHasItsTitleIconAndOneAnswer) {
  ResetProductForTest("Velto-5");
  tWindowFactory::Global().ResetForTest();
  tGroupManagerInbox inbox;
  // Declared before the parent window, whose record points to it, so that it is destroyed after
  // the window.
  tCriticalSection lock{4702, "ComponentServer"};
  const tInt32Pair id{1, 7};
  tRef<tProbeWindow> parent = tRef<tProbeWindow>::New(tProbeWindow::Record(id, &lock));
  tRef<tWndPopupBox> box = ShowSystemInformation(parent.Get(), 0);
  ASSERT_TRUE(box);
  box->HandleCommand(0, 0, 0);
  EXPECT_EQ(box->Icon, 72);
  ASSERT_EQ(box->ControlCount, 1);
  EXPECT_EQ(std::string(box->Buttons[0].Text.ToUtf8().Get()), "OK");
  EXPECT_EQ(std::string(box->Buttons[0].HelpText.ToUtf8().Get()), GetPhrase(1021, 0).Get());
  EXPECT_EQ(box->Buttons[0].Value, 1);
  // Showing the box posts exactly one request to add a window.
  EXPECT_EQ(inbox.Count(kMsgGMAddWindow), 1);
  box = tRef<tWndPopupBox>();
  inbox.Clear();
}

}  // namespace
