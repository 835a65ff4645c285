// The interference test page: where its items go with and without the
// 50 kHz box, how focus moves, each item written to its settings record and
// shown back, the LCD box that locks the keys, the backlight that
// remembers its level, the satellite list and the memory-test failure box.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ServicePageFixture.h"
#include "alarms/AudioEngine.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "diagnostics/WndEMITest.h"
#include "events/EventGenerator.h"
#include "gps/PackageSerialServer.h"
#include "graphics/GraphicsState.h"
#include "kernel/KernelLock.h"
#include "kernel/Maths.h"
#include "sonar/PackageSonar.h"
#include "windows/Button.h"
#include "windows/ListView.h"
#include "windows/Slider.h"

namespace {

// Drives the interference test page as a user would and checks what it stores and shows. A test
// opens the page for a model, changes a control and reports it through OnControlChanged, or sends
// key commands, and then reads the settings records back through the packages that own them.
// OnOptionsChanged covers the other direction, from record to control. Satellites come from the
// shared event generator, and messages the page posts are counted in the fixture's Inbox.
class EMITestPageTest : public ServicePageTest {
public:
  // The satellites and tracks outlive the page, so they are emptied here for the next test. The
  // inner scope releases the generator's lock before the base class tears down.
  void TearDown() override {
    tEventGenerator& generator = EventGenerator();
    {
      tLockScope lock(generator.Lock);
      for (tGPSSatellite& channel : generator.Navigation.Satellites) channel = tGPSSatellite();
      for (tGPSSatelliteTrack& track : generator.Navigation.SatelliteTracks) track = tGPSSatelliteTrack();
    }
    ServicePageTest::TearDown();
  }
  // The product is reset before the page is made because the item list depends on the model: the
  // 50 kHz box is there for one model and missing for another.
  tRef<tWndEMITest> Open(const char* model = "Quillonex7") {
    ResetProductForTest(model);
    tRef<tWndEMITest> page = tRef<tWndEMITest>::New(Record(kEMITestPage));
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  // Sends a full key stroke. It relies on each release command being numbered one above its press
  // command, so pass the press constant.
  static void Key(tWndEMITest& page, int32_t pressCommand) {
    page.HandleCommand(pressCommand, 0, 0);
    page.HandleCommand(pressCommand + 1, 0, 0);
  }
};

struct tPlace {
  const char* text;
  int16_t x, y, width, height;
};

// The count is asserted first because the loop indexes places by the page's own item count.
// Rectangles include both edges, hence the + 1: a box at x 10 with width 380 ends at x2 = 389.
void ExpectPlaces(const tWndEMITest& page, const std::vector<tPlace>& places) {
  ASSERT_EQ(page.ItemCount(), int32_t(places.size()));
  for (int32_t i = 0; i < page.ItemCount(); ++i) {
    const tPlace& p = places[size_t(i)];
    EXPECT_EQ(std::string(page.TextAt(i).ToUtf8().Get()), p.text) << i;
    const tRect r = page.ControlAt(i)->GetRect();
    EXPECT_EQ(r.x1, p.x) << p.text;
    EXPECT_EQ(r.y1, p.y) << p.text;
    EXPECT_EQ(r.x2 - r.x1 + 1, p.width) << p.text;
    EXPECT_EQ(r.y2 - r.y1 + 1, p.height) << p.text;
  }
}

// After Uart at y 195 the next box would start at 220 and end at 241, past the 240 where the list
// begins, so Uart Messages opens the second column at x 410, y 37.
TEST_F(EMITestPageTest, ItemsFillTwoColumnsAboveTheSatelliteList) {
  // Check boxes every 25 pixels, the slider 45; the column changes where an
  // item would reach into the list's 240 pixels.
  const std::vector<tPlace> common = {
      {"LCD", 10, 25, 380, 22},         {"LCD Module", 10, 50, 380, 22},     {"Backlight", 10, 75, 380, 22},
      {"Brightness", 10, 100, 380, 40}, {"Piezo", 10, 145, 380, 22},         {"Play Note", 10, 170, 380, 22},
      {"Uart", 10, 195, 380, 22},       {"Uart Messages", 410, 37, 380, 22}, {"Sonar", 410, 62, 380, 22},
  };
  std::vector<tPlace> with50 = common;
  with50.insert(with50.end(), {{"Use 50 kHz", 410, 87, 380, 22},
                               {"Use 200 kHz", 410, 112, 380, 22},
                               {"Memory Test", 410, 137, 380, 22},
                               {"Sat List", 10, 240, 780, 230}});
  ExpectPlaces(*Open("Quillonex7"), with50);

  // Without the 50 kHz box the items after it close the gap by moving up 25 pixels, while the list
  // keeps its place.
  std::vector<tPlace> without50 = common;
  without50.insert(without50.end(), {{"Use 200 kHz", 410, 87, 380, 22},
                                     {"Memory Test", 410, 112, 380, 22},
                                     {"Sat List", 10, 240, 780, 230}});
  tRef<tWndEMITest> single = Open("FennikMonoS");
  ExpectPlaces(*single, without50);
  // An absent item has index -1, so an index must be checked before it is used on a page whose
  // model may lack the item.
  EXPECT_EQ(single->IndexOf(tWndEMITest::kKind50kHz), -1);
  EXPECT_EQ(single->Title.ToUtf8().Get(), std::string("EMI"));
}

TEST_F(EMITestPageTest, FocusMovesUpAndDownTheItemsAndStopsAtTheEnds) {
  tRef<tWndEMITest> page = Open();
  const int32_t last = page->ItemCount() - 1;
  // Direction 0 is the previous item and 1 the next; 2 and 3 leave the focus where it is. At
  // either end the item is its own neighbour, so the focus does not wrap round.
  for (int32_t i = 0; i <= last; ++i) {
    EXPECT_EQ(page->NeighbourOf(i, 0), i == 0 ? 0 : i - 1) << i;
    EXPECT_EQ(page->NeighbourOf(i, 1), i == last ? last : i + 1) << i;
    EXPECT_EQ(page->NeighbourOf(i, 2), i) << i;
    EXPECT_EQ(page->NeighbourOf(i, 3), i) << i;
  }
  EXPECT_EQ(page->Focus, 0);
  Key(*page, kCommandDownPress);
  EXPECT_EQ(page->Focus, 1);
  Key(*page, kCommandUpPress);
  // The second UP arrives with item 0 already focused and must leave it there.
  Key(*page, kCommandUpPress);
  EXPECT_EQ(page->Focus, 0);
}

// Each item changed, then the settings read back by a fresh display.
TEST_F(EMITestPageTest, EachItemWritesItsRecordAndShowsItBack) {
  struct tCase {
    const char* name;
    tWndEMITest::eKind kind;
    // Reads the stored record and not the page, so a box that changes only on the screen fails the
    // test.
    std::function<bool()> written;  // the record holds the ticked state
  };
  const tCase cases[] = {
      {"Piezo (sound options)", tWndEMITest::kKindKeySounds,
       [] {
         tSoundOptions sound;
         tPackageAudio().LoadSoundOptions(sound);
         return sound.KeySounds;
       }},
      {"Uart (record 20)", tWndEMITest::kKindUart,
       [] {
         tSerialPortSettings ports;
         tPackageSerialServer().ReadPortSettings(ports);
         // One box stands for both directions of the port, so the two flags must agree after every
         // change.
         EXPECT_EQ(ports.NmeaOutputOn, ports.NmeaInputOn);
         return ports.NmeaOutputOn != 0;
       }},
      {"Uart Messages (record 19)", tWndEMITest::kKindUartMessages,
       [] {
         tNmeaOutputSettings output;
         tPackageSerialServer().ReadNMEAOutputSettings(output);
         // The box switches all sentences together: the mask is either empty or has all 32 bits
         // set, with no mixture.
         EXPECT_TRUE(output.SentenceMask == 0 || output.SentenceMask == ~uint32_t(0));
         return output.SentenceMask != 0;
       }},
      {"Sonar (record 7)", tWndEMITest::kKindSonar,
       [] {
         tSonarChartSettings chart;
         tPackageSonar().ReadSetting7(0, chart);
         return chart.ScrollChart;
       }},
      {"Use 50 kHz (record 5)", tWndEMITest::kKind50kHz,
       [] {
         tSonarChannelSelection channels;
         tPackageSonar().ReadSetting5(0, channels);
         // Channel 1 is 50 kHz and channel 0 is 200 kHz. Both boxes write this one selector, so
         // unticking either of them has to select the other frequency.
         return channels.Conventional.PrimaryChannel == 1;
       }},
      {"Use 200 kHz (record 5)", tWndEMITest::kKind200kHz,
       [] {
         tSonarChannelSelection channels;
         tPackageSonar().ReadSetting5(0, channels);
         return channels.Conventional.PrimaryChannel == 0;
       }},
  };
  tRef<tWndEMITest> page = Open();
  for (const tCase& c : cases) {
    // Starting and ending with false covers the change in both directions, whatever state the box
    // had when the page opened.
    for (const bool tick : {false, true, false}) {
      tCheckBox* box = page->CheckBox(c.kind);
      ASSERT_NE(box, nullptr) << c.name;
      box->Ticked = tick;
      page->OnControlChanged(page->IndexOf(c.kind));
      EXPECT_EQ(c.written(), tick) << c.name << " ticked " << tick;
      // The box is set wrong on purpose, so the check below passes only if OnOptionsChanged really
      // reloads it from the record.
      box->Ticked = !tick;
      page->OnOptionsChanged();
      EXPECT_EQ(box->Ticked != 0, tick) << c.name << " shown back";
    }
  }
  // The two frequency boxes show the one selector: one of them is ticked.
  EXPECT_NE(page->CheckBox(tWndEMITest::kKind50kHz)->Ticked,
            page->CheckBox(tWndEMITest::kKind200kHz)->Ticked);
}

TEST_F(EMITestPageTest, BrightnessAndBacklightWriteTheDisplayRecord) {
  tRef<tWndEMITest> page = Open();
  auto brightness = [] {
    tDisplaySettings display;
    tInterfaceGraphics().LoadDisplaySettings(display);
    return display.Brightness;
  };
  tSlider* slider = page->BrightnessSlider();
  ASSERT_NE(slider, nullptr);
  slider->SetValue(7);
  page->OnControlChanged(page->IndexOf(tWndEMITest::kKindBrightness));
  EXPECT_EQ(brightness(), 7);

  // LEFT and RIGHT on the slider step it once per release.
  page->FocusControl(int16_t(page->IndexOf(tWndEMITest::kKindBrightness)));
  Key(*page, kCommandLeftPress);
  EXPECT_EQ(brightness(), 6);
  Key(*page, kCommandRightPress);
  Key(*page, kCommandRightPress);
  EXPECT_EQ(brightness(), 8);

  // Unticking the backlight darkens the screen and locks the keys; ticking
  // restores the level.
  tCheckBox* backlight = page->CheckBox(tWndEMITest::kKindBacklight);
  backlight->Ticked = 0;
  page->OnControlChanged(page->IndexOf(tWndEMITest::kKindBacklight));
  EXPECT_EQ(brightness(), 0);
  EXPECT_EQ(page->KeysEnabled, 0);
  // The refresh reads a brightness of 0 and shows it on the slider, but it must not replace the
  // remembered level: ticking the box afterwards still brings back 8.
  page->OnOptionsChanged();
  EXPECT_EQ(backlight->Ticked, 0);
  EXPECT_EQ(slider->GetValue(), 0);
  backlight->Ticked = 1;
  page->OnControlChanged(page->IndexOf(tWndEMITest::kKindBacklight));
  EXPECT_EQ(brightness(), 8);
  EXPECT_EQ(page->KeysEnabled, 1);
  page->OnOptionsChanged();
  EXPECT_EQ(backlight->Ticked, 1);
}

TEST_F(EMITestPageTest, PlayNoteStartsAndStopsTheTestTone) {
  auto currentId = [] {
    // The audio engine is read under the kernel lock, which is held just for the length of this
    // call.
    tKernelLockScope kernel;
    return AudioEngine.CurrentId();
  };
  tRef<tWndEMITest> page = Open();
  tCheckBox* note = page->CheckBox(tWndEMITest::kKindTone);
  const int32_t before = currentId();
  note->Ticked = 1;
  page->OnControlChanged(page->IndexOf(tWndEMITest::kKindTone));
  EXPECT_EQ(page->ToneOn, 1);
  // The test hears nothing; it takes a changed program id as the sign that the engine was given
  // something new to play.
  const int32_t tone = currentId();
  EXPECT_NE(tone, before) << "a tone program was handed to the engine";
  // Starting the tone also writes its volume to the stored sound options.
  tSoundOptions sound;
  tPackageAudio().LoadSoundOptions(sound);
  EXPECT_EQ(sound.VolumeLevel, tWndEMITest::kToneVolume);
  note->Ticked = 0;
  page->OnControlChanged(page->IndexOf(tWndEMITest::kKindTone));
  EXPECT_EQ(page->ToneOn, 0);
  EXPECT_NE(currentId(), tone) << "the silence replaces the tone";
}

TEST_F(EMITestPageTest, UntickingLcdLocksTheKeysUntilEnterTicksItAgain) {
  tRef<tWndEMITest> page = Open();
  // ENTER goes to the focused item, so the test depends on the LCD box being item 0 and focused on
  // opening.
  ASSERT_EQ(page->Focus, 0);
  Key(*page, kCommandEnterPress);
  EXPECT_EQ(page->CheckBox(tWndEMITest::kKindKeys)->Ticked, 0);
  EXPECT_EQ(page->KeysEnabled, 0);
  for (const int32_t key : {kCommandDownPress, kCommandUpPress, kCommandLeftPress, kCommandRightPress}) {
    Key(*page, key);
    EXPECT_EQ(page->Focus, 0) << key;
  }
  Key(*page, kCommandPagesPress);
  EXPECT_EQ(Inbox.Count(kMsgGMCloseWindow), 0) << "PAGES does nothing while locked";
  // ENTER still reaches the box while the other keys are locked, and so the lock can be undone
  // from the keys.
  Key(*page, kCommandEnterPress);
  EXPECT_EQ(page->CheckBox(tWndEMITest::kKindKeys)->Ticked, 1);
  EXPECT_EQ(page->KeysEnabled, 1);
  Key(*page, kCommandDownPress);
  EXPECT_EQ(page->Focus, 1);
}

TEST_F(EMITestPageTest, TheSatelliteListShowsEachChannelOrOneEmptyRow) {
  tRef<tWndEMITest> page = Open();
  tListView* list = page->SatelliteList();
  ASSERT_NE(list, nullptr);
  // With no satellites the list still has one row, and its first cell is blank.
  EXPECT_EQ(list->GetRowCount(), 1);
  tString cell;
  ASSERT_TRUE(list->GetCellText(0, 0, cell));
  EXPECT_STREQ(cell.ToUtf8().Get(), "");

  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    // Channels 2 and 5 are filled and the rest stay empty, yet the rows must come out as 0 and 1,
    // in channel order without gaps.
    generator.Navigation.Satellites[2] = {1, 1, 0, 17, 44};
    generator.Navigation.Satellites[5] = {1, 0, 0, 23, 31};
    // Tracks are matched by satellite number, not by position: this one sits at index 0 and
    // belongs to channel 2. The angles are in radians, so kPi / 2 appears as 90 in column 2 and
    // kPi / 6 as 30 in column 1. Number 23 has no track and shows dashes.
    generator.Navigation.SatelliteTracks[0] = {17, kPi / 2, kPi / 6};
  }
  page->OnEvent(13);
  ASSERT_EQ(list->GetRowCount(), 2);
  const char* expected[2][5] = {{"17", "30", "90", "", "44"}, {"23", "--", "--", "", "31"}};
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t column : {0, 4}) {
      ASSERT_TRUE(list->GetCellText(column, row, cell));
      EXPECT_STREQ(cell.ToUtf8().Get(), expected[row][column]) << row << "," << column;
    }
    for (int32_t column : {1, 2}) {
      ASSERT_TRUE(list->GetCellText(column, row, cell));
      // Searching backwards from position 0 tests for a prefix, so the cell may carry more text
      // after the number.
      EXPECT_EQ(std::string(cell.ToUtf8().Get()).rfind(expected[row][column], 0), 0u)
          << row << "," << column << ": " << cell.ToUtf8().Get();
    }
  }
  // Column 3 is blank in the table above because its text comes from the phrase table. The two
  // satellites differ in their second field, 1 and 0, which gives phrase 1408 or 1409.
  tString used, unused;
  list->GetCellText(3, 0, used);
  list->GetCellText(3, 1, unused);
  EXPECT_STREQ(used.ToUtf8().Get(), tString(GetPhrase(1408, 0)).ToUtf8().Get());
  EXPECT_STREQ(unused.ToUtf8().Get(), tString(GetPhrase(1409, 0)).ToUtf8().Get());
}

tMemoryTestResult AlwaysFails() { return tMemoryTestResult::Failure(4096, 7, 5); }
// The page calls its memory test through a plain function pointer, which cannot carry a counter,
// so the count is kept here.
int32_t TestsRun = 0;
tMemoryTestResult CountedPass() {
  ++TestsRun;
  // A default result counts as a pass.
  return {};
}

TEST_F(EMITestPageTest, AFailingMemoryTestOpensOneBoxUntilItIsAnswered) {
  tRef<tWndEMITest> page = Open();
  page->MemoryTest = &AlwaysFails;
  for (int32_t i = 0; i < 3; ++i) page->Draw();
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 0) << "no test while the box is unticked";

  tCheckBox* box = page->CheckBox(tWndEMITest::kKindMemoryTest);
  box->Ticked = 1;
  page->OnControlChanged(page->IndexOf(tWndEMITest::kKindMemoryTest));
  // All ten draws fail, but one box is posted: while it waits for an answer, later failures add no
  // other.
  for (int32_t i = 0; i < 10; ++i) page->Draw();
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 1);
  page->OnDialogResult(1);
  page->Draw();
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 2) << "answered, the next failing draw asks again";

  // A passing test runs at each draw and opens nothing.
  page->OnDialogResult(1);
  page->MemoryTest = &CountedPass;
  // The counter outlives a test, so it is zeroed before counting.
  TestsRun = 0;
  for (int32_t i = 0; i < 4; ++i) page->Draw();
  EXPECT_EQ(TestsRun, 4);
  // The Inbox count runs from the start of the test, so 2 means that the passing draws added
  // nothing.
  EXPECT_EQ(Inbox.Count(kMsgGMAddWindow), 2);
}

}  // namespace
