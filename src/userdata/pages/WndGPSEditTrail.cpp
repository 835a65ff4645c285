/*
 * Edits one trail: its name, colour, whether it is shown and whether the recorder writes to it.
 * OnOpen fills the controls from data storage, and edits stay in them until this class's Close
 * writes them back; the base tWindow::Close leaves without saving. A negative slot means a new
 * trail, which gets its slot during that save. A stored trail can also be made into a route: the
 * request goes to the reply cache, its event saves and closes the editor, and the returned
 * positions then become waypoints and legs of a new route, opened in the route editor.
 */
#include "userdata/pages/WndGPSEditTrail.h"

#include <iterator>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageGPS.h"
#include "graphics/Layout.h"
#include "groups/InterfaceGroupManager.h"
#include "search/ResultLists.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "userdata/WaypointDeletion.h"
#include "userdata/pages/WaypointPages.h"
#include "userdata/pages/WndGPSEditRoute.h"
#include "userdata/pages/WndGPSTrails.h"
#include "windows/Button.h"
#include "windows/DropDown.h"
#include "windows/TextEdit.h"
#include "windows/WndPopupBox.h"

using namespace waypointpages;

namespace {

// Goes to the base window as its InterestList, so the event OnEvent waits for,
// kRouteFromTrailDone, has to be listed here too.
constexpr int32_t kTrailEditorEvents[] = {28};
constexpr int32_t kRouteFromTrailDone = 28;
// The recorder's settings record, committed once the trail changed.
constexpr int32_t kRecordingTrailObject = 33;
// Notices for refused storage calls: result 2 shows kNoMemory, result 3 the "room" message of the
// kind being added.
constexpr int32_t kNoMemory = 555, kNoTrailRoom = 1462, kNoRouteRoom = 1465, kNoWaypointRoom = 1564;
constexpr int32_t kRoutePointSymbol = 10043;
constexpr int32_t kNoSwatch = 20000;
// "Please wait" / "Building the route...": while a route is made of the trail.
constexpr int32_t kPleaseWaitTitle = 1463, kBuildingRouteMessage = 1464, kWaitIcon = 72;

constexpr tPopupMenuItem kTrailEditorMenu[] = {{912, 568, 0, 0, 0, 0}, {890, 1315, 0, 0, 0, 0}};

}  // namespace

// A negative slot opens the editor for a new trail. That window lacks the route button's row, so
// it is 30 lower in height and starts 30 further down, keeping the bottom edge in place: 303 + 177
// and 333 + 147 both give 480.
tWndGPSEditTrail::tWndGPSEditTrail(tWindow* parent, int32_t slot)
    : tWindow(parent, kEditTrailId, 235, slot >= 0 ? 303 : 333, 330, slot >= 0 ? 177 : 147, false, true),
      Slot(int16_t(slot)),
      NewTrail(slot < 0) {
  Focusable = 1;
  InterestList = kTrailEditorEvents;
  InterestCount = int16_t(std::size(kTrailEditorEvents));
  // The base window works on this object's own arrays. Links start at -1, and the route button of
  // a new trail keeps that value because CreateControls sets no neighbours for it.
  Controls = controls_;
  Navigation = navigation_;
  for (auto& row : navigation_)
    for (int16_t& n : row) n = -1;
}

// The members are destroyed before the base destructor runs, so Controls and ControlCount are
// cleared here to keep the base from reaching into a dead array.
tWndGPSEditTrail::~tWndGPSEditTrail() {
  for (auto& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

// Swatch images are consecutive, so kFirstSwatch + 5 gives colour 5. An image outside the sixteen
// gives 255, which Close takes as "keep the colour read on opening".
uint8_t tWndGPSEditTrail::ColourOfImage(int32_t image) {
  return image >= kFirstSwatch && image < kFirstSwatch + 16 ? uint8_t(image - kFirstSwatch) : uint8_t(255);
}

int32_t tWndGPSEditTrail::ImageOfColour(int32_t colour) {
  return colour >= 0 && colour < 16 ? kFirstSwatch + colour : kNoSwatch;
}

tTextEdit* tWndGPSEditTrail::NameEdit() const { return dynamic_cast<tTextEdit*>(controls_[kName].Get()); }
tDropDownSymbols* tWndGPSEditTrail::ColourGrid() const {
  return dynamic_cast<tDropDownSymbols*>(controls_[kColour].Get());
}
// Gives null for an index that is not one of the two check boxes, and before the controls exist,
// so callers test the result.
tCheckBox* tWndGPSEditTrail::Box(int32_t index) const {
  return index == kShown || index == kRecording ? dynamic_cast<tCheckBox*>(controls_[index].Get()) : nullptr;
}

void tWndGPSEditTrail::CreateControls() {
  tRect left{}, right{};
  GetBottomButtonRect(0, left, uint16_t(Width), uint16_t(Height));
  GetBottomButtonRect(1, right, uint16_t(Width), uint16_t(Height));
  // Rows are placed from the bottom buttons upwards, 29 apart: 24 for the control and 5 for the
  // gap. With a width of 330, half is 157, so the columns start at X + 5 and X + 167.
  const int16_t buttonTop = int16_t(Y + left.y1);
  const int16_t routeTop = int16_t(buttonTop - 29);
  // A new trail has its check boxes where the route button would be. The button is still created
  // there, so that the control indices stay the same, and OnOpen hides it.
  const int16_t checkTop = int16_t((NewTrail ? buttonTop : routeTop) - 29);
  const int16_t nameTop = int16_t(checkTop - 29);
  const int16_t x0 = int16_t(X + 5), half = int16_t((Width - 15) / 2), x1 = int16_t(x0 + half + 5);
  const int16_t buttonWidth = int16_t(left.x2 - left.x1 + 1), buttonHeight = int16_t(left.y2 - left.y1 + 1);
  // The name shows its caption on a line of its own above the value, so
  // it reaches up to the title bar; its value row lines up with the colour.
  const int16_t captionTop = int16_t(TitleBarBottom() + 2);
  controls_[kName] = tRef<tControl>(tRef<tTextEdit>::New(PackPoint(x0, captionTop),
                                                         PackPoint(half, int16_t(nameTop + 24 - captionTop)),
                                                         Graphics, Language, this, true));
  controls_[kColour] = tRef<tControl>(tRef<tDropDownSymbols>::New(PackPoint(x1, nameTop), PackPoint(half, 24),
                                                                  Graphics, 4, 4, Language, -1, -1));
  controls_[kShown] =
      tRef<tControl>(tRef<tCheckBox>::New(PackPoint(x0, checkTop), PackPoint(half, 24), Graphics));
  controls_[kRecording] =
      tRef<tControl>(tRef<tCheckBox>::New(PackPoint(x1, checkTop), PackPoint(half, 24), Graphics));
  controls_[kMakeRoute] = tRef<tControl>(
      tRef<tButton>::New(PackPoint(x0, routeTop), PackPoint(int16_t(Width - 10), 24), Graphics));
  controls_[kSave] = tRef<tControl>(tRef<tButton>::New(PackPoint(int16_t(X + left.x1), buttonTop),
                                                       PackPoint(buttonWidth, buttonHeight), Graphics));
  controls_[kLeave] = tRef<tControl>(tRef<tButton>::New(PackPoint(int16_t(X + right.x1), buttonTop),
                                                        PackPoint(buttonWidth, buttonHeight), Graphics));
  ControlCount = kControlCount;
  // Neighbours are given in the order up, down, left, right; a control named as its own neighbour
  // marks an edge. For a new trail the check boxes link straight to the bottom buttons, passing
  // over the hidden route button.
  SetControlNeighbours(kName, kName, kShown, kName, kColour);
  SetControlNeighbours(kColour, kColour, kRecording, kName, kColour);
  if (NewTrail) {
    SetControlNeighbours(kShown, kName, kSave, kShown, kRecording);
    SetControlNeighbours(kRecording, kColour, kLeave, kShown, kRecording);
    SetControlNeighbours(kSave, kShown, kSave, kSave, kLeave);
    SetControlNeighbours(kLeave, kRecording, kLeave, kSave, kLeave);
  } else {
    SetControlNeighbours(kShown, kName, kMakeRoute, kShown, kRecording);
    SetControlNeighbours(kRecording, kColour, kMakeRoute, kShown, kRecording);
    SetControlNeighbours(kMakeRoute, kShown, kSave, kMakeRoute, kMakeRoute);
    SetControlNeighbours(kSave, kMakeRoute, kSave, kSave, kLeave);
    SetControlNeighbours(kLeave, kMakeRoute, kLeave, kSave, kLeave);
  }
  Focus = kName;
}

// The notice belongs to Parent, not to this window, because every caller here has already closed
// the editor.
void tWndGPSEditTrail::Notice(int32_t message) {
  LastChild = ShowNotice(Parent, kErrorTitle, message, kErrorIcon, kOkPhrase);
}

// The help depends on the tick, so this has to run after anything that may change one: at the end
// of OnOpen and after the Enter key.
void tWndGPSEditTrail::RefreshCheckHelp() {
  if (tCheckBox* box = Box(kShown)) box->SetHelpText(Phrase(box->Ticked ? 701 : 694, Language));
  if (tCheckBox* box = Box(kRecording)) box->SetHelpText(Phrase(box->Ticked ? 702 : 698, Language));
}

void tWndGPSEditTrail::OnOpen() {
  ZoomInPresses = 0;
  Colour = DefaultTrailStyleByte();
  const int16_t recording = EventGenerator().Navigation.TrailRecorder.GetActiveTrail();
  tInterfaceDataStorage storage;
  tString name;
  uint8_t shown = 1;
  bool recordingTicked = true;
  if (NewTrail) {
    Title = Phrase(996, Language);
    int16_t count = 0, most = 0;
    storage.GetTrailCount(count);
    storage.GetMaxTrails(most);
    // With the store full, the base Close is used: this class's own Close would go on to add a
    // trail.
    if (count >= most) {
      tWindow::Close();
      Notice(kNoTrailRoom);
      return;
    }
    int32_t selector = Language;
    storage.GetNextTrailName(selector, name);
  } else {
    Title = Phrase(960, Language);
    storage.GetTrailName(Slot, name);
    storage.GetTrailFlag(Slot, shown);
    uint16_t style = 0;
    storage.GetTrailStyle(Slot, style, Colour);
    recordingTicked = Slot == recording;
  }
  // A new trail's proposed name has to be stored even if the user never touches it.
  NameChanged = NewTrail;
  ColourChanged = false;
  // Both flags start set, so a save applies the two check boxes even when they were not touched.
  ShownChanged = RecordingChanged = true;
  if (tTextEdit* edit = NameEdit()) {
    edit->SetCaption(Phrase(448, Language), false);
    edit->SetLength(int16_t(kMaximumNameLength), int16_t(kMaximumNameLength));
    edit->SetText(name);
    edit->KeyboardTitle = Phrase(448, Language);
    edit->SetHelpText(Phrase(1026, Language));
  }
  // Fills the grid row by row in colour order, which ColourOfImage relies on: column 1 of row 2
  // holds colour 4 * 2 + 1 = 9.
  if (tDropDownSymbols* grid = ColourGrid()) {
    grid->SetCaption(Phrase(1309, Language), false);
    for (int16_t row = 0; row < 4; ++row)
      for (int16_t column = 0; column < 4; ++column)
        grid->SetSymbol(column, row, kFirstSwatch + 4 * row + column);
    grid->SelectSymbol(ImageOfColour(Colour));
    grid->SetHelpText(Phrase(1038, Language));
  }
  if (tCheckBox* box = Box(kShown)) {
    box->SetCaption(Phrase(4, Language), false);
    box->Ticked = shown ? 1 : 0;
  }
  if (tCheckBox* box = Box(kRecording)) {
    box->SetCaption(Phrase(711, Language), false);
    box->Ticked = recordingTicked ? 1 : 0;
  }
  if (auto* button = dynamic_cast<tButton*>(controls_[kMakeRoute].Get())) {
    button->SetCaption(Phrase(939, Language), false);
    button->SetHelpText(Phrase(1022, Language));
    button->SetVisible(!NewTrail);
  }
  if (auto* button = dynamic_cast<tButton*>(controls_[kSave].Get())) {
    button->SetCaption(Phrase(721, Language), false);
    button->SetHelpText(Phrase(1033, Language));
  }
  if (auto* button = dynamic_cast<tButton*>(controls_[kLeave].Get())) {
    button->SetCaption(Phrase(1416, Language), false);
    button->SetHelpText(Phrase(NewTrail ? 1019 : 1018, Language));
  }
  RefreshCheckHelp();
}

void tWndGPSEditTrail::OnControlChanged(int32_t index) {
  switch (index) {
    case kName: NameChanged = true; break;
    case kColour: ColourChanged = true; break;
    case kShown: ShownChanged = true; break;
    case kRecording: RecordingChanged = true; break;
    default: break;
  }
}

bool tWndGPSEditTrail::OnEnterKey(bool pressed) {
  // The base handles the key first, as it may toggle the focused box; the help is then chosen from
  // the new tick.
  const bool used = tWindow::OnEnterKey(pressed);
  RefreshCheckHelp();
  return used;
}

// The save path. A stored trail whose rename or commit is refused is kept
// as it was, with the notice; only a new trail that cannot be committed is
// taken away again, so a full store never costs the user a recorded trail.
void tWndGPSEditTrail::Close() {
  // The controls are still read below, so closing the window must not release them.
  tWindow::Close();
  tInterfaceDataStorage storage;
  tPackageEventGenerator generator;
  const int16_t recording = EventGenerator().Navigation.TrailRecorder.GetActiveTrail();
  const tCheckBox* shownBox = Box(kShown);
  const tCheckBox* recordingBox = Box(kRecording);
  const bool recordTicked = recordingBox && recordingBox->Ticked;
  if (NewTrail) {
    int16_t slot = -1;
    // On results 2 and 3 there is no new slot to fill, so the save ends with a notice.
    const int32_t added = storage.AddTrail(slot);
    if (added == 2 || added == 3) {
      Notice(added == 2 ? kNoMemory : kNoTrailRoom);
      return;
    }
    Slot = slot;
    storage.SetTrailPointLimit(Slot, 10000);
  }
  bool wrote = false, deleted = false;
  // Clearing the box stops the recorder only if it is writing to this trail. With trail 3
  // recording, saving trail 5 unticked leaves the recorder alone.
  if (RecordingChanged && !recordTicked && Slot == recording) {
    generator.SaveRecordingTrail(-1);
    wrote = true;
  }
  bool refused = false;
  if (NameChanged && NameEdit()) {
    wrote = true;
    if (storage.SetTrailName(Slot, NameEdit()->GetText()) == 2) refused = true;
  }
  if (!refused) {
    if (ShownChanged && shownBox) {
      storage.SetTrailFlag(Slot, shownBox->Ticked);
      wrote = true;
    }
    if (ColourChanged) {
      const tDropDownSymbols* grid = ColourGrid();
      // A missing grid or an image that is no swatch (255) falls back to the colour read in
      // OnOpen, so the stored colour stays within 0 to 15.
      uint8_t colour = grid ? ColourOfImage(grid->GetSelectedSymbol()) : Colour;
      if (colour > 15) colour = Colour;
      storage.SetTrailStyle(Slot, DefaultTrailStyleWord(), colour);
      wrote = true;
    }
    if ((wrote || NewTrail) && storage.SaveTrail(Slot) == 2) refused = true;
  }
  if (refused) {
    Notice(kNoMemory);
    if (NewTrail) {
      // The recorder is taken off the slot before the trail is deleted, so it is not left pointing
      // at a deleted trail. Slot then becomes -1, which also skips the list selection at the end.
      if (EventGenerator().Navigation.TrailRecorder.GetActiveTrail() == Slot)
        generator.SaveRecordingTrail(-1);
      storage.DeleteTrail(Slot);
      deleted = true;
      Slot = -1;
    }
  } else if (RecordingChanged && recordTicked) {
    // Recording moves to this trail only once its name and data have been accepted.
    generator.SaveRecordingTrail(Slot);
  }
  if (NewTrail || wrote || deleted) {
    int32_t id = kRecordingTrailObject;
    storage.CommitObject(id, 0);
    tInterfaceGroupManager().OptionsChanged();
  }
  // The editor can have other parents, so the resource id is checked before the trail list is
  // asked to select the saved trail.
  if (Slot >= 0 && Parent && Parent->ResourceId.First == kTrailListId.First &&
      Parent->ResourceId.Second == kTrailListId.Second)
    if (auto* list = dynamic_cast<tWndGPSTrails*>(Parent)) list->RequestSelectTrail(Slot);
}

// Counts key presses, not releases; OnOpen sets the count back to zero. At kSimulatorPresses the
// simulator is switched on, with its settings read first so that the others are written back
// unchanged, and the editor then saves and closes.
void tWndGPSEditTrail::OnZoomInKey(bool pressed) {
  if (!pressed) return;
  if (++ZoomInPresses < kSimulatorPresses) return;
  tPackageGPS gps;
  tSimulatorSettings settings;
  gps.ReadSimulatorSettings(settings);
  settings.Simulate = true;
  gps.WriteSimulatorSettings(settings);
  tPackageEventGenerator().SetTrailPageSlot(Slot);
  Close();
}

void tWndGPSEditTrail::ShowContextMenu() {
  ShowMenu(kTrailEditorMenu, int32_t(std::size(kTrailEditorMenu)), 13);
}

void tWndGPSEditTrail::OnMenuCommand(int32_t item, int32_t) {
  // Item 1 saves; any other item leaves through the base Close and drops the edits.
  if (item == 1)
    Close();
  else
    tWindow::Close();
}

void tWndGPSEditTrail::OnControlSelected(int32_t index) {
  switch (index) {
    case kMakeRoute:
      if (Slot < 0) break;
      {
        const tString none[kPopupButtonSlots];
        // The popup goes up before the request, so it is already there for BuildRouteFromReply to
        // close when the answer comes.
        WaitPopup = tRef<tWindow>(NewChildWindow<tWndPopupBox>(
            this, Phrase(kPleaseWaitTitle, Language), Phrase(kBuildingRouteMessage, Language), kWaitIcon, 0,
            true, int16_t(0), none, false, false, none));
        EventGenerator().ReplyCache.CreateRouteFromTrail(Slot);
        break;
      }
    case kSave: Close(); break;
    case kLeave: tWindow::Close(); break;
    default: break;
  }
}

void tWndGPSEditTrail::OnEvent(int32_t event) {
  if (event != kRouteFromTrailDone) return;
  // Saving comes first because the route is named after the stored trail name: a rename made in
  // this editor is then already in it.
  Close();
  BuildRouteFromReply();
}

void tWndGPSEditTrail::BuildRouteFromReply() {
  tEventGenerator& events = EventGenerator();
  tPositionArray points;
  bool finished = false;
  {
    // The flags and the points are taken under one lock so that they belong to the same answer;
    // the storage work below runs without it. An answer does not count while a request is still
    // pending.
    tLockScope lock(events.Lock);
    finished = events.ReplyCache.RouteFromTrail.Answered && !events.ReplyCache.RouteFromTrail.Pending;
    points = events.ReplyCache.RouteFromTrailPoints;
  }
  if (!finished) return;
  if (WaitPopup) {
    WaitPopup->Close();
    WaitPopup = nullptr;
  }
  tInterfaceDataStorage storage;
  int16_t route = -1;
  const int32_t added = storage.AddRoute(0, route);
  if (added == 2 || added == 3) {
    Notice(added == 2 ? kNoMemory : kNoRouteRoom);
    return;
  }
  tString trailName;
  storage.GetTrailName(Slot, trailName);
  // A trail named "Harbour" gives the route "(Harbour)".
  storage.SetRouteName(route, tString("(") + trailName + tString(")"));
  // Taken once, so all the waypoints of the route carry the same creation time.
  const int32_t now = WaypointCreationTimeNow();
  int32_t leg = 0;
  for (int32_t i = 0; i < points.Count && points.Items; ++i) {
    tWaypointRecord record;
    record.Position = points.Items.Get()[i];
    record.Elevation = 0;
    record.Depth = kNoDepthValue;
    record.CreationTime = now;
    record.Symbol = kRoutePointSymbol;
    record.Kind = 1;
    int16_t waypoint = -1;
    const int32_t stored = storage.AddWaypoint(record, waypoint);
    if (stored == 0) {
      // The leg number advances only for a stored waypoint, so a refused one leaves no gap: if the
      // second of three points is refused, the others become legs 0 and 1.
      storage.InsertRouteLeg(route, leg++, waypoint);
    } else if (stored == 2 || stored == 3) {
      Notice(stored == 2 ? kNoMemory : kNoWaypointRoom);
    }
  }
  storage.SaveRoute(route);
  RenumberRoutePointNames(route, false);
  // Opened under Parent because this editor is already closed.
  LastChild = NewChildWindow<tWndGPSEditRoute>(Parent, int32_t(route));
}
