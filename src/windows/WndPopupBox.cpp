/*
 * Builds a message box from its arguments, sizes it to its texts and delivers one answer. The
 * constructor settles the buttons and reporting rules, and CreateControls later turns them into
 * controls, a navigation table and a centred rectangle that Draw uses. Keys are first compared
 * with a hidden sequence and then mostly go to the base window, which returns a chosen button
 * through OnControlSelected. Finish and OnDeactivate share the Reported flag, so whichever runs
 * first settles the answer. The patterned window and the registration of the framework's window
 * classes are here as well.
 */
#include "windows/WndPopupBox.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/KeyCode.h"
#include "kernel/Phrase.h"
#include "windows/PageSelectorCarousel.h"
#include "windows/PopupTimeout.h"
#include "windows/WindowCatalogue.h"

namespace {

constexpr int32_t kEventTimeout = 0;
constexpr int32_t kEventCloseBoxes = 63;
// The window's interest list is set to this array, and the constructor gives its length separately
// as 2. A new event needs both changed.
const int32_t kPopupEvents[2] = {kEventTimeout, kEventCloseBoxes};

constexpr int32_t kPhraseOk = 683;
constexpr int32_t kPhraseOkAlternative = 1397;
constexpr int32_t kPhraseCloseHelp = 1021;

// Layout of the box on the 800 x 480 screen.
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kBoxFont = 7;
constexpr int16_t kMinButtonWidth = 43;
constexpr int16_t kMinButtonHeight = 19;
constexpr int16_t kButtonPadding = 14;
constexpr int16_t kButtonGap = 8;
constexpr int16_t kButtonTextHeight = 240;
constexpr int16_t kMessageWidth = 717;
constexpr int32_t kTextMargin = 24;
constexpr int32_t kIconMargin = 79;
constexpr int32_t kTitleMargin = 24;
constexpr int32_t kMaxTitleWidth = 776;
constexpr int32_t kTitleRewrapMargin = 48;
constexpr int32_t kMinIconTextHeight = 43;
constexpr int32_t kTextOnlyExtra = 43;
constexpr int32_t kButtonRowExtra = 51;
constexpr int32_t kMessageText = 7;

// The widest text one button may take, by the number of buttons.
int16_t ButtonTextLimit(int32_t count) { return count <= 1 ? 477 : count == 2 ? 400 : 266; }

// Two access codes to the diagnostic pages, typed into a box opened by the
// main menu or by the sonar's quick window.
struct tHiddenSequence {
  // Compared with the second half of the parent's resource id only.
  int32_t ParentId;
  // The number of codes in use; a shorter row leaves the rest of Codes at zero, and WatchKey never
  // gets that far.
  int32_t Length;
  int32_t Codes[12];
  tInt32Pair Window;
};
constexpr tHiddenSequence kHiddenSequences[2] = {
    {1,
     12,
     {kKeyZoomIn, kKeyZoomOut, kKeyZoomIn, kKeyZoomOut, kKeyLeftArrow, kKeyRightArrow, kKeyLeftArrow,
      kKeyRightArrow, kKeyUpArrow, kKeyUpArrow, kKeyDownArrow, kKeyDownArrow},
     {kGroupDialogs, 5}},
    {1001,
     6,
     {kKeyZoomOut, kKeyZoomOut, kKeyZoomIn, kKeyRightArrow, kKeyLeftArrow, kKeyRightArrow},
     {kGroupDialogs, 1004}},
};

constexpr int32_t kHatchPatternImage = 1;
constexpr int32_t kBoxRaised = 4;
constexpr int32_t kBoxPattern = 13;

tString Phrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

}  // namespace

// The window starts at full screen size and is shrunk by CreateControls. Timeout keeps the
// absolute value, so -1000 becomes 1000 ms, while the raw argument is still needed below to
// recognise the self-closing box.
tWndPopupBox::tWndPopupBox(tWindow* parent, const tString& title, const tString& message, int32_t icon,
                           int32_t timeout, bool escapable, int16_t defaultButton,
                           const tString (&buttonTexts)[kPopupButtonSlots], bool reportTimeout,
                           bool keepParent, const tString (&helpTexts)[kPopupButtonSlots])
    : tWindow(parent, kPopupBoxId, 0, 0, kScreenWidth, kScreenHeight, false, true, true),
      Escapable(escapable ? 1 : 0),
      Message(message),
      Icon(icon),
      NoIcon(icon == kNoIcon ? 1 : 0),
      Timeout(std::abs(timeout)),
      ReportTimeout(reportTimeout ? 1 : 0),
      DefaultButton(defaultButton),
      KeepParent(keepParent ? 1 : 0) {
  Title = title;
  InterestList = kPopupEvents;
  InterestCount = 2;
  Focusable = 1;
  // Empty texts are skipped but the values keep the argument positions. Texts in the second and
  // fourth slots give Buttons[0] the value 2 and Buttons[1] the value 4, so an index must not be
  // taken for a value.
  for (int32_t i = 0; i < kPopupButtonSlots; ++i)
    if (buttonTexts[i].Length() != 0) AddButton(buttonTexts[i], helpTexts[i], uint16_t(i + 1));
  Focus = 0;
  if (ControlCount == 0) {
    // A self-closing box has no button to answer with, so its time-out is made to report whatever
    // the caller passed.
    if (timeout == kSelfClosingTimeout) {
      ReportTimeout = 1;
      KeepParent = 1;
    } else {
      // The information box: one OK button, whose choice reports nothing.
      AddButton(Phrase(kPhraseOk, Language),
                helpTexts[0].Length() != 0 ? helpTexts[0] : Phrase(kPhraseCloseHelp, Language), 1);
      ReportToParent = 0;
    }
  } else if (Buttons[0].Value == 1 && helpTexts[0].Length() == 0 &&
             (buttonTexts[0] == Phrase(kPhraseOk, Language) ||
              buttonTexts[0] == Phrase(kPhraseOkAlternative, Language))) {
    // An OK button that came without a help text gets the standard one. The test for value 1 makes
    // sure that the entry really came from the first argument slot.
    Buttons[0].HelpText = Phrase(kPhraseCloseHelp, Language);
  }
  // The default is looked up by value, not by index: with the values 2 and 4, a default of 4
  // focuses index 1. A default that matches no button, such as 0, leaves the focus on the first.
  for (int32_t i = 0; i < ControlCount; ++i)
    if (Buttons[i].Value == uint16_t(DefaultButton)) Focus = int16_t(i);
  if (ControlCount == 0 && !KeepParent) DropParent();
  if (Parent)
    for (int32_t row = 0; row < 2; ++row)
      if (Parent->ResourceId.Second == kHiddenSequences[row].ParentId) SequenceRow = int16_t(row);
}

void tWndPopupBox::AddButton(const tString& text, const tString& help, uint16_t value) {
  if (ControlCount >= kPopupButtonSlots) return;
  tButtonEntry& entry = Buttons[ControlCount++];
  entry.Text = text;
  entry.HelpText = help;
  entry.Value = value;
}

// Works in a fixed order, as each step needs the one before: the button font and row width, the
// message wrapped in that font, the box size, its position, and last the buttons inside it.
void tWndPopupBox::CreateControls() {
  tInterfaceGraphics graphics;
  // The button row: the largest text in the font, smaller fonts until the
  // row fits the screen.
  Font = kBoxFont;
  int32_t rowWidth = kButtonGap;
  // All buttons share the size of the largest, so the measures start afresh for each font. Two
  // buttons with texts 400 wide would need 2 * (414 + 8) + 8 = 852, too much for 800, so the next
  // smaller font is tried. Font 1 is accepted whatever the width.
  for (;;) {
    ButtonWidth = kMinButtonWidth;
    ButtonHeight = kMinButtonHeight;
    for (int32_t i = 0; i < ControlCount; ++i) {
      int32_t used = Font;
      tString wrapped;
      tShortPair size;
      graphics.WrapTextLines(Font, Buttons[i].Text, ButtonTextLimit(ControlCount), kButtonTextHeight, used,
                             wrapped, size);
      ButtonWidth = std::max(ButtonWidth, size.first);
      ButtonHeight = std::max(ButtonHeight, size.second);
    }
    ButtonWidth = int16_t(ButtonWidth + kButtonPadding);
    ButtonHeight = int16_t(ButtonHeight + kButtonPadding);
    rowWidth = ControlCount * (ButtonWidth + kButtonGap) + kButtonGap;
    if (rowWidth < kScreenWidth || Font <= 1) break;
    --Font;
  }

  const int32_t iconMargin = NoIcon ? kTextMargin : kIconMargin;
  tString wrapped;
  tShortPair text;
  graphics.WrapText(Font, Message, kMessageWidth, wrapped, text);
  int32_t width = text.first + iconMargin;
  tShortPair titleSize;
  graphics.GetTextWidth(TitleFont, Title, false, titleSize);
  const int32_t titleWidth = std::min(titleSize.first + kTitleMargin, kMaxTitleWidth);
  // A title wider than the message sets the width, and the message is wrapped again to use it.
  // Without an icon, a message 100 wide needs 124; a title 300 wide makes the box 324 and gives
  // the message 324 - 48 = 276.
  if (titleWidth > width) {
    graphics.WrapText(Font, Message, int16_t(titleWidth - (NoIcon ? kTitleRewrapMargin : kIconMargin)),
                      wrapped, text);
    width = titleWidth;
  }
  // Draw prints Message as it stands, so the wrapped text has to replace the original.
  Message = wrapped;
  int32_t textHeight = text.second;
  if (!NoIcon) textHeight = std::max(textHeight, kMinIconTextHeight);
  width = std::max(width, rowWidth);
  // For a text 60 high and buttons 33 high this gives 60 + 33 + 51 = 144; without buttons it is 60
  // + 43 = 103.
  int32_t height =
      ControlCount > 0 ? textHeight + ButtonHeight + kButtonRowExtra : textHeight + kTextOnlyExtra;
  width = std::min(width, kScreenWidth);
  height = std::min(height, kScreenHeight);
  const int32_t areaWidth = CanvasWidth > 0 ? CanvasWidth : kScreenWidth;
  const int32_t areaHeight = CanvasHeight > 0 ? CanvasHeight : kScreenHeight;
  Width = int16_t(width);
  Height = int16_t(height);
  X = int16_t((areaWidth - width) / 2);
  Y = int16_t((areaHeight - height) / 2);
  // Right and Bottom are inclusive: a box 324 wide on an area of 800 has X = 238 and Right = 561.
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
  CoversScreen = 0;
  Box = {X, Y, Right, Bottom};

  static_assert(kPopupButtonSlots == 4);
  // The row width counts a gap at both ends, so the first button starts one gap inside the centred
  // row. With X = 238, Width = 324 and a row of 203, x is 238 + 60 + 8 = 306.
  int32_t x = X + (Width - rowWidth) / 2 + kButtonGap;
  const int32_t y = Bottom + 1 - ButtonHeight - kButtonGap;
  for (int32_t i = 0; i < ControlCount; ++i) {
    tRef<tButton> button =
        tRef<tButton>::New(PackPoint(x, y), PackPoint(ButtonWidth, ButtonHeight), Graphics);
    if (button) {
      button->SetFont(Font);
      button->SetCaption(Buttons[i].Text, false);
      button->SetHelpText(Buttons[i].HelpText);
    }
    Buttons[i].Button = tRef<tControl>(button);
    ButtonControls[i] = Buttons[i].Button;
    // Up and down lead to the window's hooks for unused keys. At the ends of the row a button
    // names itself, which WalkFocus answers with the tone: with three buttons, left from 0 stays
    // on 0 and right from 2 stays on 2.
    navigation_[i][0] = -1;
    navigation_[i][1] = -1;
    navigation_[i][2] = int16_t(i > 0 ? i - 1 : i);
    navigation_[i][3] = int16_t(i + 1 < ControlCount ? i + 1 : i);
    x += ButtonWidth + kButtonGap;
  }
  // The base window works on these member arrays directly, so they must live as long as the box
  // does.
  Controls = ButtonControls;
  Navigation = navigation_;
}

void tWndPopupBox::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  g.SetClipRect(Box);
  g.SelectFont(Font);
  g.SaveState();
  g.SetColour(kSlotText, kMessageText);
  if (!NoIcon) g.DrawImage(X + 12, Y + 31, Icon);
  const int32_t buttonArea = ControlCount > 0 ? ButtonHeight + kButtonGap : 0;
  // Centres the message between 19 rows below the top and the button area. With a height of 144
  // and buttons 33 high the offset is (144 - 41 - 19) / 2 + 19 = 61.
  g.DrawText(X + (NoIcon ? 12 : 67), Y + (Height - buttonArea - 19) / 2 + 19, Message, kTextCentreVertically,
             0);
  g.RestoreState();
  DrawControls(true, 0);
}

void tWndPopupBox::Finish(bool report, int16_t value) {
  if (Reported) return;
  // Set before Close, so that an OnDeactivate brought on by the closing finds the box settled and
  // does not answer again. It is set even when nothing is to be reported.
  Reported = 1;
  Close();
  if (report && Parent) Parent->OnPopupResult(value);
}

void tWndPopupBox::OnControlSelected(int32_t index) {
  if (index >= 0 && index < ControlCount) Finish(ReportToParent, int16_t(Buttons[index].Value));
}

void tWndPopupBox::OnEvent(int32_t event) {
  if (event == kEventCloseBoxes)
    Finish(ReportToParent, 0);
  else if (event == kEventTimeout && Timeout > 0)
    Finish(ReportTimeout, 0);
}

// Removed by the group manager: a box that has not answered yet answers
// now, unless it is a timed box whose time-out answers nothing (or one that
// never answers). A box with buttons that neither escapes nor reports its
// time-out answers its default button's value (the first button's when the
// default names none).
void tWndPopupBox::OnDeactivate() {
  // Comes before every early return, so the timer is stopped for a box that has already answered
  // too.
  DisarmPopupTimeout();
  if (Reported || !Parent || !ReportToParent || (Timeout > 0 && !ReportTimeout)) return;
  int16_t value = 0;
  if (!Escapable && !ReportTimeout && ControlCount > 0) {
    value = int16_t(Buttons[0].Value);
    // With the values 2 and 4, a default of 4 answers 4, and a default of 1 matches nothing and
    // answers 2.
    for (int32_t i = 0; i < ControlCount; ++i)
      if (Buttons[i].Value == uint16_t(DefaultButton)) value = int16_t(Buttons[i].Value);
  }
  Reported = 1;
  Parent->OnPopupResult(value);
}

void tWndPopupBox::ReloadOptions() {
  if (Timeout > 0) ArmPopupTimeout(Timeout);
  tWindow::ReloadOptions();
}

void tWndPopupBox::ShowContextMenu() {
  if (Timeout == 0) tWindow::ShowContextMenu();
}

// Follows the typed keys through the row chosen by the parent; without such a parent SequenceRow
// is -1 and nothing is watched. A wrong key returns to the start and is not itself tried as the
// first key: in the second row, a third zoom-out in succession loses the progress, and the whole
// sequence must be typed again.
void tWndPopupBox::WatchKey(int32_t code) {
  if (SequenceRow < 0) return;
  const tHiddenSequence& row = kHiddenSequences[SequenceRow];
  if (row.Codes[SequencePosition] != code) {
    SequencePosition = 0;
    return;
  }
  if (++SequencePosition < row.Length) return;
  // The position is reset before the window opens, so it never stays at Length, and the sequence
  // can be typed again.
  SequencePosition = 0;
  tInterfaceGroupManager().OpenWindow(row.Window);
}

void tWndPopupBox::OnUpKey(bool pressed) {
  // Only the press is counted, as the release would enter the same key twice. The key keeps its
  // normal effect as well.
  if (pressed) WatchKey(kKeyUpArrow);
  tWindow::OnUpKey(pressed);
}

void tWndPopupBox::OnDownKey(bool pressed) {
  if (pressed) WatchKey(kKeyDownArrow);
  tWindow::OnDownKey(pressed);
}

void tWndPopupBox::OnLeftKey(bool pressed) {
  if (pressed) WatchKey(kKeyLeftArrow);
  tWindow::OnLeftKey(pressed);
}

void tWndPopupBox::OnRightKey(bool pressed) {
  if (pressed) WatchKey(kKeyRightArrow);
  tWindow::OnRightKey(pressed);
}

bool tWndPopupBox::OnEnterKey(bool pressed) {
  // Without buttons the base has nothing to select, so ENTER dismisses the box on its release,
  // just as EXIT does, or is refused if the box is not escapable.
  if (ControlCount > 0) {
    if (pressed) WatchKey(kKeyEnter);
    return tWindow::OnEnterKey(pressed);
  }
  if (!pressed) {
    FlutterGiven = 0;
    WatchKey(kKeyEnter);
    if (Escapable)
      Finish(ReportToParent, 0);
    else
      FlutterKey();
  }
  return true;
}

// EXIT is not passed to the base window, so a box that is not escapable cannot be closed with it.
void tWndPopupBox::OnExitKey(bool pressed) {
  if (pressed) return;
  WatchKey(kKeyExit);
  if (Escapable)
    Finish(ReportToParent, 0);
  else
    FlutterKey();
}

void tWndPopupBox::OnPagesKey(bool pressed) {
  if (pressed) WatchKey(kKeyPages);
  tWindow::OnPagesKey(pressed);
}

void tWndPopupBox::OnMenuKey(bool pressed) {
  if (pressed) WatchKey(kKeyMenu);
  tWindow::OnMenuKey(pressed);
}

void tWndPopupBox::OnZoomInKey(bool pressed) {
  if (pressed) WatchKey(kKeyZoomIn);
  tWindow::OnZoomInKey(pressed);
}

void tWndPopupBox::OnZoomOutKey(bool pressed) {
  if (pressed) WatchKey(kKeyZoomOut);
  tWindow::OnZoomOutKey(pressed);
}

void tWndHatch::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X, Y, Right, Bottom});
  g.DrawBox(X, Y, Right, Bottom, kBoxRaised);
  g.SetFillPattern(kHatchPatternImage);
  // Inset by 2 on each side to leave the edge of the raised box visible. The pattern must be
  // chosen before this call.
  g.DrawBox(X + 2, Y + 2, Right - 2, Bottom - 2, kBoxPattern);
}

namespace {
tRef<tWindow> MakeHatch(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndHatch>::New(record));
}
}  // namespace

void RegisterWindowFrameworkClasses() {
  RegisterWindowClass("tWndHatch", &MakeHatch);
  RegisterWindowClass("tPageSelectorCarousel", &tPageSelectorCarousel::Create);
}
