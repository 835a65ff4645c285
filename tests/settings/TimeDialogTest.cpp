// The time settings dialog: the offset it starts with (set by hand, from a
// fix's longitude, or 0), the slider's local time in either format, and
// what Accept and Cancel store, also after the dialog stood open a while,
// and the date format lines against the orders they store and, in every
// shipped language, against the room of their list.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "SettingsDialogFixture.h"
#include "format/UnitRecords.h"
#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "kernel/Serialize.h"
#include "settings/ClockOffset.h"
#include "settings/WndGPSTimeSettings.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "support/Translations.h"
#include "windows/DropDown.h"
#include "windows/Slider.h"

namespace {

// 2024-06-01 10:00:00 UTC.
constexpr int32_t kClock = 770551200;

class TimeDialogTest : public SettingsDialogTest {
public:
  void SetUp() override {
    SettingsDialogTest::SetUp();
    GetGPSState().JumpClock(kClock);
    SaveDateTimeOptions(0, 0);  // 24-hour clock
  }
  tRef<tWndGPSTimeSettings> Open() { return OpenDialog<tWndGPSTimeSettings>(kTimeSettingsWindow); }
  static void StoreOffset(int32_t offset) {
    tPackedOptions record;
    record.WriteInt32(offset).WriteBool(false);
    int32_t id = kLocalTimeOffsetRecord;
    tInterfaceDataStorage().WriteObject(id, 0, record);
    // As the next start finds it: a clock set by hand.
    GetGPSState().LoadClockSettings();
  }
  static bool ReadOffset(int32_t& offset) {
    tPackedOptions record;
    int32_t id = kLocalTimeOffsetRecord;
    return tInterfaceDataStorage().ReadObject(id, 0, record) == 0 && ReadStoredClockOffset(record, offset);
  }
  static void Fix(double longitude, bool simulated = false) {
    ScriptFix(50.0, longitude, 10.0, false, Date(2024, 6, 1, 10, 0, 0));
    tLockScope lock(EventGenerator().Lock);
    EventGenerator().Navigation.Current.Fix.Simulated = simulated ? 1 : 0;
  }
  static int16_t SliderOf(const tWndGPSTimeSettings& window) { return window.Slider()->GetValue(); }
};

TEST_F(TimeDialogTest, WithoutAClockSetByHandOrAFixTheOffsetIsZero) {
  tRef<tWndGPSTimeSettings> window = Open();
  ASSERT_TRUE(window);
  EXPECT_EQ(SliderOf(*window), 52);
  EXPECT_EQ(Text(window->Slider()->Caption), "10:00");
  EXPECT_EQ(window->Focus, tWndGPSTimeSettings::kAcceptButton);
  EXPECT_EQ((std::vector<int>{window->X, window->Y, window->Width, window->Height}),
            (std::vector<int>{235, 314, 330, 166}));
}

TEST_F(TimeDialogTest, AValidFixGivesTheTimeZoneOfItsLongitude) {
  const struct {
    double Longitude;
    int32_t Hours;
  } zones[] = {{7.5, 0}, {7.6, 1}, {-7.5, 0}, {-22.6, -2}, {179.9, 12}, {-180.0, -12}};
  for (const auto& zone : zones) {
    SCOPED_TRACE(zone.Longitude);
    Fix(zone.Longitude);
    tRef<tWndGPSTimeSettings> window = Open();
    EXPECT_EQ(SliderOf(*window), 52 + zone.Hours * 4);
  }
  // A simulated fix tells nothing of the place.
  Fix(30.0, true);
  EXPECT_EQ(SliderOf(*Open()), 52);
}

TEST_F(TimeDialogTest, AnOffsetSetByHandWinsWhenItLiesWithinThirteenHours) {
  Fix(-22.6);
  const struct {
    int32_t Stored;
    int16_t Slider;
  } offsets[] = {{46800, 104}, {-46800, 0}, {3600, 56}, {-1800, 50}, {46801, 44}, {-46801, 44}};
  for (const auto& offset : offsets) {
    SCOPED_TRACE(offset.Stored);
    StoreOffset(offset.Stored);
    EXPECT_EQ(SliderOf(*Open()), offset.Slider);  // 44: the longitude's -2 hours
  }
}

TEST_F(TimeDialogTest, TheSliderShowsTheLocalTimeInTheChosenFormat) {
  tRef<tWndGPSTimeSettings> window = Open();
  const struct {
    int16_t Value;
    const char* Shown;
  } ends[] = {{0, "21:00"}, {104, "23:00"}, {53, "10:15"}};
  window->FocusControl(tWndGPSTimeSettings::kOffsetSlider);
  for (const auto& end : ends) {
    window->Slider()->SetValue(end.Value);
    window->OnControlChanged(tWndGPSTimeSettings::kOffsetSlider);
    EXPECT_EQ(Text(window->Slider()->Caption), end.Shown);
  }
  window->List(tWndGPSTimeSettings::kTimeFormatList)->SelectItem(0);  // 12 hours
  window->OnControlChanged(tWndGPSTimeSettings::kTimeFormatList);
  EXPECT_EQ(window->TimeFormat, 1);
  EXPECT_EQ(Text(window->Slider()->Caption).substr(0, 5), "10:15");
  EXPECT_NE(Text(window->Slider()->Caption).find("AM"), std::string::npos) << Text(window->Slider()->Caption);
}

// The 12-hour clock names the day's halves in the unit's language; English
// keeps AM and PM.
TEST_F(TimeDialogTest, TheTwelveHourClockNamesTheDayHalfInTheLanguage) {
  struct {
    const char* language;
    int32_t index;
    int16_t slider;  // 10:00 UTC moved by the slider's quarter hours
    const char* shown;
  } const cases[] = {
      {"English", 0, 52, "10:00 AM"},          {"English", 0, 60, "12:00 PM"},
      {"Greek", 21, 52, "10:00 \u03c0\u03bc"}, {"Greek", 21, 64, "01:00 \u03bc\u03bc"},
      {"Spanish", 3, 60, "12:00 pm"},
  };
  SaveDateTimeOptions(1, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.shown);
    UseShippedLanguage({c.index, c.language});
    DialogLanguage = c.index;
    tRef<tWndGPSTimeSettings> window = Open();
    window->Slider()->SetValue(c.slider);
    window->OnControlChanged(tWndGPSTimeSettings::kOffsetSlider);
    EXPECT_EQ(ShownText(window->Slider()->Caption), c.shown);
  }
}

TEST_F(TimeDialogTest, CancelStoresNothing) {
  tRef<tWndGPSTimeSettings> window = Open();
  window->List(tWndGPSTimeSettings::kTimeFormatList)->SelectItem(0);
  window->OnControlChanged(tWndGPSTimeSettings::kTimeFormatList);
  window->Slider()->SetValue(60);
  window->OnControlChanged(tWndGPSTimeSettings::kOffsetSlider);
  window->FocusControl(tWndGPSTimeSettings::kCancelButton);
  Key(*window, kCommandEnterPress);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
  int32_t time = -1, date = -1;
  LoadDateTimeOptions(time, date);
  EXPECT_EQ(time, 0);
  uint8_t manual = 0;
  EXPECT_EQ(tPackageGPS().GetManualClockFlag(manual), 0);
}

TEST_F(TimeDialogTest, AcceptStoresTheChosenOffsetEvenAfterTheDialogStoodOpen) {
  tRef<tWndGPSTimeSettings> window = Open();
  window->Slider()->SetValue(60);  // +2 hours
  window->OnControlChanged(tWndGPSTimeSettings::kOffsetSlider);
  window->List(tWndGPSTimeSettings::kDateFormatList)->SelectItem(1);
  // Ten minutes pass before the user accepts.
  GetGPSState().JumpClock(kClock + 600);
  Key(*window, kCommandEnterPress);
  int32_t offset = 0;
  ASSERT_TRUE(ReadOffset(offset));
  EXPECT_EQ(offset, 7200);
  EXPECT_EQ(GetGPSState().GetUtcOffset(), 7200);
  uint8_t manual = 0;
  EXPECT_EQ(tPackageGPS().GetManualClockFlag(manual), 1);
  int32_t time = -1, date = -1;
  LoadDateTimeOptions(time, date);
  EXPECT_EQ(date, 1);
  EXPECT_TRUE(Committed(18));
  EXPECT_EQ(Posted(kMsgGMOptionsChanged), 1);
  EXPECT_EQ(Posted(kMsgGMCloseWindow), 1);
  // Opened again, the dialog stands where it was left.
  EXPECT_EQ(SliderOf(*Open()), 60);
}

// Each date format the list names is the order the unit writes dates in
// once it is accepted: the fields the line names, in their order, are
// those of a date that tells day and month apart (14 December 2026).
TEST_F(TimeDialogTest, EachDateFormatLineNamesTheOrderItStores) {
  tDateTime day;
  day.FromSeconds(850521600);  // 2026-12-14 00:00:00
  ASSERT_EQ(day.Day, 14);
  const std::map<std::string, std::string> fields{{"DD", "14"}, {"MM", "12"}, {"YYYY", "2026"}};
  for (int16_t line = 0; line < 2; ++line) {
    tRef<tWndGPSTimeSettings> window = Open();
    tDropDownBox* list = window->List(tWndGPSTimeSettings::kDateFormatList);
    ASSERT_EQ(list->GetItemCount(), 2);
    list->SelectItem(line);
    const std::string label = Text(list->GetSelectedText());
    SCOPED_TRACE(label);
    std::string expected;
    for (size_t start = 0; start <= label.size();) {
      const size_t slash = std::min(label.find('/', start), label.size());
      const auto field = fields.find(label.substr(start, slash - start));
      ASSERT_NE(field, fields.end());
      expected += (expected.empty() ? "" : "/") + field->second;
      start = slash + 1;
    }
    window->FocusControl(tWndGPSTimeSettings::kAcceptButton);
    Key(*window, kCommandEnterPress);
    int32_t time = -1, order = -1;
    LoadDateTimeOptions(time, order);
    EXPECT_EQ(order, line);
    EXPECT_EQ(Text(day.FormatDate(order, true)), expected);
  }
}

class TimeDialogLanguageTest : public TimeDialogTest, public testing::WithParamInterface<tShippedLanguage> {};

// Both lists show each of their lines whole in the closed box, left of the
// arrow, beside captions that are shown whole too, in every language: each
// text is measured in the font it is drawn in against the room the control
// draws it in (a Greek date caption once fitted the caption column but not
// the part of it the box leaves, and ended in an ellipsis).
TEST_P(TimeDialogLanguageTest, EveryLineOfBothListsFitsBesideItsCaption) {
  UseShippedLanguage(GetParam());
  DialogLanguage = GetParam().Index;
  tRef<tWndGPSTimeSettings> window = Open();
  tFitReport report(GetParam());
  auto width = [&](int32_t font, const tString& text) {
    tShortPair size;
    Graphics->GetTextWidth(font, text, false, size);
    return int32_t(size.first);
  };
  for (int16_t index : {tWndGPSTimeSettings::kTimeFormatList, tWndGPSTimeSettings::kDateFormatList}) {
    const tDropDownBox* list = window->List(index);
    ASSERT_GT(list->GetItemCount(), 1);
    for (int16_t i = 0; i < list->GetItemCount(); ++i) {
      const tString line = list->List.GetItemText(i);
      report.Check("time dialog: a line of the list \"" + ShownText(list->Caption) + "\"", line,
                   width(list->ListFont, line), list->ValueRoom());
    }
    report.Check("time dialog: a list's caption", list->Caption, width(list->FontId, list->Caption),
                 list->CaptionRoom());
  }
  const tSlider* slider = window->Slider();
  report.Check("time dialog: the offset slider's label", slider->Label, width(slider->FontId, slider->Label),
               slider->LabelRoom());
}

INSTANTIATE_TEST_SUITE_P(Translations, TimeDialogLanguageTest, testing::ValuesIn(ShippedLanguages()),
                         ShippedLanguageName);

TEST(ClockOffsetTest, SliderValuesAndOffsets) {
  EXPECT_EQ(SliderOffsetSeconds(0), -46800);
  EXPECT_EQ(SliderOffsetSeconds(104), 46800);
  EXPECT_EQ(OffsetSliderValue(0), 52);
  EXPECT_EQ(OffsetSliderValue(899), 52);  // cut toward zero
  EXPECT_EQ(OffsetSliderValue(-46800), 0);
}

TEST(ClockOffsetTest, AShortOrOutOfRangeRecordIsNotTaken) {
  const struct {
    std::vector<uint8_t> Bytes;
    bool Taken;
    int32_t Offset;
  } records[] = {
      {{0x10, 0x0E, 0, 0, 1}, true, 3600},  // 3600, flag
      {{0x10, 0x0E, 0, 0}, false, 0},       // no flag byte
      {{0xD0, 0xB6, 0, 0, 0}, true, 46800},
      {{0xD1, 0xB6, 0, 0, 0}, false, 0},  // 46801
      {{0x30, 0x49, 0xFF, 0xFF, 0}, true, -46800},
      {{0xF0, 0x49, 0x02, 0, 0}, false, 0},  // 150000
      {{}, false, 0},
  };
  for (const auto& r : records) {
    tPackedOptions record;
    ASSERT_TRUE(record.SetContents(r.Bytes.data(), int32_t(r.Bytes.size())));
    int32_t offset = 0;
    EXPECT_EQ(ReadStoredClockOffset(record, offset), r.Taken);
    EXPECT_EQ(offset, r.Offset);
  }
}

}  // namespace
