// The GPS status page: the sky plot's satellites and bars, the signal
// averages, the messages under the plot, the hidden keys that open the list
// and the initialise window, EXIT on the page and on the pane, and the
// power-saving box without an NMEA 2000 device.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GPSPageFixture.h"
#include "chartpages/GPSPageValues.h"
#include "chartpages/WndGPSSatelliteList.h"
#include "chartpages/WndGPSStatus.h"
#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "gps/PackageSerialServer.h"
#include "graphics/FontServices.h"
#include "kernel/Time.h"
#include "support/Translations.h"
#include "windows/Button.h"

namespace {

// The model is chosen once a process: each test names its own.
class GPSStatusPageTest : public GPSPageTest {
public:
  tRef<tWndGPSStatus> Open(const tInt32Pair& id = kGpsStatusPage) {
    tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(Record(id));
    page->HandleCommand(kCommandOpen, 0, 0);
    return page;
  }
  // The page drawn afresh; a copy of the canvas's pixels.
  std::vector<uint16_t> Drawn(tWndGPSStatus& page) {
    Canvas.Clear();
    page.Draw();
    return Canvas.Pixels();
  }
  // The bar of column k: rows of its inside (the middle column of pixels)
  // in the fill colours.
  int32_t FilledRows(int32_t column) {
    const int32_t x = 28 * column + 16 + 12;
    int32_t rows = 0;
    for (int32_t y = 294; y <= 401; ++y) {
      const uint16_t c = Canvas.At(x, y);
      rows += c == Colour(83) || c == Colour(84);
    }
    return rows;
  }
  // The burn-in test's mode and whether NMEA 0183 input on port A feeds the
  // GPS, as the sky's message reads them.
  static void UseInputs(bool burnIn, bool serialInput) {
    tPackageTests::WriteBurnInMode(burnIn);
    tPackageSerialServer serial;
    tSerialPortSettings ports;
    serial.ReadPortSettings(ports);
    ports.ExternalGpsA = serialInput ? 1 : 0;
    serial.WritePortSettings(ports);
  }
  void Press(tWindow& window, int32_t press, bool release = true) {
    window.HandleCommand(press, 0, 0);
    if (release) window.HandleCommand(press + 1, 0, 0);
  }
};

TEST_F(GPSStatusPageTest, TheFullPageLaysOutItsBlocksFromTheWindowEdges) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> page = Open();
  page->Draw();
  EXPECT_EQ(page->SkyArea, (tRect{5, 30, 392, 437}));
  EXPECT_EQ(page->FixBlock, (tRect{401, 30, 794, 250}));
  EXPECT_EQ(page->PositionBlock, (tRect{401, 255, 794, 343}));
  EXPECT_EQ(page->TimeBlock, (tRect{401, 348, 794, 437}));
  // The bottom row: close at the right, then time, then source, and the
  // box filling the rest.
  const tRect close = page->Controls[tWndGPSStatus::kCloseButton]->GetRect();
  const tRect time = page->Controls[tWndGPSStatus::kTimeButton]->GetRect();
  const tRect source = page->Controls[tWndGPSStatus::kSourceButton]->GetRect();
  const tRect box = page->Controls[tWndGPSStatus::kPowerSavingBox]->GetRect();
  EXPECT_EQ(close, (tRect{695, 443, 794, 474}));
  EXPECT_EQ(time.x2, close.x1 - 5);
  EXPECT_EQ(source.x2, time.x1 - 5);
  EXPECT_EQ(box.x1, 5);
  EXPECT_EQ(box.x2, source.x1 - 6);
  EXPECT_TRUE(Canvas.GuardsIntact());
}

TEST_F(GPSStatusPageTest, OnlyTheFirstThirteenOfTwentySatellitesAreShown) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> page = Open();
  auto draw = [&](int32_t count) {
    ScriptSatellites({{1, 0, 30, 40},
                      {2, 30, 40, 41},
                      {3, 60, 50, 42},
                      {4, 90, 60, 43},
                      {5, 120, 70, 44},
                      {6, 150, 20, 45},
                      {7, 180, 25, 46},
                      {8, 210, 35, 47},
                      {9, 240, 45, 48},
                      {10, 270, 55, 49},
                      {11, 300, 65, 30},
                      {12, 330, 15, 31},
                      {13, 345, 75, 32}},
                     count);
    return Drawn(*page);
  };
  const std::vector<uint16_t> thirteen = draw(13);
  EXPECT_EQ(draw(13), thirteen) << "a draw over a draw gives the same picture";
  EXPECT_EQ(draw(20), thirteen);  // seven more in view add no column and no point
  EXPECT_NE(draw(12), thirteen);
  EXPECT_TRUE(Canvas.GuardsIntact());
}

TEST_F(GPSStatusPageTest, SignalBarsFillFromFifteenToFiftyDecibels) {
  ResetProductForTest("Quillonex7");
  struct {
    int16_t snr;
    int32_t rows;
  } const cases[] = {{0, 0}, {14, 0}, {15, 1}, {32, 1 + 107 * 17 / 35}, {50, 108}, {60, 108}};
  tRef<tWndGPSStatus> page = Open();
  for (const auto& c : cases) {
    ScriptSatellites({{7, 45, 45, c.snr}});
    Drawn(*page);
    EXPECT_EQ(FilledRows(0), c.rows) << "SNR " << c.snr;
  }
}

TEST_F(GPSStatusPageTest, TheHorizonGetsABarButNoPointAndTheZenithIsTheCentre) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> page = Open();
  const uint16_t unused = Colour(84);
  // Not used in the fix: drawn in the unused colour, which nothing else has.
  ScriptSatellites({{21, 90, 0, 40, false}});
  Drawn(*page);
  EXPECT_GT(FilledRows(0), 0);
  int32_t plotted = 0;
  // Inside the sky's frame, above the bars.
  for (int32_t y = 34; y <= 292; ++y)
    for (int32_t x = 9; x <= 388; ++x) plotted += Canvas.At(x, y) == unused;
  EXPECT_EQ(plotted, 0) << "a satellite on the horizon is not plotted";

  ScriptSatellites({{21, 90, 90, 40, false}});
  Drawn(*page);
  // The point's centre is one pixel up and left of the plot's centre (197, 163).
  EXPECT_EQ(Canvas.At(196 - 8, 162), unused);
  EXPECT_EQ(Canvas.At(196 + 8, 162), unused);
  EXPECT_EQ(Canvas.At(196, 162 - 8), unused);
  EXPECT_EQ(Canvas.At(196, 162 + 8), unused);
}

TEST_F(GPSStatusPageTest, AugmentationSatellitesAreLabelledWithAStar) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> page = Open();
  auto draw = [&](int16_t prn) {
    ScriptSatellites({{prn, 120, 40, 40}});
    return Drawn(*page);
  };
  const std::vector<uint16_t> sbas = draw(130);
  EXPECT_EQ(draw(122), sbas);  // both "*", in the plot and under the bar
  EXPECT_NE(draw(119), sbas);
  EXPECT_TRUE(IsAugmentationPrn(120) && IsAugmentationPrn(138));
  EXPECT_FALSE(IsAugmentationPrn(139));
}

TEST_F(GPSStatusPageTest, SignalAveragesOfTheShownSatellites) {
  const tGPSSatelliteTrack tracks[kGPSSatelliteCount] = {{5}, {9}, {12}};
  tGPSSatellite channels[kGPSSatelliteCount] = {};
  channels[0] = {1, 1, 0, 5, 40};
  channels[1] = {1, 1, 0, 9, 30};
  channels[2] = {1, 0, 0, 12, 0};
  tSatelliteView view{3, tracks, channels};
  EXPECT_FLOAT_EQ(StrongestFourAverage(view), 17.5f);
  EXPECT_FLOAT_EQ(OverallAverage(view), 35.0f);
  // Five strong ones: the weakest is left out.
  const tGPSSatelliteTrack five[kGPSSatelliteCount] = {{1}, {2}, {3}, {4}, {5}};
  tGPSSatellite strong[kGPSSatelliteCount] = {};
  for (int16_t i = 0; i < 5; ++i) strong[i] = {1, 1, 0, int16_t(i + 1), int16_t(40 + i)};
  EXPECT_FLOAT_EQ(StrongestFourAverage({5, five, strong}), 42.5f);
  // A channel that no shown satellite names offers nothing; none shown: 0.
  EXPECT_FLOAT_EQ(StrongestFourAverage({0, five, strong}), 0.0f);
  EXPECT_FLOAT_EQ(OverallAverage({0, five, strong}), 0.0f);
  EXPECT_EQ(SignalBarHeight(107, 14), -1);
  EXPECT_EQ(SignalBarHeight(107, 15), 0);
  EXPECT_EQ(SignalBarHeight(107, 99), 107);
}

TEST_F(GPSStatusPageTest, TheSkyMessagesTellWhyNoSatelliteIsShown) {
  ResetProductForTest("Quillonex7");
  struct {
    const char* name;
    bool burnIn, serialInput;
    int32_t shown;
    std::string expected;
  } const cases[] = {
      {"burn-in, nothing received", true, false, 5, "GPSBurnintest:\nNot Responding"},
      {"NMEA 0183 input", false, true, 0, "Waiting for NMEA\nGPS serial data"},
      {"the internal receiver, nothing received", false, false, 0, ""},
      {"satellites shown", false, false, 3, ""},
  };
  for (const auto& c : cases) {
    UseInputs(c.burnIn, c.serialInput);
    tRef<tWndGPSStatus> page = Open();
    EXPECT_EQ(std::string(page->SkyMessage(c.shown, false).ToUtf8().Get()), c.expected) << c.name;
  }
  // Once the receiver has sent fix data: searching, and the burn-in test
  // finds it responding.
  tPackageTests::WriteBurnInMode(false);
  GetGPSState().SetAssembledFix(tGPSAssembledFix());
  tRef<tWndGPSStatus> page = Open();
  EXPECT_EQ(std::string(page->SkyMessage(0, false).ToUtf8().Get()), "Searching for\nSatellites");
  // A fix from a receiver that tells no satellites: it searches no more.
  EXPECT_EQ(std::string(page->SkyMessage(0, true).ToUtf8().Get()), "");
  tPackageTests::WriteBurnInMode(true);
  EXPECT_EQ(std::string(page->SkyMessage(4, false).ToUtf8().Get()), "GPSBurnintest:\nResponding");
}

class GPSStatusPageLanguageTest : public GPSStatusPageTest,
                                  public testing::WithParamInterface<tShippedLanguage> {};

// The sky's messages are the language's own, broken into lines where the
// language breaks them, and each line stands within the sky around the
// point the message is centred on; the satellite list's title likewise
// fits its bar.
TEST_P(GPSStatusPageLanguageTest, TheSkyMessagesAndTheSatelliteListTitleAreTheLanguagesAndFit) {
  constexpr int32_t kMessageFont = 7;
  ResetProductForTest("Quillonex7");
  UseShippedLanguage(GetParam());
  const bool english = GetParam().Index <= 1;
  tFitReport report(GetParam());
  auto width = [](int32_t font, const tString& text) {
    tShortPair size{};
    GetTextWidth(font, text, false, size);  // the widest line
    return int32_t(size.first);
  };
  struct tCase {
    const char* name;
    bool burnIn, serialInput, received;
    const char* english;
  };
  const tCase cases[] = {
      {"burn-in, nothing received", true, false, false, "GPSBurnintest:\nNot Responding"},
      {"NMEA 0183 input", false, true, false, "Waiting for NMEA\nGPS serial data"},
      {"fix data received", false, false, true, "Searching for\nSatellites"},
      {"burn-in, fix data received", true, false, true, "GPSBurnintest:\nResponding"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseInputs(c.burnIn, c.serialInput);
    if (c.received) GetGPSState().SetAssembledFix(tGPSAssembledFix());
    tWindowCreationRecord record = Record(kGpsStatusPage);
    record.Language = GetParam().Index;
    tRef<tWndGPSStatus> page = tRef<tWndGPSStatus>::New(record);
    page->HandleCommand(kCommandOpen, 0, 0);
    page->Draw();
    const tString message = page->SkyMessage(0, false);
    const std::string shown = ShownText(message);
    if (english) {
      EXPECT_EQ(shown, c.english);
    } else {
      EXPECT_NE(shown, c.english) << "English";
    }
    EXPECT_NE(shown.find('\n'), std::string::npos) << shown << ": one line";
    const int32_t centre = (page->X + page->Width / 2) / 2;
    const int32_t room = 2 * std::min(centre - page->SkyArea.x1, page->SkyArea.x2 - centre);
    report.Check(std::string("the gps status page: the sky's message, ") + c.name, message,
                 width(kMessageFont, message), room);
  }
  tWindowCreationRecord record = Record(kSatelliteListPage);
  record.Language = GetParam().Index;
  tRef<tWndGPSSatelliteList> list = tRef<tWndGPSSatelliteList>::New(record);
  list->HandleCommand(kCommandOpen, 0, 0);
  if (!english) {
    EXPECT_NE(ShownText(list->Title), "Satellite List") << "English";
  }
  report.Check("the satellite list's title", list->Title, width(list->TitleFont, list->Title),
               list->Width - 13);
}

INSTANTIATE_TEST_SUITE_P(Translations, GPSStatusPageLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

// A receiver that sends position and speed only (no dilutions, no
// satellites) gives a 2D fix and nothing to measure it by: no data, never
// 0. With them the numbers show.
TEST_F(GPSStatusPageTest, AFixWithoutDilutionsOrSatellitesShowsNoData) {
  ResetProductForTest("Quillonex7");
  const std::string noData = GetPhrase(177, 0).Get();
  ScriptFix(36.15, -95.84, 0.0, false, Date(2024, 6, 1, 19, 0, 0));
  {
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().Navigation.Current.Fix.AltitudeValid = 0;
    EventGenerator().Navigation.Dops.HorizontalDilution = 0.0f;
  }
  ScriptSatellites({}, 0);
  tRef<tWndGPSStatus> page = Open();
  for (bool blink : {true, false}) {
    tGPSPageSnapshot snapshot = ReadGPSPageSnapshot();
    snapshot.Blink = blink;
    tString lines[5];
    page->FixSummaryLines(snapshot, lines);
    EXPECT_EQ(Text(lines[0]), "Fix:  2D");
    EXPECT_EQ(Text(lines[1]), "Accuracy:  " + noData) << blink;
    EXPECT_EQ(Text(lines[2]), "HDOP:  " + noData);
    EXPECT_EQ(Text(lines[3]), "Best four:  " + noData);
    EXPECT_EQ(Text(lines[4]), "Average:  " + noData);
  }

  ScriptFix(36.15, -95.84, 10.0, false, Date(2024, 6, 1, 19, 0, 0));
  ScriptSatellites({{5, 45, 30, 40}, {9, 90, 60, 30}});
  tString lines[5];
  page->FixSummaryLines(ReadGPSPageSnapshot(), lines);
  EXPECT_EQ(Text(lines[0]), "Fix:  3D");
  EXPECT_EQ(Text(lines[1]), "Accuracy:  10.0 ft");
  EXPECT_EQ(Text(lines[2]), "HDOP:  1.25");
  EXPECT_EQ(Text(lines[3]), "Best four:  17.50");
  EXPECT_EQ(Text(lines[4]), "Average:  35.00");
}

TEST_F(GPSStatusPageTest, WithoutAnInternalReceiverSilenceMeansNoReception) {
  ResetProductForTest("Velto-7x-ZQM");
  static uint32_t now = 0;
  SetMillisecondSourceForTest([] { return now; });  // now is 0: the readings count from here
  tRef<tWndGPSStatus> page = Open();
  now = 10000;
  EXPECT_EQ(std::string(page->SkyMessage(0, false).ToUtf8().Get()), "");
  now = 10001;
  EXPECT_EQ(std::string(page->SkyMessage(0, false).ToUtf8().Get()), "No GPS reception.\nCheck the antenna.");
  EXPECT_EQ(std::string(page->SkyMessage(2, false).ToUtf8().Get()), "");
  SetMillisecondSourceForTest(nullptr);
}

TEST_F(GPSStatusPageTest, TheThirdAndLaterDownReleasesOpenTheSatelliteList) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> page = Open();
  const std::pair<int32_t, int32_t> list{1, 2017}, initialise{1, 2018};
  Press(*page, kCommandDownPress);
  Press(*page, kCommandDownPress);
  EXPECT_TRUE(Opened().empty());
  EXPECT_EQ(page->ShowSignalValues, 0);
  page->HandleCommand(kCommandDownPress, 0, 0);
  EXPECT_TRUE(Opened().empty()) << "the press does not count";
  page->HandleCommand(kCommandDownPress + 1, 0, 0);
  EXPECT_EQ(Opened(), (std::vector<std::pair<int32_t, int32_t>>{list}));
  EXPECT_EQ(page->ShowSignalValues, 1);
  Press(*page, kCommandDownPress);
  EXPECT_EQ(Opened().size(), 2u);

  // UP counts presses: the third opens the initialise window.
  Inbox.Clear();
  page->HandleCommand(kCommandUpPress, 0, 0);
  page->HandleCommand(kCommandUpPress, 0, 0);
  EXPECT_TRUE(Opened().empty());
  page->HandleCommand(kCommandUpPress, 0, 0);
  EXPECT_EQ(Opened(), (std::vector<std::pair<int32_t, int32_t>>{initialise}));
  // Opening again clears the signal values but not the counts.
  page->HandleCommand(kCommandOpen, 0, 0);
  EXPECT_EQ(page->ShowSignalValues, 0);
  Press(*page, kCommandDownPress);
  EXPECT_EQ(Opened().back(), list);
}

TEST_F(GPSStatusPageTest, ExitClosesThePageButNeverThePane) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> pane = Open(kGpsStatusPane);
  Press(*pane, kCommandExitPress);
  Press(*pane, kCommandExitPress);
  EXPECT_TRUE(Closed().empty());
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 2);

  Inbox.Clear();
  tRef<tWndGPSStatus> page = Open(kGpsStatusPage);
  page->HandleCommand(kCommandExitPress, 0, 0);
  EXPECT_TRUE(Closed().empty());
  page->HandleCommand(kCommandExitPress + 1, 0, 0);
  EXPECT_EQ(Closed(), (std::vector<std::pair<int32_t, int32_t>>{{1, 2048}}));
  EXPECT_EQ(Posted(kMsgGMKeyFlutter), 0);
}

TEST_F(GPSStatusPageTest, WithoutANetworkDeviceThePowerBoxOnlyTogglesOptions68And81) {
  ResetProductForTest("Quillonex7");
  tRef<tWndGPSStatus> page = Open();
  tPackageGPS gps;
  bool on = false;
  gps.ReadOption68(on);
  ASSERT_TRUE(on);
  page->Draw();
  tCheckBox* box = page->PowerSavingBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Ticked, 0) << "no device: the box shows false";

  page->OnControlChanged(tWndGPSStatus::kPowerSavingBox);
  gps.ReadOption68(on);
  EXPECT_FALSE(on);
  int32_t values[kPowerSavingValueCount] = {};
  gps.ReadPowerSavingOptions(values);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[1], 1000);
  EXPECT_EQ(box->Ticked, 0);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);

  page->ShowContextMenu();
  page->OnMenuCommand(1, 0);  // the menu's check line
  gps.ReadOption68(on);
  EXPECT_TRUE(on);
  gps.ReadPowerSavingOptions(values);
  EXPECT_EQ(values[0], 0);
  EXPECT_EQ(values[1], 400);
  EXPECT_EQ(box->Ticked, 1);
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 2);
}

}  // namespace
