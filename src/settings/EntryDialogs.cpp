/*
 * Gives the entry dialogs one shared behaviour: a help text in control 0, edits that the derived
 * dialog supplies after it, and keys or menu lines that end in Leave or Accept. HandleCommand
 * marks the edits for repaint and then hands the command to the settings base, which passes it on
 * to the handlers. DrawControl paints only what needs it, so code that changes an edit or the help
 * must invalidate it. ShowMessage opens its box as a child and leaves the dialog open.
 */
#include "settings/EntryDialogs.h"

#include "graphics/PackageGraphics.h"
#include "windows/Label.h"
#include "windows/WndPopupBox.h"

namespace {

// Leave without storing; accept.
constexpr tPopupMenuItem kEntryMenu[2] = {{912, 568, 0, 0, 5000, 0}, {890, 1315, 0, 0, 5001, 0}};
constexpr int32_t kEntryInterest[] = {1};
constexpr int32_t kEntryHowToConfirm = 34, kEntryHowToChange = 1040;
constexpr int32_t kEntryFrameFillColour = 6;
constexpr int32_t kEntryMessageTitle = 978;

}  // namespace

tEntryDialog::tEntryDialog(tWindow* parent, const tInt32Pair& id, int16_t x, int16_t y, int16_t width,
                           int16_t height)
    : tSettingsDialog(parent, id, x, y, width, height, false, true) {
  // A key repaints the edits, and the help text when it changes.
  TracksInvalidRegion = 1;
  // The window is given the array itself, so the array has to outlive the dialog.
  InterestList = kEntryInterest;
  InterestCount = 1;
  Focusable = 1;
  // The list starts empty although the array has four slots; the count must rise as controls are
  // made.
  Controls = controls_;
  ControlCount = 0;
  Focus = -1;
}

int32_t tEntryDialog::HandleCommand(int32_t command, int32_t a, int32_t b) {
  // Done before the base runs, so even a release that the base drops marks the edits.
  if (command >= kCommandUpPress && command < kCommandPaintPlain) InvalidateEdits();
  return tSettingsDialog::HandleCommand(command, a, b);
}

void tEntryDialog::InvalidateEdits() {
  // Walks the whole array, not ControlCount, so slots still empty are passed over by the null
  // test.
  for (int16_t i = 0; i < kMaxControls; ++i)
    if (i != kHelpControl && controls_[i]) Invalidate(*controls_[i]);
}

void tEntryDialog::OnMenuCommand(int32_t item, int32_t) {
  if (item == kLeaveItem)
    Leave();
  else
    Accept();
}

bool tEntryDialog::OnEnterKey(bool pressed) {
  if (!pressed) Accept();
  return true;
}

void tEntryDialog::ShowContextMenu() { ShowMenu(kEntryMenu, 2, MenuContext()); }

tHelpText* tEntryDialog::Help() const { return dynamic_cast<tHelpText*>(controls_[kHelpControl].Get()); }

void tEntryDialog::CreateHelpText(int16_t x, int16_t y, int16_t width, int16_t height) {
  tRef<tHelpText> help = tRef<tHelpText>::New(PackPoint(x, y), PackPoint(width, height), Graphics);
  controls_[kHelpControl] = tRef<tControl>(help);
  // Raises the count only when it is lower, so edits already counted stay counted.
  if (ControlCount < 1) ControlCount = 1;
}

void tEntryDialog::SetHelpLine(int32_t firstPhrase) {
  tHelpText* help = Help();
  if (!help) return;
  tString text = Phrase(firstPhrase);
  text.AppendChar('\n');
  text.Append(Phrase(kEntryHowToConfirm));
  text.Append(tString("\n\n"));
  text.Append(Phrase(kEntryHowToChange));
  const tString shown = help->Caption;
  help->SetCaption(text, false);
  if (!(help->Caption == shown)) Invalidate(*help);
}

void tEntryDialog::DrawEntryFrame() {
  if (!Graphics) return;
  Graphics->SetColour(kSlotFill, kEntryFrameFillColour);
  DrawFrame(true, 0, -1, 0, false, 0, 0, false);
}

void tEntryDialog::DrawControl(int16_t index, bool focused) {
  if (!Graphics || index < 0 || index >= kMaxControls || !controls_[index]) return;
  if (!NeedsPaint(*controls_[index])) return;
  Graphics->SetClipRect(controls_[index]->GetRect());
  controls_[index]->Draw(focused);
}

void tEntryDialog::ShowMessage(const tString& message, int32_t icon, int16_t defaultButton,
                               const tString& firstButton) {
  const tString buttons[kPopupButtonSlots] = {firstButton, tString(), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  LastMessage = message;
  NewChildWindow<tWndPopupBox>(this, Phrase(kEntryMessageTitle), message, icon, 0, true, defaultButton,
                               buttons, false, false, helps);
}

tString WithUnitName(const tString& value, const tString& unitName) {
  tString text = value;
  text.AppendChar(' ');
  text.Append(PrepareTextForDisplay(unitName, false));
  return text;
}
