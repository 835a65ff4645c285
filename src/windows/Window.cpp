/*
 * Gives windows their common behaviour: construction, registration, event delivery, closing and
 * the handling of commands. HandleCommand is the main way in: it takes the window's locks, then
 * turns a numeric command into a key handler, a paint or the opening sequence. Opening builds the
 * controls, settles the focus and calls Activate, after which NotifyEvent can pass listed events
 * to OnEvent. Deactivate undoes this by clearing the interest count and the listener entry.
 * Closing and redrawing are requests to the interface group manager.
 */
#include "windows/Window.h"

#include "alarms/InterfaceAlarms.h"
#include "events/EventListeners.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/CriticalSection.h"
#include "kernel/KeyCode.h"
#include "windows/Control.h"
#include "windows/WindowFactory.h"
#include "windows/WindowInternal.h"
#include "windows/WindowKey.h"

int32_t FirstFrameMarker[4] = {1, 0, 0, 0};
std::atomic<uint8_t> FirstFramePainted{0};
// One state shared by all windows; while it is on, arrow keys move a divider instead of reaching
// the key handlers.
tLayoutEditState LayoutEdit;

namespace {

// The title font of a new window.
constexpr uint32_t kTitleStandardFont = 4;
// The repeat interval of the four arrows.
constexpr int32_t kKeyRepeatIntervalMs = 200;
// The arrow keys move a divider by this step, keeping the panes this large.
constexpr int32_t kDividerStep = 5;
constexpr int32_t kDividerMinimumWidth = 200;
constexpr int32_t kDividerMinimumHeight = 120;

}  // namespace

// A record without a resource id gives the window a default one.
tWindow::tWindow(const tWindowCreationRecord& record)
    : ResourceId(record.ResourceId ? *record.ResourceId : tInt32Pair{}),
      Language(record.Language),
      Factory(record.Factory),
      Graphics(record.Graphics),
      WindowLock(record.WindowLock),
      X(record.X),
      Y(record.Y),
      Width(record.Width),
      Height(record.Height),
      Centred(record.Centred) {
  Initialise();
}

// Graphics and the other shared objects must be copied from the parent before Initialise, which
// asks Graphics for the canvas size. Without ownsParent the parent is a plain pointer and must
// outlive this window's use of it.
tWindow::tWindow(tWindow* parent, const tInt32Pair& resourceId, int16_t x, int16_t y, int16_t width,
                 int16_t height, bool centred, bool registerWindow, bool ownsParent)
    : ResourceId(resourceId), X(x), Y(y), Width(width), Height(height), Centred(centred ? 1 : 0) {
  if (parent) {
    Language = parent->Language;
    Factory = parent->Factory;
    Graphics = parent->Graphics;
    WindowLock = parent->WindowLock;
    Parent = parent;
    if (ownsParent) parentHold_ = tRef<tWindow>(parent);
  }
  Initialise();
  // Registration needs a counted reference to the finished window, so it is only noted here and
  // done by RegisterChild.
  registerPending_ = registerWindow ? 1 : 0;
}

void tWindow::Initialise() {
  Focus = 0;
  ControlCount = 0;
  Constructed = 1;
  int32_t font = 0;
  GetStandardFont(kTitleStandardFont, font);
  TitleFont = font;
  tShortPair canvas;
  if (Graphics) Graphics->GetTargetSize(canvas);
  CanvasWidth = canvas.first;
  CanvasHeight = canvas.second;
  if (Centred) {
    // A canvas 480 wide and a window of 301 give X = 179 >> 1 = 89, and then Right = 389, the last
    // column inside the window.
    X = int16_t((CanvasWidth - Width) >> 1);
    Y = int16_t((CanvasHeight - Height) >> 1);
  }
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
  UpdateCoversScreen();
  LoadWindowMetrics();
}

tWindow::~tWindow() {
  // First of all: the event generator must not reach a window being taken
  // apart.
  tEventListeners::RemoveListener(this);
  InterestCount = 0;
  Target.Feature = tResourceID();
  Target.Name = tString();
  Title = tString();
  Graphics = nullptr;
  parentHold_ = nullptr;
}

void tWindow::OnLastClient() { Deactivate(); }

void tWindow::RegisterChild(const tRef<tWindow>& window) {
  if (!window || !window->registerPending_) return;
  // Cleared before the attempt, so a window is offered for registration once, even if showing it
  // fails.
  window->registerPending_ = 0;
  tWindowKey key;
  if (tWindowFactory::Global().ShowCreatedWindow(window, key) != kCreateOk) {
    // With no interests left, a later Activate does nothing, and the group manager is not told of
    // the window.
    window->InterestCount = 0;
    return;
  }
  tInterfaceGroupManager().AddWindow(window->ResourceId, key, window->CoversScreen);
}

void tWindow::Activate() {
  // A window that wants no events is neither listed nor marked active.
  if (InterestCount <= 0) return;
  tEventListeners::AddListener(this);
  Active = 1;
}

// The result says whether the event is in the interest list, not whether it was handled: an
// inactive window that lists it returns true without OnEvent being called.
bool tWindow::NotifyEvent(tWindow* window, int32_t event) {
  if (!window) return false;
  // The interest list is read under the locks too: a handler on another
  // task may change it.
  tWindowLocks locks(*window);
  bool listed = false;
  for (int32_t i = 0; window->InterestList && i < window->InterestCount && !listed; ++i)
    listed = window->InterestList[i] == event;
  if (listed && window->Active) window->OnEvent(event);
  return listed;
}

// The window cannot be activated again until its interest count is set anew. OnDeactivate runs
// with the locks held, and on every call, even if the window was already inactive.
void tWindow::Deactivate() {
  tWindowLocks locks(*this);
  // Whatever its interest count says now: a window that is not listed is
  // left as it is.
  InterestCount = 0;
  tEventListeners::RemoveListener(this);
  Active = 0;
  OnDeactivate();
}

void tWindow::Close() {
  // Repeated calls are harmless: the group manager is asked once.
  if (CloseRequested) return;
  tInterfaceGroupManager().CloseWindow(ResourceId);
  CloseRequested = 1;
}

void tWindow::CloseLocked() {
  tWindowLocks locks(*this);
  Close();
}

// With request set, the group manager is asked directly instead of through Close. Either way the
// walk goes up the whole parent chain, closing the dialogs and passing over other windows, and
// then closes the menus.
void tWindow::CloseOrRequestClose(bool request) {
  if (!request) {
    Close();
  } else {
    if (!CloseRequested) tInterfaceGroupManager().CloseWindow(ResourceId);
    CloseRequested = 1;
  }
  for (tWindow* ancestor = Parent; ancestor; ancestor = ancestor->Parent)
    if (ancestor->ResourceId.First == kGroupDialogs) ancestor->CloseLocked();
  tMenuServer::CloseAllMenus();
}

void tWindow::Redraw() { tInterfaceGroupManager().RedrawWindow(FactoryAddress, SequenceNumber, 2); }

void tWindow::RequestRedraw() { tInterfaceGroupManager().RequestRedraw(2); }

void tWindow::FlutterKey() { tInterfaceGroupManager().KeyFlutter(); }

// A held key repeats its press, so the flag limits the flutter to one until a release clears it.
void tWindow::FlutterKeyOnce() {
  if (!FlutterGiven) FlutterKey();
  FlutterGiven = 1;
}

// Pages are not closed this way and only flutter; an alarm window acknowledges the first alarm
// instead of calling Close.
void tWindow::CloseOrAcknowledge() {
  switch (ResourceId.First) {
    case kGroupPages: FlutterKey(); break;
    case kGroupAlarm: tInterfaceAlarms::AcknowledgeFirstAlarm(); break;
    default: Close(); break;
  }
}

// The neighbours are stored in the order up, down, left, right. Navigation and ControlCount must
// be set up first, or the call is ignored.
void tWindow::SetControlNeighbours(int16_t index, int16_t up, int16_t down, int16_t left, int16_t right) {
  if (!Navigation || index < 0 || index >= ControlCount) return;
  Navigation[index][0] = up;
  Navigation[index][1] = down;
  Navigation[index][2] = left;
  Navigation[index][3] = right;
}

// The number of items in the popup decides the meaning; with three or more nothing happens here.
void tWindow::OnMenuCommand(int32_t item, int32_t action) {
  if (PopupItemCount == 1) {
    Close();
  } else if (PopupItemCount == 2) {
    // The qualified call bypasses any override of Close for the first item; the second goes
    // through the override.
    if (item == 0)
      tWindow::Close();
    else
      Close();
  }
}

void tWindow::OnZoomInKey(bool pressed) {
  if (pressed)
    FlutterKeyOnce();
  else
    FlutterGiven = 0;
}

// Qualified, so a class that overrides the zoom-in key does not change zoom-out as well.
void tWindow::OnZoomOutKey(bool pressed) { tWindow::OnZoomInKey(pressed); }

void tWindow::ShowContextMenu() {
  if (ResourceId.First == kGroupDialogs) ShowMenu(kStandardWindowMenu, 1, 0);
}

void tWindow::EnableKeyRepeat() {
  if (!Navigation) return;
  for (int32_t key : {kKeyUpArrow, kKeyDownArrow, kKeyLeftArrow, kKeyRightArrow})
    tInterfaceGroupManager().SetKeyRepeat(ResourceId, key, 1, kKeyRepeatIntervalMs);
}

// Odd commands are presses and even ones releases: 1 presses up and 2 releases it. In layout
// editing a divider that cannot move flutters once per hold, and the release rearms the flutter.
void tWindow::ArrowKey(int32_t command, bool vertical, int32_t step, void (tWindow::*key)(bool)) {
  const bool pressed = (command & 1) != 0;
  if (!LayoutEdit.On()) {
    (this->*key)(pressed);
    return;
  }
  if (!pressed) {
    FlutterGiven = 0;
    return;
  }
  if (!MoveDivider(step, kDividerMinimumWidth, kDividerMinimumHeight, !vertical)) FlutterKeyOnce();
}

void tWindow::PaintCommand(uint8_t focused, uint8_t help, uint8_t alternate, bool prepare) {
  Marked = 0;
  // This must look at the old focused flag before it is overwritten: a dialog prepares only when
  // going from unfocused to focused, not on each repaint.
  if (prepare && PaintFlags[0] == 0 && ResourceId.First == kGroupDialogs) PreparePaint();
  PaintFlags[0] = focused;
  PaintFlags[1] = 1;
  PaintFlags[2] = help;
  PaintFlags[3] = alternate;
  PaintChanged();
}

// The locks are held through the whole command, including the handlers it calls. Handled commands
// return 0, except that Enter returns 1 when OnEnterKey reports true; an unknown command comes
// back unchanged.
int32_t tWindow::HandleCommand(int32_t command, int32_t a, int32_t b) {
  tWindowLocks locks(*this);
  const bool pressed = (command & 1) != 0;
  switch (command) {
    case kCommandOpen: {
      Marked = 0;
      InvalidateWindow();
      CreateControls();
      OnOpen();
      // Checked only now, because CreateControls and OnOpen may set the focus and the control
      // count.
      const bool focusValid = Focus >= 0 && Focus < ControlCount && Controls;
      if (ControlCount > 0 && focusValid)
        if (tSelectableControl* control = AsSelectable(Controls[Focus])) control->SetFocus(true);
      int32_t selectable = 0;
      // Counting stops at two, since all that matters is whether there is exactly one.
      for (int32_t i = 0; i < ControlCount && Controls && selectable < 2; ++i)
        if (Controls[i] && Controls[i]->Selectable) ++selectable;
      SingleEnterable = selectable == 1 ? 1 : 0;
      if (SingleEnterable && focusValid && !DrawingSuppressed)
        if (tEnterableControl* control = AsEnterable(Controls[Focus])) {
          // Editing starts at once when there is no other control to choose. A control already
          // editing is left alone, as a second BeginEdit would, in a slider, overwrite the saved
          // start value.
          if (!control->Editing) control->BeginEdit(true);
          Editing = 1;
        }
      EnableKeyRepeat();
      // Events are let in after the controls exist, so OnEvent does not meet a half-built window.
      Activate();
      ReloadOptions();
      return 0;
    }
    case 1:
    case 2: ArrowKey(command, true, -kDividerStep, &tWindow::OnUpKey); return 0;
    case 3:
    case 4: ArrowKey(command, true, kDividerStep, &tWindow::OnDownKey); return 0;
    case 5:
    case 6: ArrowKey(command, false, -kDividerStep, &tWindow::OnLeftKey); return 0;
    case 7:
    case 8: ArrowKey(command, false, kDividerStep, &tWindow::OnRightKey); return 0;
    case 9:
    case 10:
    case 11:
    case 12:
      if (LayoutEdit.On()) {
        // Ending on the release swallows the whole keystroke; ending on the press would let the
        // release through to the ordinary handler.
        if (!pressed) LayoutEdit = tLayoutEditState{};
        return 0;
      }
      if (command <= 10) return OnEnterKey(pressed) ? 1 : 0;
      OnExitKey(pressed);
      return 0;
    case 15:
    case 16:
      // Unlike Enter and Exit, the pages and menu keys end layout editing and still do their own
      // work.
      LayoutEdit = tLayoutEditState{};
      OnPagesKey(pressed);
      return 0;
    case 17:
    case 18:
      LayoutEdit = tLayoutEditState{};
      OnMenuKey(pressed);
      return 0;
    case 19:
    case 20: OnAuxKey(pressed); return 0;
    case 21:
    case 22: OnZoomInKey(pressed); return 0;
    case 23:
    case 24: OnZoomOutKey(pressed); return 0;
    case 25:
    case 26: OnBothZoomKeys(pressed); return 0;
    case 27:
    case 28: OnPowerKey(pressed); return 0;
    case kCommandPaintPlain:
      Marked = 0;
      PaintFlags[0] = PaintFlags[1] = PaintFlags[2] = PaintFlags[3] = 0;
      PaintChanged();
      return 0;
    case kCommandPaintFocused: PaintCommand(1, 0, 0, true); return 0;
    case kCommandPaintFocusedPainting:
      Painting = 1;
      PaintCommand(1, 0, 0, true);
      Painting = 0;
      return 0;
    case kCommandPaintUnfocused:
      Marked = 0;
      // Clearing the focused flag makes a dialog's next focused paint prepare again.
      PaintFlags[0] = 0;
      PaintFlags[1] = 1;
      PaintFlags[2] = PaintFlags[3] = 0;
      PaintChanged();
      return 0;
    case kCommandPaintWithHelpPainting: Painting = 1; [[fallthrough]];
    case kCommandPaintWithHelp:
      PaintCommand(1, 1, 0, true);
      Painting = 0;
      return 0;
    case kCommandPaintSelectionOn:
      // Set before PaintCommand, which calls PaintChanged and so must find the new variant in
      // place.
      PaintVariant = 1;
      PaintCommand(1, 0, 1, false);
      return 0;
    case kCommandPaintSelectionOff:
      PaintVariant = 0;
      PaintCommand(1, 0, 1, true);
      return 0;
    // The mark lasts until the next paint command or opening clears it.
    case kCommandMarkCovered: Marked = 1; return 0;
    case kCommandContextMenu: ShowContextMenu(); return 0;
    case kCommandOptionsChanged:
      // The colours may have changed with the options.
      InvalidateWindow();
      OnOptionsChanged();
      return 0;
    default: return command;
  }
}
