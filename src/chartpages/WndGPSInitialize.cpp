/*
 * Shows the navigation state's position and local date and time in editable controls, and reads
 * them back when the window closes. CreateControls has to come before OnOpen, which fills the
 * controls and stores the position format and time style that ReadEntries later parses with, so
 * text is read in the form it was written. Close decides the outcome: unchanged entries just close
 * the window, accepted ones go to RequestReceiverStart, and refused ones open a box whose answer
 * arrives in OnDialogResult.
 */
#include "chartpages/WndGPSInitialize.h"

#include <iterator>

#include "chartpages/GPSPageValues.h"
#include "format/UnitRecords.h"
#include "gps/GPSReceiverStart.h"
#include "graphics/Layout.h"
#include "kernel/Phrase.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/MaskEdit.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int16_t kEditWidth = 200;
constexpr int16_t kEditHeight = 48;
constexpr int16_t kFieldLeft = 10;
constexpr int16_t kFirstRow = 40;
constexpr int16_t kRowPitch = 53;
constexpr int32_t kButtonFont = 7;
constexpr int32_t kMonths = 12;
constexpr int32_t kDays = 31;

constexpr int32_t kInitialiseClosePhrase = 927;
constexpr int32_t kCloseHelpPhrase = 1021;
constexpr int32_t kErrorTitlePhrase = 1444;
constexpr int32_t kRetryPhrase = 1426;
constexpr int32_t kCancelPhrase = 1416;
constexpr int32_t kErrorIcon = 73;
constexpr int32_t kAnswerCancel = 2;

}  // namespace

tWndGPSInitialize::tWndGPSInitialize(const tWindowCreationRecord& record) : tWindow(record) {
  X = Y = 0;
  Width = 800;
  Height = 480;
  Right = 799;
  Bottom = 479;
  UpdateCoversScreen();
  Focusable = 1;
  // Holds no real format until OnOpen stores the one made for the window's language.
  PositionFormat.Kind = -1;
}

// Controls points into this object's own array, which is destroyed before the base destructor
// runs; clearing the pointer and the count leaves the base nothing stale to walk.
tWndGPSInitialize::~tWndGPSInitialize() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndGPSInitialize::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSInitialize>::New(record));
}

// Gives null for an index out of range, a control that was not created or one of another class, so
// callers test the result before use.
tMaskEditControl* tWndGPSInitialize::Edit(int16_t index) const {
  return index >= 0 && index < kControlCount ? dynamic_cast<tMaskEditControl*>(controls_[index].Get())
                                             : nullptr;
}

tDropDownBox* tWndGPSInitialize::List(int16_t index) const {
  return index >= 0 && index < kControlCount ? dynamic_cast<tDropDownBox*>(controls_[index].Get()) : nullptr;
}

void tWndGPSInitialize::CreateControls() {
  const uint32_t size = PackPoint(kEditWidth, kEditHeight);
  // The control's index doubles as its row: kTime is 2 and starts 40 + 2 * 53 = 146 pixels below
  // the window's top, kDay is 5 and starts at 305.
  auto at = [this](int16_t row) { return PackPoint(X + kFieldLeft, Y + kFirstRow + row * kRowPitch); };
  controls_[kLatitude] =
      tRef<tControl>(tRef<tPositionEdit>::New(at(kLatitude), size, Graphics, false, Language));
  tRef<tPositionEdit> longitude = tRef<tPositionEdit>::New(at(kLongitude), size, Graphics, false, Language);
  if (longitude) longitude->SetFormat(1);
  controls_[kLongitude] = tRef<tControl>(longitude);
  controls_[kTime] = tRef<tControl>(tRef<tTimeEdit>::New(at(kTime), size, Graphics, false, Language));
  for (int16_t index : {kYear, kMonth, kDay})
    controls_[index] = tRef<tControl>(tRef<tDropDownBox>::New(at(index), size, Graphics, uint8_t(0)));
  tRect rect;
  GetBottomButtonRect(1, rect, uint16_t(Width), uint16_t(Height));
  // The rectangle's corners are inclusive, hence the + 1 in both sizes.
  tRef<tButton> button = tRef<tButton>::New(
      PackPoint(X + rect.x1, Y + rect.y1), PackPoint(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1), Graphics);
  if (button) {
    button->SetFont(kButtonFont);
    button->SetCaption(tString(GetPhrase(kInitialiseClosePhrase, Language)), false);
    button->SetHelpText(tString(GetPhrase(kCloseHelpPhrase, Language)));
  }
  controls_[kCloseButton] = tRef<tControl>(button);
  // One vertical chain.
  for (int16_t k = 0; k < kControlCount; ++k) {
    // Slot 0 leads to the previous control and slot 1 to the next; the other two stay put. The
    // ends point at themselves, so the first row is {0, 1, 0, 0} and the last {5, 6, 6, 6}.
    navigation_[k][0] = int16_t(k == 0 ? 0 : k - 1);
    navigation_[k][1] = int16_t(k == kControlCount - 1 ? k : k + 1);
    navigation_[k][2] = navigation_[k][3] = k;
  }
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = navigation_;
}

void tWndGPSInitialize::OnOpen() {
  // Position and time come from a single snapshot, so the controls start from one reading.
  const tGPSPageSnapshot snapshot = ReadGPSPageSnapshot();
  const tLatLon position{snapshot.Fix.Latitude, snapshot.Fix.Longitude};
  const tDateTime local = snapshot.LocalTime;

  PositionFormat = MakePositionFormat(Language);
  tString lines[3];
  uint8_t utmNorth = 0;
  FormatPosition(PositionFormat, position, lines[0], lines[1], lines[2], utmNorth, 0x30,
                 kSelectedPositionFormat);
  // kLatitude and kLongitude are 0 and 1, so one index picks both the control and its line of
  // text; the third line is not shown.
  for (int16_t index : {kLatitude, kLongitude})
    if (tMaskEditControl* edit = Edit(index)) {
      edit->SetHemisphereAndFormat(Language);
      edit->SetFormatGroup(PositionFormat.Kind);
      edit->SetText(lines[index], true);
    }

  LoadDateTimeOptions(TimeStyle, DateOrder);
  tDropDownBox *year = List(kYear), *month = List(kMonth), *day = List(kDay);
  if (month)
    for (int32_t i = 0; i < kMonths; ++i) month->AddItem(tString(PhraseOfChoice239(i)), tString());
  if (year)
    for (int32_t i = 0; i < kYears; ++i) year->AddItem(tString(kFirstYear + i, false), tString());
  if (day)
    for (int32_t i = 1; i <= kDays; ++i) day->AddItem(tString(i, false), tString());
  // Rows count from 0 while months and days count from 1: 17 March 2024 selects rows 2, 16 and 24.
  // ReadEntries undoes the same shifts.
  if (month) month->SelectItem(int16_t(local.Month - 1));
  if (day) day->SelectItem(int16_t(local.Day - 1));
  // A year past the list's end, 2065 or later, selects row 0, the year 2000.
  if (year) year->SelectItem(int16_t(local.Year < kFirstYear + kYears ? local.Year - kFirstYear : 0));

  if (tMaskEditControl* time = Edit(kTime)) {
    time->UseFormatSet(TimeStyle);
    time->SetText(local.FormatTimeOfDay(TimeStyle, MakeUnit('0'), true), true);
  }
}

// The position is checked first, so it is the one reported when both it and the time are bad. The
// outputs may be partly filled on a refusal; use them only with kAccepted.
tWndGPSInitialize::eRefusal tWndGPSInitialize::ReadEntries(tLatLon& position, tDateTime& local) const {
  tMaskEditControl *latitude = Edit(kLatitude), *longitude = Edit(kLongitude), *time = Edit(kTime);
  tDropDownBox *year = List(kYear), *month = List(kMonth), *day = List(kDay);
  if (!latitude || !longitude || !time || !year || !month || !day) return kBadPosition;
  if (ParsePosition(PositionFormat, position, latitude->GetText(), longitude->GetText(), tString(), 1) !=
      kParsedPosition)
    return kBadPosition;
  local = tDateTime();
  // The date fields are written after this, so whatever the parse leaves in them is replaced by
  // the lists' values.
  if (!local.ParseTime(time->GetText(), TimeStyle)) return kBadTime;
  local.Year = int16_t(kFirstYear + year->GetSelectedIndex());
  local.Month = int16_t(1 + month->GetSelectedIndex());
  local.Day = int16_t(1 + day->GetSelectedIndex());
  // The day list offers 31 days in every month: a day the month does not
  // have is refused like a time that cannot be read.
  if (local.Month < 1 || local.Month > kMonths || local.Day < 1 ||
      local.Day > DaysInMonth(local.Month, local.Year))
    return kBadTime;
  return kAccepted;
}

// A refusal returns without reaching the base class's Close, so the window stays open, and Changed
// stays set, so the next attempt checks the entries again.
void tWndGPSInitialize::Close() {
  if (!Changed) {
    tWindow::Close();
    return;
  }
  tReceiverStart start;
  const eRefusal refusal = ReadEntries(start.Position, start.LocalTime);
  if (refusal != kAccepted) {
    Refuse(refusal);
    return;
  }
  RequestReceiverStart(start);
  tWindow::Close();
}

// The refusal's value is itself the phrase number of the message, so a new refusal needs a value
// that names a phrase.
void tWndGPSInitialize::Refuse(eRefusal refusal) {
  LastRefusal = refusal;
  const tString buttons[kPopupButtonSlots] = {tString(GetPhrase(kRetryPhrase, Language)),
                                              tString(GetPhrase(kCancelPhrase, Language)), tString(),
                                              tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, tString(GetPhrase(kErrorTitlePhrase, Language)),
                               tString(GetPhrase(int32_t(refusal), Language)), kErrorIcon, 0, true,
                               int16_t(1), buttons, false, false, helps);
}

void tWndGPSInitialize::OnDialogResult(int32_t result) {
  // Calls the base class directly: this class's Close would check the same entries and refuse them
  // again. With another answer the window stays as it is.
  if (result == kAnswerCancel) tWindow::Close();
}

void tWndGPSInitialize::OnControlSelected(int32_t index) {
  // Goes through the window's own Close, so the button gets the same checks as other ways of
  // closing.
  if (index == kCloseButton) Close();
}
