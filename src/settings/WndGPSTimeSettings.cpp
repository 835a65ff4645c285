/*
 * Lets the user choose a local time offset, a 12- or 24-hour format and a date order. The
 * constructor sizes the dialog and loads the formats; CreateControls then builds the controls from
 * the bottom upwards. Moving the slider or changing the time format runs OnControlChanged, which
 * shows the clock plus the chosen offset. Accept adds the offset to a fresh clock reading, hands
 * that to the GPS package and saves the formats, while the cancel button only closes.
 */
#include "settings/WndGPSTimeSettings.h"

#include "events/EventGenerator.h"
#include "format/UnitRecords.h"
#include "gps/GPSState.h"
#include "gps/PackageGPS.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Serialize.h"
#include "settings/ClockOffset.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Slider.h"

namespace {

constexpr int16_t kTimeX = 235, kTimeWidth = 330;
constexpr int16_t kTimeScreenBottom = 480;
constexpr int16_t kTimeRowHeight = 24, kTimeGap = 5, kTimeMargin = 5;
constexpr int32_t kTimeHalfWidthPercent = 50;
constexpr int32_t kTimeDateTimeRecord = 18;
// The event the dialog listens for: the blink phase, about once a second.
constexpr int32_t kTimeInterest[] = {1};

constexpr int32_t kTimeTitlePhrase = 762;
constexpr int32_t kTimeAcceptPhrase = 721, kTimeAcceptHelpPhrase = 697;
constexpr int32_t kTimeCancelPhrase = 1416, kTimeCancelHelpPhrase = 689;
constexpr int32_t kTimeDateFormatPhrase = 703, kTimeDateFormatHelpPhrase = 941;
constexpr int32_t kTimeFirstDateOrderPhrase = 35, kTimeSecondDateOrderPhrase = 36;
constexpr int32_t kTimeFormatPhrase = 704, kTimeFormatHelpPhrase = 1101;
constexpr int32_t kTimeHourPhrase = 1249;
constexpr int32_t kTimeOffsetPhrase = 983, kTimeOffsetHelpPhrase = 707;

// The stored values run against the order of the list's rows: row 0 is 12 hours, stored as 1, and
// row 1 is 24 hours, stored as 0. DateFormat needs no such translation, as its value is the row
// itself.
constexpr int32_t kTimeTwelveHours = 1, kTimeTwentyFourHours = 0;

tDateTime TimeFromSeconds(int32_t seconds) {
  tDateTime t;
  t.FromSeconds(seconds);
  return t;
}

}  // namespace

tWndGPSTimeSettings::tWndGPSTimeSettings(const tWindowCreationRecord& record) : tSettingsDialog(record) {
  const int16_t height = ComputeWindowHeight(true, 0, 3, 0);
  // The top is worked out from the height, so the lower edge stays at 480 however tall the dialog
  // comes out: a height of 150 gives a top of 330.
  PlaceDialog(*this, kTimeX, int16_t(kTimeScreenBottom - height), kTimeWidth, height);
  InterestList = kTimeInterest;
  InterestCount = 1;
  Focus = kAcceptButton;
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  LoadDateTimeOptions(TimeFormat, DateFormat);
  Opened = Shown = ClockNow();
}

tWndGPSTimeSettings::~tWndGPSTimeSettings() {
  // The member array is destroyed before the base class's destructor runs, so the controls are
  // released here and the base is left no pointer or count that leads into it.
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndGPSTimeSettings::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSTimeSettings>::New(record));
}

// The GPS package's clock, which the event generator's date copies once a
// second: reading it here gives the moment itself.
tDateTime tWndGPSTimeSettings::ClockNow() {
  tGPSState& gps = GetGPSState();
  return TimeFromSeconds(gps.ClockSeconds() + gps.GetDstOffset());
}

int32_t tWndGPSTimeSettings::InitialOffsetSeconds() {
  uint8_t manual = 0;
  if (tPackageGPS().GetManualClockFlag(manual)) {
    tPackedOptions record;
    int32_t id = kLocalTimeOffsetRecord;
    int32_t offset = 0;
    // A failed read or a record that does not decode is no error here: the code goes on to the fix
    // below.
    if (tInterfaceDataStorage().ReadObject(id, 0, record) == 0 && ReadStoredClockOffset(record, offset))
      return offset;
  }
  tGPSFix fix;
  {
    tEventGenerator& generator = EventGenerator();
    // The fix is copied out under the generator's lock, which ends with this block, so the time
    // zone is worked out without holding it.
    tLockScope lock(generator.Lock);
    fix = generator.Navigation.Current.Fix;
  }
  // A simulated fix says nothing of where the unit is.
  if (fix.PositionValid != 0 && fix.Simulated == 0) return LongitudeTimeZoneSeconds(fix.Longitude);
  return 0;
}

tSlider* tWndGPSTimeSettings::Slider() const {
  return dynamic_cast<tSlider*>(controls_[kOffsetSlider].Get());
}

tDropDownBox* tWndGPSTimeSettings::List(int16_t index) const {
  return index == kTimeFormatList || index == kDateFormatList
             ? dynamic_cast<tDropDownBox*>(controls_[index].Get())
             : nullptr;
}

void tWndGPSTimeSettings::CreateControls() {
  // Returns the button's top edge, known even when the button could not be made, because the rows
  // above are placed from it.
  auto button = [&](int16_t index, int32_t column, int32_t caption, int32_t help) {
    tRect rect;
    GetBottomButtonRect(uint32_t(column), rect, uint16_t(Width), uint16_t(Height));
    tRef<tButton> made =
        tRef<tButton>::New(PackPoint(X + rect.x1, Y + rect.y1),
                           PackPoint(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1), Graphics);
    if (made) {
      SetControlText(*made, SettingsPhrase(caption, Language));
      made->SetHelpText(SettingsPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(made);
    return int16_t(Y + rect.y1);
  };
  const int16_t buttonTop = button(kAcceptButton, 0, kTimeAcceptPhrase, kTimeAcceptHelpPhrase);
  button(kCancelButton, 1, kTimeCancelPhrase, kTimeCancelHelpPhrase);

  const int16_t left = int16_t(X + kTimeMargin), width = int16_t(Width - 2 * kTimeMargin);
  auto list = [&](int16_t index, int16_t top, int32_t caption, int32_t help) {
    tRef<tDropDownBox> made =
        tRef<tDropDownBox>::New(PackPoint(left, top), PackPoint(width, kTimeRowHeight), Graphics, uint8_t(0));
    if (made) {
      made->SetCaptionWidthPercent(kTimeHalfWidthPercent);
      SetControlText(*made, SettingsPhrase(caption, Language));
      made->SetHelpText(SettingsPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(made);
    return made.Get();
  };
  // Each row stands 5 + 24 = 29 pixels above the one below: with the buttons at 440, the date list
  // is at 411, the time format list at 382 and the slider at 353.
  const int16_t dateTop = int16_t(buttonTop - kTimeGap - kTimeRowHeight);
  if (tDropDownBox* date = list(kDateFormatList, dateTop, kTimeDateFormatPhrase, kTimeDateFormatHelpPhrase)) {
    date->AddItem(SettingsPhrase(kTimeFirstDateOrderPhrase, Language), tString());
    date->AddItem(SettingsPhrase(kTimeSecondDateOrderPhrase, Language), tString());
    if (DateFormat == 0 || DateFormat == 1) date->SelectItem(int16_t(DateFormat));
  }
  const int16_t timeTop = int16_t(dateTop - kTimeGap - kTimeRowHeight);
  if (tDropDownBox* time = list(kTimeFormatList, timeTop, kTimeFormatPhrase, kTimeFormatHelpPhrase)) {
    const tString hour = SettingsPhrase(kTimeHourPhrase, Language);
    time->AddItem(tString("12 ") + hour, tString());
    time->AddItem(tString("24 ") + hour, tString());
    if (TimeFormat == kTimeTwelveHours) time->SelectItem(0);
    if (TimeFormat == kTimeTwentyFourHours) time->SelectItem(1);
  }
  tRef<tSlider> slider = tRef<tSlider>::New(
      PackPoint(left, timeTop - kTimeGap - kTimeRowHeight), PackPoint(width, kTimeRowHeight), Graphics,
      SettingsPhrase(kTimeOffsetPhrase, Language), int16_t(width / 2 - 1));
  if (slider) {
    slider->SetFont(StandardControlFont());
    slider->SetRange(kOffsetSliderLowest, kOffsetSliderHighest);
    slider->SetDivisions(1);
    slider->SetHelpText(SettingsPhrase(kTimeOffsetHelpPhrase, Language));
    slider->SetValue(OffsetSliderValue(InitialOffsetSeconds()));
  }
  controls_[kOffsetSlider] = tRef<tControl>(slider);
  // Called directly to write the slider's first caption. The slider must already be in its slot,
  // because the handler looks it up there.
  OnControlChanged(kOffsetSlider);

  // The neighbours are given as up, down, left, right. Down runs from the slider through both
  // lists, accept and cancel, then back to the slider. The slider and the lists name themselves to
  // the left and right, so those keys do not leave them.
  SetControlNeighbours(kOffsetSlider, kCancelButton, kTimeFormatList, kOffsetSlider, kOffsetSlider);
  SetControlNeighbours(kTimeFormatList, kOffsetSlider, kDateFormatList, kTimeFormatList, kTimeFormatList);
  SetControlNeighbours(kDateFormatList, kTimeFormatList, kAcceptButton, kDateFormatList, kDateFormatList);
  SetControlNeighbours(kAcceptButton, kDateFormatList, kCancelButton, kCancelButton, kCancelButton);
  SetControlNeighbours(kCancelButton, kDateFormatList, kOffsetSlider, kAcceptButton, kAcceptButton);
}

void tWndGPSTimeSettings::OnOpen() { Title = SettingsPhrase(kTimeTitlePhrase, Language); }

void tWndGPSTimeSettings::OnControlChanged(int32_t index) {
  // A new time format changes how the time is written, so the caption is made again. A change of
  // date format returns below, since Accept reads that list itself.
  if (index == kTimeFormatList) {
    const tDropDownBox* time = List(kTimeFormatList);
    TimeFormat = time && time->GetSelectedIndex() == 1 ? kTimeTwentyFourHours : kTimeTwelveHours;
  } else if (index != kOffsetSlider) {
    return;
  }
  tSlider* slider = Slider();
  if (!slider) return;
  // Adding in seconds carries the date along: 22:30 with an offset of 2 hours (7200 seconds)
  // becomes 00:30 of the next day.
  Shown = TimeFromSeconds(ClockNow().ToSeconds() + SliderOffsetSeconds(slider->GetValue()));
  slider->SetCaption(Shown.FormatTimeOfDay(TimeFormat, MakeUnit('0'), false), false);
}

void tWndGPSTimeSettings::OnControlSelected(int32_t index) {
  if (index == kAcceptButton) Accept();
  if (index == kCancelButton) Close();
}

// The local time is taken now, not when the slider last moved: the clock
// has gone on since, and the GPS package keeps the difference between the
// time handed to it and its clock as the offset.
void tWndGPSTimeSettings::Accept() {
  if (const tDropDownBox* date = List(kDateFormatList)) {
    // An index outside the two rows leaves DateFormat as it was loaded.
    const int16_t chosen = date->GetSelectedIndex();
    if (chosen == 0 || chosen == 1) DateFormat = chosen;
  }
  if (const tSlider* slider = Slider())
    tPackageGPS().SetClock(TimeFromSeconds(ClockNow().ToSeconds() + SliderOffsetSeconds(slider->GetValue())));
  // TimeFormat is already current from OnControlChanged. The record is saved and committed before
  // the group manager is told of the change.
  SaveDateTimeOptions(TimeFormat, DateFormat);
  CommitSettingsObject(kTimeDateTimeRecord);
  tInterfaceGroupManager().OptionsChanged();
  Close();
}
