/*
 * Runs the round trip between a text control and the on-screen keyboard. BeginEdit(true) packs the
 * saved text and the control's link into a request for the installed opener. AcceptKeyboardText
 * later brings the typed text back through that link and ends the edit with BeginEdit(false).
 */
#include "windows/TextEdit.h"

#include <atomic>

#include "kernel/UpwardHooks.h"
#include "windows/Window.h"

namespace {

std::atomic<tKeyboardOpener> KeyboardOpener{nullptr};
const tUpwardHook KeyboardOpenerEntry("SetKeyboardOpener", [] { return KeyboardOpener.load() != nullptr; });

}  // namespace

void SetKeyboardOpener(tKeyboardOpener opener) { KeyboardOpener = opener; }

void AcceptKeyboardText(const tRef<tKeyboardLink>& link, const tString& text, int16_t maximumLength) {
  if (!link) return;
  tString accepted = text;
  accepted.TrimRight();
  // A maximum of zero or less means no limit.
  if (maximumLength > 0 && accepted.Length() > maximumLength)
    accepted = accepted.SubString(0, maximumLength - 1);
  link->Text = accepted;
  if (link->Control) {
    // The text goes in before the edit ends, because BeginEdit(false) calls the owner's
    // OnControlChanged, which must find the new text.
    link->Control->SetTrimmedText(accepted);
    link->Control->BeginEdit(false);
  }
}

tTextEdit::tTextEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                     int32_t languageFlag, tWindow* owner, bool showCaption)
    : tEnterableControl(topLeft, size, graphics),
      Owner(owner),
      Inner(topLeft, size, graphics, showCaption, languageFlag) {
  Enterable = 1;
  Selectable = 1;
  Link = tRef<tKeyboardLink>::New();
  if (Link) Link->Control = this;
  SetLength(1, 10);
}

tTextEdit::~tTextEdit() {
  if (Link) Link->Control = nullptr;
}

void tTextEdit::SetLength(int16_t length, int16_t maximum) {
  MaximumLength = maximum;
  Inner.SetSingleFormat(length, maximum);
}

void tTextEdit::SetTrimmedText(const tString& text) {
  tString trimmed = text;
  trimmed.TrimRight();
  SetText(trimmed);
}

void tTextEdit::BeginEdit(bool start) {
  if (start) {
    Editing = 1;
    tKeyboardRequest request;
    request.Owner = Owner;
    request.Graphics = Graphics;
    request.Text = Inner.GetSavedText();
    // Blanks fill the text up to the maximum, so "ABC" with a maximum of 5 goes out with two
    // blanks after it; accepting trims them off again.
    if (MaximumLength > 0)
      while (request.Text.Length() < MaximumLength) request.Text.AppendChar(' ');
    request.Link = Link;
    request.Title = KeyboardTitle;
    request.MaximumLength = MaximumLength;
    if (tKeyboardOpener opener = KeyboardOpener) opener(request);
    return;
  }
  Editing = 0;
  SetFocus(true);
  if (Owner) {
    Owner->Editing = 0;
    Owner->OnControlChanged(Owner->Focus);
  }
}
