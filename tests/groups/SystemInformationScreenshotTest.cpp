// The system information box on the emulator's screen, presented in the
// skin window on a real X display (the test script runs the tests under
// Xvfb; without a display the test skips). The screenshot is kept in the
// build folder for a look by eye.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "graphics/SkinScreenshot.h"
#include "graphics/TestCard.h"
#include "groups/SystemInformation.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "sonar/PackageSonar.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"
#include "windows/WndPopupBox.h"

TEST(SystemInformationScreenshotTest, TheBoxShowsTheVersionLines) {
  fonttest::UseDemoFonts();
  const std::string folder = FwSourceDir() + "/data/demo/translations/";
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
  SetLanguage(0);
  ResetProductForTest("Velto-5");
  SetCSMSoftwareInfo(tCSMSoftwareInfo{{2, 5, 17}, "SONAR"});

  tSkinScreenshot shot;
  if (const std::string why = shot.Open("sysinfo"); !why.empty()) GTEST_SKIP() << why;
  ASSERT_TRUE(PresentGraphicsTestCard());
  tPackageGraphics* const screenGraphics = TestCardGraphics();
  ASSERT_NE(screenGraphics, nullptr);
  tResourceID screen;
  screenGraphics->GetTarget(screen);
  tWindowFactory::Global().RegisterWindowImages();

  tGroupManagerInbox inbox;
  tCriticalSection lock{4702, "ComponentServer"};
  const tInt32Pair id{1, 7};
  {
    tWindowCreationRecord record = tProbeWindow::Record(id, &lock);
    record.Graphics = tRef<tPackageGraphics>(screenGraphics);
    tRef<tProbeWindow> parent = tRef<tProbeWindow>::New(record);
    parent->Graphics->SelectImageSet(0);
    tRef<tWndPopupBox> box = ShowSystemInformation(parent.Get(), 0);
    ASSERT_TRUE(box);
    box->HandleCommand(0, 0, 0);
    box->PaintFlags[0] = 1;
    box->Draw();
    tInterfaceGraphics().Present(screen);
    // The box covers the middle of the test card.
    EXPECT_GT(box->Box.x2 - box->Box.x1, 200);

    const tCanvas* canvas = screenGraphics->GetCanvas();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(shot.Capture());
    shot.Save("system_information_screenshot.png");
    EXPECT_EQ(shot.CountDiffering(*canvas, 3, 3), 0);
    inbox.Clear();
  }
}
