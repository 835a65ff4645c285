/*
 * Runs a dialog that shows one alarm distance twice: in whole feet, yards or metres on the left
 * and as a decimal of a larger unit on the right. OnOpen loads the distance and the user's units,
 * fills both edits and keeps the limits. An up or down key then changes the edit in use and
 * rewrites the other from it, while left and right carry the cursor across both like one field.
 * Accept checks the pair against a limit of about 1000 feet and stores the right-hand value in
 * nautical miles. Derived dialogs pick the alarm through Distance.
 */
#include "settings/SmallAndLargeDistanceInput.h"

#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/Units.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

namespace {

constexpr int16_t kDistanceHelpX = 275, kDistanceHelpY = 135, kDistanceHelpWidth = 250,
                  kDistanceHelpHeight = 200;
constexpr int16_t kDistanceEditY = 340, kDistanceEditWidth = 124, kDistanceEditHeight = 30;
constexpr int16_t kSmallEditX = 275, kLargeEditX = 401;
constexpr int32_t kDistanceEditingPhrase = 1045;
constexpr int32_t kSmallTooLargePhrase = 46, kLargeTooLargePhrase = 1261, kLargestAllowedPhrase = 47;
constexpr int32_t kDistanceMessageIcon = 71;
// The large edit's digits after "0.".
constexpr int16_t kLargeFirstDigit = 2;
constexpr int32_t kLargeDecimals = 4;

// By the distance selector: the limit of 1000 feet in that unit and the
// largest value its four digits may take.
struct tLargeLimit {
  float Threshold;
  int32_t DigitLimit;
};
// In selector order: 1000 feet is 1000 / 5280 = 0.1894 statute miles, 0.1646 nautical miles or
// 0.3048 kilometres. The first row stops the digits at 1894, read as 0.1894. The other rows let
// them run to 9999, so a value over the threshold is caught later, by SyncSmallFromLarge and
// Accept.
constexpr tLargeLimit kLargeLimits[3] = {
    {0.1894f, 1894}, {0.1646f, 9999}, {static_cast<float>(kMetresPerFoot), 9999}};

// By the short-distance selector.
struct tSmallLimit {
  uint16_t Digits;
  int16_t Max;
  int32_t FirstLimit;
};
// The same 1000 feet in whole short units: 1000 feet, 333 yards (from 333.3) and 304 metres (from
// 304.8). Cutting down keeps the largest entry within the large edit's threshold.
constexpr tSmallLimit kSmallLimits[3] = {{4, 1000, 9}, {3, 333, 3}, {3, 304, 3}};

tNavigationAlarmSettings LoadAlarms() {
  tNavigationAlarmSettings record;
  tPackageEventGenerator().LoadNavigationAlarms(record);
  return record;
}

tUnitOptions LoadUnits() {
  tUnitOptions units;
  LoadUnitOptions(units);
  return units;
}

// Dashes stand for a value the edit cannot show; a single one anywhere in the text counts.
bool IsDashed(const tMaskEditControl& edit) { return edit.GetText().FindString(tString("-"), 0) >= 0; }

void ReplaceAll(tMaskEditControl& edit, char from, char to) {
  tString text = edit.GetText();
  text.ReplaceUnit(MakeUnit(uint16_t(from)), MakeUnit(uint16_t(to)));
  edit.SetText(text, true);
}

tString Dashes(int32_t count) {
  tString text;
  for (int32_t i = 0; i < count; ++i) text.AppendChar('-');
  return text;
}

}  // namespace

// Indexed by the distance selector, so the rows must keep the order of kLargeLimits. A factor is
// units per nautical mile: a stored distance is multiplied by it to be shown and divided by it to
// be stored.
const tDistanceEntryUnit tSmallAndLargeDistanceInput::kLargeUnits[3] = {
    {146, kUnitsPerNauticalMile[0]}, {1323, kUnitsPerNauticalMile[1]}, {147, kUnitsPerNauticalMile[2]}};
// Indexed by the short-distance selector, in the same order as kSmallLimits.
const tDistanceEntryUnit tSmallAndLargeDistanceInput::kSmallUnits[3] = {
    {300, kUnitsPerNauticalMile[3]}, {1260, kUnitsPerNauticalMile[4]}, {116, kUnitsPerNauticalMile[5]}};

// Returns a reference into the caller's record, so one override serves both reading and, in
// StoreLargeUnitValue, writing. The reference must not outlive that record.
double& tWndArrivalRadiusInput::Distance(tNavigationAlarmSettings& record) const {
  return record.ArrivalRadius;
}
double& tWndOffCourseInput::Distance(tNavigationAlarmSettings& record) const { return record.OffCourseLimit; }
double& tWndAnchorRadiusInput::Distance(tNavigationAlarmSettings& record) const {
  return record.AnchorRadius;
}

tSmallAndLargeDistanceInput::tSmallAndLargeDistanceInput(tWindow* parent, const tInt32Pair& id)
    : tEntryDialog(parent, id, kX, kY, kWidth, kHeight) {
  // Reading writes the records' defaults when they are missing.
  LoadUnits();
  LoadAlarms();
}

// A distance selector outside the table reads as nautical miles, the unit
// the alarms are kept in.
int32_t tSmallAndLargeDistanceInput::LargeSelector(int32_t selector) {
  return selector >= 0 && selector <= 2 ? selector : 1;
}

// A short-distance selector outside the table reads as feet, so that the
// dialog always has its two edits for the keys to act on.
int32_t tSmallAndLargeDistanceInput::SmallSelector(int32_t selector) {
  return selector >= 0 && selector <= 2 ? selector : 0;
}

double tSmallAndLargeDistanceInput::GetSmallUnitValue() const {
  tNavigationAlarmSettings record = LoadAlarms();
  // For example, 0.1 nautical miles stored gives about 608 feet.
  return Distance(record) * kSmallUnits[SmallSelector(LoadUnits().S[kShortDistanceSelector])].Factor;
}

double tSmallAndLargeDistanceInput::GetLargeUnitValue() const {
  tNavigationAlarmSettings record = LoadAlarms();
  return Distance(record) * kLargeUnits[LargeSelector(LoadUnits().S[kDistanceSelector])].Factor;
}

void tSmallAndLargeDistanceInput::StoreLargeUnitValue(float value) const {
  const tUnitOptions units = LoadUnits();
  // The record is loaded afresh and one field replaced, so the other alarm settings are saved back
  // as they were.
  tNavigationAlarmSettings record = LoadAlarms();
  Distance(record) = double(value) / kLargeUnits[LargeSelector(units.S[kDistanceSelector])].Factor;
  tPackageEventGenerator().SaveNavigationAlarms(record);
}

// Null until OnOpen has made the edits, which is why the key handlers test the result first.
tNumberEdit* tSmallAndLargeDistanceInput::SmallEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kSmallEdit].Get());
}

tNumberEdit* tSmallAndLargeDistanceInput::LargeEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kLargeEdit].Get());
}

void tSmallAndLargeDistanceInput::OnOpen() {
  Title = Phrase(GetTitlePhrase());
  const tUnitOptions units = LoadUnits();
  CreateHelpText(kDistanceHelpX, kDistanceHelpY, kDistanceHelpWidth, kDistanceHelpHeight);
  const double small = GetSmallUnitValue(), large = GetLargeUnitValue();

  const int32_t largeSelector = LargeSelector(units.S[kDistanceSelector]),
                smallSelector = SmallSelector(units.S[kShortDistanceSelector]);
  LargeUnitName = Phrase(kLargeUnits[largeSelector].Phrase);
  LargeWidth = 5;
  Threshold = kLargeLimits[largeSelector].Threshold;
  SmallUnitName = Phrase(kSmallUnits[smallSelector].Phrase);
  SmallDigits = kSmallLimits[smallSelector].Digits;
  SmallMax = kSmallLimits[smallSelector].Max;

  // A stored distance too long for the fields shows as the dashes of a
  // value out of range rather than pushing the unit name out of place.
  tString smallText(small, 0, SmallDigits, MakeUnit('0'));
  if (smallText.Length() > SmallDigits) smallText = Dashes(SmallDigits);
  tString largeText(large, kLargeDecimals, LargeWidth, MakeUnit('0'));
  // The extra one is for the decimal point: 0.1646 takes six characters and fits, 12.3456 takes
  // seven and becomes dashes.
  if (largeText.Length() > LargeWidth + 1) largeText = tString("-.----");

  // One number of SmallDigits digits, then literal text as long as the unit name plus the blank
  // before it.
  const tFormatRecord smallRecords[2] = {
      {0, int16_t(SmallDigits), kSmallLimits[smallSelector].FirstLimit, SmallMax, '0'},
      {kLiteralKind, int16_t(SmallUnitName.Length() + 1), 0, 0, ' '}};
  // The leading "0." is literal, so the first digit to edit is at position 2 (kLargeFirstDigit).
  // The four digits are limited as a whole number, 1894 standing for 0.1894.
  const tFormatRecord largeRecords[3] = {{kLiteralKind, 1, 0, 0, '0'},
                                         {kLiteralKind, 1, 0, 0, '.'},
                                         {0, 4, 0, kLargeLimits[largeSelector].DigitLimit, '0'}};
  tRef<tNumberEdit> smallEdit = tRef<tNumberEdit>::New(PackPoint(kSmallEditX, kDistanceEditY),
                                                       PackPoint(kDistanceEditWidth, kDistanceEditHeight),
                                                       Graphics, false, 1, nullptr, tRef<tControl>());
  tRef<tNumberEdit> largeEdit = tRef<tNumberEdit>::New(PackPoint(kLargeEditX, kDistanceEditY),
                                                       PackPoint(kDistanceEditWidth, kDistanceEditHeight),
                                                       Graphics, false, 1, nullptr, tRef<tControl>());
  controls_[kSmallEdit] = tRef<tControl>(smallEdit);
  controls_[kLargeEdit] = tRef<tControl>(largeEdit);
  ControlCount = kControlCount;
  if (!smallEdit || !largeEdit) return;
  smallEdit->SetFormats(smallRecords, 2);
  largeEdit->SetFormats(largeRecords, 3);
  smallEdit->SetText(WithUnitName(smallText, SmallUnitName), true);
  largeEdit->SetText(WithUnitName(largeText, LargeUnitName), true);

  // One edit at a time is being edited. The unit mode, Focus and the edits' own state must agree
  // on which, here and in MoveToLarge and MoveToSmall.
  tNumberEdit& active = IsSmallUnitMode() ? *smallEdit : *largeEdit;
  active.BeginEdit(true);
  active.SetFocus(true);
  Focus = IsSmallUnitMode() ? kSmallEdit : kLargeEdit;
  SetHelpLine(kDistanceEditingPhrase);
}

void tSmallAndLargeDistanceInput::Draw() {
  if (Hidden || DrawingSuppressed) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  DrawControl(kSmallEdit, true);
  DrawControl(kLargeEdit, true);
  DrawControl(kHelp, false);
}

void tSmallAndLargeDistanceInput::Step(bool pressed, bool up) {
  tNumberEdit *small = SmallEdit(), *large = LargeEdit();
  // Releases are ignored, so a press and its release make one step.
  if (!pressed || !small || !large) return;
  if (IsSmallUnitMode()) {
    up ? small->OnUpKey(true) : small->OnDownKey(true);
    // Only the other edit is rewritten. Converting back as well would alter the value just set:
    // 0.1001 nautical miles is 185 whole metres, which is only about 0.0999 again.
    SyncLargeFromSmall();
  } else {
    up ? large->OnUpKey(true) : large->OnDownKey(true);
    SyncSmallFromLarge();
  }
  Redraw();
}

void tSmallAndLargeDistanceInput::SyncSmallFromLarge() {
  tNumberEdit *small = SmallEdit(), *large = LargeEdit();
  if (!small || !large) return;
  const float value = large->GetFloatValue();
  const tUnitOptions units = LoadUnits();
  tString text;
  // Over the threshold the text stays empty and turns into dashes below. With nautical miles and
  // feet, 0.1646 gives 1000 and is shown, while 0.1647 gives dashes.
  if (Threshold >= value) {
    const double converted = double(value) / kLargeUnits[LargeSelector(units.S[kDistanceSelector])].Factor *
                             kSmallUnits[SmallSelector(units.S[kShortDistanceSelector])].Factor;
    text = tString(converted, 0, SmallDigits, MakeUnit('0'));
    // The short limits are cut to whole units, so a value within the threshold is checked once
    // more after conversion.
    if (text.ToInteger() > SmallMax || text.Length() > SmallDigits) text = tString();
  }
  if (text.IsEmpty()) text = Dashes(SmallDigits == 4 ? 4 : 3);
  small->SetText(WithUnitName(text, SmallUnitName), true);
}

void tSmallAndLargeDistanceInput::SyncLargeFromSmall() {
  tNumberEdit *small = SmallEdit(), *large = LargeEdit();
  if (!small || !large) return;
  const tUnitOptions units = LoadUnits();
  const int16_t n = int16_t(small->GetText().ToInteger());
  const float smallFactor = float(kSmallUnits[SmallSelector(units.S[kShortDistanceSelector])].Factor);
  const float largeFactor = float(kLargeUnits[LargeSelector(units.S[kDistanceSelector])].Factor);
  // Converts by way of nautical miles: 500 feet / 6076 = 0.0823, then times the large unit's
  // factor.
  const float inNauticalMiles = float(n) / smallFactor;
  const float converted = inNauticalMiles * largeFactor;
  tString text(double(converted), kLargeDecimals, 5, MakeUnit('0'));
  // Compares the value as shown, with four decimals: 1000 feet reads 0.1646 nautical miles and
  // stays, 1001 feet reads 0.1647 and becomes dashes.
  if (text.ToFloat() > Threshold) text = tString(LargeWidth == 5 ? "-.----" : "-.---");
  large->SetText(WithUnitName(text, LargeUnitName), true);
}

void tSmallAndLargeDistanceInput::OnRightKey(bool pressed) {
  tNumberEdit *small = SmallEdit(), *large = LargeEdit();
  if (!pressed || !small || !large) return;
  // Positions count from 0, so in feet the last of the four digits is at 3, and a right key there
  // crosses to the large edit.
  if (IsSmallUnitMode() && small->GetCursorPosition() == SmallDigits - 1)
    MoveToLarge();
  else
    (IsSmallUnitMode() ? small : large)->OnRightKey(true);
  SetHelpLine(kDistanceEditingPhrase);
  Redraw();
}

void tSmallAndLargeDistanceInput::OnLeftKey(bool pressed) {
  tNumberEdit *small = SmallEdit(), *large = LargeEdit();
  if (!pressed || !small || !large) return;
  // Only the large edit has a crossing on this key, at its first digit after "0."; the small edit
  // handles every left key itself.
  if (IsSmallUnitMode())
    small->OnLeftKey(true);
  else if (large->GetCursorPosition() == kLargeFirstDigit)
    MoveToSmall();
  else
    large->OnLeftKey(true);
  SetHelpLine(kDistanceEditingPhrase);
  Redraw();
}

void tSmallAndLargeDistanceInput::MoveToLarge() {
  // Both edits are used without a test, so the caller must already have found them.
  tNumberEdit &small = *SmallEdit(), &large = *LargeEdit();
  SetSmallUnitMode(false);
  small.BeginEdit(false);
  small.SetFocus(false);
  large.SetFocus(true);
  large.BeginEdit(true);
  Focus = kLargeEdit;
  // Turns "-.----" into "0.0000", so that the keys have digits to start from.
  ReplaceAll(large, '-', '0');
  // A zero beside a distance that is not zero would contradict it: 0.0001 nautical miles is 0.2
  // metres, shown as 000, and becomes dashes here.
  if (small.GetIntValue() == 0 && large.GetFloatValue() != 0.0f) ReplaceAll(small, '0', '-');
}

void tSmallAndLargeDistanceInput::MoveToSmall() {
  tNumberEdit &small = *SmallEdit(), &large = *LargeEdit();
  SetSmallUnitMode(true);
  small.BeginEdit(true);
  small.SetFocus(true);
  large.SetFocus(false);
  large.BeginEdit(false);
  small.BeginEditAtEnd();
  Focus = kSmallEdit;
  // Undoes the zeros of MoveToLarge. If 1001 feet left the large edit dashed, moving right made it
  // 0.0000, and moving back finds zero beside 1001 and restores the dashes.
  if (large.GetFloatValue() == 0.0f && small.GetIntValue() != 0) ReplaceAll(large, '0', '-');
}

void tSmallAndLargeDistanceInput::Accept() {
  tNumberEdit *small = SmallEdit(), *large = LargeEdit();
  if (!small || !large) return;
  const float largeValue = large->GetFloatValue();
  const bool smallDashed = IsDashed(*small), largeDashed = IsDashed(*large);
  tString smallLimit, largeLimit(double(Threshold), kLargeDecimals, 5, MakeUnit(' '));
  FormatInteger(smallLimit, SmallMax, 4, MakeUnit(' '));
  smallLimit = smallLimit + tString(" ") + SmallUnitName;
  largeLimit = largeLimit + tString(" ") + LargeUnitName;
  // Puts the limit in the unit at fault first and the same limit in the other unit in brackets.
  auto message = [&](int32_t phrase, const tString& first, const tString& second) {
    ShowMessage(Phrase(phrase) + tString("\n") + first + tString(" (") + second + tString(") ") +
                    Phrase(kLargestAllowedPhrase),
                kDistanceMessageIcon, 0, tString());
  };
  // The small edit is at fault when it is over its maximum or has pushed the large one to dashes,
  // as 1001 feet does. Dashes in the small edit beside a large value within the threshold are
  // refused here too.
  if (largeDashed || small->GetIntValue() > SmallMax || (smallDashed && largeValue <= Threshold)) {
    message(kSmallTooLargePhrase, smallLimit, largeLimit);
    return;
  }
  // What remains is a large value over the threshold, such as 0.5000 nautical miles, which has
  // turned the small edit to dashes.
  if (smallDashed || largeValue > Threshold) {
    message(kLargeTooLargePhrase, largeLimit, smallLimit);
    return;
  }
  // Past both tests neither edit is dashed or over its limit. The large edit is the one stored,
  // since its four decimals are finer than whole feet, yards or metres.
  StoreLargeUnitValue(largeValue);
  // Follows the store, so a window that reloads its settings on this call finds the new distance.
  tInterfaceGroupManager().OptionsChanged();
  Close();
}
