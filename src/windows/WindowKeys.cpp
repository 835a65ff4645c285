// The default key operations of a window: the arrows move the focus along
// the focus-navigation table or go to the focused control, ENTER and EXIT
// start, confirm and leave edits, PAGES, MENU and AUX act on pages and
// menus. A key nobody uses gives the refusal tone once per press.

#include <cstring>
#include <vector>

#include "device/ModelTable.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/Button.h"
#include "windows/WindowInternal.h"

namespace {

// The values are the column numbers of the navigation table, read as
// Navigation[control][direction]. A window that fills its own table has to keep this order: up,
// down, left, right.
enum eDirection : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

constexpr int32_t kChartMode = 2;
constexpr int32_t kSonarMode = 3;
constexpr int32_t kNavigationMode = 13;
constexpr tInt32Pair kPageCarousel{kGroupDialogs, 78};
constexpr tInt32Pair kQuickWindow{kGroupDialogs, 1001};
constexpr tInt32Pair kMainMenuWindow{kGroupDialogs, 1};
constexpr int32_t kPopupMenu = 20;
constexpr int32_t kPageMenu = 0;
constexpr int32_t kMenuLineGroup = 4;
constexpr int32_t kSeparatorItem = 35;
constexpr int32_t kFirstPopupItem = 5000;
constexpr int16_t kSeparatorKind = 6;
// ShowMenu reads the caller's items as raw records of this stride, with a 16-bit kind at the
// offset below. The kind of item 2 is therefore read at byte 2 * 20 + 8 = 48.
constexpr int32_t kPopupRecordSize = 20;
constexpr int32_t kPopupKindOffset = 8;
constexpr int32_t kChannelSelectionRecord = 5;

bool IsSlider(const tControl* control) { return control && control->GetKind() == kControlSlider; }

}  // namespace

void tWindow::OnUpKey(bool pressed) { MoveFocus(pressed, &tEnterableControl::OnUpKey, kUp); }
void tWindow::OnDownKey(bool pressed) { MoveFocus(pressed, &tEnterableControl::OnDownKey, kDown); }
void tWindow::OnLeftKey(bool pressed) { MoveFocus(pressed, &tEnterableControl::OnLeftKey, kLeft); }
void tWindow::OnRightKey(bool pressed) { MoveFocus(pressed, &tEnterableControl::OnRightKey, kRight); }

// An arrow has three possible uses, tried in order: the focused control takes it, or it ends a
// slider's edit, or it walks the focus. Holding the old control in its own reference matters,
// because WalkFocus changes Focus before the old control is told that it lost it.
void tWindow::MoveFocus(bool pressed, tArrowKeyOperation key, int32_t direction) {
  if (ControlCount <= 0 || !Controls || Focus < 0 || Focus >= ControlCount) return;
  const tRef<tControl> focused = Controls[Focus];
  tEnterableControl* enterable = AsEnterable(focused);
  const bool slider = IsSlider(focused.Get());
  const bool sideways = direction == kLeft || direction == kRight;
  // A control being edited takes all four arrows. A slider differs: it takes left and right even
  // when it is not being edited, and up and down pass it by so that they can still move the focus
  // away.
  if (enterable && key && ((enterable->Editing && !slider) || (slider && sideways))) {
    // True from the control's key operation means that it could not use the key, hence the tone.
    // On false the change is reported on the press only, so the release does not report it a
    // second time.
    if ((enterable->*key)(pressed)) {
      FlutterKeyOnce();
    } else {
      FlutterGiven = 0;
      if (pressed) {
        OnControlChanged(Focus);
        Redraw();
      }
    }
    return;
  }
  // What gets here on a slider is normally up or down. The edit is ended before the focus leaves;
  // OnExitKey is called with false because it ignores a press.
  if (slider && Editing) {
    if (!pressed) {
      FlutterGiven = 0;
      return;
    }
    if (enterable && enterable->Editing) OnExitKey(false);
  }
  if (!pressed) {
    FlutterGiven = 0;
    return;
  }
  if (!Navigation) {
    FlutterKeyOnce();
    return;
  }
  if (!WalkFocus(direction)) return;
  const tRef<tControl> target = Controls[Focus];
  if (tSelectableControl* old = AsSelectable(focused)) old->SetFocus(false);
  if (tSelectableControl* now = AsSelectable(target)) now->SetFocus(true);
  // A push button left while held down would miss its ENTER release, so it is sent the release
  // form of Select here.
  if (focused && focused->PushButton)
    if (tSelectableControl* old = AsSelectable(focused)) old->Select(false);
  Redraw();
  // A slider is put into edit as soon as the focus reaches it. OnEnterKey starts an edit on the
  // release, which is why false is passed.
  if (IsSlider(target.Get()))
    if (tEnterableControl* now = AsEnterable(target); now && !now->Editing) OnEnterKey(false);
}

// Walks the table from the focus until a selectable, visible control; true
// when the focus moved to one. A walk that comes back to a control it has
// seen (the origin, the first candidate or any other: tables are not meant
// to loop through hidden controls, but must not hang when they do) leaves
// the focus where it was with one tone, as does a row naming its own
// control or a control the window does not have. Only a walk that ends on
// another control counts as a move of the focus: a held key that keeps
// walking back gives its one tone, not one per repeat.
bool tWindow::WalkFocus(int32_t direction) {
  const int16_t origin = Focus;
  // One mark per control bounds the walk: each round marks a new control or ends. With control 1
  // hidden and the right column reading 0 to 1 to 2, a walk from 0 ends on 2. If row 1 named 0
  // instead, 0 is already marked, so the focus stays there with a tone.
  std::vector<bool> seen(size_t(ControlCount), false);
  seen[size_t(origin)] = true;
  int16_t current = origin;
  for (;;) {
    const int16_t next = Navigation[current][direction];
    // An entry of -1 is the table's edge and goes to the window's own hook instead of straight to
    // the tone. Focus is put back first, so the hook sees the control the walk started from.
    if (next == -1) {
      Focus = origin;
      switch (direction) {
        case kUp: OnUpKeyUnused(); break;
        case kDown: OnDownKeyUnused(); break;
        case kLeft: OnLeftKeyUnused(); break;
        default: OnRightKeyUnused(); break;
      }
      return false;
    }
    // The range tests must stay ahead of the look into seen, which has just ControlCount entries.
    if (next < 0 || next >= ControlCount || next == current || seen[size_t(next)]) {
      Focus = origin;
      FlutterKeyOnce();
      return false;
    }
    seen[size_t(next)] = true;
    Focus = next;
    const tControl* control = Controls[next].Get();
    if (control && control->Selectable && control->IsVisible()) {
      FlutterGiven = 0;
      return true;
    }
    current = next;
  }
}

// Moves the focus straight to a control without consulting the table. A control that is hidden or
// cannot be selected leaves everything as it was, including an edit in progress, because all
// refusals come before the first change.
void tWindow::FocusControl(int16_t index) {
  if (!Controls || index < 0 || index >= ControlCount) return;
  const tRef<tControl> target = Controls[index];
  if (!target || !target->Selectable || !target->IsVisible()) return;
  const tRef<tControl> old = Focus >= 0 && Focus < ControlCount ? Controls[Focus] : tRef<tControl>();
  if (tSelectableControl* selectable = AsSelectable(old)) selectable->SetFocus(false);
  // The edit state is held twice, in the window and in the control, so both are cleared together
  // before the focus goes on.
  if (Editing) {
    Editing = 0;
    if (tEnterableControl* enterable = AsEnterable(old)) enterable->BeginEdit(false);
  }
  if (tSelectableControl* selectable = AsSelectable(target)) selectable->SetFocus(true);
  if (old && old->PushButton)
    if (tSelectableControl* selectable = AsSelectable(old)) selectable->Select(false);
  Focus = index;
  Redraw();
}

// Push buttons and plain selectable controls see both press and release, while enterable controls
// act on the release alone. Code that wants to start or confirm an edit therefore calls this with
// false.
bool tWindow::OnEnterKey(bool pressed) {
  if (!pressed) FlutterGiven = 0;
  const tRef<tControl> control =
      Controls && Focus >= 0 && Focus < ControlCount ? Controls[Focus] : tRef<tControl>();
  // Without a navigation table ENTER does nothing here, even when a control has the focus. The
  // tone waits for the release and for the window's consent.
  if (!Navigation || !control || !control->Enabled) {
    if (!pressed && WantsEnterFlutter()) FlutterKey();
    return false;
  }
  bool result = false;
  tEnterableControl* enterable = AsEnterable(control);
  tSelectableControl* selectable = AsSelectable(control);
  if (!enterable) {
    if (control->PushButton && selectable) {
      const auto* button = dynamic_cast<const tButton*>(control.Get());
      if (pressed || !button || !button->Pressed) {
        result = selectable->Select(pressed);
      } else {
        // The index is copied and the button released and unfocused before the window hears of the
        // choice, since OnControlSelected may close the window or move the focus. The local
        // reference to the control is what the last SetFocus relies on.
        const int16_t index = Focus;
        selectable->Select(false);
        selectable->SetFocus(false);
        OnControlSelected(index);
        selectable->SetFocus(true);
        result = true;
      }
    } else {
      result = selectable ? selectable->Select(pressed) : false;
      if (!pressed) OnControlChanged(Focus);
    }
  } else if (!pressed) {
    result = EnterOnEnterable(*enterable);
  }
  Redraw();
  return result;
}

// Decides what a released ENTER means for an enterable control: confirm a running edit through the
// window, refuse, select, or switch the edit on or off. The result tells whether the key was used.
bool tWindow::EnterOnEnterable(tEnterableControl& control) {
  if (Editing && control.ConfirmThroughWindow) {
    OnEditEnter(Focus);
    // After OnEditEnter the edit is left open for other kinds of control; a drop-down box is
    // closed here at once.
    if (control.GetKind() == kControlDropDownBox) {
      RequestRedraw();
      control.BeginEdit(false);
      Editing = 0;
    }
    return true;
  }
  if (!control.Editable) {
    FlutterKey();
    return false;
  }
  if (control.EnterSelects()) return control.Select(false);
  // BeginEdit gives no answer of its own, so a refusal is recognised by the control's flag staying
  // the same. If it was 0 and is still 0 after BeginEdit(true), the key is refused and the
  // window's flag is left alone.
  const uint8_t before = control.Editing;
  control.BeginEdit(Editing == 0);
  if (control.Editing == before) {
    FlutterKey();
    return false;
  }
  Editing = control.Editing;
  if (!Editing) {
    OnControlChanged(Focus);
    // In a window with a single enterable, confirming the value also finishes the window, unless
    // its drawing is suppressed.
    if (SingleEnterable && !DrawingSuppressed)
      CloseOrAcknowledge();
    else
      RequestRedraw();
  }
  return true;
}

void tWindow::OnExitKey(bool pressed) {
  if (pressed) return;
  // The first EXIT normally just leaves the edit and the next one closes the window. With a single
  // enterable and drawing not suppressed, one EXIT does both.
  if (Navigation && Editing) {
    Editing = 0;
    if (Controls && Focus >= 0 && Focus < ControlCount)
      if (tEnterableControl* control = AsEnterable(Controls[Focus])) control->BeginEdit(false);
    OnControlChanged(Focus);
    if (!SingleEnterable || DrawingSuppressed) {
      RequestRedraw();
      return;
    }
  }
  CloseOrAcknowledge();
}

void tWindow::OnPagesKey(bool pressed) {
  if (pressed) return;
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager groups;
  groups.CloseAllWindows();
  const bool chart = ProductHasChart() != 0, sonar = ProductHasSonar() != 0;
  tPackageSonar sonarPackage;
  if (chart && sonar) {
    groups.OpenWindow(kPageCarousel);
  } else if (chart) {
    // With a chart alone the key toggles two modes: 2 leads to 13, and any other mode leads to 2.
    int32_t mode = 0;
    tInterfaceDataStorage().GetCurrentMode(mode);
    groups.OpenGroup(mode == kChartMode ? kNavigationMode : kChartMode, 0);
  } else if (sonar && sonarPackage.HasPlumbeamCapability() && sonarPackage.HasConventionalCapability()) {
    groups.OpenWindow(kPageCarousel);
  } else {
    CycleSonarPage();
  }
}

// The sonar page's next view: back to the single view from the split one,
// else the other pane's channel, or a second channel the transducer has.
void tWindow::CycleSonarPage() {
  tInterfaceDataStorage storage;
  int32_t mode = 0;
  // Zero from GetCurrentMode means success. Outside the sonar mode the key changes nothing
  // further, which also covers a unit with neither chart nor sonar.
  if (storage.GetCurrentMode(mode) != 0 || mode != kSonarMode) return;
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChannelBlock block1, block2;
  sonar.ReadSetting5(setup, block1, block2);
  const int32_t a = block1.PrimaryChannel;
  // This is a reference into block1, so each assignment to b below changes what WriteSetting5
  // stores.
  int32_t& b = block1.SecondaryChannel;
  int32_t kind = 0;
  storage.GetModeCurrentEntry(mode, kind);
  int32_t entry = 0;
  if (kind == 1) {
    entry = 0;
  } else if (a != b) {
    b = a;
    entry = 1;
  } else {
    entry = 2;
    // The two other channels, in the order they are offered.
    static constexpr int32_t kOthers[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    // With a = 1 the channels 0 and 2 are tried in turn. If the transducer has just 2, b becomes 2
    // and entry 2 opens; if it has neither, b stays equal to a and entry 1 opens.
    if (a >= 0 && a <= 2) {
      b = a;
      entry = 1;
      for (int32_t other : kOthers[a])
        if (sonar.HasTransducerCapability(other)) {
          b = other;
          entry = 2;
          break;
        }
    }
  }
  sonar.WriteSetting5(setup, block1, block2);
  int32_t id = kChannelSelectionRecord;
  storage.CommitObject(id, setup);
  tInterfaceGroupManager().OpenGroup(kSonarMode, entry);
}

void tWindow::OnMenuKey(bool pressed) {
  // Reset ahead of the press test, so the press already drops a layout edit and not just the
  // release.
  LayoutEdit = tLayoutEditState{};
  if (pressed) return;
  if (ResourceId.First == kMainMenuWindow.First && ResourceId.Second == kMainMenuWindow.Second) {
    tInterfaceGroupManager().CloseWindow(kMainMenuWindow);
    return;
  }
  switch (ResourceId.First) {
    case kGroupDialogs: {
      // ShowContextMenu has to run first, as the owner tested next is the one that ShowMenu
      // records. The popup opens only when there is an owner and its first paint flag is set.
      ShowContextMenu();
      const tRef<tWindow> owner = tMenuServer::PopupOwner();
      if (owner && owner->PaintFlags[0]) tMenuServer::OpenMenu(kPopupMenu);
      break;
    }
    case kGroupPages:
    case kGroupAlarm:
      ShowContextMenu();
      tMenuServer::OpenMenu(kPageMenu);
      break;
    default: FlutterKey(); break;
  }
}

void tWindow::OnAuxKey(bool pressed) {
  if (pressed) return;
  if (ResourceId.First == kGroupPages)
    tInterfaceGroupManager().OpenWindow(kQuickWindow);
  else
    FlutterKey();
}

// Fills the popup but does not open it; OnMenuKey does that afterwards. Null items add no rows.
void tWindow::ShowMenu(const void* items, int32_t count, int32_t value) {
  tMenuServer::ClearPopup();
  const auto* records = static_cast<const uint8_t*>(items);
  for (int32_t i = 0; records && i < count; ++i) {
    int16_t kind = 0;
    std::memcpy(&kind, records + size_t(i) * kPopupRecordSize + kPopupKindOffset, sizeof(kind));
    // Separators use up a position too: three records with a separator in the middle add items
    // 5000, 35 and 5002, with the values 0, 1 and 2.
    if (kind == kSeparatorKind)
      tMenuServer::AddPopupItem(kMenuLineGroup, kSeparatorItem, i);
    else
      tMenuServer::AddPopupItem(kMenuLineGroup, kFirstPopupItem + i, i);
  }
  tMenuServer::SetPopupValue(value);
  tMenuServer::SetPopupOwner(items, tRef<tWindow>(this));
  PopupItemCount = count;
}
