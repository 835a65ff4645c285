// Pictures of the first start's windows and the simulator options, in
// English with the demo fonts: the language list of the standard pack, the
// wizard's first question, and the simulator options on a unit with sonar
// in both kinds (with a sonar log offered).

#include <gtest/gtest.h>

#include "DemoFilesFixture.h"
#include "SettingsDialogFixture.h"
#include "device/ModelTable.h"
#include "gps/PackageGPS.h"
#include "settings/WndLanguage.h"
#include "settings/WndSimulatorOptions.h"
#include "settings/WndStartupWizard.h"
#include "storage/flash/FlashTestFolder.h"
#include "windows/WndPopupBox.h"

namespace {

class FirstStartPictureTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
  }
  void Draw(tWindow& window) {
    window.PaintFlags[0] = 1;
    window.Draw();
    EXPECT_TRUE(Canvas.GuardsIntact());
  }
  void Expect(const char* name) {
    golden::ExpectMatchesGolden(Canvas, name, fonttest::DemoFontFingerprint());
  }
  static void StoreKind(int16_t kind) {
    tSimulatorSettings settings;
    tPackageGPS().ReadSimulatorSettings(settings);
    settings.PageValue1 = kind;
    settings.Speed = 6.0;
    settings.Course = 45 * kRadiansPerDegree;
    tPackageGPS().WriteSimulatorSettings(settings);
  }
};

TEST_F(FirstStartPictureTest, LanguageList) {
  // The "Standard" pack with a translation file for each of its languages.
  tFlashTestFolder folder;
  tFlashTestFolder::WriteFile(folder.Root + "/language_pack", "Standard\n");
  for (int32_t id : kStandardPackIds)
    tFlashTestFolder::WriteFile(folder.Root + "/" + TranslationFileName(id).Get(), "");
  tFlashTestFolder::SetSlot(7, folder.Root + "/");
  tRef<tWndLanguage> window = OpenDialog<tWndLanguage>(kLanguageWindow);
  Canvas.Clear();
  Draw(*window);
  Expect("first_start_language");
}

TEST_F(FirstStartPictureTest, WizardFirstQuestion) {
  tRef<tWndStartupWizard> wizard = OpenDialog<tWndStartupWizard>(kStartupWizardWindow);
  ASSERT_TRUE(wizard && wizard->Question);
  wizard->Question->HandleCommand(kCommandOpen, 0, 0);
  Canvas.Clear();
  Draw(*wizard->Question);
  Expect("first_start_wizard_question");
  wizard->Close();
}

TEST_F(FirstStartPictureTest, SimulatorOptionsInBothKinds) {
  tDemoFiles files;
  files.WriteLog("Harbour.sl2");
  tDemoFiles::List();
  for (int16_t kind : {1, 0}) {
    StoreKind(kind);
    tRef<tWndSimulatorOptions> window = OpenDialog<tWndSimulatorOptions>(kSimulatorOptionsWindow);
    Canvas.Clear();
    Draw(*window);
    Expect(kind == 1 ? "settings_simulator_course" : "settings_simulator_sonar");
  }
}

}  // namespace
