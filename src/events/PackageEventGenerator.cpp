/*
 * Gives callers their way into the event generator, along two main paths. Pulse, callback, route
 * start and redraw requests become messages posted to a mailbox, so the caller does not wait for
 * the result. The other calls work directly on the generator's object on the caller's task, and
 * the simple getters and setters hold its Lock while they copy. Navigation commands pass through a
 * small helper that hands them the navigation state. The chart cursor is guarded by the kernel
 * lock instead, and the published variation is an atomic.
 */
#include "events/PackageEventGenerator.h"

#include <atomic>
#include <cmath>
#include <utility>

#include "events/CursorTarget.h"
#include "events/EventGenerator.h"
#include "events/Messages.h"
#include "gps/Positions.h"
#include "kernel/ComponentServer.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/Time.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kAlarmsPackageId = 2;
constexpr int32_t kMarkedPositionPhrase = 616;
constexpr int32_t kMarkedPositionDestinationValue = 128;

// Builds the message from the arguments and hands its reference over to the mailbox table. When
// New yields no message, nothing is posted and the caller is not told.
template <class tMsg, class... tArgs>
void PostTo(tMailAddress to, tArgs&&... args) {
  tRef<tMsg> message = tRef<tMsg>::New(std::forward<tArgs>(args)...);
  if (message) MailboxTable.Send(to, tMessageRef(std::move(message)), kEventGeneratorPostWait);
}

}  // namespace

tPackageEventGenerator::tPackageEventGenerator() : tPackage(kEventGeneratorPackage) {}

// Returns once the request is posted, which may be before it is handled. The requester's address
// travels in the message, because the handler cannot learn it from the call.
void tPackageEventGenerator::RequestPulseUpdate(int32_t interval, tMailAddress requester) {
  PostTo<tMsgEGRequestPulseUpdate>(targetAddress_, interval, requester);
}

void tPackageEventGenerator::CancelPulseUpdate(int32_t interval, tMailAddress requester) {
  PostTo<tMsgEGCancelPulseUpdate>(targetAddress_, interval, requester);
}

void tPackageEventGenerator::RequestDelayedCallback(int32_t delay, uint16_t key, tMailAddress requester) {
  PostTo<tMsgEGRequestDelayedCallback>(targetAddress_, delay, key, requester);
}

// The message names the callback by key and requester alone, without the delay. A requester with
// two callbacks under one key therefore cannot say here which of them it means.
void tPackageEventGenerator::CancelDelayedCallback(uint16_t key, tMailAddress requester) {
  PostTo<tMsgEGCancelDelayedCallback>(targetAddress_, key, requester);
}

void tPackageEventGenerator::NavigateRoute(int16_t route, int16_t leg, uint8_t first, uint8_t second,
                                           uint8_t third) {
  PostTo<tMsgEGNavigateRoute>(targetAddress_, route, leg, first, second, third);
}

void tPackageEventGenerator::PostRedrawEvent(const int32_t& event) {
  // The message carries its own copy of the number, so the caller's variable may change or go away
  // after this returns.
  PostTo<tMsgEGRedrawEvent>(targetAddress_, int32_t(event));
}

void PostAlarmAcknowledged(int32_t alarm) {
  // This goes to the alarms package, not to the event generator, and the address is looked up anew
  // on each call.
  PostTo<tMsgEGAlarmAcknowledged>(ComponentServer.PeekPrimaryAddress(kAlarmsPackageId), alarm);
}

// A free function has no targetAddress_, so the generator itself is asked for its mailbox address.
void PostAteCommand() { PostTo<tMsgEGAteCommand>(EventGenerator().MailAddress()); }

// Unlike the requests above, this runs at once on the caller's task and not by way of the mailbox.
void tPackageEventGenerator::ResetToDefaults() { EventGenerator().ResetToDefaults(); }

void tPackageEventGenerator::EnterDemoMode() { EventGenerator().EnterDemoMode(); }

void tPackageEventGenerator::SetSoundRecord(int32_t first, int32_t second, int32_t third) {
  tEventGenerator& generator = EventGenerator();
  // One lock spans all three writes, so a reader that holds it cannot see a mix of old and new
  // settings.
  tLockScope lock(generator.Lock);
  generator.SoundSettings[0] = first;
  generator.SoundSettings[1] = second;
  generator.SoundSettings[2] = third;
}

// The parameter is really a plain pointer, so the compiler does not check its length: the caller
// must supply six readable values. GetGpsInput takes a reference to an array, which does enforce
// the six.
void tPackageEventGenerator::SetGpsInput(const int32_t record[6]) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  for (int32_t i = 0; i < 6; ++i) generator.Navigation.GpsInput[i] = record[i];
}

void tPackageEventGenerator::GetGpsInput(int32_t (&values)[6]) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  for (int32_t i = 0; i < 6; ++i) values[i] = generator.Navigation.GpsInput[i];
}

namespace {
// Runs f on the navigation state under the event generator's lock.
// The navigation state's commands take the lock themselves and raise
// their events after leaving it.
template <class tFunction>
void WithNavigation(tFunction f) {
  // No lock is taken here. A function passed in that reads or writes fields directly, instead of
  // calling a command, has to take the lock itself.
  f(EventGenerator().Navigation);
}
}  // namespace

void tPackageEventGenerator::GotoWaypoint(int16_t slot) {
  WithNavigation([slot](tGPSKV& nav) { nav.GotoWaypoint(slot); });
}

void tPackageEventGenerator::GotoWaypointFlagged(int16_t slot) {
  WithNavigation([slot](tGPSKV& nav) { nav.GotoWaypointFlagged(slot); });
}

void tPackageEventGenerator::GotoPosition(const tMercatorPoint& position) {
  // The navigation state takes latitude and longitude, so the Mercator point is converted first.
  // The lambda runs before WithNavigation returns, which is why it may capture this local by
  // reference.
  const tLatLon target = MercatorToLatLon(position);
  WithNavigation([&target](tGPSKV& nav) { nav.GotoPosition(target); });
}

// GetChartCursor returns a copy and has released the kernel lock before the navigation command
// starts, so the two locks are not nested.
void tPackageEventGenerator::GotoStoredPosition() { GotoPosition(GetChartCursor().Position); }

void tPackageEventGenerator::PublishChartCursor(const tChartCursor& cursor) {
  // The cursor belongs to the kernel lock, not the generator's Lock. Writer and reader must use
  // the same one, or a reader could copy a half-written cursor.
  tKernelLockScope lock;
  EventGenerator().ChartCursor = cursor;
}

tChartCursor tPackageEventGenerator::GetChartCursor() {
  tKernelLockScope lock;
  return EventGenerator().ChartCursor;
}

bool tPackageEventGenerator::GetCursorTarget(int32_t instance, tCursorTarget& target) {
  // A bad instance leaves target untouched. A true result only means that the slot exists: whether
  // the search found anything is told by IsWaypoint and HasFeature.
  if (instance < 0 || instance >= kSearchWindowSlots) return false;
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const tDataSearchReplyCache& cache = generator.ReplyCache;
  const tSlotSelection& waypoint = cache.Waypoint[instance];
  const tMapFeatureResult& feature = cache.MapFeature[instance];
  target.IsWaypoint = waypoint.Found != 0;
  target.WaypointSlot = waypoint.Slot;
  target.Kind = feature.FeatureKind;
  target.HasFeature = feature.Found;
  target.Name = feature.Texts[0];
  target.Feature = feature.Feature;
  return true;
}

void tPackageEventGenerator::GotoMarkedPosition() {
  tEventGenerator& generator = EventGenerator();
  tLatLon here{};
  // State is changed and collected under the lock; the phrase lookup, the route start and the
  // notification wait until after Leave. The lock is entered by hand, so a return added before
  // Leave would keep it held.
  generator.Lock.Enter();
  // The alarms are saved only when switching the anchor alarm off reports true.
  if (generator.Navigation.SwitchAnchorAlarmOff()) generator.Navigation.SaveNavigationAlarms();
  generator.Navigation.ResetAlarmLatchesForGoto();
  const int32_t language = tEventGenerator::ChosenLanguage();
  generator.Navigation.TakeVesselPositionForGoto(here);
  generator.Lock.Leave();
  // The destination is where the vessel is now.
  const tString name(GetPhrase(kMarkedPositionPhrase, language));
  WithNavigation([&](tGPSKV& nav) {
    nav.RouteNavigator.GotoPosition(here, here, name, kMarkedPositionDestinationValue, true);
  });
  // Announced after the destination is set and with the lock released, so a listener can read the
  // new state.
  generator.Navigation.NotifyNavigationChanged();
}

void tPackageEventGenerator::GotoMapFeature(const tResourceID& feature) {
  WithNavigation([&feature](tGPSKV& nav) { nav.GotoMapFeature(feature); });
}

void tPackageEventGenerator::CancelNavigation() {
  WithNavigation([](tGPSKV& nav) { nav.CancelNavigation(); });
}

void tPackageEventGenerator::RestartNavigation(const tLatLon& origin) {
  WithNavigation([&origin](tGPSKV& nav) { nav.RestartNavigation(origin); });
}

void tPackageEventGenerator::RestartNavigationHere() {
  tEventGenerator& generator = EventGenerator();
  tLatLon here{};
  {
    // The inner scope ends the lock before RestartNavigation, whose command takes it again for
    // itself.
    tLockScope lock(generator.Lock);
    here = generator.Navigation.Current.Position();
  }
  RestartNavigation(here);
}

double tPackageEventGenerator::GetMagneticVariation() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return generator.Navigation.AutomaticVariation.BaseAngle;
}

namespace {
// Holds 0.0 until the first PublishVariation. Reading it needs no lock, unlike
// GetMagneticVariation.
std::atomic<double> PublishedVariation{0.0};
}  // namespace

double tPackageEventGenerator::AutomaticVariation() {
  // Relaxed order is enough for a single number, but a new value here does not prove that other
  // navigation state is up to date.
  return PublishedVariation.load(std::memory_order_relaxed);
}

void tPackageEventGenerator::PublishVariation(double radians) {
  PublishedVariation.store(radians, std::memory_order_relaxed);
}

void tPackageEventGenerator::RouteLegInserted(int16_t route, int16_t index) {
  WithNavigation([=](tGPSKV& nav) { nav.RouteLegInserted(route, index); });
}

void tPackageEventGenerator::RouteLegRemoved(int16_t route, int16_t index) {
  WithNavigation([=](tGPSKV& nav) { nav.RouteLegRemoved(route, index); });
}

void tPackageEventGenerator::RouteReversed(int16_t route) {
  // Calls the route navigator directly, where the neighbouring functions call the navigation
  // state.
  WithNavigation([=](tGPSKV& nav) { nav.RouteNavigator.RouteReversed(route); });
}

void tPackageEventGenerator::RouteDeleted(int16_t route) {
  WithNavigation([=](tGPSKV& nav) { nav.RouteDeleted(route); });
}

void tPackageEventGenerator::WaypointChanged(int16_t slot) {
  WithNavigation([=](tGPSKV& nav) { nav.WaypointChanged(slot); });
}

void tPackageEventGenerator::WaypointRenamed(int16_t slot, const tString& name) {
  WithNavigation([&](tGPSKV& nav) { nav.WaypointRenamed(slot, name); });
}

void tPackageEventGenerator::WaypointDeleted(int16_t slot) {
  WithNavigation([=](tGPSKV& nav) { nav.WaypointDeleted(slot); });
}

void tPackageEventGenerator::AllRoutesDeleted() {
  WithNavigation([](tGPSKV& nav) { nav.AllRoutesDeleted(); });
}

void tPackageEventGenerator::AllWaypointsDeleted() {
  WithNavigation([](tGPSKV& nav) { nav.AllWaypointsDeleted(); });
}

void tPackageEventGenerator::SetTrailPageSlot(int16_t slot) {
  // Without the lock: only the trails page writes it, on its own task.
  EventGenerator().Navigation.SetTrailPageSlot(slot);
}

void tPackageEventGenerator::SetEditedWaypoint(int16_t slot) {
  WithNavigation([slot](tGPSKV& nav) { nav.SetEditedWaypoint(slot); });
}

bool tPackageEventGenerator::GetOwnValue(int32_t dataType, uint8_t modifier, double& value) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  tDataIdent wanted;
  wanted.DataType = dataType;
  wanted.Modifier = modifier;
  // Device classes are tried in the order 1, 2, 3 and the first valid reading wins: if class 1 has
  // none while 2 and 3 both do, class 2's value is returned. On false, value is left unchanged.
  for (int32_t deviceClass = 1; deviceClass <= 3; ++deviceClass) {
    const tDataValue& reading = generator.SourceEntry(deviceClass)->Readings.Get(wanted);
    // Get returns a reference, not a pointer that could be null, so the data type is compared to
    // confirm a match. The modifier is not compared again.
    if (reading.Ident.DataType != dataType || !reading.IsValid()) continue;
    value = reading.Value;
    return true;
  }
  return false;
}

void tPackageEventGenerator::SetNetworkTemperature(float celsius, bool valid) {
  EventGenerator().SonarData.Logger.SetTemperature(celsius, valid);
}

void tPackageEventGenerator::SaveStateForShutdown() { EventGenerator().SaveStateForShutdown(); }

void tPackageEventGenerator::StoreNmeaHeading(double radians, bool valid, bool magnetic) {
  tEventGenerator& generator = EventGenerator();
  // One snapshot taken before the lock supplies both the automatic flag and the manual variation,
  // so the two belong together.
  const tUnitOptions options = GetUnitOptions();
  tLockScope lock(generator.Lock);
  // Made true with the variation that shows it magnetic again: the manual
  // one when the user set one.
  if (magnetic)
    radians = options.VariationAutomatic ? generator.Navigation.AutomaticVariation.Add(radians)
                                         : WrapAngle2Pi(radians + options.Variation * kRadiansPerDegree);
  // An invalid heading is not dropped here; it is passed on with its flag and the current time.
  generator.SerialData.StoreHeading(radians, valid, GetMilliseconds());
}

void tPackageEventGenerator::ResetData35() {
  tEventGenerator& generator = EventGenerator();
  // The zero reading and the water log reset share one lock, so another holder never sees one done
  // without the other.
  tLockScope lock(generator.Lock);
  tDataValue value(tDataIdent{35, 0, 0, 0}, true, 0.0);
  generator.SonarData.DepthSource.Readings.Update(value);
  generator.SonarData.ResetWaterLog();
}

void tPackageEventGenerator::ClearSonarViewIds() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  generator.SonarData.ClearViewIds();
}

int32_t tPackageEventGenerator::GetCurrentSonarSlot() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return generator.CurrentSonarSlot;
}

void tPackageEventGenerator::SetCurrentSonarSlot(int32_t slot) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  // The cast keeps 16 bits, so the slot must lie between -32768 and 32767 to be read back
  // unchanged.
  generator.CurrentSonarSlot = int16_t(slot);
}

int32_t tPackageEventGenerator::GetLastStoredWaypoint() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return generator.LastStoredWaypoint;
}

void tPackageEventGenerator::SetLastStoredWaypoint(int32_t slot) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  generator.LastStoredWaypoint = int16_t(slot);
}

bool tPackageEventGenerator::IsPositionFixValid() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return generator.Navigation.Current.Fix.PositionValid != 0;
}

// Position, time and flags come from one locked read and so belong together. The outputs are
// filled even when the result is false, so check it before using the position; simulated may be
// null.
bool tPackageEventGenerator::GetFixAndDate(tLatLon& position, int32_t& seconds, bool* simulated) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  const tGPSKV& navigation = generator.Navigation;
  position = tLatLon{navigation.Current.Fix.Latitude, navigation.Current.Fix.Longitude};
  seconds = navigation.UtcDate.ToSeconds();
  if (simulated != nullptr) *simulated = navigation.Current.Fix.Simulated != 0;
  return navigation.Current.Fix.PositionValid != 0;
}

// Validity is not reported. A separate IsPositionFixValid call takes the lock anew, so the fix may
// have changed in between.
void tPackageEventGenerator::GetSpeedAndAltitude(double& knots, double& feet) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  knots = generator.Navigation.Current.Fix.SpeedOverGround;
  feet = generator.Navigation.Current.Fix.Altitude;
}

void tPackageEventGenerator::MarkGpsSourcePending() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  // Only the flag is set here; no source is switched by this call.
  generator.GpsSourcePending = true;
}

void tPackageEventGenerator::ApplyPendingGpsSource() { EventGenerator().ApplyPendingGpsSource(); }

void tPackageEventGenerator::GetVersionText(tString& text) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  // The text is copied while the lock is held, so SetVersionText cannot change it halfway through.
  text = generator.SonarConfigVersion;
}

void tPackageEventGenerator::SetVersionText(const tString& text) {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  generator.SonarConfigVersion = text;
}
