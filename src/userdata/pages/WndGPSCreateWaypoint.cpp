/*
 * Offers the places a new waypoint can go and turns the chosen one into a prepared record for the
 * waypoint editor. The label takes control slot 0 and the buttons follow it, so choice c is
 * control c + 1 throughout. OnOpen disables the choices that cannot apply and focuses the
 * remembered one; OnControlSelected then closes the chooser and its parent before it opens the
 * editor or a notice. The remembered choice is static, so it outlives the window.
 */
#include "userdata/pages/WndGPSCreateWaypoint.h"

#include "events/PackageEventGenerator.h"
#include "gps/Positions.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WndGPSEditWaypoint.h"
#include "windows/Button.h"
#include "windows/Label.h"

using namespace waypointpages;

namespace {
// The chooser's own captions; choices 3 and 4 have no action.
const char* const kChoiceTexts[tWndGPSCreateWaypoint::kChoiceCount] = {"At the vessel", "At the cursor",
                                                                       "Blank", "", ""};
constexpr int16_t kChooserWidth = 300, kRowHeight = 40;
// "No cursor position.": a waypoint at the vessel without a fix.
constexpr int32_t kNoCursorMessage = 1467;
}  // namespace

int16_t tWndGPSCreateWaypoint::RememberedChoice = 0;

tWndGPSCreateWaypoint::tWndGPSCreateWaypoint(tWindow* parent, const tWaypointPickRequest& request,
                                             bool allowFifth)
    : tWindow(parent, tInt32Pair{kGroupDialogs, 2000}, 250, 100, kChooserWidth, 260, true, true),
      Request(request),
      AllowFifth(allowFifth) {
  Focusable = 1;
  Title = Phrase(998, Language);
  Controls = controls_;
  Navigation = navigation_;
  for (auto& row : navigation_)
    for (int16_t& n : row) n = -1;
}

tWndGPSCreateWaypoint::~tWndGPSCreateWaypoint() {
  // The base class points at controls_, which is destroyed before the base destructor runs, so the
  // pointer and the count are cleared here.
  for (auto& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

void tWndGPSCreateWaypoint::CreateControls() {
  controls_[0] = tRef<tControl>(tRef<tLabel>::New(PackPoint(int16_t(X + 10), int16_t(Y + 30)),
                                                  PackPoint(int16_t(Width - 20), 24), Graphics));
  for (int16_t c = 0; c < kChoiceCount; ++c) {
    auto button = tRef<tButton>::New(PackPoint(int16_t(X + 10), int16_t(Y + 60 + c * kRowHeight)),
                                     PackPoint(int16_t(Width - 20), 32), Graphics);
    if (button) button->SetCaption(tString(kChoiceTexts[c]), false);
    controls_[c + 1] = tRef<tControl>(button);
  }
  ControlCount = kChoiceCount + 1;
  // Up and down wrap round: up from button 1 goes to button 5, and down from 5 to 1. The label at
  // slot 0 is never a neighbour.
  for (int16_t c = 1; c <= kChoiceCount; ++c)
    SetControlNeighbours(c, int16_t(c == 1 ? kChoiceCount : c - 1), int16_t(c == kChoiceCount ? 1 : c + 1),
                         -1, -1);
  Focus = 1;
}

bool tWndGPSCreateWaypoint::ChoiceEnabled(int32_t choice) const {
  const tRef<tControl>& control = controls_[choice + 1];
  return control && control->Enabled != 0;
}

void tWndGPSCreateWaypoint::OnOpen() {
  // The remembered choice is moved off a button that gets disabled, or the focus would start on
  // it.
  if (!AllowFifth) {
    if (controls_[5]) controls_[5]->Enabled = 0;
    if (RememberedChoice == 4) RememberedChoice = 0;
  }
  const bool cursorActive = tPackageEventGenerator::GetChartCursor().Active;
  if (!cursorActive) {
    if (controls_[2]) controls_[2]->Enabled = 0;
    if (RememberedChoice == kCursor) RememberedChoice = kVessel;
  }
  FocusControl(int16_t(RememberedChoice + 1));
}

void tWndGPSCreateWaypoint::OnControlSelected(int32_t) {
  // The choice comes from the focus, not from the index argument, and is read before the window
  // closes.
  const int32_t choice = Marked();
  tWindow* parent = Parent;
  // This reference keeps the object alive past CloseLocked, because Request and LastChild are
  // still used below.
  tRef<tWindow> hold(this);
  CloseLocked();
  if (parent) parent->CloseLocked();
  tWindow* owner = parent;
  const tChartCursor cursor = tPackageEventGenerator::GetChartCursor();
  switch (choice) {
    case kVessel: {
      RememberedChoice = kVessel;
      tWaypointRecord record;
      if (!VesselPosition(record.Position)) {
        LastChild = ShowNotice(owner, kErrorTitle, kNoCursorMessage, kErrorIcon, kOkPhrase);
        return;
      }
      double knots = 0.0, feet = 0.0;
      tPackageEventGenerator().GetSpeedAndAltitude(knots, feet);
      record.Elevation = int32_t(feet);
      float depth = 0.0f;
      uint8_t valid = 0;
      tPackageSonar().GetDepth(depth, valid);
      // A depth is stored only when the sonar flags it valid; otherwise the record carries the
      // no-depth marker.
      record.Depth = valid ? depth : kNoDepthValue;
      LastChild = NewChildWindow<tWndGPSEditWaypoint>(owner, -1, record, Request, false);
      break;
    }
    case kCursor: {
      RememberedChoice = kCursor;
      tWaypointRecord record;
      record.Position = cursor.Position;
      record.Elevation = 0;
      record.Depth = kNoDepthValue;
      LastChild = NewChildWindow<tWndGPSEditWaypoint>(owner, -1, record, Request, cursor.Active);
      break;
    }
    case kBlank:
      RememberedChoice = kBlank;
      LastChild = NewChildWindow<tWndGPSEditWaypoint>(owner, -1, Request, cursor.Active);
      break;
    default: break;
  }
}
