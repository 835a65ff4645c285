// The simulator options: the layout by kind and model, the speed and
// course conversions, the files offered, and the settings Accept writes.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "DemoFilesFixture.h"
#include "SettingsDialogFixture.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/SonarLogSettings.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "groups/GroupManager.h"
#include "settings/WndSimulatorOptions.h"
#include "sonar/PackageSonar.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"
#include "windows/WndPopupBox.h"

namespace {

using tSim = tWndSimulatorOptions;

// Checks the options page through what it shows and what it stores. A test stores a kind (0 sonar,
// 1 GPS) and perhaps a speed, opens the page, changes its controls and selects one as the group
// manager would, then reads the simulator settings and the sonar source back. Model, units, files
// and settings have to be in place before the page opens, because the layout and the first values
// are checked against them. Notices and questions are picked up as popups and answered by number.
class SimulatorOptionsTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    ResetProductForTest("Quillonex7");
  }
  // Tests that depend on the file list call this after writing their files and before opening the
  // page.
  static void StartFlash() { tDemoFiles::List(); }
  // Reads the settings before changing them, so fields not named here, such as the start position
  // and the Simulate flag, keep their stored values. The file is an index into the page's list,
  // not a file id, and falls back to 0 unless given.
  static void Store(int16_t kind, double knots = 10.0, double course = 0.0, int16_t file = 0) {
    tSimulatorSettings settings;
    tPackageGPS().ReadSimulatorSettings(settings);
    settings.PageValue1 = kind;
    settings.PageValue2 = file;
    settings.Speed = knots;
    settings.Course = course;
    tPackageGPS().WriteSimulatorSettings(settings);
  }
  static tSimulatorSettings Stored() {
    tSimulatorSettings settings;
    tPackageGPS().ReadSimulatorSettings(settings);
    return settings;
  }
  static tSonarChartSource Source() {
    tSonarChartSource source;
    tPackageSonar().ReadSetting8(source);
    return source;
  }
  // Calls the page's handler directly, without keys or focus, but inside the group manager's test
  // call, as the other page calls that answer or raise popups are made.
  static void Select(tSim& page, int16_t control) {
    tGroupManager::Global().CallAsManagerForTest([&] { page.OnControlSelected(control); });
  }
  tRef<tSim> Open() { return OpenDialog<tSim>(kSimulatorOptionsWindow); }

  // As a member it is constructed before SetUp and destroyed after TearDown, so it is there for
  // the whole test.
  tDemoFiles files_;
};

TEST_F(SimulatorOptionsTest, TheWindowStandsOnTheBottomEdgeAndFollowsTheKind) {
  // Height and y add up to 480 in each row, which puts the inclusive bottom at 479. Without the
  // GPS rows the window is 87 shorter, so its top and its file list stand 87 lower. The Velto-7m
  // has no file list, marked here by a fileY of -1, and shows the GPS rows although kind 0 is
  // stored.
  struct {
    const char* model;
    int16_t kind;
    int16_t height, y, fileY, focus;
    bool gpsRows;
  } cases[] = {
      {"Quillonex7", 1, 237, 243, 271, tSim::kFileList, true},
      {"Quillonex7", 0, 150, 330, 271 + 87, tSim::kFileList, false},
      {"Velto-7m", 0, 179, 301, -1, tSim::kSpeedEdit, true},
  };
  for (const auto& c : cases) {
    ResetProductForTest(c.model);
    Store(c.kind);
    tRef<tSim> page = Open();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Height, c.height) << c.model << c.kind;
    EXPECT_EQ(page->Y, c.y) << c.model << c.kind;
    EXPECT_EQ(page->Bottom, 479);
    EXPECT_EQ(page->X, 235);
    EXPECT_EQ(page->Focus, c.focus);
    EXPECT_EQ(page->ControlAt(tSim::kSpeedEdit)->Visible != 0, c.gpsRows);
    if (c.fileY >= 0) {
      EXPECT_EQ(page->ControlAt(tSim::kFileList)->Y1, c.fileY);
    } else {
      EXPECT_EQ(page->FileList(), nullptr);
    }
    // The Accept button is fixed to the screen, not to the window's top: it stays at 432 for all
    // three heights.
    EXPECT_EQ(page->ControlAt(tSim::kAcceptButton)->Y1, 432);
  }
  // From the sonar kind to the GPS one: the window grows and the drop-downs
  // move up 87 with its title.
  ResetProductForTest("Quillonex7");
  Store(0);
  tRef<tSim> page = Open();
  page->KindList()->SelectItem(1);
  // The change is reported to the page by hand; this call is what lays the window out again for
  // the newly selected kind.
  page->OnControlChanged(tSim::kKindList);
  EXPECT_EQ(page->Height, 237);
  EXPECT_EQ(page->Y, 243);
  EXPECT_EQ(page->ControlAt(tSim::kFileList)->Y1, 271);
  EXPECT_EQ(page->ControlAt(tSim::kKindList)->Y1, 300);
  EXPECT_TRUE(page->ControlAt(tSim::kCourseEdit)->Visible);
}

TEST_F(SimulatorOptionsTest, SpeedIsShownInTheChosenUnitAndStoredInKnots) {
  // Ten knots are 18.52 km/h, shown as 19, and about 11.51 miles per hour, shown as 12. At 900
  // knots the 1666.8 km/h are held to 999. The way back is not rounded to a whole number: 20 km/h
  // is 20 / 1.852, or 10.7991 knots.
  EXPECT_EQ(ShownSimulatorSpeed(10.0, 2), 19);
  EXPECT_EQ(ShownSimulatorSpeed(10.0, 0), 12);
  EXPECT_EQ(ShownSimulatorSpeed(10.0, 1), 10);
  EXPECT_EQ(ShownSimulatorSpeed(900.0, 2), 999);
  EXPECT_NEAR(SimulatorSpeedKnots(20, 2), 10.7991, 1e-4);

  // The whole unit record is loaded and saved back so that only the speed unit changes.
  tUnitOptions units;
  LoadUnitOptions(units);
  units.S[kSpeedSelector] = 2;
  SaveUnitOptions(units);
  Store(1, 10.0);
  tRef<tSim> page = Open();
  EXPECT_EQ(page->SpeedEdit()->GetIntValue(), 19);
  EXPECT_NE(Text(page->ControlAt(tSim::kSpeedLabel)->Caption).find("km/h"), std::string::npos);
  page->SpeedEdit()->SetValue(20);
  page->CourseEdit()->SetValue(360);
  Select(*page, tSim::kAcceptButton);
  const tSimulatorSettings stored = Stored();
  EXPECT_NEAR(stored.Speed, 10.7991, 1e-4);
  // A course of 360 was reported, not corrected: it is stored as typed.
  EXPECT_NEAR(stored.Course, 360 * kRadiansPerDegree, 1e-9);
  EXPECT_TRUE(stored.Simulate);
  EXPECT_FALSE(stored.FreeRun);
}

TEST_F(SimulatorOptionsTest, OffersTheSonarFilesOfTheUnitsKindAndReplaysTheChosenOne) {
  // Only this one has to be a real log, since it is the one replayed. The others merely need
  // names: of the four, the .sl2 and the .dwn are offered.
  files_.WriteLog("A.sl2");
  files_.Write("B.ice", "x");
  files_.Write("C.dwn", "x");
  files_.Write("D.txt", "x");
  StartFlash();
  Store(0);
  tRef<tSim> page = Open();
  ASSERT_EQ(page->FileList()->GetItemCount(), 2);
  std::vector<std::string> names;
  // Item texts can only be read here through the selection, so the loop selects each in turn and
  // leaves item 1 selected. The log's index is worked out from that: if item 1 is A.sl2 it is 1,
  // otherwise 0.
  for (int16_t i = 0; i < 2; ++i) {
    page->FileList()->SelectItem(i);
    names.push_back(Text(page->FileList()->GetSelectedText()));
  }
  // The list's order is not part of what is checked, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.sl2", "C.dwn"}));
  // The replayable log.
  const int16_t log = Text(page->FileList()->GetSelectedText()) == "A.sl2" ? 1 : 0;
  page->FileList()->SelectItem(log);
  // The item's second text is what the chosen file's name is compared with; it is taken before
  // Accept runs.
  const std::string chosen = Text(page->FileList()->GetSelectedSecondText());
  Select(*page, tSim::kAcceptButton);
  ASSERT_TRUE(page->FileChosen);
  EXPECT_EQ(Text(page->ChosenFile.Name), chosen);
  // The sonar kind replays the file with its own positions and leaves the
  // GPS simulation off.
  EXPECT_EQ(Source(), (tSonarChartSource{true, page->ChosenFile.FileId, true}));
  EXPECT_FALSE(Stored().Simulate);
  EXPECT_EQ(Stored().PageValue2, log);

  // The GPS kind: the file replays beside the simulated course.
  Store(1);
  page = Open();
  // Storing the GPS kind put the file index back to 0, so the log is selected again.
  page->FileList()->SelectItem(log);
  Select(*page, tSim::kAcceptButton);
  EXPECT_EQ(Source(), (tSonarChartSource{true, page->ChosenFile.FileId, false}));
  EXPECT_TRUE(Stored().Simulate);
}

// A chosen log the replay cannot read is said to be so, as a file the
// exchange page cannot open is: the page stays, the replay and the
// simulation stay off, and the notice's OK moves no start position.
TEST_F(SimulatorOptionsTest, ALogThatCannotBeOpenedIsToldAndThePageStays) {
  // The name alone gets the file into the list; its contents matter only when Accept tries to open
  // it.
  files_.Write("Bad.sl2", "not a sonar log");
  StartFlash();
  for (const int16_t kind : {int16_t(0), int16_t(1)}) {
    SCOPED_TRACE(kind);
    Store(kind);
    tRef<tSim> page = Open();
    ASSERT_EQ(Text(page->FileList()->GetSelectedText()), "Bad.sl2");
    Inbox.Clear();
    Select(*page, tSim::kAcceptButton);
    auto* notice = dynamic_cast<tWndPopupBox*>(page->LastChild.Get());
    ASSERT_NE(notice, nullptr) << "nothing on screen";
    EXPECT_EQ(Text(notice->Message), Text(tString(GetPhrase(2150, 0))));
    EXPECT_EQ(Text(notice->Title), Text(tString(GetPhrase(1444, 0))));
    EXPECT_TRUE(Closed().empty()) << "the page stays";
    EXPECT_FALSE(Source().Replay);
    EXPECT_FALSE(Stored().Simulate);
    const tSimulatorSettings before = Stored();
    // 1 is the notice's OK, but the page receives it through the same call as an answer to the
    // start question, so it must tell the two apart.
    tGroupManager::Global().CallAsManagerForTest([&] { page->OnDialogResult(1); });
    EXPECT_EQ(page->Settings.Latitude, before.Latitude);
    page->OnDeactivate();  // as the page closes: it lets its notice go
  }
}

// Only the start question's answers move the start position: the OK of the
// notice that the course is out of range answers 1 as well.
TEST_F(SimulatorOptionsTest, OnlyTheStartQuestionMovesTheStart) {
  Store(1);
  tRef<tSim> page = Open();
  const double before = page->Settings.Latitude;
  // Set off from the stored start, so that a start which moved can be told from one which did not.
  const double vessel = before + 0.01;
  {
    // The lock is held for this write only and released at the end of the block, before the page
    // is driven again.
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    generator.Navigation.Current.Fix.Latitude = vessel;
  }
  // Focus, value and edit state are set by hand to stand for a course being typed; ENTER then ends
  // that edit, and 400 brings up the notice.
  page->Focus = tSim::kCourseEdit;
  page->CourseEdit()->SetValue(400);
  page->CourseEdit()->Editing = 1;
  Inbox.Clear();
  tGroupManager::Global().CallAsManagerForTest([&] { page->OnEnterKey(true); });
  tRef<tWndPopupBox> notice = NewestAdded<tWndPopupBox>(Inbox);
  ASSERT_TRUE(notice);
  EXPECT_EQ(Text(notice->Message), Text(tString(GetPhrase(111, 0))));
  // An ASSERT inside the lambda leaves only the lambda when it fails; the test itself runs on to
  // the checks below.
  tGroupManager::Global().CallAsManagerForTest([&] { ASSERT_TRUE(AnswerPopup(notice.Get(), 1)); });
  EXPECT_EQ(page->Settings.Latitude, before) << "the notice's OK moved the start";

  Inbox.Clear();
  Select(*page, tSim::kStartButton);
  tRef<tWndPopupBox> question = NewestAdded<tWndPopupBox>(Inbox);
  ASSERT_TRUE(question);
  tGroupManager::Global().CallAsManagerForTest([&] { ASSERT_TRUE(AnswerPopup(question.Get(), 2)); });
  EXPECT_EQ(page->Settings.Latitude, vessel) << "the vessel's position";
  page->OnDeactivate();
}

// The start question's Cancel and EXIT keep the start where it was; only
// an answer that names a place moves it.
TEST_F(SimulatorOptionsTest, TheStartQuestionsCancelAndExitKeepTheStart) {
  const struct {
    const char* way;
    int32_t answer;
    bool moves;
  } cases[] = {{"Cancel", 3, false}, {"EXIT", 0, false}, {"the vessel's position", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    Store(1);
    tRef<tSim> page = Open();
    ASSERT_TRUE(page);
    const double latitude = page->Settings.Latitude, longitude = page->Settings.Longitude;
    // The two offsets differ in size and sign, so an answer that moved only one coordinate, or
    // mixed them up, would fail.
    const double vesselLatitude = latitude + 0.01, vesselLongitude = longitude - 0.02;
    {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      generator.Navigation.Current.Fix.Latitude = vesselLatitude;
      generator.Navigation.Current.Fix.Longitude = vesselLongitude;
    }
    Inbox.Clear();
    Select(*page, tSim::kStartButton);
    tRef<tWndPopupBox> question = NewestAdded<tWndPopupBox>(Inbox);
    ASSERT_TRUE(question);
    tGroupManager::Global().CallAsManagerForTest([&] { ASSERT_TRUE(AnswerPopup(question.Get(), c.answer)); });
    EXPECT_EQ(page->Settings.Latitude, c.moves ? vesselLatitude : latitude);
    EXPECT_EQ(page->Settings.Longitude, c.moves ? vesselLongitude : longitude);
    page->OnDeactivate();
  }
}

TEST_F(SimulatorOptionsTest, WithoutAFileTheReplayIsOff) {
  StartFlash();
  Store(0);
  tRef<tSim> page = Open();
  // With no files the list still holds one item, with an empty text, so the count is 1 and not 0.
  ASSERT_EQ(page->FileList()->GetItemCount(), 1);
  EXPECT_EQ(Text(page->FileList()->GetSelectedText()), "");
  Select(*page, tSim::kAcceptButton);
  EXPECT_FALSE(page->FileChosen);
  // The file id 0xFFFFFFFF goes with no file chosen, while the last flag stays true as for any
  // replay of the sonar kind.
  EXPECT_EQ(Source(), (tSonarChartSource{false, 0xFFFFFFFFu, true}));
  EXPECT_FALSE(Stored().Simulate);
}

TEST_F(SimulatorOptionsTest, CancelWritesNothing) {
  Store(1, 5.0);
  tRef<tSim> page = Open();
  page->SpeedEdit()->SetValue(40);
  // Taken before Cancel, so the check covers the sonar source as well as the simulator settings.
  const tSonarChartSource before = Source();
  Select(*page, tSim::kCancelButton);
  EXPECT_EQ(Stored().Speed, 5.0);
  EXPECT_FALSE(Stored().Simulate);
  EXPECT_EQ(Source(), before);
}

}  // namespace
