/*
 * Lets the user enter or change one waypoint and stores it when the window closes through its own
 * Close. OnOpen fills Record from storage, or with defaults for a new waypoint, and shows it in
 * the controls; the change handler then keeps edited flags instead of writing into Record. Close
 * settles the position first, because an unusable one raises a question and leaves the window
 * open, then copies the edited fields into Record, stores it and tells the other parts of the
 * program. Paths that must not store call tWindow::Close directly, so the choice between the two
 * closes decides whether anything is kept.
 */
#include "userdata/pages/WndGPSEditWaypoint.h"

#include <iterator>

#include "chartpages/GPSPageValues.h"
#include "events/PackageEventGenerator.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kMFD.h"
#include "plotter/MapSettings.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "userdata/NewWaypoint.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/LLEdit.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

using namespace waypointpages;

namespace {

// The window is given this array's address and length, so the array has to outlive every editor;
// at namespace scope it does.
constexpr int32_t kEditorEvents[] = {12, 56};
constexpr int32_t kChosenOnChartEvent = 56;
constexpr int32_t kNewWaypointStoredEvent = 77;

// These are phrase numbers, not texts. They are turned into text through Phrase with the window's
// Language, or handed to ShowNotice as numbers.
constexpr int32_t kNameHelp = 1027, kKeyboardTitle = 446;
constexpr int32_t kSymbolHelp = 1039, kPositionHelp = 1239;
constexpr int32_t kConfirmPhrase = 721, kConfirmHelp = 1034;
constexpr int32_t kLeavePhrase = 1416, kLeaveNewHelp = 1240, kLeaveHelp = 690;
constexpr int32_t kStoredTitle = 961, kNewAtCursorTitle = 997, kNewTitle = 998;
constexpr int32_t kIncompleteMessage = 1448, kUnreadableMessage = 1447, kNoPositionFixMessage = 1491;
constexpr int32_t kNoMemoryMessage = 555, kFullMessage = 1564;
constexpr int32_t kFixPhrase = 1426;
// The position question's answers: Retry goes back to editing, the other
// leaves without storing.
constexpr int32_t kRetryAnswer = 1, kLeaveAnswer = 2;
constexpr int32_t kMaximumNameLength = 25;
constexpr int32_t kMercatorMetresKind = 17;

constexpr tPopupMenuItem kEditorMenu[] = {{912, 568, 0, 0, 0, 0}, {890, 1315, 0, 0, 0, 0}};

}  // namespace

constexpr int32_t tWndGPSEditWaypoint::kGridSymbols[4][4];

tWndGPSEditWaypoint::tWndGPSEditWaypoint(tWindow* parent, int32_t slot, bool atCursor)
    : tWndGPSEditWaypoint(parent, slot, tWaypointPickRequest{}, atCursor) {}

// The other two constructors end up here. Controls and Navigation point into this object's own
// arrays, and the controls themselves come later, in CreateControls. The Y and Height given to the
// base are provisional: Place replaces both.
tWndGPSEditWaypoint::tWndGPSEditWaypoint(tWindow* parent, int32_t slot, const tWaypointPickRequest& request,
                                         bool atCursor)
    : tWindow(parent, kEditWaypointId, 235, 0, 330, 185, false, true),
      Slot(int16_t(slot)),
      AtCursor(atCursor),
      Request(request) {
  Focusable = 1;
  InterestList = kEditorEvents;
  InterestCount = int16_t(std::size(kEditorEvents));
  Controls = controls_;
  Navigation = navigation_;
  // The header declares this array without an initialiser, so each entry is set here; -1 means no
  // neighbour in that direction.
  for (auto& row : navigation_)
    for (int16_t& n : row) n = -1;
  Title = Phrase(Slot >= 0 ? kStoredTitle : (AtCursor ? kNewAtCursorTitle : kNewTitle), Language);
  Place();
}

// For a caller that has already prepared the record. With PositionKnown set, OnOpen keeps its
// position, depth and elevation for a new waypoint, but still replaces the name, symbol and kind.
// For a stored slot OnOpen reads the whole record from storage instead.
tWndGPSEditWaypoint::tWndGPSEditWaypoint(tWindow* parent, int32_t slot, const tWaypointRecord& record,
                                         const tWaypointPickRequest& request, bool atCursor)
    : tWndGPSEditWaypoint(parent, slot, request, atCursor) {
  Record = record;
  PositionKnown = true;
}

// The base class destructor runs after controls_ is gone, so the base must not be left with a
// pointer or a count that leads into it.
tWndGPSEditWaypoint::~tWndGPSEditWaypoint() {
  for (auto& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

// Bottom-aligned on the 480-line screen, the height the controls need.
void tWndGPSEditWaypoint::Place() {
  LoadWindowMetrics();
  const int16_t gap = WindowMetrics.Gap;
  const int16_t body = ComputeWindowHeight(true, 0, 1, 0);
  // Y and Height are built so that gap and body cancel out: Y + Height is 428 + 52 = 480, and
  // Bottom is 479. With gap 4 and body 100, Y is 320 and Height is 160.
  Y = int16_t(2 * (214 - gap) - body);
  Height = int16_t(body + 2 * gap + 52);
  Right = int16_t(X + Width - 1);
  Bottom = int16_t(Y + Height - 1);
}

// Gives null when the control is absent or of another type, as before CreateControls has run, so
// callers test the result before using it.
tTextEdit* tWndGPSEditWaypoint::NameEdit() const { return dynamic_cast<tTextEdit*>(controls_[kName].Get()); }
tDropDownSymbols* tWndGPSEditWaypoint::SymbolGrid() const {
  return dynamic_cast<tDropDownSymbols*>(controls_[kSymbol].Get());
}
tLLEdit* tWndGPSEditWaypoint::PositionEntry() const {
  return dynamic_cast<tLLEdit*>(controls_[kPosition].Get());
}

// Builds the controls from the bottom up: the button row fixes the position entry, which fixes the
// name row. Screen coordinates are worked out from the Y and Height that Place set, so this has to
// happen before the top edge is moved at the end.
void tWndGPSEditWaypoint::CreateControls() {
  const int16_t gap = WindowMetrics.Gap, margin = WindowMetrics.Margin;
  tRect left{}, right{};
  GetBottomButtonRect(0, left, uint16_t(Width), uint16_t(Height));
  GetBottomButtonRect(1, right, uint16_t(Width), uint16_t(Height));
  const int16_t x0 = int16_t(X + left.x1), buttonTop = int16_t(Y + left.y1);
  // About half the window's width less margin and half a gap. The name takes one and a half of
  // these and the symbol grid the remaining half: with gap 4 and margin 6, w is 157, the name 235
  // wide and the grid 78.
  const int16_t w = int16_t(165 - gap / 2 - margin);
  // With the buttons at 440 and a gap of 4, the 24-line entry starts at 412 and the 52-line name
  // row at 356.
  const int16_t positionTop = int16_t(buttonTop - 24 - gap);
  const int16_t nameTop = int16_t(positionTop - 52 - gap);

  auto name = tRef<tTextEdit>::New(PackPoint(x0, nameTop), PackPoint(int16_t(w + w / 2), 52), Graphics,
                                   Language, this, true);
  auto grid = tRef<tDropDownSymbols>::New(PackPoint(int16_t(X + right.x1 + w / 2), nameTop),
                                          PackPoint(int16_t(w / 2), 52), Graphics, 4, 4, Language, -1, -1);
  auto position = tRef<tLLEdit>::New(PackPoint(x0, positionTop), PackPoint(int16_t(Width - 2 * margin), 24),
                                     Graphics, Language, this, tString(), tString(), 0, false);
  auto confirm =
      tRef<tButton>::New(PackPoint(int16_t(X + left.x1), int16_t(Y + left.y1)),
                         PackPoint(int16_t(left.x2 - left.x1 + 1), int16_t(left.y2 - left.y1 + 1)), Graphics);
  auto leave = tRef<tButton>::New(
      PackPoint(int16_t(X + right.x1), int16_t(Y + right.y1)),
      PackPoint(int16_t(right.x2 - right.x1 + 1), int16_t(right.y2 - right.y1 + 1)), Graphics);
  controls_[kName] = tRef<tControl>(name);
  controls_[kSymbol] = tRef<tControl>(grid);
  controls_[kPosition] = tRef<tControl>(position);
  controls_[kConfirm] = tRef<tControl>(confirm);
  controls_[kLeave] = tRef<tControl>(leave);
  ControlCount = kControlCount;
  // The top edge moves down by one gap; the bottom stays on the last line.
  Y = int16_t(Y + gap);
  // Height shrinks by what Y grew, so Bottom, set in Place, stays right without being computed
  // again.
  Height = int16_t(Height - gap);
  // The neighbours are given in the order up, down, left, right. Up from the name wraps to the
  // confirming button, and down from that button returns to the name.
  SetControlNeighbours(kName, kConfirm, kPosition, -1, kSymbol);
  SetControlNeighbours(kSymbol, kLeave, kPosition, kName, -1);
  SetControlNeighbours(kPosition, kName, kConfirm, -1, -1);
  SetControlNeighbours(kConfirm, kPosition, kName, -1, kLeave);
  SetControlNeighbours(kLeave, kPosition, kSymbol, kConfirm, -1);
  // ENTER at once keeps what the editor offers.
  Focus = kConfirm;
}

void tWndGPSEditWaypoint::OnOpen() {
  const tPositionFormat format = MakePositionFormat(Language);
  FormatKind = format.Kind;
  tInterfaceDataStorage storage;
  if (Slot < 0) {
    int16_t count = 0, most = 0;
    storage.GetWaypointCount(count);
    storage.GetMaxWaypoints(most);
    // A full store is reported before the user types anything. The base close is used because this
    // window's own Close would try to store, and the notice belongs to Parent because this window
    // is going away.
    if (count >= most) {
      tWindow::Close();
      LastChild = ShowNotice(Parent, kErrorTitle, kFullMessage, kErrorIcon, kOkPhrase);
      return;
    }
    int32_t selector = Language;
    // The suggested name goes into Record too, so that OnControlChanged can tell a typed name from
    // the suggestion.
    storage.GetNextWaypointName(selector, Record.Name);
    Record.Symbol = NewWaypointSymbol();
    Record.Kind = 0;
    // A position supplied with the record is left alone, along with its depth and elevation.
    // Otherwise it comes from the chart cursor or the vessel; if the vessel has none,
    // PositionKnown stays false and the entry opens with dashes.
    if (!PositionKnown) {
      Record.Elevation = 0;
      Record.Depth = kNoDepthValue;
      const tChartCursor cursor = tPackageEventGenerator::GetChartCursor();
      if (AtCursor) {
        Record.Position = cursor.Position;
        PositionKnown = true;
      } else {
        PositionKnown = VesselPosition(Record.Position);
      }
    }
    // A new waypoint is made now unless the window that prepared it said
    // when (the chart's ENTER does; a menu or the create window does not).
    if (Record.CreationTime == 0) Record.CreationTime = WaypointCreationTimeNow();
  } else {
    storage.GetWaypoint(Slot, Record);
    PositionKnown = true;
  }
  ShowOpeningPosition();
  if (tTextEdit* name = NameEdit()) {
    name->SetCaption(Phrase(kNamePhrase, Language), false);
    name->SetLength(int16_t(kMaximumNameLength), int16_t(kMaximumNameLength));
    name->SetText(Record.Name);
    name->KeyboardTitle = Phrase(kKeyboardTitle, Language);
    name->SetHelpText(Phrase(kNameHelp, Language));
  }
  if (tLLEdit* entry = PositionEntry()) entry->SetHelpText(Phrase(kPositionHelp, Language));
  if (tDropDownSymbols* grid = SymbolGrid()) {
    // The table is indexed row first, the call takes the column first: 10035, in row 0 and column
    // 1 of the table, is set with SetSymbol(1, 0, 10035).
    for (int16_t row = 0; row < 4; ++row)
      for (int16_t column = 0; column < 4; ++column) grid->SetSymbol(column, row, kGridSymbols[row][column]);
    grid->SelectSymbol(Record.Symbol);
    grid->SetHelpText(Phrase(kSymbolHelp, Language));
    grid->SetVisible(true);
  }
  if (auto* confirm = dynamic_cast<tSelectableControl*>(controls_[kConfirm].Get())) {
    confirm->SetCaption(Phrase(kConfirmPhrase, Language), false);
    confirm->SetHelpText(Phrase(kConfirmHelp, Language));
  }
  if (auto* leave = dynamic_cast<tSelectableControl*>(controls_[kLeave].Get())) {
    leave->SetCaption(Phrase(kLeavePhrase, Language), false);
    leave->SetHelpText(Phrase(Slot < 0 ? kLeaveNewHelp : kLeaveHelp, Language));
  }
  // Over a page that seldom redraws (the chart at rest) the editor shows at
  // once.
  RequestRedraw();
}

// Sets the two things the later check depends on: OpeningPosition, against which ValidatePosition
// compares, and Check, the verdict Close uses as it stands when no position was typed.
void tWndGPSEditWaypoint::ShowOpeningPosition() {
  const tPositionFormat format = MakePositionFormat(Language);
  tString latitude, longitude, third;
  if (PositionKnown) {
    OpeningPosition = Record.Position;
    uint8_t north = 1;
    FormatPosition(format, MercatorToLatLon(Record.Position), latitude, longitude, third, north, 32,
                   format.Kind);
    Check = kUnchanged;
  } else {
    FormatBlankPosition(format, latitude, longitude, third);
    Check = kIncomplete;
  }
  if (tLLEdit* entry = PositionEntry()) {
    entry->SetLatitudeText(latitude);
    entry->SetLongitudeText(longitude);
  }
}

// A new waypoint opened without a fix, with no position typed or chosen
// on the chart since, stands where the vessel is once the fix has come
// back: the question that the fix was missing is not asked again of a fix
// that is there.
bool tWndGPSEditWaypoint::TakeReturnedFix() {
  // A stored waypoint, a known position, typed text or a position chosen on the chart must not be
  // overwritten by the vessel's. On success ShowOpeningPosition turns Check into kUnchanged, which
  // lets Close go on to store.
  if (Slot >= 0 || PositionKnown || PositionEdited || Check != kIncomplete) return false;
  if (!VesselPosition(Record.Position)) return false;
  PositionKnown = true;
  ShowOpeningPosition();
  return true;
}

void tWndGPSEditWaypoint::OnControlChanged(int32_t index) {
  switch (index) {
    case kName:
      // The flag follows the present text, not the fact of typing: restoring the original name
      // clears it again. Record keeps the original until Close, so it must not be updated here.
      if (tTextEdit* name = NameEdit()) NameEdited = !name->GetText().Equals(Record.Name);
      break;
    case kSymbol:
      if (tDropDownSymbols* grid = SymbolGrid()) SymbolEdited = grid->GetSelectedSymbol() != Record.Symbol;
      break;
    // The text may be half typed at this moment, so it is just marked; Close has it parsed.
    case kPosition: PositionEdited = true; break;
    default: break;
  }
}

// Turns the typed text into a verdict. Record.Position is written just for kMoved, so an
// incomplete, unreadable or unchanged entry leaves the earlier position in place.
int32_t tWndGPSEditWaypoint::ValidatePosition() {
  tLLEdit* entry = PositionEntry();
  if (!entry) return kUnreadable;
  const tString latitude = entry->GetLatitudeText(), longitude = entry->GetLongitudeText(), third;
  const tPositionFormat format = MakePositionFormat(Language);
  // A dash left in the text marks a place not yet filled in. This is tested before parsing so that
  // the user is told the entry is incomplete, not unreadable. The metres format skips the test,
  // since there a dash can be a minus sign.
  if (format.Kind != kMercatorMetresKind) {
    const tString dash("-");
    for (const tString* text : {&latitude, &longitude, &third})
      if (text->FindString(dash, 0) >= 0) return kIncomplete;
  }
  tLatLon parsed{};
  if (ParsePosition(format, parsed, latitude, longitude, third, 1) != kParsedPosition) return kUnreadable;
  const tMercatorPoint position = LatLonToMercator(parsed);
  // Without an opening position there is nothing to compare with, so any text that parses counts
  // as a move.
  if (!PositionKnown || position.x != OpeningPosition.x || position.y != OpeningPosition.y) {
    Record.Position = position;
    return kMoved;
  }
  return kUnchanged;
}

void tWndGPSEditWaypoint::Close() {
  // This comes before the check so that a returned fix can settle a missing position without a
  // question. It does nothing once a position was typed, so it cannot compete with
  // ValidatePosition.
  TakeReturnedFix();
  if (PositionEdited) Check = ValidatePosition();
  if (Check == kIncomplete || Check == kUnreadable) {
    // A new waypoint that found no fix and had no position typed: say why,
    // as ENTER on the chart does.
    int32_t message = Check == kIncomplete ? kIncompleteMessage : kUnreadableMessage;
    if (Check == kIncomplete && !PositionKnown && !PositionEdited) message = kNoPositionFixMessage;
    // The order of the buttons fixes the answers: the first comes back to OnDialogResult as
    // kRetryAnswer, the second as kLeaveAnswer.
    const tString buttons[kPopupButtonSlots] = {Phrase(kFixPhrase, Language), Phrase(kLeavePhrase, Language),
                                                tString(), tString()};
    const tString helps[kPopupButtonSlots];
    LastChild = NewChildWindow<tWndPopupBox>(this, Phrase(kErrorTitle, Language), Phrase(message, Language),
                                             kErrorIcon, 0, true, int16_t(1), buttons, false, false, helps);
    // The editor stays open beneath the question with nothing stored and its edited flags intact.
    return;
  }
  // A stored waypoint that was moved gets a new time as well, so the time tells when the present
  // position was set.
  if (Check == kMoved) Record.CreationTime = WaypointCreationTimeNow();
  if (NameEdited)
    if (tTextEdit* name = NameEdit()) Record.Name = name->GetText();
  if (SymbolEdited)
    if (tDropDownSymbols* grid = SymbolGrid()) {
      Record.Symbol = grid->GetSelectedSymbol();
      // Saved when the user picked a symbol other than the record's, and before the result of
      // storing is known.
      tPackageEventGenerator().SaveSettings89(Record.Symbol);
    }
  tInterfaceDataStorage storage;
  tPackageEventGenerator events;
  bool stored = true;
  int16_t slot = Slot;
  if (Slot >= 0) {
    // Nothing the user changed: nothing to store or to announce.
    const bool changed = NameEdited || SymbolEdited || PositionEdited || Check == kMoved;
    // A nonzero result means the record was not stored. The editor closes all the same, so the
    // notice is given to Parent. Typing the same position again still counts as a change here,
    // because PositionEdited is set.
    if (changed && storage.StoreWaypoint(Slot, Record) != 0) {
      stored = false;
      LastChild = ShowNotice(Parent, kErrorTitle, kNoMemoryMessage, kErrorIcon, kOkPhrase);
    }
  } else {
    slot = 0;
    // The call fills in the slot on success. Result 3 is reported as a full store, any other
    // nonzero result as lack of memory.
    const int32_t result = storage.AddWaypoint(Record, slot);
    if (result == 0) {
      StoredSlot = slot;
      if (Record.Kind == 0) {
        // The host lock has to be held before the node is fetched and until the waypoint has been
        // sent; it ends with this block. Records of a kind other than 0 are not sent.
        tNmea2000HostScope host;
        if (tVekt2kMFD* node = GetNmea2000MfdNode()) node->SendWaypoint(Record);
      }
      // The sonar page marks the last stored waypoint on its column when
      // it hears event 77.
      tPackageEventGenerator::SetLastStoredWaypoint(slot);
      // Straight to the parent: the sonar page does not list event 77
      // among the events it hears from the event generator.
      if (Parent) {
        // Set before the parent is called, so that its handler can already ask which waypoint is
        // meant.
        events.SetEditedWaypoint(slot);
        Parent->OnEvent(kNewWaypointStoredEvent);
      }
    } else {
      stored = false;
      LastChild = ShowNotice(Parent, kErrorTitle, result == 3 ? kFullMessage : kNoMemoryMessage, kErrorIcon,
                             kOkPhrase);
    }
  }
  // A refused add has no slot to name to navigation.
  if (stored) {
    // Here slot is the stored waypoint's own or the one the add returned. A new waypoint added in
    // slot 7 with a typed name is announced as renamed in slot 7.
    if (Check == kMoved || PositionEdited) events.WaypointChanged(slot);
    if (NameEdited) events.WaypointRenamed(slot, Record.Name);
    // Slot is still -1 for a new waypoint, so adding one refreshes the options even when the user
    // accepted everything offered.
    if (NameEdited || PositionEdited || SymbolEdited || Slot < 0) tInterfaceGroupManager().OptionsChanged();
  }
  events.PostRedrawEvent(kUserDataChanged);
  // The actual closing. It is reached after a failed store too, but not while the position
  // question is open.
  tWindow::Close();
}

void tWndGPSEditWaypoint::OnDialogResult(int32_t result) {
  // Leaving goes round this window's Close, which would ask the same question again. Retry redraws
  // if a fix has come back; otherwise the editor is simply there again for typing. Any other
  // result changes nothing.
  if (result == kLeaveAnswer)
    tWindow::Close();
  else if (result == kRetryAnswer && TakeReturnedFix())
    RequestRedraw();
}

void tWndGPSEditWaypoint::ShowContextMenu() { ShowMenu(kEditorMenu, int32_t(std::size(kEditorMenu)), 14); }

void tWndGPSEditWaypoint::OnMenuCommand(int32_t item, int32_t) {
  // Item 1 confirms and stores; any other item leaves without storing.
  if (item == 1)
    Close();
  else
    tWindow::Close();
}

void tWndGPSEditWaypoint::OnControlSelected(int32_t index) {
  if (index == kConfirm)
    Close();
  else if (index == kLeave)
    tWindow::Close();
}

void tWndGPSEditWaypoint::OnEvent(int32_t event) {
  if (event != kChosenOnChartEvent) return;
  // The chosen position is handed over in the map settings. They are copied into a local, which is
  // still needed after Close for the way back.
  tMapSettings settings;
  GetMapSettings(0, settings);
  Record.Position = settings.movedPosition;
  // Depth and elevation belonged to the previous position and do not hold at the new one.
  Record.Depth = kNoDepthValue;
  Record.Elevation = 0;
  // These two lines steer Close: kMoved makes it store with a new creation time and keeps
  // TakeReturnedFix out, and clearing PositionEdited stops ValidatePosition from reading the old
  // text and overwriting the chosen position.
  Check = kMoved;
  PositionEdited = false;
  Close();
  tInterfaceDataStorage storage;
  // Storing comes first, then the return to the group the settings name. The mode is set before
  // that group is opened.
  int32_t mode = settings.returnGroup;
  storage.SetCurrentMode(mode);
  tInterfaceGroupManager groups;
  groups.OpenGroup(settings.returnGroup, settings.returnVariant);
  groups.CloseAllWindows();
  tPackageEventGenerator().PostRedrawEvent(kUserDataChanged);
}
