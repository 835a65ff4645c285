// The software information page's lines by model, and the special modes
// page: each choice in a child process (a choice shuts the unit down), read
// back from the store file the child left; EXIT changes nothing.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "FactoryTestFixture.h"
#include "device/ProductStubs.h"
#include "diagnostics/PackageTests.h"
#include "diagnostics/WndSoftwareInfo.h"
#include "diagnostics/WndSpecialModes.h"
#include "events/PackageEventGenerator.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/DialogPlacement.h"

namespace {

// Lines that are not shown become "(empty)" instead of being dropped, so an index in the result is
// also the index in the layout. The UTF-8 temporary lives until push_back has copied its text.
std::vector<std::string> Texts(const tWndSoftwareInfo::tLayout& layout) {
  std::vector<std::string> texts;
  for (int32_t i = 0; i < layout.Count; ++i) {
    const tSoftwareInfoLine& line = layout.Lines[i];
    texts.push_back(line.Shown ? line.Text.ToUtf8().Get() : "(empty)");
  }
  return texts;
}

using SoftwareInfoTest = FactoryTestPageTest;

TEST_F(SoftwareInfoTest, TheLinesFollowTheModel) {
  tCSMSoftwareInfo module;
  module.Version[0] = 3;
  module.Version[1] = 1;
  module.Version[2] = 4;
  SetCSMSoftwareInfo(module);
  // With version "0.0" the chart line shows phrase 225 instead of a number, which is what
  // chartNone expects; "4.2" further down is shown as it is.
  tPackageEventGenerator().SetVersionText(tString("0.0"));
  const std::string build = std::string("Build: ") + GetBuildLabel();
  const std::string chartNone = std::string("Tembra chart version: ") + PhraseText(225, 0).ToUtf8().Get();

  ResetProductForTest("Quillonex7");  // size class 2, sonar and chart
  tWndSoftwareInfo::tLayout layout = tWndSoftwareInfo::Layout();
  EXPECT_EQ(Texts(layout),
            (std::vector<std::string>{"Serial #: WIN32", "Quillonex7", "Product Version: 2.0.2.dev.0",
                                      "OS Version: Unknown", build, "CSM Version: 3.1.4",
                                      "May  6 2013  16:18:36", "GPS: Unknown", chartNone}));
  EXPECT_EQ(layout.Advance[6], 2) << "an empty line after the build stamp";
  EXPECT_EQ(layout.Lines[7].Font, 14);
  EXPECT_EQ(layout.Lines[8].Font, 14);
  // CentredFor is not the line count: nine lines here give 7, and the seven lines of the next
  // model give 5.
  EXPECT_EQ(layout.CentredFor, 7);

  ResetProductForTest("FennikColorS");  // sonar only
  tPackageEventGenerator().SetVersionText(tString("4.2"));
  layout = tWndSoftwareInfo::Layout();
  // The model name comes first here, so no serial number line leads the page as it did for the
  // model before.
  EXPECT_EQ(Texts(layout).front(), "FennikColorS");
  EXPECT_EQ(Texts(layout).back(), "Tembra chart version: 4.2");
  EXPECT_EQ(layout.Count, 7) << "no GPS line";
  EXPECT_EQ(layout.Lines[6].Font, 15);
  EXPECT_EQ(layout.CentredFor, 5);

  ResetProductForTest("Velto-5m-HD");  // chart only
  layout = tWndSoftwareInfo::Layout();
  const std::vector<std::string> texts = Texts(layout);
  // Fatal, because the checks below index into the list.
  ASSERT_EQ(texts.size(), 8u);
  EXPECT_EQ(texts[4], "(empty)") << "the sonar module's line keeps its place";
  EXPECT_EQ(texts[6], "GPS: Unknown");
  EXPECT_EQ(layout.CentredFor, 5);
  // The module's version is kept outside the fixture and would otherwise show 3.1.4 to later
  // cases.
  ClearCSMSoftwareInfo();
}

// A choice ends in the shutdown, whose flag would stay set for the rest of the process. Each
// choice therefore runs in a forked child, and the parent judges it by the exit status and by the
// store file.
class SpecialModesTest : public FactoryTestPageTest {
public:
  // Runs the key on a fresh special modes page in a child process; the
  // child's store file is then read back by a new run in this one.
  void ChooseInChild(void (tWindow::*key)(bool)) {
    // The child starts with a copy of the parent's memory, including the store records Populate
    // left pending.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      tRef<tWndTestPage> page = NewPage();
      tRef<tWndSpecialModes> modes = NewChildWindow<tWndSpecialModes>(*page);
      modes->HandleCommand(kCommandOpen, 0, 0);
      ((*modes).*key)(false);  // a release chooses nothing
      const bool quietOnRelease = !IsShuttingDown();
      ((*modes).*key)(true);
      // Test failures recorded in the child would never reach the parent, so the exit status
      // carries the verdict: 0 when the release did nothing and the press shut down. _exit also
      // skips the exit handlers and static destructors inherited from the parent.
      _exit(quietOnRelease && IsShuttingDown() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal ended the child; the exit status means something only after a normal
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the choice ends in the shutdown";
    // The parent's memory still holds the store as it was before the fork; the restart makes it
    // read what the child left in the file.
    Restart();
  }
  // The raw file, past all storage layers. A file that can't be opened gives an empty vector.
  std::vector<uint8_t> StoreBytes() const {
    std::ifstream file(Path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
  }
  // A store that is not blank: a committed record and one still pending.
  static void Populate() {
    tPackageTests::WriteSetting154(true);
    int32_t id = kTestsStartOptionId;
    tInterfaceDataStorage().CommitObject(id, 0);
    // Left uncommitted on purpose: a choice has to deal with a record still waiting in memory as
    // well as with one in the file.
    tPackageTests::WriteBurnInMode(true);
  }
};

TEST_F(SpecialModesTest, NormalModeLeavesTheStoreBlank) {
  Populate();
  ChooseInChild(&tWindow::OnMenuKey);
  const std::vector<uint8_t> bytes = StoreBytes();
  // Without this an empty file would pass the next check, as 0 of 0 bytes are 0xFF.
  ASSERT_FALSE(bytes.empty());
  // Every byte is 0xFF, so neither the committed record nor the pending one was written back on
  // the way down.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t(0xFF)), std::ptrdiff_t(bytes.size()));
}

TEST_F(SpecialModesTest, BurnInModeCommitsItsTwoRecords) {
  Populate();
  ChooseInChild(&tWindow::OnZoomInKey);
  // Both start at the opposite of what is expected. Populate committed the test start option as
  // true, so reading 0 shows that the choice replaced it.
  uint8_t burnIn = 0, testStart = 1;
  tPackageTests::ReadBurnInMode(burnIn);
  tPackageTests::ReadSetting154(testStart);
  EXPECT_EQ(burnIn, 1);
  EXPECT_EQ(testStart, 0);
}

TEST_F(SpecialModesTest, DemoModeCommitsTheDemoRecordOverAnErasedStore) {
  ResetProductForTest("Quillonex7");
  Populate();
  // Demo mode is saved as off first, so the true read back can only come from the child.
  tPackageEventGenerator().SaveDemoMode(false);
  ChooseInChild(&tWindow::OnZoomOutKey);
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  EXPECT_TRUE(demo);
  uint8_t testStart = 1;
  tPackageTests::ReadSetting154(testStart);
  EXPECT_EQ(testStart, 0) << "the rest was erased";
}

TEST_F(SpecialModesTest, DemoModeOnAReceiverWithoutSonarOnlyErases) {
  ResetProductForTest("Velto-5m-HD");
  Populate();
  // The same key as in the case before, but on this model no demo record follows the erase: the
  // file ends up all 0xFF.
  ChooseInChild(&tWindow::OnZoomOutKey);
  const std::vector<uint8_t> bytes = StoreBytes();
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), uint8_t(0xFF)), std::ptrdiff_t(bytes.size()));
}

TEST_F(SpecialModesTest, ExitChangesNothingAndTheButtonsCycle) {
  Populate();
  int32_t id = kBurnInModeOptionId;
  // Commits the record Populate left pending, so the snapshot below holds both and nothing is
  // waiting to change the file later.
  tInterfaceDataStorage().CommitObject(id, 0);
  const std::vector<uint8_t> before = StoreBytes();
  RecordEveryStep();
  tRef<tWndTestPage> page = NewPage();
  page->Step = 0;  // as after the special modes step opened
  tRef<tWndSpecialModes> modes = NewChildWindow<tWndSpecialModes>(*page);
  modes->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(modes->Title.ToUtf8().Get(), std::string("Set Special Modes"));
  ASSERT_EQ(modes->ControlCount, 3);
  EXPECT_EQ(modes->Controls[0]->GetRect(), (tRect{5, 143, 793, 206}));
  EXPECT_EQ(modes->Controls[2]->GetRect(), (tRect{5, 281, 793, 344}));
  // The focus walk wraps: one direction leads from the first button to the last, the other from
  // the last back to the first.
  EXPECT_EQ(modes->Navigation[0][0], 2);
  EXPECT_EQ(modes->Navigation[2][1], 0);
  modes->OnExitKey(true);
  modes->OnExitKey(false);
  EXPECT_FALSE(IsShuttingDown());
  EXPECT_EQ(StepsOf(Opened()), (std::vector<int16_t>{0}));
  EXPECT_EQ(StoreBytes(), before);
  // The page has three buttons, and 7 matches none of them: an unknown mode must not shut the unit
  // down.
  tWndSpecialModes::ChooseMode(7);
  EXPECT_FALSE(IsShuttingDown());
}

}  // namespace
