// The factory sequence's step pages: the key test's buttons, the volume
// steps of the backlight test, the serial ports and the supply voltage, the
// card file test, the CAN run without a bus and the GPS averages.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../kernel/PtyPair.h"
#include "FactoryTestFixture.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "diagnostics/WndBacklightTest.h"
#include "diagnostics/WndCANTest.h"
#include "diagnostics/WndGPSTest.h"
#include "diagnostics/WndKeyTest.h"
#include "diagnostics/WndMMCTest.h"
#include "diagnostics/WndSerialTest.h"
#include "gps/GPSState.h"
#include "groups/GroupManager.h"
#include "platform/SerialPort.h"

namespace {

// Opens the factory sequence's step pages one at a time and works them through their key handlers
// and run methods, checking captions, stored settings and files. OpenStep builds the wanted page
// through the sequence's own builder table and keeps it in the shared Windows() list, and TearDown
// closes what is left there. Ports, the card folder and the GPS fix are process-wide state, so a
// test sets them before the step that reads them runs. CardStepTest adds a temporary folder that
// plays the card.
class FactoryStepPagesTest : public FactoryTestPageTest {
public:
  template <class T>
  T* OpenStep(int16_t step) {
    // With the other builders removed, no step but the wanted one can open a window.
    for (int16_t s = 0; s < kFactoryTestStepCount; ++s) SetFactoryTestBuilder(s, nullptr);
    SetFactoryTestBuilder(step, [](tWndTestPage& page) {
      // The lambda captures nothing, so it passes the window on through Windows(). That list also
      // holds the reference that keeps the window alive behind the raw pointer OpenStep returns.
      Windows().push_back(tRef<tWindow>(NewChildWindow<T>(page)));
      return Windows().back();
    });
    page_ = NewPage();
    page_->Step = step;
    page_->RunNextTest();
    // Null means that no window was opened, or, from the cast below, that it is of another type;
    // callers assert on it.
    if (Windows().empty()) return nullptr;
    T* window = dynamic_cast<T*>(Windows().back().Get());
    // A title or a set Constructed flag shows that the window has been set up already, and then it
    // is not opened again here.
    if (window && !window->Title.Length() && !window->Constructed) window->Open();
    return window;
  }
  void TearDown() override {
    // The windows were made as children of page_, so they are closed while it still exists.
    for (tRef<tWindow>& window : Windows()) window->Close();
    page_ = nullptr;
    FactoryTestPageTest::TearDown();
  }
  tRef<tWndTestPage> page_;
};

std::string Text(const tString& text) { return std::string(text.ToUtf8().Get()); }

// --- Key test ---------------------------------------------------------------

TEST_F(FactoryStepPagesTest, KeyTestLightsEveryHeldKeyAndLeavesOnRelease) {
  tWndKeyTest* keys = OpenStep<tWndKeyTest>(kStepKeyTest);
  ASSERT_NE(keys, nullptr);
  keys->Open();
  EXPECT_EQ(tGroupManager::Global().KeyTestMode(), 1);
  // Aux and Exit have no button on this model. Button returns null for them, so a caller has to
  // check before using the result.
  EXPECT_EQ(keys->Button(tWndKeyTest::kAux), nullptr);
  EXPECT_EQ(keys->Button(tWndKeyTest::kExit), nullptr);
  ASSERT_NE(keys->Button(tWndKeyTest::kPower), nullptr);
  EXPECT_EQ(keys->Button(tWndKeyTest::kPower)->X1, 397);
  EXPECT_EQ(keys->Button(tWndKeyTest::kPower)->Y1, 267);
  EXPECT_EQ(keys->Button(tWndKeyTest::kLeft)->X1, 292);
  EXPECT_EQ(keys->Button(tWndKeyTest::kUp)->Y1, 109);

  // Two keys are held at once to show that each button follows its own key: releasing UP must
  // leave Power lit.
  keys->OnUpKey(true);
  keys->OnPowerKey(true);
  EXPECT_EQ(keys->Button(tWndKeyTest::kUp)->Focused, 1);
  EXPECT_EQ(keys->Button(tWndKeyTest::kPower)->Focused, 1);
  keys->OnUpKey(false);
  EXPECT_EQ(keys->Button(tWndKeyTest::kUp)->Focused, 0);
  EXPECT_EQ(keys->Button(tWndKeyTest::kPower)->Focused, 1);
  keys->OnPowerKey(false);
  EXPECT_EQ(keys->Button(tWndKeyTest::kPower)->Focused, 0);

  EXPECT_EQ(Text(keys->Button(tWndKeyTest::kPages)->Caption), "Pages");
  const int16_t before = page_->Step;
  // Pressing EXIT must not leave the page. The release does, and it also ends the key-test mode.
  keys->OnExitKey(true);
  EXPECT_EQ(page_->Step, before);
  keys->OnExitKey(false);
  EXPECT_EQ(tGroupManager::Global().KeyTestMode(), 0) << "closing ends the key-test mode";
}

TEST_F(FactoryStepPagesTest, KeyTestReadsModeWithoutChart) {
  // The model is changed before the page is built, because the caption of this button depends on
  // it: "Pages" in the test above, "MODE" here.
  ResetProductForTest("KappilVyd");
  tWndKeyTest* keys = OpenStep<tWndKeyTest>(kStepKeyTest);
  ASSERT_NE(keys, nullptr);
  keys->Open();
  EXPECT_EQ(Text(keys->Button(tWndKeyTest::kPages)->Caption), "MODE");
}

// --- Backlight and sound ------------------------------------------------------

uint16_t StoredVolume() {
  // Reads the stored options, so the tests see what was saved and not what the slider shows.
  tSoundOptions options;
  tPackageAudio().LoadSoundOptions(options);
  return options.VolumeLevel;
}

TEST_F(FactoryStepPagesTest, VolumeStepsDownAndUpWithTheToneAtEachEnd) {
  tPackageAudio audio;
  tSoundOptions sound;
  audio.LoadSoundOptions(sound);
  sound.VolumeLevel = 1024;
  // Key sounds off and tone style 2 differ from what the page needs, so the checks after Open show
  // that the page set them itself.
  sound.KeySounds = false;
  sound.ToneStyle = 2;
  audio.SaveSoundOptions(sound);
  tWndBacklightTest* page = OpenStep<tWndBacklightTest>(kStepBacklightTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  audio.LoadSoundOptions(sound);
  EXPECT_TRUE(sound.KeySounds);
  EXPECT_TRUE(sound.AlarmSounds);
  EXPECT_EQ(sound.ToneStyle, 0);

  // Cleared so that the next check sees the tone of this one key press.
  page->FlutterGiven = 0;
  page->OnRightKey(true);
  EXPECT_EQ(StoredVolume(), 1024);
  EXPECT_EQ(page->FlutterGiven, 1) << "the refusal tone at the top";

  std::vector<int> down, up;
  for (int i = 0; i < 11; ++i) {
    page->OnLeftKey(true);
    down.push_back(StoredVolume());
  }
  // Each step takes off 102. Ten steps lead from 1024 to 4, and the eleventh stops at 0; in the
  // 16-bit level an unchecked 4 - 102 would wrap round to 65438.
  EXPECT_EQ(down, (std::vector<int>{922, 820, 718, 616, 514, 412, 310, 208, 106, 4, 0}));
  page->FlutterGiven = 0;
  page->OnLeftKey(true);
  EXPECT_EQ(page->FlutterGiven, 1) << "the refusal tone at the bottom";
  for (int i = 0; i < 11; ++i) {
    page->OnRightKey(true);
    up.push_back(StoredVolume());
  }
  // Going up from 0 the steps land on multiples of 102, so the levels differ from those on the way
  // down. After 1020 the last step is cut short at 1024.
  EXPECT_EQ(up, (std::vector<int>{102, 204, 306, 408, 510, 612, 714, 816, 918, 1020, 1024}));
  EXPECT_EQ(page->Slider()->GetValue(), 1024);
}

TEST_F(FactoryStepPagesTest, LeavingTheBacklightTestTurnsTheDisplayOn) {
  tWndBacklightTest* page = OpenStep<tWndBacklightTest>(kStepBacklightTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  tInterfaceGraphics graphics;
  graphics.SetDisplayEnabled(1, 1);
  uint8_t on = 0;
  // The release of ENTER switches the display, here from on to off.
  page->OnEnterKey(false);
  graphics.GetDisplayEnabled(on);
  EXPECT_EQ(on, 0);
  // Two more releases turn it on and off again, so EXIT is pressed with the display dark and has
  // to turn it back on.
  page->OnEnterKey(false);
  page->OnEnterKey(false);
  page->OnExitKey(false);
  graphics.GetDisplayEnabled(on);
  EXPECT_EQ(on, 1);
  tDisplaySettings display;
  graphics.LoadDisplaySettings(display);
  // Leaving also stores brightness 10, so the next page is not left with a dim screen.
  EXPECT_EQ(display.Brightness, 10);
}

// --- Serial ports and supply --------------------------------------------------

TEST_F(FactoryStepPagesTest, SupplyVoltageBoundsAreOutOfSpecification) {
  // Both limits are excluded: 12.85 and 14.15 fail, while 12.86 and 14.14, a hundredth inside,
  // pass.
  const struct {
    float Volts;
    bool InSpec;
  } cases[] = {{12.85f, false}, {12.86f, true},  {13.5f, true},
               {14.14f, true},  {14.15f, false}, {11.7f, false}};
  for (const auto& c : cases) EXPECT_EQ(SupplyVoltageInSpec(c.Volts), c.InSpec) << c.Volts;
}

TEST_F(FactoryStepPagesTest, WithoutFittedPortsMenuChangesNothing) {
  // A null path marks a port as not fitted, and its label stays hidden.
  for (int i = 0; i < 3; ++i) SetSerialDevicePath(i, nullptr);
  tWndSerialTest* page = OpenStep<tWndSerialTest>(kStepSerialTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(page->Label(i)->IsVisible()) << i;
  const std::string before = Text(page->Label(0)->Caption);
  // MENU runs the port test, which must neither write a result for an absent port nor show its
  // label.
  page->OnMenuKey(false);
  EXPECT_EQ(Text(page->Label(0)->Caption), before);
  EXPECT_FALSE(page->Label(0)->IsVisible());
  // Quillonex7 has sonar: no voltage line.
  EXPECT_FALSE(page->Label(tWndSerialTest::kVoltageLabel)->IsVisible());
}

TEST_F(FactoryStepPagesTest, AFittedPortWithoutLoopBackFails) {
  // /dev/null can be opened and accepts every write but gives nothing back, so the port counts as
  // fitted while its loop-back fails.
  SetSerialDevicePath(0, "/dev/null");
  tWndSerialTest* page = OpenStep<tWndSerialTest>(kStepSerialTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  EXPECT_TRUE(page->Label(0)->IsVisible());
  EXPECT_EQ(Text(page->Label(0)->Caption), "Port 0: Failed");
  page->OnMenuKey(false);
  EXPECT_EQ(Text(page->Label(0)->Caption), "Port 0: Failed");
  // Device paths outlive the page, so the port is marked as not fitted again for the next test.
  SetSerialDevicePath(0, nullptr);
}

// A pty pair on COM1: with a thread sending back every byte the port passes,
// without one it fails.
TEST_F(FactoryStepPagesTest, APtyLoopBackPassesAndASilentOneFails) {
  for (const bool echo : {true, false}) {
    tPtyPair pty;
    ASSERT_FALSE(pty.path.empty());
    SetSerialDevicePath(0, pty.path.c_str());
    std::atomic<bool> stop{false};
    std::thread loop([&] {
      while (!stop) {
        // The 5 ms limit lets the thread look at the stop flag even when no bytes arrive.
        pollfd p{pty.master, POLLIN, 0};
        if (poll(&p, 1, 5) <= 0) continue;
        uint8_t buffer[1024];
        const ssize_t n = read(pty.master, buffer, sizeof buffer);
        // The silent round still reads the bytes and drops them, so the missing reply is the one
        // difference between the two rounds. The result of write is kept in a variable just to be
        // ignored.
        if (n > 0 && echo) [[maybe_unused]]
          ssize_t w = write(pty.master, buffer, size_t(n));
      }
    });
    tWndSerialTest* page = OpenStep<tWndSerialTest>(kStepSerialTest);
    ASSERT_NE(page, nullptr);
    page->Open();
    page->OnMenuKey(false);
    EXPECT_EQ(Text(page->Label(0)->Caption), echo ? "Port 0: Passed" : "Port 0: Failed") << echo;
    // The thread must have ended before pty goes out of scope at the end of the round, or it would
    // go on polling a descriptor that is no longer its own.
    stop = true;
    loop.join();
    SetSerialDevicePath(0, nullptr);
    // OpenStep takes the last window in the list, so the list is emptied before the second round.
    for (tRef<tWindow>& window : Windows()) window->Close();
    Windows().clear();
  }
}

// The built-in receiver on port 1 cannot be looped back: its fix passes it.
TEST_F(FactoryStepPagesTest, TheInternalReceiversPortPassesAfterAFix) {
  // A loop-back on /dev/null would fail, so a pass on this port can come only from the fix.
  SetSerialDevicePath(1, "/dev/null");
  tWndSerialTest* page = OpenStep<tWndSerialTest>(kStepSerialTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  ASSERT_TRUE(page->Label(1)->IsVisible());
  // The fix is stamped with the present time just before MENU, so it is fresh when the port is
  // judged.
  GetGPSState().UpdateFix(MonotonicMilliseconds());
  page->OnMenuKey(false);
  EXPECT_EQ(Text(page->Label(1)->Caption), "Port 1: Passed");
  SetSerialDevicePath(1, nullptr);
}

// --- Memory card ----------------------------------------------------------------

TEST(CardTestPattern, RunsOf2048AfterTheFirstByte) {
  // Byte 0 stands alone, then the value changes at 1, 2049, 4097 and so on, at each 1 + 2048 * k.
  // The last change is at 24577, where k is 12, which makes 13 changes in all.
  int32_t switches = 0;
  for (int32_t i = 1; i < kCardTestFileSize; ++i)
    if (CardTestPatternByte(i) != CardTestPatternByte(i - 1)) ++switches;
  EXPECT_EQ(CardTestPatternByte(0), 0x00);
  EXPECT_EQ(CardTestPatternByte(1), 0xFF);
  EXPECT_EQ(CardTestPatternByte(2048), 0xFF);
  EXPECT_EQ(CardTestPatternByte(2049), 0x00);
  EXPECT_EQ(CardTestPatternByte(24576), 0x00);
  EXPECT_EQ(CardTestPatternByte(24577), 0xFF);
  EXPECT_EQ(CardTestPatternByte(kCardTestFileSize - 1), 0xFF);
  EXPECT_EQ(switches, 13);
}

// Makes a temporary folder the directory of card 0 and puts the former directory back afterwards.
// The process id in the folder's name keeps test runs going on at the same time apart.
class CardStepTest : public FactoryStepPagesTest {
public:
  void SetUp() override {
    FactoryStepPagesTest::SetUp();
    folder_ = std::filesystem::path(::testing::TempDir()) / ("card-" + std::to_string(getpid()));
    // A folder left by an earlier process with the same id would bring old files into the test.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    saved_ = GetCard0Directory();
    SetCard0Directory(folder_.c_str());
  }
  void TearDown() override {
    SetCard0Directory(saved_.c_str());
    // A test may have ended with the folder read-only, and the files in it could not be deleted
    // then, so the rights come back before the removal.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder_);
    FactoryStepPagesTest::TearDown();
  }
  std::filesystem::path folder_;
  std::string saved_;
};

TEST_F(CardStepTest, APassWritesThePatternAndLeavesNoFile) {
  // With false, CardFileTest runs the write pass and leaves the file in place, so its bytes can be
  // read here. With true it runs the read pass, which compares the file and deletes it.
  ASSERT_TRUE(CardFileTest(0, false));
  std::ifstream in(folder_ / "Test.bin", std::ios::binary);
  // The extra parentheses round the first argument keep the line from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), size_t(kCardTestFileSize));
  for (int32_t i = 0; i < kCardTestFileSize; ++i)
    ASSERT_EQ(uint8_t(bytes[size_t(i)]), CardTestPatternByte(i)) << i;
  in.close();
  // Removed by hand, so the file missing at the end shows that the page cleaned up after its own
  // run.
  std::filesystem::remove(folder_ / "Test.bin");

  tWndMMCTest* page = OpenStep<tWndMMCTest>(kStepCardTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  EXPECT_EQ(page->RunMMCTest(), kCardPassed);
  EXPECT_EQ(Text(page->Label(0)->Caption), "Card A: Passed");
  EXPECT_EQ(page->Card.ShownPassed, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Test.bin"));
}

TEST_F(CardStepTest, FailuresNameTheirPass) {
  tWndMMCTest* page = OpenStep<tWndMMCTest>(kStepCardTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  // A file altered between the passes.
  ASSERT_TRUE(CardFileTest(0, false));
  {
    // Opening for both reading and writing keeps the contents, so one byte changes and the length
    // stays the same. The pattern holds just 0x00 and 0xFF, so 0x55 is wrong at any position.
    std::fstream file(folder_ / "Test.bin", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(5000);
    file.put(char(0x55));
  }
  EXPECT_FALSE(CardFileTest(0, true));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "Test.bin")) << "a read pass always deletes";

  // Root may write whatever the permission bits say, so the write failure cannot be produced under
  // that user.
  if (geteuid() != 0) {
    std::filesystem::permissions(folder_,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(page->RunMMCTest(), kCardWriteFailed);
    EXPECT_EQ(Text(page->Label(2)->Caption), "Failed write test");
    EXPECT_EQ(page->Card.ShownPassed, 0);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
  }
  std::filesystem::remove_all(folder_);
  // A missing folder is reported as no card, which is a different result from a folder that
  // refuses the write.
  EXPECT_EQ(page->RunMMCTest(), kCardNotPresent);
  EXPECT_EQ(Text(page->Label(2)->Caption), "Failed to Initialize");
  EXPECT_EQ(Text(page->Label(0)->Caption), "Card A: Failed");
  // TearDown sets permissions on the folder, and that call throws if the folder does not exist.
  std::filesystem::create_directories(folder_);
}

// --- CAN bus --------------------------------------------------------------------

TEST_F(FactoryStepPagesTest, CanRunWithoutABusFails) {
  tWndCANTest* page = OpenStep<tWndCANTest>(kStepCanTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  EXPECT_EQ(Text(page->FieldText(tWndCANTest::kStatus)), "Press ENT Key");
  EXPECT_FALSE(page->RunCANTest());
  EXPECT_EQ(Text(page->FieldText(tWndCANTest::kStatus)), "Failed.");
  // The run ends at the first failed transmission, so Tx0 shows the failure and the fields after
  // it stay empty.
  EXPECT_EQ(Text(page->FieldText(tWndCANTest::kTx0)), "Failed");
  EXPECT_EQ(Text(page->FieldText(tWndCANTest::kTx1)), "");
  EXPECT_EQ(Text(page->FieldText(tWndCANTest::kRx1)), "");
}

// --- GPS --------------------------------------------------------------------------

tGpsTestSnapshot Satellites(int16_t inView, std::vector<std::pair<int16_t, int16_t>> prnSnr,
                            std::vector<bool> tracked) {
  tGpsTestSnapshot s;
  s.SatellitesInView = inView;
  // There are 13 channels, so further pairs are dropped. The number in view is passed separately
  // and may be larger than the list.
  for (size_t i = 0; i < prnSnr.size() && i < 13; ++i) {
    s.Channels[i].SatelliteNumber = prnSnr[i].first;
    s.Channels[i].SignalToNoiseRatio = prnSnr[i].second;
    // The tracked list may be shorter than the satellites; those beyond its end count as not
    // tracked.
    s.Channels[i].Tracked = i < tracked.size() && tracked[i];
    s.Tracks[i].SatelliteNumber = prnSnr[i].first;
  }
  return s;
}

TEST(GpsTestAverages, Table) {
  std::vector<std::pair<int16_t, int16_t>> fourteen;
  // Despite the name it holds 13 pairs, with ratios 31 to 43. Their sum is 481, so the average
  // over 13 is 37, while dividing by the 14 in view would give about 34.4. The best four, 40 to
  // 43, average 41.5.
  for (int16_t i = 1; i <= 13; ++i) fourteen.push_back({i, int16_t(30 + i)});
  // The three averages divide differently. The top four always divide by four, so 40 and 20 give
  // 15. A tracked ratio of 0 still counts in the tracked average, 70 / 3, but is left out of the
  // signal average, 70 / 2 = 35. Untracked satellites add to the signal average alone and to the
  // top four, as in 178 / 5 = 35.6.
  const struct {
    const char* Name;
    tGpsTestSnapshot Snapshot;
    float Tracked, TopFour, Signal;
  } cases[] = {
      {"nothing in view", Satellites(0, {}, {}), 0.0f, 0.0f, 0.0f},
      {"14 in view count as 13", Satellites(14, fourteen, std::vector<bool>(13, true)), 37.0f, 41.5f, 37.0f},
      {"four strong and one weak", Satellites(5, {{1, 40}, {2, 40}, {3, 44}, {4, 44}, {5, 10}}, {}), 0.0f,
       42.0f, 35.6f},
      {"fewer than four", Satellites(2, {{7, 40}, {8, 20}}, {true, true}), 30.0f, 15.0f, 30.0f},
      {"a tracked SNR of 0", Satellites(3, {{1, 30}, {2, 40}, {3, 0}}, {true, true, true}), 70.0f / 3, 17.5f,
       35.0f},
  };
  for (const auto& c : cases) {
    const tGpsTestAverages a = ComputeGpsTestAverages(c.Snapshot);
    EXPECT_FLOAT_EQ(a.Tracked, c.Tracked) << c.Name;
    EXPECT_FLOAT_EQ(a.TopFour, c.TopFour) << c.Name;
    EXPECT_FLOAT_EQ(a.Signal, c.Signal) << c.Name;
  }
}

TEST_F(FactoryStepPagesTest, GpsStatusWithoutAFix) {
  tWndGPSTest* page = OpenStep<tWndGPSTest>(kStepGpsTest);
  ASSERT_NE(page, nullptr);
  page->Open();
  tString lines[6];
  // The snapshot is passed in, so the lines do not depend on what the receiver state holds at the
  // time.
  page->StatusLines(Satellites(0, {}, {}), lines);
  EXPECT_EQ(Text(lines[0]), Text(tString(GetPhrase(966, 0))) + ":  " + Text(tString(GetPhrase(37, 0))));
  EXPECT_NE(Text(lines[1]).find(":  --- "), std::string::npos) << Text(lines[1]);
  // No satellites: no dilution and no averages, not zeros.
  EXPECT_EQ(Text(lines[2]), Text(tString(GetPhrase(38, 0))) + ":  ---");
  EXPECT_EQ(Text(lines[3]), "Track Avg:  ---");
  EXPECT_EQ(Text(lines[5]).substr(Text(lines[5]).size() - 3), "---");
  EXPECT_FALSE(page->OnEnterKey(false)) << "ENTER is refused";
  page->FillList(Satellites(0, {}, {}));
  EXPECT_EQ(page->List()->GetRowCount(), 13) << "an empty row per empty channel";
}

// The page shows the position in the user's whole format, Loran
// secondaries included.
TEST_F(FactoryStepPagesTest, GpsPositionTakesTheWholeFormat) {
  // The record is stored before the page exists. Chain and secondaries are checked along with the
  // kind, because a page that took over the kind alone would show Loran readings for the wrong
  // stations.
  tPositionFormatSettings settings;
  settings.Kind = kPositionLoranC;
  settings.LoranChain = 9960;
  settings.FirstSecondary = 'W';
  settings.SecondSecondary = 'Z';
  WritePositionFormatSettings(settings);
  tWndGPSTest* page = OpenStep<tWndGPSTest>(kStepGpsTest);
  ASSERT_NE(page, nullptr);
  page->OnOptionsChanged();
  EXPECT_EQ(page->Format().Kind, kPositionLoranC);
  EXPECT_EQ(page->Format().LoranChain, 9960);
  EXPECT_EQ(page->Format().FirstSecondary, 'W');
  EXPECT_EQ(page->Format().SecondSecondary, 'Z');
}

}  // namespace
