/*
 * Runs the behaviour the user-data lists share, over rows that a derived page supplies through
 * RowCount, RowSlot and RowName. ENTER and the context menu both end in RunCommand, which acts on
 * the selected row: it opens the editor, asks a delete question, opens the exchange window or
 * closes the list. The menu is rebuilt at each showing, and menuCommands_ keeps the command behind
 * each of its lines for OnMenuCommand. Pending and LastChild hold the question asked last and its
 * window.
 */
#include "userdata/pages/UserDataListPage.h"

#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/pages/WaypointPages.h"
#include "userdata/pages/WndExchangeUserData.h"
#include "windows/ListView.h"

using namespace waypointpages;

namespace {

constexpr int32_t kListMenuSeparator = 1380;
constexpr int32_t kListInfoIcon = 72, kListQuestionIcon = 74;
// "Back to the sonar", "Back to the chart", "Back to the data page" and
// "Close", each with its help.
constexpr int32_t kToSonarText = 1064, kToSonarHelp = 1058;
constexpr int32_t kToChartText = 1062, kToChartHelp = 1057;
constexpr int32_t kToDataPageText = 1066, kToDataPageHelp = 1059;
constexpr int32_t kCloseText = 1060, kCloseHelp = 1056;

}  // namespace

tUserDataListPage::tUserDataListPage(tWindow* parent, const tInt32Pair& id, const tUserDataListShape& shape,
                                     const tUserDataListCommands& commands)
    : tWindow(parent, id, 0, 0, 800, 480, false, true), shape_(shape), commands_(commands) {
  Initialise();
}

tUserDataListPage::tUserDataListPage(const tWindowCreationRecord& record, const tUserDataListShape& shape,
                                     const tUserDataListCommands& commands)
    : tWindow(record), shape_(shape), commands_(commands) {
  Initialise();
}

// controls_ belongs to this class and is gone before the tWindow destructor runs, so the base's
// pointer and count are cleared here.
tUserDataListPage::~tUserDataListPage() {
  controls_[0] = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tUserDataListPage::Initialise() {
  Focusable = 1;
  Title = Phrase(shape_.Title, Language);
  InterestList = shape_.Events;
  InterestCount = shape_.EventCount;
  Controls = controls_;
  Navigation = navigation_;
}

tListView* tUserDataListPage::List() const { return dynamic_cast<tListView*>(controls_[0].Get()); }

// RowSlot and RowName index the entries without a check, so a list index outside the entries, or a
// missing list, is turned into -1 here.
int32_t tUserDataListPage::SelectedRow() const {
  const tListView* list = List();
  const int32_t row = list ? list->GetSelectedIndex() : -1;
  return row >= 0 && row < RowCount() ? row : -1;
}

// Both fields change under one lock, so a fill that holds it cannot see the request with an older
// slot.
void tUserDataListPage::RequestSelect(int32_t slot) {
  tLockScope lock(*WindowLock);
  SelectRequested = true;
  SelectSlot = slot;
}

void tUserDataListPage::CreateControls() {
  auto list = tRef<tListView>::New(PackPoint(int16_t(X + 5), int16_t(Y + 75)),
                                   PackPoint(int16_t(Width - 10), int16_t(Height - 80)), Graphics, false, 0);
  // Without the list the page has no control; List() then gives null, which its users here check
  // for.
  if (!list) return;
  list->SetHorizontalScroll(false);
  list->ConfirmThroughWindow = 1;
  controls_[0] = tRef<tControl>(list);
  ControlCount = 1;
  Focus = 0;
}

// Pending is cleared last, so a question number that OnOpening leaves behind does not outlast the
// opening.
void tUserDataListPage::OnOpen() {
  Title = Phrase(shape_.Title, Language);
  HintShown = false;
  OnOpening();
  ListIntoEditing();
  Pending = kNoQuestion;
}

void tUserDataListPage::OnEditEnter(int32_t index) {
  if (index == 0) RunCommand(commands_.Edit);
}

void tUserDataListPage::PreparePaint() {
  // LastChild is replaced only by a real notice, so a paint without one keeps the handle of an
  // open question. On an empty list HintShown stays false, and the hint can still come once rows
  // arrive.
  if (tRef<tWindow> hint = ShowLayerHintOnce(this, HintShown, RowCount() > 0, shape_.HintLayer,
                                             shape_.HintMessage, kListInfoIcon))
    LastChild = hint;
}

void tUserDataListPage::ListIntoEditing() {
  if (tListView* list = List()) {
    if (shape_.EditingEnablesList) list->Enabled = 1;
    list->SetFocus(true);
    list->BeginEdit(true);
    Editing = 1;
  }
}

// The list enters editing before the base class handles the key, on the press and on the release
// alike.
void tUserDataListPage::OnUpKey(bool pressed) {
  ListIntoEditing();
  tWindow::OnUpKey(pressed);
}

void tUserDataListPage::OnDownKey(bool pressed) {
  ListIntoEditing();
  tWindow::OnDownKey(pressed);
}

void tUserDataListPage::AddMenuLine(int32_t text, int32_t help, int16_t kind, int32_t command) {
  // With rows, the shared lines take nine of the eleven places, which leaves two for
  // AddOwnMenuLines. A line beyond the limit is dropped, and the leave line is added last, so it
  // would be the first to go.
  if (menuCount_ >= kMenuLines) return;
  menuItems_[menuCount_] = tPopupMenuItem{text, help, kind, 0, command, 0};
  menuCommands_[menuCount_++] = command;
}

void tUserDataListPage::AddSeparator() {
  AddMenuLine(kListMenuSeparator, kListMenuSeparator, kSeparatorLine, kNoCommand);
}

void tUserDataListPage::ShowContextMenu() {
  const tUserDataListCommands& commands = commands_;
  const int32_t* helps = shape_.MenuHelps;
  menuCount_ = 0;
  const bool rows = RowCount() > 0;
  if (rows) AddMenuLine(658, helps[0], kPlainLine, commands.Edit);
  AddMenuLine(265, helps[1], kPlainLine, commands.New);
  AddOwnMenuLines(SelectedRow());
  if (rows) AddMenuLine(kDeletePhrase, helps[2], kPlainLine, commands.Delete);
  AddSeparator();
  if (rows) AddMenuLine(kDeleteAllPhrase, helps[3], kPlainLine, commands.DeleteAll);
  AddMenuLine(722, 1068, kPlainLine, commands.Export);
  AddMenuLine(674, 982, kPlainLine, commands.Import);
  AddSeparator();
  const tLeaveMenuLine leave = LeaveMenuLine(commands.LeaveFirst);
  AddMenuLine(leave.Text, leave.Help, kLeaveLine, leave.Command);
  ShowMenu(menuItems_, menuCount_, shape_.MenuMode);
}

void tUserDataListPage::OnMenuCommand(int32_t item, int32_t) {
  // An item outside the lines shown becomes kNoCommand, as a separator's does, and RunCommand
  // ignores it.
  RunCommand(item >= 0 && item < menuCount_ ? menuCommands_[item] : kNoCommand);
}

// The command numbers are compared at run time because they differ from list to list. A derived
// page with commands of its own must handle them in its override: here an unknown number does
// nothing.
void tUserDataListPage::RunCommand(int32_t command) {
  const tUserDataListCommands& commands = commands_;
  if (command == kNoCommand) return;
  const int32_t row = SelectedRow();
  if (command == commands.Edit) {
    if (row >= 0) OpenEditor(RowSlot(row));
  } else if (command == commands.New) {
    OpenEditor(-1);
  } else if (command == commands.Delete) {
    if (row < 0) return;
    const tUserDataListQuestion& question = shape_.DeleteOne;
    // Pending tells later which question an answer belongs to. This question starts on its Delete
    // button (1), the one for all entries on Cancel (2).
    Pending = kAskDelete;
    LastChild =
        Ask(this, question.Title, WithName(Phrase(question.Message, Language), RowName(row)),
            kListQuestionIcon, kDeletePhrase, question.DeleteHelp, kCancelPhrase, question.KeepHelp, 1);
  } else if (command == commands.DeleteAll) {
    if (RowCount() <= 0) return;
    const tUserDataListQuestion& question = shape_.DeleteAll;
    Pending = kAskDeleteAll;
    LastChild = Ask(this, question.Title, Phrase(question.Message, Language), kListQuestionIcon,
                    kDeleteAllPhrase, question.DeleteHelp, kCancelPhrase, question.KeepHelp, 2);
  } else if (command == commands.Export || command == commands.Import) {
    LastChild = NewChildWindow<tWndExchangeUserData>(this, command == commands.Import);
  } else if (command >= commands.LeaveFirst && command < commands.LeaveFirst + kLeaveCommandCount) {
    CloseListHost(*this);
  }
}

// The mode starts at 0, which no range matches, so it gives the plain "Close" line. For example,
// mode 7 with leaveFirst 8 gives the chart line with command 8 + 3 = 11.
tLeaveMenuLine LeaveMenuLine(int32_t leaveFirst) {
  int32_t mode = 0;
  tInterfaceDataStorage().GetCurrentMode(mode);
  if (mode >= kLeaveSonarModeFirst && mode <= kLeaveSonarModeLast)
    return {kToSonarText, kToSonarHelp, leaveFirst + kLeaveToSonar};
  if (mode >= kLeaveChartModeFirst && mode <= kLeaveChartModeLast)
    return {kToChartText, kToChartHelp, leaveFirst + kLeaveToChart};
  if (mode == kLeaveDataMode) return {kToDataPageText, kToDataPageHelp, leaveFirst + kLeaveToDataPage};
  return {kCloseText, kCloseHelp, leaveFirst + kLeaveClosing};
}
