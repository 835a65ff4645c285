/*
 * Turns one menu of the menu server into a window: opening chooses the menu, creates a child
 * window per line and then settles the box's size and place from the widest line and the line
 * count. Keys go to the selected line first; UP and DOWN then move the selection unless the server
 * reports editing. Drawing paints the frame and the lines on a full redraw, otherwise just the
 * line left and the line entered. These paths share Selection, PreviousSelection and Lines, so the
 * build must have run before a key or a paint finds a line to address.
 */
#include "groups/WndMenu.h"

#include <algorithm>

#include "device/ModelTable.h"
#include "graphics/Canvas.h"
#include "graphics/HelpTextBox.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupWindowFactory.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuAvailability.h"
#include "groups/MenuServer.h"
#include "groups/WndMenuItem.h"
#include "kernel/CriticalSection.h"
#include "kernel/KeyCode.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"

namespace {

// The stored menu definitions lie under this mode of the storage tree, with the menu number as the
// entry.
constexpr int32_t kMenuDefinitionsMode = 0;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;
// 75 % of the 800 pixels. A wider menu is only traced; the limit it is held to is the full screen
// width.
constexpr int32_t kWideMenu = 600;
// Added to the widest line to give the menu's width: a widest line of 163 gives 200, of which the
// lines get 197.
constexpr int32_t kFrameExtra = 37;
constexpr int32_t kNotePhrase = 1494;
constexpr int32_t kNoteOffset = 40;
// The most lines a list may hold that the height estimate walks.
constexpr int32_t kMaxListLines = 256;

// Preferred lines of the main menu.
constexpr int32_t kSystemLine = 3;
constexpr int32_t kChartLine = 2019;
constexpr int32_t kNavigationLine = 2018;
constexpr int32_t kSonarLine = 10304;
constexpr int32_t kChartWindow = 3002;

// Colours and box styles of the frame.
constexpr int32_t kBodyFocused = 144;
constexpr int32_t kBodyPlain = 199;
constexpr int32_t kStripFocused = 201;
constexpr int32_t kStripPlain = 202;
constexpr int32_t kBoxFilled = 0;
constexpr int32_t kBoxMenuFrame = 35;

// Key-repeat interval of the arrows, ms.
constexpr int32_t kRepeatInterval = 200;

}  // namespace

tWndMenu::tWndMenu(const tWindowCreationRecord& record) : tWindow(record) {}

tWndMenu::~tWndMenu() = default;

// The group manager offers every overlay the whole screen; a menu starts as
// a 1 x 1 window at the origin whatever it is offered and takes its place
// and size from its lines when it opens. Built at the screen's size it would
// count as covering the screen, take the full height and be pushed up to
// the top, away from the line that opened it.
tRef<tWindow> tWndMenu::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  tWindowCreationRecord origin = record;
  origin.X = 0;
  origin.Y = 0;
  origin.Width = 1;
  origin.Height = 1;
  return tRef<tWindow>(tRef<tWndMenu>::New(origin));
}

// --- building

int32_t tWndMenu::PreferredLine() const {
  tInterfaceDataStorage storage;
  // Starts outside the modes handled below, so a read that leaves it unchanged ends at the system
  // line.
  int32_t mode = 1000;
  storage.GetCurrentMode(mode);
  const bool chart = ProductHasChart() != 0, sonar = ProductHasSonar() != 0;
  switch (mode) {
    case 2: return chart ? kChartLine : kSystemLine;
    case 13: return chart ? kNavigationLine : kSystemLine;
    case 3:
    case 4:
    case 11:
    case 12: return sonar ? kSonarLine : kSystemLine;
    default: break;
  }
  // Modes 5 to 10 go by the focused window and need both chart and sonar: in mode 7, window 3002
  // in focus gives the chart line and another window the sonar line.
  if (mode < 5 || mode > 10 || !chart || !sonar) return kSystemLine;
  int32_t entry = 0;
  int16_t focus = 0;
  tInt32Pair window{};
  tShortPair position{}, size{};
  tDeviceDataIdent source;
  storage.GetModeCurrentEntry(mode, entry);
  storage.GetModeEntryFocus(mode, entry, focus);
  storage.GetModeEntryWindow(mode, entry, focus, window, position, size, source);
  return window.Second == kChartWindow ? kChartLine : kSonarLine;
}

void tWndMenu::OnOpen() {
  int32_t menu = tMenuServer::GetTopMenu();
  // An empty context menu gives way to the main menu. Build writes the choice back to the server,
  // so Draw later sees the same top menu.
  if (menu == kContextMenuNumber && tMenuServer::LineCount(kContextLines) == 0) menu = kMainMenuNumber;
  tMenuServer::GetContextText(NoteFlag, Note);
  if (NoteFlag) Note = tString(GetPhrase(kNotePhrase, Language));
  {
    // Held over the whole build, because the widest line is reset, and read back after the lines
    // have opened, in separate calls.
    tLockScope hold(tMenuServer::Lock());
    const tMenuAvailabilityScope availability;
    Build(menu);
  }
  // No entry gave a window, so the menu closes at once, after the lock scope has ended.
  if (LineCount == 0) tMenuServer::CloseMenu();
}

void tWndMenu::Build(int32_t menu) {
  tMenuServer::SetTopMenu(menu);
  TopMargin = 2;
  tInterfaceDataStorage storage;
  int32_t mode = kMenuDefinitionsMode, entry = menu;
  int16_t stored = 0;
  if (menu != kPopupMenuNumber) storage.GetModeEntryWindowCount(mode, entry, stored);
  if (stored < 0) stored = 0;
  tMenuLine list[kMaxListLines];
  int32_t listed = 0;
  if (menu == kContextMenuNumber) listed = tMenuServer::CopyLines(kContextLines, list, kMaxListLines);
  if (menu == kPopupMenuNumber) {
    stored = 0;
    listed = tMenuServer::CopyLines(kPopupLines, list, kMaxListLines);
    Title = tMenuServer::GetPopupTitle();
  }
  const int32_t total = stored + listed;
  // Keeps the loop within Lines: of 32 entries the last two are not shown.
  const int32_t count = std::min(total, kMaxMenuLines);
  // Used only to centre a pop-up vertically. It is taken before any line exists, so it still
  // counts repeated separators and lines that fail; when it would fill the screen, the listed
  // lines are summed by their own heights instead.
  int32_t estimate = total * kLineHeight + 2;
  if (estimate >= kScreenHeight - 1 && listed > 0) {
    estimate = 2;
    for (int32_t i = 0; i < listed; ++i)
      estimate += list[i].ItemId == kSeparatorLine ? kSeparatorHeight : kLineHeight;
  }
  const int32_t preferred = menu == kMainMenuNumber ? PreferredLine() : -1;
  // Reset before the lines open, since the value read after the loop sets the width; a wider
  // earlier content must not linger.
  tMenuServer::SetWidestLine(menu, 0);

  tResourceID canvas;
  if (Graphics) Graphics->GetTarget(canvas);
  tGroupWindowFactory& factory = tGroupWindowFactory::Current();
  int32_t y = Y + TopMargin;
  int16_t created = 0, separators = 0;
  bool previousSeparator = false;
  for (int32_t i = 0; i < count; ++i) {
    tInt32Pair pair{};
    if (i < stored) {
      tShortPair position{}, size{};
      tDeviceDataIdent source;
      storage.GetModeEntryWindow(mode, entry, i, pair, position, size, source);
      // Set again each round, so the next read asks for this menu whatever the call did to its
      // arguments.
      mode = kMenuDefinitionsMode;
      entry = menu;
    } else {
      // Stored entries come first: with 3 stored, i = 3 reads list[0].
      pair = {list[i - stored].Group, list[i - stored].ItemId};
    }
    const bool separator = pair.Second == kSeparatorLine;
    // A run of separators shows as one, and the skipped ones take no record and no height.
    if (separator && previousSeparator) continue;
    previousSeparator = separator;
    const int16_t height = int16_t(separator ? kSeparatorHeight : kLineHeight);
    tLineRecord& line = Lines[created];
    line = tLineRecord{};
    line.Pair = pair;
    uint8_t focusable = 0, reprogrammable = 0, fullScreen = 0;
    const int32_t result = factory.CreateWindow(
        canvas, pair, tShortPair{int16_t(X + 2), int16_t(y)}, tShortPair{int16_t(Width - 3), height},
        Language, tDeviceDataIdent{}, line.Key, focusable, reprogrammable, fullScreen, {});
    if (result != 0) {
      // created and y stay put, so the next entry takes over this record and position and the menu
      // shows no gap.
      line.Failed = 1;
      continue;
    }
    factory.CallWindowMethod(line.Key.Window, kCommandOpen, 0, 0);
    // Compares the item id alone. Without a match the selection keeps its value, 0 in a new
    // window.
    if (pair.Second == preferred) Selection = created;
    if (separator) ++separators;
    ++created;
    y += height;
  }
  // Must come before LineCount changes: the old count tells which records a longer earlier build
  // left behind.
  for (int32_t i = created; i < LineCount; ++i) Lines[i] = tLineRecord{};
  LineCount = created;
  // The first line may be a separator, which cannot hold the selection.
  if (IsSeparator(Selection)) MoveSelection(+1);

  int32_t width = tMenuServer::GetWidestLine(menu) + kFrameExtra;
  if (width > kWideMenu) DebugPrint("MENU WIDER THAN 75%% SCREEN WIDTH");
  width = std::min(width, kScreenWidth);
  int32_t x = 0, top = 0;
  bool moved = false;
  if (menu == kPopupMenuNumber) {
    x = kScreenWidth / 2 - width / 2;
    top = kScreenHeight / 2 - estimate / 2;
    moved = true;
  } else if (menu != kContextMenuNumber && menu != kMainMenuNumber) {
    x = tMenuServer::GetMenuX();
    top = tMenuServer::GetMenuY();
    moved = true;
  }
  // A menu that would cross the right edge is pushed left and one line down: x = 500 with width
  // 400 becomes x = 400.
  if (x + width > kScreenWidth) {
    x = kScreenWidth - width;
    top += kLineHeight;
    moved = true;
  }
  // Uses the lines really created, unlike the estimate, with separators at their own height.
  int32_t height = CoversScreen
                       ? kScreenHeight
                       : (created - separators) * kLineHeight + separators * kSeparatorHeight + TopMargin + 1;
  height = std::min(height, kScreenHeight);
  // Lifts a box that would pass the last row, 479: top 400 with height 100 becomes 380.
  if (top + height - 1 > kScreenHeight - 1) top = std::max(0, kScreenHeight - height);
  X = int16_t(x);
  Y = int16_t(top);
  Width = int16_t(width);
  Height = int16_t(height);
  // Right and Bottom are inclusive: X = 400 with Width = 400 gives 799.
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(std::min(Y + Height - 1, kScreenHeight - 1));
  for (int32_t i = 0; i < LineCount; ++i) {
    // The lines were created against the earlier X and Y, so they need the new origin if it
    // changed. The width goes to every line, as it was not known until all had opened.
    if (moved) ToLine(i, kLineCommandMove, X, Y);
    ToLine(i, kLineCommandSetWidth, Width - 3, 0);
  }
}

// --- lines

bool tWndMenu::IsSeparator(int32_t index) const {
  return index >= 0 && index < LineCount && Lines[index].Pair.Second == kSeparatorLine;
}

// Passes over an index outside the list or a line without a window, so callers need no check of
// their own, even in an empty menu.
void tWndMenu::ToLine(int32_t index, int32_t command, int32_t a, int32_t b) {
  if (index < 0 || index >= LineCount || !Lines[index].Key.Window.IsSet()) return;
  tGroupWindowFactory::Current().CallWindowMethod(Lines[index].Key.Window, command, a, b);
}

void tWndMenu::ToSelected(int32_t command) { ToLine(Selection, command); }

void tWndMenu::MoveSelection(int32_t step) {
  if (LineCount <= 0) return;
  PreviousSelection = Selection;
  int32_t next = Selection;
  for (int32_t tries = 0; tries <= LineCount; ++tries) {
    next += step;
    if (next >= LineCount) next = 0;
    if (next < 0) next = LineCount - 1;
    if (!IsSeparator(next)) break;
  }
  Selection = int16_t(next);
  Redraw();
}

// --- keys

void tWndMenu::OnUpKey(bool pressed) {
  // Sent before the selection moves, so the press reaches the line being left; the release then
  // goes to the line selected by that time. A release command is the press command plus 1.
  ToSelected(pressed ? kCommandUpPress : kCommandUpPress + 1);
  if (pressed && !tMenuServer::IsEditing()) {
    KeyPressed = 1;
    MoveSelection(-1);
  }
}

void tWndMenu::OnDownKey(bool pressed) {
  ToSelected(pressed ? kCommandDownPress : kCommandDownPress + 1);
  if (pressed && !tMenuServer::IsEditing()) {
    KeyPressed = 1;
    MoveSelection(+1);
  }
}

void tWndMenu::OnLeftKey(bool pressed) {
  // Hides the context note from the next paint on; the selection stays, since left and right
  // belong to the line.
  if (pressed) KeyPressed = 1;
  ToSelected(pressed ? kCommandLeftPress : kCommandLeftPress + 1);
}

void tWndMenu::OnRightKey(bool pressed) {
  if (pressed) KeyPressed = 1;
  ToSelected(pressed ? kCommandRightPress : kCommandRightPress + 1);
}

// The line takes ENTER as pressed when the key comes up.
bool tWndMenu::OnEnterKey(bool pressed) {
  ToSelected(pressed ? kCommandEnterPress + 1 : kCommandEnterPress);
  return true;
}

void tWndMenu::OnExitKey(bool pressed) { ToSelected(pressed ? kCommandExitPress : kCommandExitPress + 1); }

void tWndMenu::OnMenuKey(bool pressed) { ToSelected(pressed ? kCommandMenuPress : kCommandMenuPress + 1); }

// The page under the menus receives a whole press of the PAGES key.
void tWndMenu::OnPagesKey(bool pressed) {
  // Acts on the release, so the press and release sent below form one complete key stroke once the
  // menus are closed.
  if (pressed) return;
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager groupManager;
  groupManager.ProcessKeyCommand(kCommandPagesPress);
  groupManager.ProcessKeyCommand(kCommandPagesPress + 1);
}

void tWndMenu::EnableKeyRepeat() {
  tInterfaceGroupManager groupManager;
  // Only the arrows repeat; the 1 switches the repeat on for this window's id.
  for (int32_t key : {kKeyUpArrow, kKeyDownArrow, kKeyLeftArrow, kKeyRightArrow})
    groupManager.SetKeyRepeat(ResourceId, key, 1, kRepeatInterval);
}

void tWndMenu::OnOptionsChanged() {
  FullRedraw = 1;
  for (int32_t i = 0; i < LineCount; ++i) ToLine(i, kCommandOptionsChanged);
}

// --- drawing

void tWndMenu::Draw() {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // The full path repaints the frame and so must repaint every line. The other path leaves the
  // frame and restores only the line that lost the selection.
  if (FullRedraw || !Painting) {
    PreviousSelection = -1;
    FullRedraw = 0;
    DrawFrame(true, 0, Bottom, 0, false, 0, 0, false);
    g.SelectFont(kMenuFont);
    for (int32_t i = 0; i < LineCount; ++i)
      if (i != Selection) ToLine(i, kCommandPaintPlain);
  } else {
    g.SetClipRect({X, Y, Right, Bottom});
    g.SelectFont(kMenuFont);
    if (PreviousSelection >= 0) ToLine(PreviousSelection, kCommandPaintPlain);
    PreviousSelection = -1;
  }
  if (LineCount > 0) {
    // Help outranks focus: PaintFlags[2] decides first, and the unfocused look needs flag 1 set
    // with flag 0 clear.
    const int32_t command = PaintFlags[2]                     ? kCommandPaintWithHelp
                            : PaintFlags[1] && !PaintFlags[0] ? kCommandPaintUnfocused
                                                              : kCommandPaintFocused;
    ToSelected(command);
  }
  // The note shows only until the first arrow press the menu counts, and never together with help.
  if (tMenuServer::GetTopMenu() == kContextMenuNumber && !KeyPressed && !PaintFlags[2] &&
      Note.Length() != 0) {
    // The note is anchored 40 pixels below the box, so the clip left from the menu would cut it
    // off.
    g.SetClipRect({0, 0, int16_t(kScreenWidth - 1), int16_t(kScreenHeight - 1)});
    DrawToolTipBox(g, Note, X + Width / 2, Bottom + kNoteOffset);
  }
}

void tWndMenu::DrawFrame(bool filled, int32_t, int16_t bottom, int32_t, bool, int16_t, int16_t, bool) {
  if (!Graphics) return;
  tPackageGraphics& g = *Graphics;
  // A bottom above the box's top stands for the full height.
  if (bottom < Y) bottom = Bottom;
  const bool focused = PaintFlags[0] != 0;
  // The whole box is painted whatever clip the last window drawn left
  // behind: a menu opened over another menu's line would otherwise show the
  // page through its body.
  g.SetClipRect({X, Y, Right, bottom});
  // Body and left strip start 2 pixels inside the box; the frame is drawn after them so the fills
  // cannot cover it.
  if (filled) {
    g.SetColour(kSlotFill, focused ? kBodyFocused : kBodyPlain);
    g.DrawBox(X + 31, Y + 2, Right - 1, bottom - 1, kBoxFilled);
    g.SetColour(kSlotFill, focused ? kStripFocused : kStripPlain);
    g.SetColour(kSlotDraw, focused ? kStripFocused : kStripPlain);
    g.DrawBox(X + 2, Y + 2, X + 31, bottom - 1, kBoxFilled);
    g.DrawHorizontalSpan(X + 2, X + 30, bottom - 1);
  }
  g.SaveState();
  g.SetClipRect({X, Y, Right, bottom});
  g.DrawBox(X, Y, Right, bottom, kBoxMenuFrame);
  g.RestoreState();
}

// Ties each class name to the static Create that builds it, for the menu and for its lines, which
// Build obtains through the window factory.
void RegisterMenuWindowClasses() {
  RegisterWindowClass("tWndMenu", &tWndMenu::Create);
  RegisterWindowClass("tWndMenuItem", &tWndMenuItem::Create);
}
