/*
 * Shows a position in two position edits and leaves the typing to an opener installed at run time.
 * BeginEdit(true) hands that opener both texts and the shared link; AcceptLLInput writes the
 * accepted texts back through the link and calls BeginEdit(false), which returns the focus and
 * tells the owning window. The link holds raw pointers, so the control empties it on destruction.
 */
#include "windows/LLEdit.h"

#include <atomic>

#include "kernel/UpwardHooks.h"
#include "windows/Window.h"

namespace {

std::atomic<tLLInputOpener> LLInputOpener{nullptr};
const tUpwardHook LLInputOpenerEntry("SetLLInputOpener", [] { return LLInputOpener.load() != nullptr; });

}  // namespace

void SetLLInputOpener(tLLInputOpener opener) { LLInputOpener = opener; }

void AcceptLLInput(const tRef<tLLEntryLink>& link, const tString& latitude, const tString& longitude) {
  // A link outlives its control when a dialog still holds it; the destructor has then nulled
  // Control, and an accept stops here before it follows a pointer.
  if (!link || !link->Control) return;
  if (link->Latitude) link->Latitude->SetText(latitude, false);
  if (link->Longitude) link->Longitude->SetText(longitude, false);
  link->Control->BeginEdit(false);
}

tLLEdit::tLLEdit(uint32_t topLeft, uint32_t size, const tRef<tPackageGraphics>& graphics,
                 int32_t languageFlag, tWindow* owner, const tString& latitude, const tString& longitude,
                 int16_t linkValue, bool stacked)
    : tEnterableControl(topLeft, size, graphics), Owner(owner) {
  Enterable = 1;
  Selectable = 1;
  // Halves round down: 201 wide side by side gives two edits of 100 and leaves the last column
  // unused.
  const int16_t halfWidth = stacked ? Width : int16_t(Width / 2);
  const int16_t halfHeight = stacked ? int16_t(Height / 2) : Height;
  Latitude = tRef<tPositionEdit>::New(PackPoint(X1, Y1), PackPoint(halfWidth, halfHeight), graphics, false,
                                      languageFlag);
  const int32_t x = stacked ? X1 : X1 + halfWidth, y = stacked ? Y1 + halfHeight : Y1;
  Longitude = tRef<tPositionEdit>::New(PackPoint(x, y), PackPoint(halfWidth, halfHeight), graphics, false,
                                       languageFlag);
  if (Longitude) Longitude->SetFormat(1);
  if (Latitude) Latitude->SetText(latitude, true);
  if (Longitude) Longitude->SetText(longitude, true);
  Link = tRef<tLLEntryLink>::New();
  if (Link) *Link = {&*Latitude, &*Longitude, this, owner, linkValue};
}

tLLEdit::~tLLEdit() {
  if (Link) *Link = {};
}

void tLLEdit::Draw(bool focused) {
  if (Latitude) Latitude->Draw(focused);
  if (Longitude) Longitude->Draw(focused);
}

void tLLEdit::SetFocus(bool focused) {
  Focused = focused ? 1 : 0;
  if (Latitude) Latitude->SetFocus(focused);
  if (Longitude) Longitude->SetFocus(focused);
}

void tLLEdit::BeginEdit(bool start) {
  if (start) {
    Editing = 1;
    if (Latitude) Latitude->SetFocus(false);
    if (Longitude) Longitude->SetFocus(false);
    if (tLLInputOpener opener = LLInputOpener)
      opener(Owner, Graphics, Latitude->GetText(), Longitude->GetText(), Link);
    return;
  }
  // Both editing flags are down before OnControlChanged runs, so the owner's handler finds the
  // edit already finished.
  Editing = 0;
  SetFocus(true);
  if (Owner) {
    Owner->Editing = 0;
    Owner->OnControlChanged(Owner->Focus);
  }
}
