/*
 * Runs a dialog that edits a latitude and a longitude as two texts, with one cursor that walks
 * across both. LatitudeActive names the half being edited; the key handlers pass presses to that
 * half, and SwitchEdit moves the cursor to the other when it runs off an end. Accept parses both
 * texts and hands them to the link, while Close ends the opener's edit without handing over texts.
 * Both empty Target first, so the opener is answered once.
 */
#include "settings/WndLLInput.h"

#include "format/Units.h"
#include "gps/PositionFormat.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"

namespace {

// The dialog is centred on an 800 by 480 screen: (800 - 350) / 2 = 225 and (480 - 200) / 2 = 140.
constexpr int16_t kLLX = 225, kLLY = 140, kLLWidth = 350, kLLHeight = 200;
constexpr int16_t kLLHelpX = 230, kLLHelpY = 170, kLLHelpWidth = 340, kLLHelpHeight = 130;
constexpr int16_t kLLEditY = 305, kLLEditWidth = 169, kLLEditHeight = 30;
// The two edits touch: the latitude starts at 230 and is 169 wide, so the longitude starts at 399.
// A change to kLLEditWidth has to move kLongitudeX too.
constexpr int16_t kLatitudeX = 230, kLongitudeX = 399;
constexpr int32_t kLLTitlePhrase = 965;
constexpr int32_t kLLEditingPhrase = 1045, kLatitudeLetterPhrase = 1247, kLongitudeLetterPhrase = 1248;
constexpr int32_t kLLCorrectPhrase = 1098;
constexpr int32_t kLLMessageIcon = 73, kLLOkPhrase = 683;

}  // namespace

void tWndLLInput::Open(tWindow* owner, const tRef<tPackageGraphics>&, const tString& latitude,
                       const tString& longitude, const tRef<tLLEntryLink>& link) {
  // With no owner, or when the window can't be created, the link is answered at once with the
  // texts it came with, so the opener isn't left waiting in its edit.
  if (!owner || !NewChildWindow<tWndLLInput>(owner, latitude, longitude, link))
    AcceptLLInput(link, latitude, longitude);
}

tWndLLInput::tWndLLInput(tWindow* parent, const tString& latitude, const tString& longitude,
                         const tRef<tLLEntryLink>& link)
    : tEntryDialog(parent, kLLInput, kLLX, kLLY, kLLWidth, kLLHeight),
      LatitudeText(latitude),
      LongitudeText(longitude),
      Target(link) {
  Title = Phrase(kLLTitlePhrase);
  CreateHelpText(kLLHelpX, kLLHelpY, kLLHelpWidth, kLLHelpHeight);
  tRef<tPositionEdit> edits[2];
  const int16_t xs[2] = {kLatitudeX, kLongitudeX};
  for (int32_t i = 0; i < 2; ++i) {
    edits[i] = tRef<tPositionEdit>::New(PackPoint(xs[i], kLLEditY), PackPoint(kLLEditWidth, kLLEditHeight),
                                        Graphics, false, 1);
    controls_[kLatitudeEdit + i] = tRef<tControl>(edits[i]);
  }
  ControlCount = kControlCount;
  Focus = kLatitudeEdit;
  // The key handlers and Validate test for a missing edit themselves, so the dialog can stay half
  // built here.
  if (!edits[0] || !edits[1]) return;
  // The pair's own format group, so that the dialog shows its texts in the
  // fields they were made for.
  const tPositionEdit* source = Target && Target->Latitude ? Target->Latitude : nullptr;
  for (tRef<tPositionEdit>& edit : edits) {
    edit->SetFont(StandardControlFont());
    if (source) edit->FormatGroup = source->FormatGroup;
    edit->SetHemisphereAndFormat(1);
  }
  edits[0]->SetText(LatitudeText, true);
  edits[1]->SetFormat(1);
  edits[1]->SetText(LongitudeText, true);
  LatitudeActive = 1;
  edits[0]->BeginEdit(true);
  edits[0]->SetFocus(true);
  // Sends the new edit one right press through the dialog's own handler, which also sets the first
  // help line. Both edits must exist and hold their texts by now, because the handler checks for
  // them and compares the cursor with the text length.
  OnRightKey(true);
}

tPositionEdit* tWndLLInput::LatitudeEdit() const {
  return dynamic_cast<tPositionEdit*>(controls_[kLatitudeEdit].Get());
}

tPositionEdit* tWndLLInput::LongitudeEdit() const {
  return dynamic_cast<tPositionEdit*>(controls_[kLongitudeEdit].Get());
}

void tWndLLInput::UpdateHelpText() {
  const tPositionEdit* edit = ActiveEdit();
  int32_t phrase = kLLEditingPhrase;
  // Position 0 holds the hemisphere letter, which has its own help phrase for each half; elsewhere
  // the general editing phrase is shown.
  if (edit && edit->GetCursorPosition() == 0)
    phrase = LatitudeActive ? kLatitudeLetterPhrase : kLongitudeLetterPhrase;
  SetHelpLine(phrase);
}

void tWndLLInput::OnUpKey(bool pressed) {
  if (tPositionEdit* edit = ActiveEdit()) edit->OnUpKey(pressed);
  Redraw();
}

void tWndLLInput::OnDownKey(bool pressed) {
  if (tPositionEdit* edit = ActiveEdit()) edit->OnDownKey(pressed);
  Redraw();
}

void tWndLLInput::SwitchEdit(bool toEnd) {
  // Both pointers are taken before LatitudeActive flips, since ActiveEdit() would name the other
  // half afterwards. Callers must have checked that both edits exist.
  tPositionEdit *left = ActiveEdit(), *other = LatitudeActive ? LongitudeEdit() : LatitudeEdit();
  LatitudeActive = LatitudeActive ? 0 : 1;
  Focus = LatitudeActive ? kLatitudeEdit : kLongitudeEdit;
  left->BeginEdit(false);
  if (toEnd)
    other->BeginEditAtEnd();
  else
    other->BeginEdit(true);
  left->SetFocus(false);
  other->SetFocus(true);
}

void tWndLLInput::OnRightKey(bool pressed) {
  tPositionEdit* edit = ActiveEdit();
  if (!edit || !LatitudeEdit() || !LongitudeEdit()) return;
  // The last cursor stop is the second to last character, measured on the text the dialog was
  // opened with: 11 characters give position 9. A right press there goes to the start of the other
  // half, so from the end of the longitude it wraps to the latitude.
  const int32_t last = (LatitudeActive ? LatitudeText : LongitudeText).Length() - 2;
  if (pressed && edit->GetCursorPosition() == last)
    SwitchEdit(false);
  else
    edit->OnRightKey(pressed);
  UpdateHelpText();
  Redraw();
}

void tWndLLInput::OnLeftKey(bool pressed) {
  tPositionEdit* edit = ActiveEdit();
  if (!edit || !LatitudeEdit() || !LongitudeEdit()) return;
  // The mirror of the right key: a left press at position 0 enters the other half at its end, and
  // from the latitude it wraps to the longitude.
  if (pressed && edit->GetCursorPosition() == 0)
    SwitchEdit(true);
  else
    edit->OnLeftKey(pressed);
  UpdateHelpText();
  Redraw();
}

void tWndLLInput::Draw() {
  if (Hidden || DrawingSuppressed) return;
  DrawEntryFrame();
  // The inactive edit is drawn first, so whatever the active one paints over their shared border
  // stays visible.
  DrawControl(LatitudeActive ? kLongitudeEdit : kLatitudeEdit, false);
  DrawControl(LatitudeActive ? kLatitudeEdit : kLongitudeEdit, true);
  DrawControl(kHelp, false);
}

tString tWndLLInput::ParseMessage(int32_t status) const {
  const tString correct = tString("\n") + Phrase(kLLCorrectPhrase);
  switch (status) {
    case kLatitudeOutOfRange: return Phrase(1096) + correct;
    case kLongitudeOutOfRange: return Phrase(1097) + correct;
    case kBothOutOfRange: return Phrase(1095) + correct;
    default: return tString("Unknown error.");
  }
}

bool tWndLLInput::Validate() {
  tPositionEdit *latitude = LatitudeEdit(), *longitude = LongitudeEdit();
  if (!latitude || !longitude) return false;
  // Settings and units are read again on each call, so the texts are judged by the format in force
  // at that moment. The parsed position itself is dropped; the status alone decides.
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  tUnitOptions units;
  LoadUnitOptions(units);
  const tPositionFormat context = PositionFormatFrom(settings, units, Language);
  tLatLon position{};
  const int32_t status =
      ParsePosition(context, position, latitude->GetText(), longitude->GetText(), tString(), 1);
  if (status == kParsedPosition) return true;
  ShowMessage(ParseMessage(status), kLLMessageIcon, 1, Phrase(kLLOkPhrase));
  return false;
}

void tWndLLInput::Accept() {
  if (!Validate()) return;
  // The local reference keeps the link alive while Target is emptied, so a Close reached during
  // the hand-over finds nothing left to end. Validate has already proved that both edits exist.
  const tRef<tLLEntryLink> target = Target;
  Target = tRef<tLLEntryLink>();
  AcceptLLInput(target, LatitudeEdit()->GetText(), LongitudeEdit()->GetText());
  // The base Close is called directly because this class's own would first run EndTargetEdit,
  // which belongs to leaving without a result.
  tEntryDialog::Close();
}

// The pair handed its editing over to this dialog: whichever way the
// dialog goes, the pair takes its focus back.
void tWndLLInput::EndTargetEdit() {
  // Emptying Target before the call makes a second or nested call do nothing.
  const tRef<tLLEntryLink> target = Target;
  Target = tRef<tLLEntryLink>();
  if (target && target->Control) target->Control->BeginEdit(false);
}

void tWndLLInput::Close() {
  EndTargetEdit();
  tEntryDialog::Close();
}
