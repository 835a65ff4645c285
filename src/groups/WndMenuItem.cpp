/*
 * Runs one line of a menu: finds its texts and behaviour, builds its control, answers keys and
 * draws it. OnOpen takes the data from the pop-up owner's records or from the menu table,
 * depending on the item id, lets the new control be filled, then measures the line and raises the
 * menu's widest-line figure if needed. The key handlers choose between editing the control,
 * running the action and leaving the menu. The editing flag they share sits in the menu server, so
 * code that opens or closes an edit must set that flag too.
 */
#include "groups/WndMenuItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "graphics/HelpTextBox.h"
#include "graphics/Layout.h"
#include "graphics/PackageGraphics.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuAvailability.h"
#include "groups/MenuServer.h"
#include "groups/MenuTables.h"
#include "kernel/Phrase.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/Slider.h"
#include "windows/WindowCatalogue.h"

namespace {

// A slider line shows its value as plain digits while it is edited.
tString SliderText(int16_t value) {
  // The longest int16_t value, -32768, takes six characters and a terminator, so eight bytes are
  // enough.
  char text[8];
  std::snprintf(text, sizeof text, "%d", int(value));
  return tString(text);
}

// The layout of a pop-up item record (20 bytes).
constexpr size_t kPopupRecordSize = 20;
constexpr size_t kPopupHelpOffset = 4;
constexpr size_t kPopupKindOffset = 8;

constexpr int32_t kEllipsisKinds[] = {kLineOpensWindow, kLineValueAction};
constexpr int16_t kCaptionPadding = 20;
constexpr int16_t kSubMenuMark = 5;
constexpr int16_t kLeftPart = 28;
constexpr int16_t kCaptionX = 33;
constexpr int16_t kCaptionY = 3;
// Room a list needs beside its widest entry: the text's inset and the arrow
// button; a value label's gap before its right-aligned text.
constexpr int16_t kListValuePadding = 29;
constexpr int16_t kLabelValuePadding = 4;

// Standard sizes of the layout table.
constexpr uint32_t kSizeList = 6;
constexpr uint32_t kSizeList125 = 7;
constexpr uint32_t kSizeList150 = 8;
constexpr uint32_t kSizeList175 = 9;
constexpr uint32_t kSizeList250 = 10;

// Colour indices and box styles of a line.
constexpr int32_t kBoxFocusedFill = 2;
constexpr int32_t kBoxMarkedFill = 3;
constexpr int32_t kWndMenuItemBoxFilled = 0;
constexpr int32_t kLeftPartFocused = 201;
constexpr int32_t kLeftPartPlain = 202;
constexpr int32_t kSeparatorColour = 100;
constexpr int32_t kSeparatorLeftColour = 203;
constexpr int32_t kCaptionPlain = 7;
constexpr int32_t kCaptionFocused = 9;
constexpr int32_t kLineFill = 6;
constexpr int32_t kMarkPlain = 16;
constexpr int32_t kMarkFocused = 18;
constexpr int32_t kMarkMarked = 19;
constexpr uint32_t kTextTopLeft = 0;

// Owner slots for the controls of pop-up lines.
enum ePopupFill { kFillList = 5, kFillCheckBox = 6, kFillSlider = 7, kFillLabel = 9 };

const int32_t kInterest[] = {kMenuRefreshEvent};

int16_t StandardWidth(uint32_t number) {
  int16_t width = 0, height = 0;
  GetStandardSize(number, width, height);
  return width;
}

}  // namespace

// Building a line also clears the shared editing flag in the menu server. The focus test and
// ApplyAvailability read the item id, so the base class must have taken over the record first.
tWndMenuItem::tWndMenuItem(const tWindowCreationRecord& record) : tWindow(record) {
  Focusable = ItemId() != kSeparatorLine ? 1 : 0;
  tMenuServer::SetEditing(0);
  ApplyAvailability();
  InterestList = kInterest;
  InterestCount = 1;
}

tWndMenuItem::~tWndMenuItem() = default;

tRef<tWindow> tWndMenuItem::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndMenuItem>::New(record));
}

void tWndMenuItem::ApplyAvailability() {
  if (IsPopupLine() || ItemId() == kSeparatorLine) return;
  if (!IsMenuLineAvailable(ItemId(), GatherMenuAvailability())) Constructed = 0;
}

tString tWndMenuItem::PhraseText(int32_t phrase) const { return tString(GetPhrase(phrase, Language)); }

int32_t tWndMenuItem::HandleCommand(int32_t command, int32_t a, int32_t b) {
  if (command == kLineCommandSetWidth) {
    // Edges are inclusive: X 10 and width 200 give Right 209. If Right was 109 before, the control
    // moves by 100 and so keeps its distance from the right edge.
    const int16_t oldRight = Right;
    Width = int16_t(a);
    Right = int16_t(X + Width - 1);
    Bottom = int16_t(Y + Height - 1);
    if (Control) Control->MoveHorizontally(int16_t(Right - oldRight));
    return 0;
  }
  if (command == kLineCommandMove) {
    // The right and bottom edges follow with the width command that comes
    // next, which also carries the control across.
    X = int16_t(X + a);
    Y = int16_t(Y + b);
    // Passing on the horizontal shift here as well would move the control twice, because the width
    // command derives it from the old right edge.
    if (Control) Control->MoveVertically(int16_t(b));
    return 0;
  }
  return tWindow::HandleCommand(command, a, b);
}

void tWndMenuItem::OnDialogResult(int32_t result) {
  if (DialogResultCell) (this->*DialogResultCell)(result);
}

void tWndMenuItem::OnEvent(int32_t event) {
  if (event == kMenuRefreshEvent || event == 50) OnOptionsChanged();
}

void tWndMenuItem::OnOptionsChanged() {
  if (ValueGetter && CheckBox) CheckBox->Ticked = (this->*ValueGetter)() ? 1 : 0;
  if (Fill && RefillOnChange) RunFill();
}

// Fill must be set, which both callers check. The fit comes second because it measures the texts
// that the fill has just put in.
void tWndMenuItem::RunFill() {
  (this->*Fill)();
  FitValueColumn();
}

int16_t tWndMenuItem::TextWidth(int32_t font, const tString& text) const {
  tShortPair size{0, 0};
  if (Graphics) Graphics->GetTextWidth(font, text, false, size);
  return size.first;
}

// A value is never cut: the list or the label grows to the left, keeping its
// right edge, until its widest value fits in the font it is drawn in. The
// menu then measures the line with the wider control.
void tWndMenuItem::FitValueColumn() {
  // This step widens a list but does not narrow it. With a widest entry of 90 pixels, a list 100
  // wide becomes 90 + 29 = 119.
  if (List) {
    int32_t widest = 0;
    for (int16_t i = 0; i < List->GetItemCount(); ++i)
      widest = std::max<int32_t>(widest, TextWidth(List->ListFont, List->List.GetItemText(i)));
    if (widest + kListValuePadding > List->Width) SetListWidth(int16_t(widest + kListValuePadding));
  }
  if (ValueLabel) {
    // A text of 100 pixels needs 104. With X2 at 300 the left edge becomes 197, and 197 to 300
    // inclusive is 104 pixels.
    const int32_t needed = TextWidth(ValueLabel->FontId, ValueLabel->Caption) + kLabelValuePadding;
    if (needed > ValueLabel->Width)
      ValueLabel->SetRect(PackPoint(ValueLabel->X2 - needed + 1, ValueLabel->Y1),
                          PackPoint(ValueLabel->X2, ValueLabel->Y2));
  }
}

// --- controls

void tWndMenuItem::CreateCheckBox() {
  // The box covers Right - 35 to Right - 4. The other builders end at the same column, so controls
  // of different kinds line up with three pixels left free.
  CheckBox = tRef<tCheckBox>::New(PackPoint(Right - 35, Y), PackPoint(32, 32), Graphics);
  if (!CheckBox) return;
  CheckBox->SetCaption(tString(), false);
  CheckBox->SetFont(kMenuFont);
  Control = tRef<tControl>(CheckBox);
}

void tWndMenuItem::CreateDropDown() {
  const int16_t w = StandardWidth(kSizeList);
  List = tRef<tDropDownBox>::New(PackPoint(Right - w - 3, Y + 2), PackPoint(w, 28), Graphics, uint8_t(1));
  if (List) Control = tRef<tControl>(List);
}

void tWndMenuItem::CreateSlider() {
  Slider = tRef<tSlider>::New(PackPoint(Right - 78, Y + 2), PackPoint(75, 28), Graphics, false, uint8_t(0));
  if (!Slider) return;
  // A step refused at an end of the range answers true, so the line flutters.
  Slider->EdgeUnused = 1;
  Control = tRef<tControl>(Slider);
}

void tWndMenuItem::CreateValueLabel() {
  ValueLabel = tRef<tMenuLabel>::New(PackPoint(Right - 78, Y + 3), PackPoint(75, 32), Graphics);
  if (!ValueLabel) return;
  ValueLabel->Alignment = 2;
  ValueLabel->SetVisible(false);
  Control = tRef<tControl>(ValueLabel);
}

void tWndMenuItem::SetListWidth(int16_t width) {
  if (!List) return;
  List->SetRect(PackPoint(List->X2 - width + 1, List->Y1), PackPoint(List->X2, List->Y2));
}

int16_t tWndMenuItem::StandardWidth175() { return StandardWidth(kSizeList175); }

void tWndMenuItem::SetListWidth125() { SetListWidth(StandardWidth(kSizeList125)); }
void tWndMenuItem::SetListWidth150() { SetListWidth(StandardWidth(kSizeList150)); }
void tWndMenuItem::SetListWidth175() { SetListWidth(StandardWidth(kSizeList175)); }
void tWndMenuItem::SetListWidth250() { SetListWidth(StandardWidth(kSizeList250)); }

// Inside a fill, width is a starting value, since RunFill widens the list afterwards if a phrase
// needs more room. A selected index outside 0 to count - 1 makes no selection here.
void tWndMenuItem::FillPhraseList(const int32_t* phrases, int32_t count, int32_t selected, int16_t width) {
  if (!List) return;
  SetListWidth(width);
  List->Clear();
  for (int32_t i = 0; i < count; ++i) List->AddItem(PhraseText(phrases[i]), tString());
  if (selected >= 0 && selected < count) List->SelectItem(int16_t(selected));
  List->SetVisible(true);
}

// --- opening

void tWndMenuItem::OnOpen() {
  if (IsPopupLine())
    OpenFromPopup();
  else if (const tMenuDefinition* definition = FindMenuDefinition(ItemId()))
    OpenFromTable(*definition);
  // An empty record (ids 54, 55 ...) keeps an empty caption.
  if (Caption.Length() != 0 &&
      std::find(std::begin(kEllipsisKinds), std::end(kEllipsisKinds), Kind) != std::end(kEllipsisKinds))
    Caption = Caption + tString("...");
  // Measuring must follow the dots and the control's fitting, since both add to the width.
  Measure();
  PaintFlags[0] = 0;
}

void tWndMenuItem::OpenFromPopup() {
  const auto* items = static_cast<const uint8_t*>(tMenuServer::PopupItems());
  if (!items) return;
  const uint8_t* entry = items + size_t(ItemId() - kFirstPopupLine) * kPopupRecordSize;
  int32_t caption = 0, help = 0;
  int16_t kind = 0;
  std::memcpy(&caption, entry, sizeof caption);
  std::memcpy(&help, entry + kPopupHelpOffset, sizeof help);
  std::memcpy(&kind, entry + kPopupKindOffset, sizeof kind);
  Caption = PhraseText(caption);
  Help = PhraseText(help);
  Kind = kind;
  const tRef<tWindow> owner = tMenuServer::PopupOwner();
  if (!owner) return;
  const int32_t index = ItemId() - kFirstPopupLine;
  switch (Kind) {
    case kLineCheckBox:
    case kLineCheckBoxByAction:
      CreateCheckBox();
      // The owner's control callbacks take the place of a fill cell here: each is handed the new
      // control and the entry's index.
      owner->OnButtonPressed(tRef<tControl>(CheckBox), index);
      break;
    case kLineList:
      CreateDropDown();
      owner->OnDropDownSelected(tRef<tControl>(List), index);
      // The standard width is the minimum. Setting it after the fit would undo the widening and
      // could cut a long entry.
      SetListWidth125();
      FitValueColumn();
      break;
    case kLineSlider:
      CreateSlider();
      owner->OnControlHook7(tRef<tControl>(Slider), index);
      break;
    case kLineValueAction:
    case kLineValue:
      CreateValueLabel();
      owner->OnControlHook9(tRef<tControl>(ValueLabel), index);
      FitValueColumn();
      break;
    default: break;
  }
}

void tWndMenuItem::OpenFromTable(const tMenuDefinition& d) {
  // Phrase 0 is a text of its own: a record that holds nothing shows none.
  if (d.Caption != 0) Caption = PhraseText(d.Caption);
  if (d.Help != 0) Help = PhraseText(d.Help);
  Kind = d.Kind;
  Action = d.Action;
  DialogResultCell = d.DialogResult;
  ValueGetter = d.ValueGetter;
  Fill = d.Fill;
  switch (Kind) {
    case kLineCheckBox:
    case kLineCheckBoxByAction:
      CreateCheckBox();
      if (CheckBox && ValueGetter) CheckBox->Ticked = (this->*ValueGetter)() ? 1 : 0;
      break;
    case kLineList: CreateDropDown(); break;
    case kLineSlider: CreateSlider(); break;
    case kLineValueAction:
    case kLineValue: CreateValueLabel(); break;
    // Kinds without a control leave here, so a fill in their record is not run.
    default: return;
  }
  if (Fill) RunFill();
}

// A caption of 100 pixels with a 75-pixel slider gives 100 + 20 + 75 = 195. The sum is kept in 32
// bits and capped at 32767 before it is narrowed to int16_t. An empty caption leaves ContentWidth
// and the menu's widest line as they were.
void tWndMenuItem::Measure() {
  if (Caption.Length() == 0) return;
  tShortPair size{0, 0};
  if (Graphics) Graphics->GetTextWidth(kMenuFont, Caption, false, size);
  int32_t width = size.first + kCaptionPadding;
  if (Control) width += Control->Width;
  if (Kind == kLineSubMenu) width += kSubMenuMark;
  ContentWidth = int16_t(std::min(width, 0x7FFF));
  const int32_t menu = tMenuServer::GetTopMenu();
  if (ContentWidth > tMenuServer::GetWidestLine(menu)) tMenuServer::SetWidestLine(menu, ContentWidth);
}

// --- keys

bool tWndMenuItem::HasUsableList() const { return List && List->GetItemCount() > 0; }

void tWndMenuItem::GoBack() { tMenuServer::CloseMenu(); }

// The owner is taken into a local reference before the close, so the call afterwards does not
// depend on what the menu server still holds.
void tWndMenuItem::ReportPopupChoice(int32_t code) {
  tRef<tWindow> owner = tMenuServer::PopupOwner();
  tMenuServer::CloseMenu();
  if (owner) owner->OnMenuCommand(ItemId() - kFirstPopupLine, code);
}

void tWndMenuItem::RunAction(int32_t code) {
  if (Action) (this->*Action)(code);
}

// A pop-up line reports to its owner and leaves the box alone. On a table line the tick flips
// before the action runs, so the action can read the new state; without an action nothing flips.
void tWndMenuItem::ToggleAndRun(int32_t code) {
  if (IsPopupLine()) {
    ReportPopupChoice(code);
    return;
  }
  if (!Action) return;
  if (CheckBox && Kind != kLineCheckBoxByAction) CheckBox->Ticked = CheckBox->Ticked ? 0 : 1;
  RunAction(code);
}

// RIGHT and ENTER close an open list with the highlighted entry as the new
// value (the line's action then reads it); EXIT, LEFT and MENU put the old
// value back.
void tWndMenuItem::CloseListKeepingChoice() {
  // BeginEdit(false) is the closing call that keeps the choice, while EndEdit brings the old entry
  // back. List must be set, which callers ensure through HasUsableList.
  List->BeginEdit(false);
  tMenuServer::SetEditing(0);
}

// LEFT acts on the press and goes to the slider first, then to an open list, then to leaving the
// menu. A top-level menu has nothing to go back to, so the key is passed on.
void tWndMenuItem::OnLeftKey(bool pressed) {
  if (pressed) {
    if (Slider) {
      tMenuServer::SetEditing(1);
      const bool refused = Slider->OnLeftKey(true);
      // The action follows the step, so it can read the slider's new position.
      RunAction(kKeyLeftArrow);
      if (refused) FlutterKeyOnce();
    } else if (HasUsableList() && List->Editing) {
      List->EndEdit();
      tMenuServer::SetEditing(0);
      RunAction(kKeyLeftArrow);
    } else if (tMenuServer::GetDepth() > 1 || IsPopupLine()) {
      GoBack();
    } else {
      OnLeftKeyUnused();
    }
  }
  Redraw();
}

// A slider steps on the press; other kinds wait for the release. The first release opens a list
// and returns before the action, the next one keeps the choice and runs it. An empty list is
// treated as no list and goes straight to the action.
void tWndMenuItem::OnRightKey(bool pressed) {
  if (Slider) {
    if (pressed) {
      tMenuServer::SetEditing(1);
      const bool refused = Slider->OnRightKey(true);
      if (refused) FlutterKeyOnce();
      ToggleAndRun(kKeyRightArrow);
    }
    Redraw();
    return;
  }
  if (!pressed) {
    if (HasUsableList()) {
      if (tMenuServer::IsEditing()) {
        CloseListKeepingChoice();
      } else {
        List->BeginEdit(true);
        tMenuServer::SetEditing(1);
        Redraw();
        return;
      }
    }
    ToggleAndRun(kKeyRightArrow);
  }
  Redraw();
}

// Follows the same two stages as RIGHT for a list, but on the press. A slider line just redraws,
// as its arrow keys already run the action.
bool tWndMenuItem::OnEnterKey(bool pressed) {
  if (Slider) {
    Redraw();
    return true;
  }
  if (pressed) {
    if (HasUsableList()) {
      if (tMenuServer::IsEditing()) {
        CloseListKeepingChoice();
      } else {
        List->BeginEdit(true);
        tMenuServer::SetEditing(1);
        Redraw();
        return true;
      }
    }
    ToggleAndRun(kKeyEnter);
  }
  Redraw();
  return true;
}

void tWndMenuItem::OnUpKey(bool pressed) {
  if (Slider)
    tMenuServer::SetEditing(0);
  else
    StepList(pressed, &tEnterableControl::OnUpKey);
  Redraw();
}

void tWndMenuItem::OnDownKey(bool pressed) {
  if (Slider)
    tMenuServer::SetEditing(0);
  else
    StepList(pressed, &tEnterableControl::OnDownKey);
  Redraw();
}

// The open list moves on each press, the key's repeats included, and is
// handed every release: the release ends its hold, so that only a held key
// speeds it up and a run of single presses moves it one entry each.
void tWndMenuItem::StepList(bool pressed, tArrowKeyOperation key) {
  if (!HasUsableList()) return;
  if (!pressed) {
    (List.Get()->*key)(false);
    FlutterGiven = 0;
    return;
  }
  if (List->Editing && (List.Get()->*key)(true)) FlutterKeyOnce();
}

// EXIT takes effect on the release. With a list open, the first one restores the old entry and
// stays on the line, and the next leaves the menu. A slider's press passes the outer test but
// matches neither branch.
void tWndMenuItem::OnExitKey(bool pressed) {
  if (Slider || !pressed) {
    if (HasUsableList() && List->Editing) {
      List->EndEdit();
      tMenuServer::SetEditing(0);
    } else if (!pressed) {
      GoBack();
    }
  }
  Redraw();
}

// Each release undoes one stage: an edit ends with the old value, a nested or pop-up menu goes
// back, and a top-level menu closes everything.
void tWndMenuItem::OnMenuKey(bool pressed) {
  if (pressed) {
    Redraw();
    return;
  }
  tInterfaceGroupManager groupManager;
  if (tMenuServer::IsEditing()) {
    if (List) List->EndEdit();
    if (Slider) Slider->EndEdit();
    tMenuServer::SetEditing(0);
  } else if (tMenuServer::GetDepth() > 1 || IsPopupLine()) {
    GoBack();
  } else {
    uint8_t note = 0;
    if (tMenuServer::GetTopMenu() == kContextMenuNumber) {
      tString text;
      // The note is fetched while the context menu is still open. If it is nonzero the main menu
      // opens afterwards; for other top menus it stays 0 and the menus just close.
      tMenuServer::GetContextText(note, text);
    }
    tMenuServer::CloseAllMenus();
    if (note) tMenuServer::OpenMenu(kMainMenuNumber);
  }
  groupManager.RequestRedraw(2);
  Redraw();
}

// --- drawing

void tWndMenuItem::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  const bool focused = PaintFlags[0] != 0;
  const bool marked = PaintFlags[1] != 0;
  const bool editing = PaintFlags[2] != 0;
  g.SetClipRect({X, Y, Right, Bottom});
  if (focused || marked) {
    const int32_t style = focused ? kBoxFocusedFill : kBoxMarkedFill;
    g.DrawBox(X, Y, Right, Bottom, style);
    g.DrawBox(X, Y, X + kLeftPart, Bottom, style);
  } else {
    g.SetColour(kSlotFill, focused ? kLeftPartFocused : kLeftPartPlain);
    g.DrawBox(X, Y, X + kLeftPart, Bottom, kWndMenuItemBoxFilled);
  }
  g.SetColour(kSlotFill, kLineFill);
  if (Kind == kLineSeparator) {
    // A separator 3 pixels high at Y 100 has Bottom 102, so its line runs at 101. Returning early
    // leaves out the caption, control and help box.
    const int32_t middle = (Y + Bottom) / 2;
    g.SetColour(kSlotDraw, kSeparatorColour);
    g.DrawHorizontalSpan(X + 29, Right - 4, middle);
    g.SetColour(kSlotDraw, kSeparatorLeftColour);
    g.DrawHorizontalSpan(X + 4, X + kLeftPart, middle);
    return;
  }
  int32_t captionRight = Right;
  if (Control) {
    if (CheckBox) CheckBox->SetFocus(marked);
    if (List) List->SetFocus(marked);
    if (ValueLabel) ValueLabel->SetVisible(true);
    Control->Draw(focused);
    // The line's clip is set again in case the control changed it while drawing. The caption ends
    // four pixels before the control, so a long text is cut and does not cover the value.
    g.SetClipRect({X, Y, Right, Bottom});
    captionRight = Control->X1 - 4;
  }
  g.SetColour(kSlotText, focused || marked ? kCaptionFocused : kCaptionPlain);
  if (focused || marked) {
    tMenuServer::SetMenuY(Y);
    tMenuServer::SetMenuX(Right);
  }
  g.SelectFont(kMenuFont);
  g.SetClipRect({int16_t(X + kCaptionX), int16_t(Y + kCaptionY), int16_t(captionRight), int16_t(Y + 28)});
  g.DrawText(X + kCaptionX, Y + kCaptionY, Caption, kTextTopLeft, 0);
  g.SetClipRect({X, Y, Right, Bottom});
  if (Kind == kLineSubMenu) {
    // An unmarked line gets the plain image even when focused; on a marked line the focus picks
    // between the other two.
    const int32_t image = !marked ? kMarkPlain : focused ? kMarkFocused : kMarkMarked;
    g.DrawImage(Right - 8, (Y + Bottom) / 2 - 4, image);
  }
  if (editing) {
    // A slider at 40 shows "40" here. When the kind supplies no text, or a list is open to editing
    // but not marked, the help phrase is used, and if that is empty too no box appears.
    tString text;
    if (Kind == kLineCheckBox && CheckBox) text = CheckBox->Caption;
    if (Kind == kLineSlider && Slider) text = SliderText(Slider->GetValue());
    if (Kind == kLineList && List && marked) text = List->GetSelectedText();
    if (text.Length() == 0) text = Help;
    // In a box beside the line (above it, or below at the screen's top), so
    // that the line itself stays readable.
    if (text.Length() != 0) DrawHelpTextBox(g, text, {X, Y}, {Right, Bottom}, kMenuFont, false);
  }
}
