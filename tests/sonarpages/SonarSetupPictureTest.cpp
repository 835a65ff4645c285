// Pictures of the four sonar set-up dialogs in English with the demo fonts:
// the range limits at their defaults, the installation page at -0.5 ft,
// the transducer picker on the first pictured kind, and the logging page
// with a card.

#include <filesystem>

#include "events/PackageEventGenerator.h"
#include "events/SonarLogSettings.h"
#include "graphics/FontTestSupport.h"
#include "graphics/GoldenImage.h"
#include "sonarpages/SonarPageFixture.h"
#include "sonarpages/WndLogSonar.h"
#include "sonarpages/WndPickTransducerGraphically.h"
#include "sonarpages/WndSonarInstallation.h"
#include "sonarpages/WndSonarLimits.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"

namespace {

class SonarSetupPictureTest : public SonarPageTest {
public:
  template <class T>
  tRef<T> OpenDialog(const tInt32Pair& id) {
    // The canvas size is set between construction and the open command, so it is already in place
    // when the window handles the open. The command runs as the group manager would run it.
    tRef<T> window = tRef<T>::New(Record(id));
    window->CanvasWidth = 800;
    window->CanvasHeight = 480;
    tGroupManager::Global().CallAsManagerForTest([&] { window->HandleCommand(kCommandOpen, 0, 0); });
    opened_.push_back(tRef<tWindow>(window));
    return window;
  }
  // The windows are deactivated and released before the base class takes down the fixture they
  // were opened in.
  void TearDown() override {
    for (tRef<tWindow>& window : opened_) window->Deactivate();
    opened_.clear();
    SonarPageTest::TearDown();
  }
  void DrawAndExpect(tWindow& window, const char* name) {
    Canvas.Clear();
    window.PaintFlags[0] = 1;
    window.Draw();
    // Tested apart from the picture, because a write outside the canvas would not show in the
    // comparison with the golden image.
    EXPECT_TRUE(Canvas.GuardsIntact());
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }

private:
  std::vector<tRef<tWindow>> opened_;
};

TEST_F(SonarSetupPictureTest, RangeLimits) {
  tRef<tWndSonarLimits> window = OpenDialog<tWndSonarLimits>(kSonarLimitsWindow);
  DrawAndExpect(*window, "sonar_range_limits");
}

TEST_F(SonarSetupPictureTest, Installation) {
  tSonarInstallationSettings stored;
  // Stored before the page opens, since the page takes its slider positions from the store on
  // opening. Half a foot below zero also puts the "-0ft" form of the text into the picture.
  stored.KeelOffset = -0.5f;
  tPackageEventGenerator().SaveSonarInstallation(stored);
  tRef<tWndSonarInstallation> window = OpenDialog<tWndSonarInstallation>(kSonarInstallationWindow);
  DrawAndExpect(*window, "sonar_installation");
}

TEST_F(SonarSetupPictureTest, TransducerPicker) {
  tPackageSonar().WriteSetting72(27, false);
  tRef<tWindow> opener = tRef<tWindow>::New(Record(kSonarInstallationWindow));
  tRef<tWndPickTransducerGraphically> picker =
      tRef<tWndPickTransducerGraphically>::New(opener.Get(), tString("OK"), tString("Cancel"));
  // The picker is built from an opener and two captions and not from a record id, so OpenDialog
  // cannot make it and it is not in opened_.
  tGroupManager::Global().CallAsManagerForTest([&] { picker->HandleCommand(kCommandOpen, 0, 0); });
  DrawAndExpect(*picker, "sonar_transducer_picker");
  // Marks the picker as answered, because one that is deactivated without an answer reports 0 to
  // its opener.
  picker->Answered = true;
}

TEST_F(SonarSetupPictureTest, SonarLog) {
  tFlashTestFolder folder;
  tFlashTestFolder::SetDeviceSlots(folder.Folder("demo"), folder.Folder("maps"), folder.Folder("orvane"),
                                   folder.Root + "/card/");
  folder.Folder("card");
  // The card folder has to exist and its drive has to be mapped before the flash store starts, so
  // that the page finds a card to offer.
  MapCardDrive();
  GetFlashStore().Start();
  tRef<tWndLogSonar> window = OpenDialog<tWndLogSonar>(kSonarLogWindow);
  // The time left depends on the free space of the test machine's disk.
  if (window->Controls[tWndLogSonar::kTimeLeft])
    window->Controls[tWndLogSonar::kTimeLeft]->SetCaption(tString("2:15:00"), true);
  DrawAndExpect(*window, "sonar_log");
}

}  // namespace
