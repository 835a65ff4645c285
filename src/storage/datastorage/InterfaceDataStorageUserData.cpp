// The proxy's operations on waypoints, icons, routes and trails: each calls
// the data-storage object, which holds its lock for the whole operation, and
// writes the operation's failure value when the result is not 0.

#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/InterfaceDataStorageCalls.h"
#include "storage/datastorage/UserDataRecords.h"

using datastorage_proxy::AsSlot;
using datastorage_proxy::Failing;
using datastorage_proxy::FailingText;

namespace {

// What a failed waypoint read leaves in the caller's record.
void MakeEmptyWaypoint(tWaypointRecord& record, int32_t kind) {
  // The whole-record reset comes first because it would overwrite Depth and Kind if it ran after
  // them. Kind is the caller's choice: GetWaypoint passes 1 for a failed read, QueryWaypointRecord
  // passes 0.
  record = tWaypointRecord();
  record.Depth = 0.0f;
  record.Kind = kind;
}

// These two stand for a style that could not be read, and GetTrailStyle writes them together.
// 0xFFFF has all 16 bits set, unlike the 0 that a failed GetTrailFlag leaves.
constexpr uint16_t kNoTrailStyleWord = 0xFFFF;
constexpr uint8_t kNoTrailStyleByte = 13;

}  // namespace

// Waypoints.

int32_t tInterfaceDataStorage::GetWaypointCount(int16_t& count) {
  // The result is passed on as it is, with no failure value: count keeps whatever the data storage
  // left in it. The icon, route and trail counts work the same way.
  return DataStorage.GetWaypointCount(count);
}

// Turns a position into a slot, which is what GetWaypoint, StoreWaypoint and DeleteWaypoint take;
// GetWaypointNumber goes the other way. A failure leaves 0 in slot, so callers must test the
// result and not the slot.
int32_t tInterfaceDataStorage::GetWaypointSlot(int32_t position, int16_t& slot) {
  return Failing<int16_t>(DataStorage.GetWaypointSlot(AsSlot(position), slot), slot, 0);
}

int32_t tInterfaceDataStorage::GetWaypointNumber(int32_t slot, int16_t& position) {
  return Failing<int16_t>(DataStorage.GetWaypointNumber(AsSlot(slot), position), position, 0);
}

int32_t tInterfaceDataStorage::GetWaypoint(int32_t slot, tWaypointRecord& record) {
  // The call writes straight into the caller's record, so on failure the record is replaced as a
  // whole and nothing of an incomplete read stays in it.
  const int32_t result = DataStorage.GetWaypoint(AsSlot(slot), record);
  if (result != 0) MakeEmptyWaypoint(record, 1);
  return result;
}

int32_t tInterfaceDataStorage::AddWaypoint(const tWaypointRecord& record, int16_t& slot) {
  return Failing<int16_t>(DataStorage.AddWaypoint(record, slot), slot, 0);
}

int32_t tInterfaceDataStorage::StoreWaypoint(int32_t slot, const tWaypointRecord& record) {
  return DataStorage.StoreWaypoint(AsSlot(slot), record);
}

// Neither delete returns anything, so a caller cannot tell from the call whether the slot held a
// waypoint.
void tInterfaceDataStorage::DeleteWaypoint(int32_t slot) { DataStorage.DeleteWaypoint(AsSlot(slot)); }
void tInterfaceDataStorage::DeleteAllWaypoints() { DataStorage.DeleteAllWaypoints(); }

// selector is handed on by reference, so a change the data storage makes to it reaches the caller.
// The answer is 0 whatever the call did.
int32_t tInterfaceDataStorage::GetNextWaypointName(int32_t& selector, tString& name) {
  DataStorage.GetNextWaypointName(selector, name);
  return 0;
}

// Answers 1 without asking the data storage: the record comes back empty with Kind 0, and key
// keeps what the caller passed.
int32_t tInterfaceDataStorage::QueryWaypointRecord(int32_t& key, tWaypointRecord& record, int16_t& value) {
  MakeEmptyWaypoint(record, 0);
  value = 0;
  return 1;
}

int32_t tInterfaceDataStorage::QueryWaypointSlot(int32_t& key, int32_t value, int16_t& slot) {
  slot = 0;
  return 1;
}

// Icons.

int32_t tInterfaceDataStorage::GetIconCount(int16_t& count) { return DataStorage.GetIconCount(count); }

int32_t tInterfaceDataStorage::GetIcon(int32_t position, tIconRecord& icon) {
  // The fields are filled one by one, y ahead of x, and the argument order must stay so. On
  // failure the whole record is reset, which also covers fields the call had already written.
  const int32_t result = DataStorage.GetIcon(AsSlot(position), icon.y, icon.x, icon.Symbol);
  if (result != 0) icon = tIconRecord();
  return result;
}

int32_t tInterfaceDataStorage::AddIcon(const tIconRecord& icon, int16_t& position) {
  return Failing<int16_t>(DataStorage.AddIcon(icon, position), position, 0);
}

void tInterfaceDataStorage::DeleteIcon(int32_t position) { DataStorage.DeleteIcon(AsSlot(position)); }
void tInterfaceDataStorage::DeleteAllIcons() { DataStorage.DeleteAllIcons(); }

// Routes.

int32_t tInterfaceDataStorage::GetRouteCount(int16_t& count) { return DataStorage.GetRouteCount(count); }

int32_t tInterfaceDataStorage::GetRouteSlot(int32_t position, int16_t& slot) {
  return Failing<int16_t>(DataStorage.GetRouteSlot(AsSlot(position), slot), slot, 0);
}

int32_t tInterfaceDataStorage::GetRouteNumber(int32_t slot, int16_t& position) {
  return Failing<int16_t>(DataStorage.GetRouteNumber(AsSlot(slot), position), position, 0);
}

int32_t tInterfaceDataStorage::AddRoute(int32_t ignored, int16_t& slot) {
  return Failing<int16_t>(DataStorage.AddRoute(ignored, slot), slot, 0);
}

int32_t tInterfaceDataStorage::SetRouteName(int32_t slot, const tString& name) {
  return DataStorage.SetRouteName(AsSlot(slot), name);
}

int32_t tInterfaceDataStorage::GetRouteName(int32_t slot, tString& name) {
  return FailingText(DataStorage.GetRouteName(AsSlot(slot), name), name);
}

// The flag byte is handed on as given, unlike the option bit below, which is first reduced to true
// or false.
int32_t tInterfaceDataStorage::SetRouteFlag(int32_t slot, uint8_t reversed) {
  return DataStorage.SetRouteFlag(AsSlot(slot), reversed);
}

int32_t tInterfaceDataStorage::GetRouteFlag(int32_t slot, uint8_t& reversed) {
  return Failing<uint8_t>(DataStorage.GetRouteFlag(AsSlot(slot), reversed), reversed, 0);
}

int32_t tInterfaceDataStorage::SetRouteVisible(int32_t slot, uint8_t visible) {
  return DataStorage.SetRouteVisible(AsSlot(slot), visible);
}

// A failed read answers 1, while a failed GetRouteFlag answers 0. With another default here,
// callers that ignore the result would see unreadable routes as not visible.
int32_t tInterfaceDataStorage::GetRouteVisible(int32_t slot, uint8_t& visible) {
  return Failing<uint8_t>(DataStorage.GetRouteVisible(AsSlot(slot), visible), visible, 1);
}

// Any nonzero value sets the bit, so a caller that passes 5 reads back 1 from GetRouteOptionBit.
int32_t tInterfaceDataStorage::SetRouteOptionBit(int32_t slot, int32_t value) {
  return DataStorage.SetRouteOptionBit(AsSlot(slot), value != 0);
}

int32_t tInterfaceDataStorage::GetRouteOptionBit(int32_t slot, int32_t& value) {
  // The data storage fills a bool but the caller holds an int32_t, so a local takes the bit. It
  // counts only when the result is 0; a failed read gives 0 whatever the local holds.
  bool bit = false;
  const int32_t result = DataStorage.GetRouteOptionBit(AsSlot(slot), bit);
  value = result == 0 && bit ? 1 : 0;
  return result;
}

// Answers 0 with value 0 for any slot, so a 0 from here does not prove that the route exists.
int32_t tInterfaceDataStorage::GetRouteOption(int32_t slot, uint8_t& value) {
  value = 0;
  return 0;
}

int32_t tInterfaceDataStorage::GetRouteLegCount(int32_t slot, int16_t& count) {
  return Failing<int16_t>(DataStorage.GetRouteLegCount(AsSlot(slot), count), count, 0);
}

int32_t tInterfaceDataStorage::GetRouteLeg(int32_t slot, int32_t leg, int16_t& waypointSlot) {
  // The failure value is -1 here, not the 0 of the other slot reads, so a leg that could not be
  // read differs from one that names slot 0.
  return Failing<int16_t>(DataStorage.GetRouteLeg(AsSlot(slot), AsSlot(leg), waypointSlot), waypointSlot, -1);
}

int32_t tInterfaceDataStorage::InsertRouteLeg(int32_t slot, int32_t leg, int32_t waypointSlot) {
  // The waypoint slot is narrowed by a plain cast to 16 bits, which keeps -1 as -1.
  return DataStorage.InsertRouteLeg(AsSlot(slot), AsSlot(leg), static_cast<int16_t>(waypointSlot));
}

void tInterfaceDataStorage::DeleteRouteLeg(int32_t slot, int32_t leg) {
  DataStorage.DeleteRouteLeg(AsSlot(slot), AsSlot(leg));
}

int32_t tInterfaceDataStorage::SaveRoute(int32_t slot) { return DataStorage.SaveRoute(AsSlot(slot)); }
void tInterfaceDataStorage::DeleteRoute(int32_t slot) { DataStorage.DeleteRoute(AsSlot(slot)); }
void tInterfaceDataStorage::DeleteAllRoutes() { DataStorage.DeleteAllRoutes(); }

int32_t tInterfaceDataStorage::GetNextRouteName(int32_t& selector, tString& name) {
  DataStorage.GetNextRouteName(selector, name);
  return 0;
}

// Trails.

int32_t tInterfaceDataStorage::GetTrailCount(int16_t& count) { return DataStorage.GetTrailCount(count); }

int32_t tInterfaceDataStorage::GetTrailSlot(int32_t position, int16_t& slot) {
  return Failing<int16_t>(DataStorage.GetTrailSlot(AsSlot(position), slot), slot, 0);
}

int32_t tInterfaceDataStorage::GetTrailNumber(int32_t slot, int16_t& position) {
  return Failing<int16_t>(DataStorage.GetTrailNumber(AsSlot(slot), position), position, 0);
}

int32_t tInterfaceDataStorage::AddTrail(int16_t& slot) {
  return Failing<int16_t>(DataStorage.AddTrail(slot), slot, 0);
}

int32_t tInterfaceDataStorage::SetTrailName(int32_t slot, const tString& name) {
  return DataStorage.SetTrailName(AsSlot(slot), name);
}

// The name goes through FailingText, the counterpart of Failing for strings; both hand back the
// result they were given.
int32_t tInterfaceDataStorage::GetTrailName(int32_t slot, tString& name) {
  return FailingText(DataStorage.GetTrailName(AsSlot(slot), name), name);
}

void tInterfaceDataStorage::DeleteTrail(int32_t slot) { DataStorage.DeleteTrail(AsSlot(slot)); }
void tInterfaceDataStorage::DeleteAllTrails() { DataStorage.DeleteAllTrails(); }

int32_t tInterfaceDataStorage::GetTrailPointCount(int32_t slot, int16_t& count) {
  return Failing<int16_t>(DataStorage.GetTrailPointCount(AsSlot(slot), count), count, 0);
}

int32_t tInterfaceDataStorage::GetTrailPoints(int32_t slot, int32_t first, int32_t count,
                                              tTrailPoints& points) {
  // first and count are passed on at full width; just the slot is converted.
  const int32_t result = DataStorage.GetTrailPoints(AsSlot(slot), first, count, points);
  // A failed read must not leave points from an earlier use of the same buffer, or part of a new
  // read, so the list is emptied before the result is returned.
  if (result != 0) {
    points.SetCount(0);
    points.Resize(0);
  }
  return result;
}

int32_t tInterfaceDataStorage::AddTrailPoints(int32_t slot, const tTrailPoints& points) {
  return DataStorage.AddTrailPoints(AsSlot(slot), points);
}

int32_t tInterfaceDataStorage::SetTrailFlag(int32_t slot, uint8_t flag) {
  return DataStorage.SetTrailFlag(AsSlot(slot), flag);
}

int32_t tInterfaceDataStorage::GetTrailFlag(int32_t slot, uint8_t& flag) {
  return Failing<uint8_t>(DataStorage.GetTrailFlag(AsSlot(slot), flag), flag, 0);
}

int32_t tInterfaceDataStorage::SetTrailPointLimit(int32_t slot, int32_t limit) {
  // The limit is compared at full width, before the cast to 16 bits. The other way round, 65546
  // would shrink to 10 and be accepted as a small limit. A refusal answers 3 without reaching the
  // data storage.
  if (limit > kMaxTrailPoints) return 3;
  return DataStorage.SetTrailPointLimit(AsSlot(slot), static_cast<int16_t>(limit));
}

int32_t tInterfaceDataStorage::GetTrailPointLimit(int32_t slot, int16_t& limit) {
  return Failing<int16_t>(DataStorage.GetTrailPointLimit(AsSlot(slot), limit), limit, 0);
}

// styleByte is a reference although this is a setter, so the data storage can change the caller's
// byte. No failure value is written to it.
int32_t tInterfaceDataStorage::SetTrailStyle(int32_t slot, uint16_t style, uint8_t& styleByte) {
  return DataStorage.SetTrailStyle(AsSlot(slot), style, styleByte);
}

int32_t tInterfaceDataStorage::GetTrailStyle(int32_t slot, uint16_t& style, uint8_t& styleByte) {
  const int32_t result = DataStorage.GetTrailStyle(AsSlot(slot), style, styleByte);
  // Both parts are replaced together, so a caller never sees a style word from one source beside a
  // byte from another.
  if (result != 0) {
    style = kNoTrailStyleWord;
    styleByte = kNoTrailStyleByte;
  }
  return result;
}

int32_t tInterfaceDataStorage::SaveTrail(int32_t slot) { return DataStorage.SaveTrail(AsSlot(slot)); }

int32_t tInterfaceDataStorage::GetNextTrailName(int32_t& selector, tString& name) {
  // As with waypoints and routes, the caller gets 0 in every case and has to look at the name and
  // the selector.
  DataStorage.GetNextTrailName(selector, name);
  return 0;
}
