/*
 * Lets the user pick a transducer from three drawn pictures or a drop-down list and hands one
 * answer to the opener. FocusState says where the user is: the arrow keys step it through the move
 * tables, ApplyFocus passes it on to the real controls, and Draw outlines a focused picture. ENTER
 * on a picture or in the open list changes ChosenTransducer in memory; the setting is written when
 * ENTER is given on the confirm button. Answer and OnDeactivate share the Answered flag, so the
 * opener hears at most one result.
 */
#include "sonarpages/WndPickTransducerGraphically.h"

#include <algorithm>

#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarRecords.h"
#include "sonar/Transducers.h"
#include "sonarpages/SonarSetupDialogs.h"
#include "windows/Button.h"
#include "windows/DropDown.h"

// A list row is not an id: row 1 is id 26 and row 3 is id 1. Rows are turned into ids through this
// table and ids into rows through ModelPosition.
const int32_t TransducerModelOrder[kTransducerModelCount] = {
    0,  26, 27, 1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 28, 21, 22, 23, 24, 25, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41};

namespace {

constexpr int32_t kPickerTitle = 230;
constexpr int16_t kPickerButtonWidth = 100, kPickerButtonHeight = 32, kPickerGap = 5;
constexpr int16_t kPickerButtonTop = 442, kPickerListLeft = 320;
constexpr int32_t kContentTop = 21;
// The picture's size; its three kinds are drawn where their rectangles lie.
constexpr int16_t kPictureWidth = 700;
constexpr int32_t kHighlightColour = 212, kHighlightStyle = 15;
constexpr int32_t kPictureInk = 7, kPictureFill = 28;
constexpr int16_t kNameMargin = 4;
constexpr int32_t kPickTransducerRecord = 72, kPickChosenRecord = 70;

// Focus moves on LEFT, RIGHT and UP/DOWN by focus state.
constexpr int32_t kLeftMoves[6] = {1, 0, 3, 4, 5, 2};
// The reverse of the left moves: from picture 2 it goes to the list, cancel, confirm and back to
// picture 2, while pictures 0 and 1 swap with each other.
constexpr int32_t kRightMoves[6] = {1, 0, 5, 2, 3, 4};
// One table serves both UP and DOWN, because the page has two rows: pictures 0 and 1 above,
// everything else below.
constexpr int32_t kVerticalMoves[6] = {2, 5, 0, 1, 1, 1};

// Gives -1 for an id the list does not offer, such as 6; callers then leave the list's selection
// alone.
int16_t ModelPosition(int32_t id) {
  for (int16_t i = 0; i < kTransducerModelCount; ++i)
    if (TransducerModelOrder[i] == id) return i;
  return -1;
}

}  // namespace

tWndPickTransducerGraphically::tWndPickTransducerGraphically(tWindow* opener, const tString& confirmText,
                                                             const tString& cancelText)
    : tWindow(opener, kTransducerPickerWindow, 0, 0, 800, 480, false, true),
      ConfirmText(confirmText),
      CancelText(cancelText) {
  Title = SonarPhrase(kPickerTitle, Language);
  tPackageSonar().ReadSetting72(StoredTransducer);
  // The choice starts as the stored model, so confirming at once writes the same id back.
  ChosenTransducer = StoredTransducer;
  Focusable = 1;
  ControlCount = 3;
  Controls = controls_;
  Navigation = navigation_;
}

// controls_ is gone by the time the base is destroyed, so the base's pointer to it is dropped
// first.
tWndPickTransducerGraphically::~tWndPickTransducerGraphically() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tDropDownBox* tWndPickTransducerGraphically::ModelList() const {
  return dynamic_cast<tDropDownBox*>(controls_[2].Get());
}

// While the list is open it gets UP and DOWN, ENTER takes its row, and LEFT and RIGHT are ignored.
bool tWndPickTransducerGraphically::ListOpen() const {
  const tDropDownBox* list = ModelList();
  return list && list->Editing;
}

void tWndPickTransducerGraphically::CreateControls() {
  // Laid out from the right edge: confirm starts at 799 - 5 - 100 = 694 and cancel, if there is
  // one, at 589.
  const int16_t confirmLeft = int16_t(799 - kPickerGap - kPickerButtonWidth);
  tRef<tButton> confirm = tRef<tButton>::New(PackPoint(confirmLeft, kPickerButtonTop),
                                             PackPoint(kPickerButtonWidth, kPickerButtonHeight), Graphics);
  if (confirm) SetSonarControlText(*confirm, ConfirmText);
  controls_[0] = tRef<tControl>(confirm);
  int16_t leftmost = confirmLeft;
  if (HasCancel()) {
    leftmost = int16_t(confirmLeft - kPickerGap - kPickerButtonWidth);
    tRef<tButton> cancel = tRef<tButton>::New(PackPoint(leftmost, kPickerButtonTop),
                                              PackPoint(kPickerButtonWidth, kPickerButtonHeight), Graphics);
    if (cancel) SetSonarControlText(*cancel, CancelText);
    controls_[1] = tRef<tControl>(cancel);
  }
  // The list fills what the buttons leave: 589 - 5 - 320 = 264 wide with a cancel button, 694 - 5
  // - 320 = 369 without.
  tRef<tDropDownBox> list = tRef<tDropDownBox>::New(
      PackPoint(kPickerListLeft, kPickerButtonTop),
      PackPoint(leftmost - kPickerGap - kPickerListLeft, kPickerButtonHeight), Graphics, 0);
  if (list) {
    list->SetFont(SonarDialogFont());
    // Rows must be added in table order, since OnEnterKey turns the selected row back into an id
    // by its position.
    for (int32_t id : TransducerModelOrder)
      list->AddItemEx(tString(TransducerTable[FindTransducerIndex(id)].Name), tString(), tString());
    const int16_t position = ModelPosition(ChosenTransducer);
    if (position >= 0) {
      list->SelectItem(position);
      FocusState = kModelList;
    }
  }
  controls_[2] = tRef<tControl>(list);
  // The pictured ids are in the list too, so the focus set above is overridden here. An id that is
  // in neither place leaves the focus on confirm.
  if (StoredTransducer == 2) FocusState = kPicture2;
  if (StoredTransducer == 26) FocusState = kPicture1;
  if (StoredTransducer == 27) FocusState = kPicture0;
  ApplyFocus();
}

// Clears the focus of all controls before setting one, so two never show it together. A picture
// has no control and gives -1; only Draw shows that it is focused.
void tWndPickTransducerGraphically::ApplyFocus() {
  for (tRef<tControl>& control : controls_)
    if (auto* selectable = dynamic_cast<tSelectableControl*>(control.Get())) selectable->SetFocus(false);
  const int32_t index = FocusState == kConfirm     ? 0
                        : FocusState == kCancel    ? 1
                        : FocusState == kModelList ? 2
                                                   : -1;
  if (index < 0) return;
  if (auto* selectable = dynamic_cast<tSelectableControl*>(controls_[index].Get()))
    selectable->SetFocus(true);
}

// Moves on the release; the press is ignored.
void tWndPickTransducerGraphically::OnLeftKey(bool pressed) {
  if (pressed || ListOpen()) return;
  int32_t next = kLeftMoves[FocusState];
  // The table leads from confirm to cancel, which does not exist here, so the step goes on to the
  // list. OnRightKey skips it the same way from the other side.
  if (FocusState == kConfirm && !HasCancel()) next = kModelList;
  FocusState = next;
  ApplyFocus();
  RequestRedraw();
}

void tWndPickTransducerGraphically::OnRightKey(bool pressed) {
  if (pressed || ListOpen()) return;
  int32_t next = kRightMoves[FocusState];
  if (FocusState == kModelList && !HasCancel()) next = kConfirm;
  FocusState = next;
  ApplyFocus();
  RequestRedraw();
}

// An open list needs both press and release, so it is served before the press is dropped.
void tWndPickTransducerGraphically::OnUpKey(bool pressed) {
  if (ListOpen()) {
    ModelList()->OnUpKey(pressed);
    RequestRedraw();
    return;
  }
  if (pressed) return;
  FocusState = kVerticalMoves[FocusState];
  ApplyFocus();
  RequestRedraw();
}

void tWndPickTransducerGraphically::OnDownKey(bool pressed) {
  if (ListOpen()) {
    ModelList()->OnDownKey(pressed);
    RequestRedraw();
    return;
  }
  if (pressed) return;
  FocusState = kVerticalMoves[FocusState];
  ApplyFocus();
  RequestRedraw();
}

// Moves the list along with the picture, so both show the same model.
void tWndPickTransducerGraphically::Choose(int32_t id) {
  ChosenTransducer = id;
  const int16_t position = ModelPosition(id);
  if (tDropDownBox* list = ModelList(); list && position >= 0) list->SelectItem(position);
}

bool tWndPickTransducerGraphically::OnEnterKey(bool pressed) {
  if (pressed) return true;
  if (ListOpen()) {
    tDropDownBox* list = ModelList();
    list->BeginEdit(false);
    const int16_t selected = list->GetSelectedIndex();
    // The check on both sides keeps a list without a selection, or a row past the table, from
    // being used as an index.
    if (selected >= 0 && selected < kTransducerModelCount) ChosenTransducer = TransducerModelOrder[selected];
    RequestRedraw();
    return true;
  }
  switch (FocusState) {
    case kPicture0:
    case kPicture1:
    // The focus values of the pictures are 0 to 2, so they serve directly as indices of
    // kPicturedTransducers.
    case kPicture2: Choose(kPicturedTransducers[FocusState].Id); break;
    case kModelList:
      if (tDropDownBox* list = ModelList()) list->BeginEdit(true);
      break;
    case kCancel:
      AfterEnter();
      Answer(2);
      return true;
    case kConfirm: {
      // The capabilities are updated for the new model before AfterEnter asks whether there is a
      // down-looking channel.
      UpdateTransducerCapabilities(ChosenTransducer, false);
      tPackageSonar().WriteSetting70(ChosenTransducer);
      if (!HasCancel()) {
        CommitSonarObject(kPickChosenRecord, 0);
        CommitSonarObject(kPickTransducerRecord, 0);
      }
      AfterEnter();
      Answer(1);
      return true;
    }
    default: break;
  }
  AfterEnter();
  RequestRedraw();
  return true;
}

void tWndPickTransducerGraphically::AfterEnter() {
  // The split view needs a down-looking channel; without one it is cleared.
  tPackageSonar sonar;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings range;
  // The whole record is read and written back, so LastFlag is the one field that can change.
  sonar.ReadSetting7(setup, range);
  if (!sonar.HasPlumbeamCapability()) range.LastFlag = false;
  sonar.WriteSetting7(setup, range, false);
}

void tWndPickTransducerGraphically::Answer(int32_t value) {
  if (Answered) return;
  // Set before Close, so that if closing deactivates the window, OnDeactivate does not send a 0
  // ahead of the real answer.
  Answered = true;
  // Read before Close, so the call after it does not depend on what closing does to this window.
  tWindow* opener = Parent;
  Close();
  if (opener) opener->OnPopupResult(int16_t(value));
}

void tWndPickTransducerGraphically::OnDeactivate() {
  if (Answered) return;
  Answered = true;
  if (Parent) Parent->OnPopupResult(0);
}

void tWndPickTransducerGraphically::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  tWindow::Draw();
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X, Y, Right, Bottom});
  const int32_t left = (800 - kPictureWidth) / 2, top = Y + kContentTop + 1;
  // Our picture of the three transducer kinds: a body and a cable for
  // each, inside its highlight rectangle.
  for (const tPicturedTransducer& kind : kPicturedTransducers) {
    // For picture 0 with Y at 0: left is 50 and top is 22, so the centre is (230, 134), the half
    // width 117 and h is 51.
    const int32_t cx = left + (kind.X1 + kind.X2) / 2, cy = top + (kind.Y1 + kind.Y2) / 2;
    const int32_t w = (kind.X2 - kind.X1) / 3, h = (kind.Y2 - kind.Y1) / 4;
    g.SetColour(kSlotFill, kPictureFill);
    g.DrawBox(cx - w, cy - h / 2, cx + w, cy + h / 2, 0);
    g.SetColour(kSlotDraw, kPictureInk);
    g.DrawBox(cx - w, cy - h / 2, cx + w, cy + h / 2, 12);
    g.DrawVerticalLineClipped(cx, kind.Y1 + top + 8, cy - h / 2);
    g.SetColour(kSlotText, kPictureInk);
    // The model's name stays inside its kind's rectangle, which keeps it
    // clear of the model list's caption: centred, in a smaller font when
    // it is wider, and lifted (the beam shortened) when it is too low.
    const tString name(TransducerTable[FindTransducerIndex(kind.Id)].Name);
    int32_t font = SonarDialogFont();
    tString fitted;
    tShortPair size;
    g.FitText(font, name, int16_t(kind.X2 - kind.X1 - 2 * kNameMargin), int16_t(kind.Y2 - kind.Y1), false,
              font, fitted, size);
    g.SelectFont(font);
    // Continuing picture 0: the name would start at 134 + 51 + 25 + 4 = 214, but must end 4 above
    // the rectangle's edge at 237. A text 24 high is lifted to 209, and the beam then ends at 205
    // instead of 210.
    const int32_t nameY = std::min<int32_t>(cy + h + h / 2 + 4, top + kind.Y2 - kNameMargin - size.second);
    const int32_t beamEnd = std::min<int32_t>(cy + h + h / 2, nameY - 4);
    g.DrawLine(cx - w / 2, cy + h / 2, cx - w, beamEnd, 0, true);
    g.DrawLine(cx + w / 2, cy + h / 2, cx + w, beamEnd, 0, true);
    g.DrawText(cx, nameY, fitted, kTextCentre, 0);
  }
  if (const tDropDownBox* list = ModelList()) {
    g.SetColour(kSlotText, kPictureInk);
    g.DrawText(list->X1, list->Y1 - 24 - kPickerGap, Title, 0, 0);
  }
  // The pictures are the lowest focus values, so this test also guards the index. The outline
  // comes last and lies over the drawings.
  if (FocusState <= kPicture2) {
    const tPicturedTransducer& kind = kPicturedTransducers[FocusState];
    g.SetColour(kSlotDraw, kHighlightColour);
    g.DrawBox(left + kind.X1, top + kind.Y1, left + kind.X2, top + kind.Y2, kHighlightStyle);
  }
}
