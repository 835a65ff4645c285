/*
 * Edits the shallow-water alarm depth in the user's depth unit. The constructor loads the unit
 * options and the alarm record, converts the stored depth with the unit's factor and builds an
 * edit mask to suit the unit. The arrow keys go to the edit, and the alarm record stays untouched
 * until Accept checks the value against the unit's limit, converts it back and saves it. A value
 * that is too large brings up a message and leaves the dialog open.
 */
#include "settings/WndShallowWaterInput.h"

#include "events/PackageEventGenerator.h"
#include "events/SettingsRecords.h"
#include "format/Units.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitFactors.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

namespace {

constexpr int16_t kDepthHelpX = 275, kDepthHelpY = 135, kDepthHelpWidth = 250, kDepthHelpHeight = 200;
constexpr int16_t kDepthEditX = 275, kDepthEditY = 340, kDepthEditWidth = 249, kDepthEditHeight = 30;
constexpr int32_t kDepthTitlePhrase = 1135, kDepthEditingPhrase = 1045;
constexpr int32_t kDepthTooLargePhrase = 48, kDepthLargestPhrase = 47;
constexpr int32_t kDepthMessageIcon = 71;

}  // namespace

// Each entry holds the phrase of the unit's name, the factor from the stored depth to the shown
// one, and the largest value accepted in that unit. Accept divides by the same factor, so both
// directions must use the same entry.
const tWndShallowWaterInput::tDepthEntryUnit tWndShallowWaterInput::kUnits[3] = {
    {300, kDepthUnitsPerFoot[0], 999}, {301, kDepthUnitsPerFoot[1], 166}, {116, kDepthUnitsPerFoot[2], 304}};

tWndShallowWaterInput::tWndShallowWaterInput(tWindow* parent)
    : tEntryDialog(parent, kShallowWaterInput, kX, kY, kWidth, kHeight) {
  tUnitOptions units;
  LoadUnitOptions(units);
  tSonarAlarmSettings alarms;
  tPackageEventGenerator().LoadSonarAlarms(alarms);
  Title = Phrase(kDepthTitlePhrase);
  CreateHelpText(kDepthHelpX, kDepthHelpY, kDepthHelpWidth, kDepthHelpHeight);

  const int32_t selector = Selector(units.S[kDepthSelector]);
  const tDepthEntryUnit& unit = kUnits[selector];
  DepthUnitName = Phrase(unit.Phrase);
  DepthMax = unit.Max;
  const double shown = double(alarms.ShallowDepth) * unit.Factor;
  const int16_t nameLength = int16_t(DepthUnitName.Length() + 1);
  tString text;
  // Four records is the most the code below fills: whole number, point, tenths and unit name. A
  // further field needs a larger array.
  tFormatRecord records[4];
  int32_t count = 0;
  // Selector 0 is edited in whole numbers from 9 to 999. The other two have tenths, with the whole
  // part running from 0 to 166 for selector 1 and from 3 to 304 for selector 2. Text and mask must
  // agree on the digits: three here, three and one in the other branch.
  if (selector == 0) {
    text = tString(shown, 0, 3, MakeUnit('0'));
    records[count++] = {0, 3, 9, 999, '0'};
  } else {
    text = tString(shown, 1, 4, MakeUnit('0'));
    records[count++] = {0, 3, selector == 1 ? 0 : 3, DepthMax, '0'};
    records[count++] = {kLiteralKind, 1, 0, 0, '.'};
    records[count++] = {0, 1, 0, 9, '0'};
  }
  records[count++] = {kLiteralKind, nameLength, 0, 0, ' '};

  tRef<tNumberEdit> edit = tRef<tNumberEdit>::New(PackPoint(kDepthEditX, kDepthEditY),
                                                  PackPoint(kDepthEditWidth, kDepthEditHeight), Graphics,
                                                  false, 1, nullptr, tRef<tControl>());
  // Stored before the null test, so the slot and the count are valid even without an edit;
  // DepthEdit then returns null and the handlers skip it.
  controls_[kDepthEdit] = tRef<tControl>(edit);
  ControlCount = kControlCount;
  Focus = kDepthEdit;
  if (!edit) return;
  edit->SetFormats(records, count);
  edit->SetText(WithUnitName(text, DepthUnitName), true);
  edit->BeginEdit(true);
  edit->SetFocus(true);
}

tNumberEdit* tWndShallowWaterInput::DepthEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kDepthEdit].Get());
}

// The controls already exist from the constructor, so only the help line is left to set.
void tWndShallowWaterInput::CreateControls() { SetHelpLine(kDepthEditingPhrase); }

// The edit steps on the press and ignores the release.
void tWndShallowWaterInput::OnUpKey(bool pressed) {
  if (tNumberEdit* edit = DepthEdit()) edit->OnUpKey(pressed);
  Redraw();
}

void tWndShallowWaterInput::OnDownKey(bool pressed) {
  if (tNumberEdit* edit = DepthEdit()) edit->OnDownKey(pressed);
  Redraw();
}

void tWndShallowWaterInput::OnLeftKey(bool pressed) {
  tNumberEdit* edit = DepthEdit();
  // Here the release is dropped before the redraw, while UP and DOWN redraw on both press and
  // release.
  if (!pressed || !edit) return;
  edit->OnLeftKey(true);
  SetHelpLine(kDepthEditingPhrase);
  Redraw();
}

void tWndShallowWaterInput::OnRightKey(bool pressed) {
  tNumberEdit* edit = DepthEdit();
  if (!pressed || !edit) return;
  edit->OnRightKey(true);
  SetHelpLine(kDepthEditingPhrase);
  Redraw();
}

void tWndShallowWaterInput::Draw() {
  if (Hidden || DrawingSuppressed) return;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  DrawControl(kDepthEdit, true);
  DrawControl(kHelp, false);
}

void tWndShallowWaterInput::Accept() {
  tNumberEdit* edit = DepthEdit();
  if (!edit) return;
  const float value = edit->GetFloatValue();
  // The mask limits the whole part and the tenths separately, so 304.5 can be typed although the
  // limit is 304. This test refuses it, while 304.0 is accepted.
  if (value <= float(DepthMax)) {
    tSonarAlarmSettings alarms;
    tPackageEventGenerator events;
    // The record is loaded again so that saving changes the shallow depth and keeps the other
    // alarm settings.
    events.LoadSonarAlarms(alarms);
    tUnitOptions units;
    LoadUnitOptions(units);
    alarms.ShallowDepth = float(double(value) / kUnits[Selector(units.S[kDepthSelector])].Factor);
    events.SaveSonarAlarms(alarms);
    tInterfaceGroupManager().OptionsChanged();
    Close();
    return;
  }
  tString limit;
  // Reached only when the value was refused. Nothing has been saved or closed, so the user returns
  // to the edit after a message that names the limit with its unit.
  FormatInteger(limit, DepthMax, 3, MakeUnit(' '));
  // The unit name and the closing words are two phrases: a blank keeps
  // them apart.
  ShowMessage(Phrase(kDepthTooLargePhrase) + tString("\n") + limit + tString(" ") + DepthUnitName +
                  tString(" ") + Phrase(kDepthLargestPhrase),
              kDepthMessageIcon, 0, tString());
}
