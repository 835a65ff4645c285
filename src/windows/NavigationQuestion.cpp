// The navigation question a window asks through a pop-up box: navigate by a
// temporary route leg (answers 1 and 2) or directly (answer 3) to the
// window's target, a map feature, a waypoint or a named position.

#include "database/PackageDatabase.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "windows/NavigationCommands.h"
#include "windows/WindowInternal.h"

namespace {

constexpr int16_t kAnswerRouteLegFlagged = 1;
constexpr int16_t kAnswerRouteLeg = 2;
constexpr int16_t kAnswerDirect = 3;
constexpr int32_t kPhraseMemoryFull = 555;
constexpr int32_t kTemporarySymbol = 10000;
constexpr int32_t kKindRoutePoint = 1;
constexpr int32_t kKindChartFeature = 2;
constexpr float kNoDepthFeet = 99999.0f;

// Carriage returns and line feeds in a feature's name become spaces.
tString OneLine(const tString& name) {
  // Works on a copy, so the name in the caller's feature record stays as it was read.
  tString line(name);
  line.ReplaceUnit(MakeUnit('\r'), MakeUnit(' '));
  line.ReplaceUnit(MakeUnit('\n'), MakeUnit(' '));
  return line;
}

// A temporary waypoint for the route leg; its slot, or -1 when it could
// not be stored.
int16_t AddTemporaryWaypoint(const tString& name, const tMercatorPoint& position, int32_t kind) {
  tWaypointRecord record;
  record.Position = position;
  record.Depth = kNoDepthFeet;
  record.Name = name;
  record.CreationTime = WaypointCreationTimeNow();
  record.Symbol = kTemporarySymbol;
  record.Kind = kind;
  int16_t slot = -1;
  // A non-zero result means the waypoint was not stored; -1 then sends the caller down its failure
  // path.
  if (tInterfaceDataStorage().AddWaypoint(record, slot) != 0) return -1;
  return slot;
}

}  // namespace

// Handles the answer to any pop-up of this window. Without a pending question the value belongs to
// an ordinary dialog and goes to OnDialogResult. The result is 1 only when a route leg was asked
// for and failed, after the error box; a refusal, an unknown answer and a direct goto all give 0.
int32_t tWindow::OnPopupResult(int16_t value) {
  tWindowLocks locks(*this);
  if (!QuestionPending) {
    OnDialogResult(value);
    return 0;
  }
  // Cleared before the answer is looked at, so every return below leaves the question closed and
  // the next pop-up result goes to OnDialogResult.
  QuestionPending = 0;
  if (value <= 0) return 0;
  if (value == kAnswerDirect) {
    NavigateToTarget();
    return 0;
  }
  if (value != kAnswerRouteLeg && value != kAnswerRouteLegFlagged) return 0;

  // Stays -1 when the feature cannot be found or the temporary waypoint cannot be stored; both
  // then end in the same error box.
  int16_t slot = -1;
  if (Target.Feature.IsSet()) {
    tMapFeatureInfo info;
    if (tPackageDatabase().GetFeatureInfo(Target.Feature, info) == kFeatureFound)
      slot = AddTemporaryWaypoint(OneLine(info.Name), info.Position, kKindChartFeature);
  } else if (Target.WaypointSlot >= 0) {
    // An existing waypoint is used directly, so no temporary copy is stored.
    slot = Target.WaypointSlot;
  } else {
    slot = AddTemporaryWaypoint(Target.Name, Target.Position, kKindRoutePoint);
  }
  const tNavigationCommands& navigation = NavigationCommands();
  const auto activate =
      value == kAnswerRouteLegFlagged ? navigation.ActivateRouteWithFlag : navigation.ActivateRoute;
  // The order matters: a negative slot or an operation that is not installed counts as a failure
  // before the call is tried. The call itself returns true on failure.
  const bool failed = slot < 0 || !activate || activate(slot);
  if (!failed) return 0;
  tString message("Unable to create temporary route leg. ");
  message += tString(GetPhrase(kPhraseMemoryFull, Language));
  ShowErrorBox(message);
  return 1;
}

// Picks the goto by the same precedence as OnPopupResult: feature first, then waypoint slot, then
// named position. An operation that is not installed is skipped silently.
void tWindow::NavigateToTarget() {
  const tNavigationCommands& navigation = NavigationCommands();
  if (Target.Feature.IsSet()) {
    if (navigation.GotoMapFeature) navigation.GotoMapFeature(Target.Feature);
  } else if (Target.WaypointSlot == -1) {
    if (navigation.GotoPositionNamed) navigation.GotoPositionNamed(Target.Position, Target.Name);
  } else if (navigation.GotoWaypoint) {
    navigation.GotoWaypoint(Target.WaypointSlot);
  }
}

// The other target fields are cleared first, because a feature left set would win over the slot in
// NavigateToTarget.
void tWindow::SetTargetWaypoint(int16_t slot) {
  Target.Feature = tResourceID();
  Target.Name = tString();
  Target.Position = tMercatorPoint();
  Target.WaypointSlot = slot;
  NavigateToTarget();
}

void tWindow::SetTargetPosition(const tMercatorPoint& position, const tString& name) {
  Target.Feature = tResourceID();
  // Slot -1 is what makes NavigateToTarget use the position and name.
  Target.WaypointSlot = -1;
  Target.Position = position;
  Target.Name = name;
  NavigateToTarget();
}

void tWindow::SetTargetFeature(const tResourceID& feature) {
  Target.WaypointSlot = -1;
  Target.Name = tString();
  Target.Position = tMercatorPoint();
  Target.Feature = feature;
  NavigateToTarget();
}
