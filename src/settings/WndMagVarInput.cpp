/*
 * Lets the user type a magnetic variation into a masked number edit. The constructor loads the
 * stored value, turns it into text with VariationText and puts the edit into editing at once. The
 * arrow keys are passed on to the edit, and LEFT and RIGHT also pick the help line from the cursor
 * position. Nothing is stored until Accept, which turns the digits and the letter back into a
 * signed number.
 */
#include "settings/WndMagVarInput.h"

#include <algorithm>
#include <cmath>

#include "format/Units.h"
#include "gps/PositionFormat.h"
#include "groups/InterfaceGroupManager.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

namespace {

constexpr int16_t kVariationHelpX = 275, kVariationHelpY = 135, kVariationHelpWidth = 250,
                  kVariationHelpHeight = 200;
constexpr int16_t kVariationEditX = 275, kVariationEditY = 340, kVariationEditWidth = 124,
                  kVariationEditHeight = 30;
constexpr int32_t kVariationTitlePhrase = 987;
constexpr int32_t kVariationEditingPhrase = 1045, kVariationLetterPhrase = 1248;
constexpr int32_t kEastPhrase = 1143, kWestPhrase = 1144;
constexpr float kLargestVariation = 99.9f;
constexpr int32_t kUnitOptionsObject = 4;

// Two digits, a point, the tenths, the degree sign and the east/west letter.
constexpr tFormatRecord kVariationRecords[5] = {{0, 2, 0, 99, ' '},
                                                {kLiteralKind, 1, 0, 0, '.'},
                                                {0, 1, 0, 9, '0'},
                                                {kLiteralKind, 1, 0, 0, kDegreeMark},
                                                {kLongitudeHemisphereClass, 1, 0, 0, 'W'}};

}  // namespace

tString tWndMagVarInput::VariationText(float degrees, int32_t language) {
  // NaN must be replaced before the clamp, because its comparisons are all false and it would pass
  // through unchanged. Infinities are caught by the clamp: -120 and minus infinity both read 99.9
  // with the west letter.
  if (std::isnan(degrees)) degrees = 0.0f;
  degrees = std::clamp(degrees, -kLargestVariation, kLargestVariation);
  tString text = FormatFloat(std::fabs(degrees), 3, 1, ' ');
  text.AppendUnit(MakeUnit(kDegreeMark));
  // Exactly zero takes the west letter, since only a value above zero counts as east.
  text.Append(SettingsPhrase(degrees > 0.0f ? kEastPhrase : kWestPhrase, language));
  return text;
}

tWndMagVarInput::tWndMagVarInput(tWindow* parent)
    : tEntryDialog(parent, kMagVarInput, kX, kY, kWidth, kHeight) {
  Title = Phrase(kVariationTitlePhrase);
  CreateHelpText(kVariationHelpX, kVariationHelpY, kVariationHelpWidth, kVariationHelpHeight);
  tRef<tNumberEdit> edit = tRef<tNumberEdit>::New(PackPoint(kVariationEditX, kVariationEditY),
                                                  PackPoint(kVariationEditWidth, kVariationEditHeight),
                                                  Graphics, false, 1, nullptr, tRef<tControl>());
  // The slot is set even if creation failed. VariationEdit then returns null, and the key handlers
  // and Accept test for that.
  controls_[kVariationEdit] = tRef<tControl>(edit);
  ControlCount = kControlCount;
  Focus = kVariationEdit;
  if (!edit) return;
  edit->SetFormats(kVariationRecords, 5);
  tUnitOptions units;
  LoadUnitOptions(units);
  tString text = PrepareTextForDisplay(VariationText(units.Variation, Language), false);
  text.SetShapedFlag(3);
  edit->SetText(text, true);
  edit->BeginEdit(true);
  edit->SetFocus(true);
}

tNumberEdit* tWndMagVarInput::VariationEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kVariationEdit].Get());
}

void tWndMagVarInput::UpdateHelpText() {
  const tNumberEdit* edit = VariationEdit();
  // The letter has its own help line. It sits at position 5, after two digits, the point, the
  // tenths and the degree sign at 0 to 4.
  SetHelpLine(edit && edit->GetCursorPosition() == kLetterPosition ? kVariationLetterPhrase
                                                                   : kVariationEditingPhrase);
}

void tWndMagVarInput::OnUpKey(bool pressed) {
  if (tNumberEdit* edit = VariationEdit()) edit->OnUpKey(pressed);
  Redraw();
}

void tWndMagVarInput::OnDownKey(bool pressed) {
  if (tNumberEdit* edit = VariationEdit()) edit->OnDownKey(pressed);
  Redraw();
}

void tWndMagVarInput::OnLeftKey(bool pressed) {
  if (tNumberEdit* edit = VariationEdit()) edit->OnLeftKey(pressed);
  UpdateHelpText();
  Redraw();
}

void tWndMagVarInput::OnRightKey(bool pressed) {
  if (tNumberEdit* edit = VariationEdit()) edit->OnRightKey(pressed);
  UpdateHelpText();
  Redraw();
}

void tWndMagVarInput::Draw() {
  if (Hidden || DrawingSuppressed) return;
  DrawEntryFrame();
  DrawControl(kVariationEdit, true);
  DrawControl(kHelp, false);
}

void tWndMagVarInput::Accept() {
  tNumberEdit* edit = VariationEdit();
  if (!edit) return;
  // The whole record is loaded afresh so that saving replaces the variation and writes the other
  // unit options back as they were.
  tUnitOptions units;
  LoadUnitOptions(units);
  // The digits carry no sign, so the value starts out as west and is flipped when the text holds
  // the east letter: 12.5 is stored as 12.5 with the east letter and as -12.5 with the west one.
  float variation = -edit->GetFloatValue();
  const uint16_t east = GetCompassLetter(kLetterEast, Language);
  tString letter;
  letter.AppendUnit(MakeUnit(east != 0 ? east : 'E'));
  if (edit->GetText().FindString(letter, 0) > 0) variation = -variation;
  units.Variation = variation;
  SaveUnitOptions(units);
  CommitSettingsObject(kUnitOptionsObject);
  tInterfaceGroupManager().OptionsChanged();
  Close();
}
