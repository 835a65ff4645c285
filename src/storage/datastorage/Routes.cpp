// The route store: 100 numbered slots and the ascending list of the used
// ones. Changes stay in memory, marked unsaved, until SaveRoute writes the
// route as one record.
//
// Every operation runs on the caller's thread under the data-storage lock.

#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreLoader.h"
#include "storage/store/StoreTrace.h"

namespace {

// Fixed charge per route against kUserDataMemoryLimit. The name's length is charged on top, so a
// route named "Bay" accounts for 267.
constexpr int32_t kRouteCharge = 264;
constexpr int32_t kRouteNamePhrase = 1244;

}  // namespace

// Gives null for an unused slot as well as for one out of range; the unsigned cast turns a
// negative slot into a huge number, so one comparison covers both ends. It takes no lock, so
// callers must already hold it.
tRouteEntry* tDataStorage::RouteAt(int32_t slot) {
  return static_cast<uint32_t>(slot) < kMaxRouteSlots ? Routes[slot].Get() : nullptr;
}

int32_t tDataStorage::GetRouteCount(int16_t& count) {
  tDataStorageLock lock(*this);
  count = static_cast<int16_t>(RouteList.GetCount());
  return 0;
}

// Maps a position in the ascending list to a slot. Slot 0 is also a valid slot, so only the result
// 2 tells a failure apart.
int32_t tDataStorage::GetRouteSlot(int32_t position, int16_t& slot) {
  tDataStorageLock lock(*this);
  if (position < 0 || position >= RouteList.GetCount()) {
    slot = 0;
    return 2;
  }
  slot = RouteList[position];
  return 0;
}

// The inverse of GetRouteSlot. It reads the position kept in the route instead of searching, so
// every change to RouteList has to renumber the routes behind it.
int32_t tDataStorage::GetRouteNumber(int32_t slot, int16_t& position) {
  tDataStorageLock lock(*this);
  const tRouteEntry* route = RouteAt(slot);
  position = route ? route->ListPosition : 0;
  return route ? 0 : 2;
}

// Answers true without a new charge when the slot is already in use. The entry is made before the
// list is touched, so a failure at any step leaves the slots, list and memory count as they were.
bool tDataStorage::CreateRoute(int32_t slot) {
  if (static_cast<uint32_t>(slot) >= kMaxRouteSlots) return false;
  tDataStorageLock lock(*this);
  if (Routes[slot]) return true;
  if (MemoryUsed + kRouteCharge > kUserDataMemoryLimit) return false;
  tRef<tRouteEntry> made;
  if (!made.Create()) return false;
  int32_t position = 0;
  while (position < RouteList.GetCount() && RouteList[position] < slot) ++position;
  if (!RouteList.InsertOrdered(position, static_cast<int16_t>(slot))) return false;
  // With slots 2, 5 and 9 in use, slot 4 goes to position 1, and 5 and 9 move to 2 and 3. The loop
  // starts behind the new position because Routes[slot] is still empty at this point.
  for (int32_t i = position + 1; i < RouteList.GetCount(); ++i)
    Routes[RouteList[i]]->ListPosition = static_cast<int16_t>(i);
  made->ListPosition = static_cast<int16_t>(position);
  MemoryUsed += kRouteCharge;
  Routes[slot] = std::move(made);
  return true;
}

// Takes the lowest free slot. Returns 3 when all slots are used and 2 when CreateRoute refuses.
// CreateRoute takes the lock again, so the lock has to allow nesting on one thread.
int32_t tDataStorage::AddRoute(int32_t ignored, int16_t& slot) {
  (void)ignored;
  tDataStorageLock lock(*this);
  slot = 0;
  int32_t free = 0;
  while (free < kMaxRouteSlots && Routes[free]) ++free;
  if (free == kMaxRouteSlots) return 3;
  if (!CreateRoute(free)) return 2;
  slot = static_cast<int16_t>(free);
  return 0;
}

int32_t tDataStorage::SetRouteName(int32_t slot, const tString& name) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route) return 3;
  // Only the difference in length is charged: "Bay" to "Harbour" adds 4, and a shorter name gives
  // memory back. The limit is tested before anything changes.
  const int32_t change = name.Length() - route->Name.Length();
  if (MemoryUsed + change > kUserDataMemoryLimit) return 2;
  MemoryUsed += change;
  if (!route->Name.Equals(name)) {
    route->Name = name;
    route->Saved = false;
  }
  return 0;
}

int32_t tDataStorage::GetRouteName(int32_t slot, tString& name) {
  tDataStorageLock lock(*this);
  const tRouteEntry* route = RouteAt(slot);
  if (!route) {
    name.Clear();
    return 2;
  }
  name = route->Name;
  return 0;
}

int32_t tDataStorage::SetRouteFlag(int32_t slot, uint8_t reversed) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route) return 2;
  if (route->Reversed == reversed) return 0;
  route->Reversed = reversed;
  route->Saved = false;
  // The legs themselves are turned round, so 3, 7, 8 becomes 8, 7, 3 and readers need not look at
  // the flag for the order. Setting the flag it already has must not turn them, hence the early
  // return above.
  for (int32_t i = 0; i < route->LegCount - 1 - i; ++i)
    std::swap(route->Legs[i], route->Legs[route->LegCount - 1 - i]);
  return 0;
}

int32_t tDataStorage::GetRouteFlag(int32_t slot, uint8_t& reversed) {
  tDataStorageLock lock(*this);
  const tRouteEntry* route = RouteAt(slot);
  reversed = route ? route->Reversed : 0;
  return route ? 0 : 2;
}

int32_t tDataStorage::SetRouteVisible(int32_t slot, uint8_t visible) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route) return 2;
  if (route->ShowOnChart != visible) {
    route->ShowOnChart = visible;
    route->Saved = false;
  }
  return 0;
}

int32_t tDataStorage::GetRouteVisible(int32_t slot, uint8_t& visible) {
  tDataStorageLock lock(*this);
  const tRouteEntry* route = RouteAt(slot);
  // A missing route reports 1 here, unlike the other getters, which report 0.
  visible = route ? route->ShowOnChart : 1;
  return route ? 0 : 2;
}

int32_t tDataStorage::GetRouteOptionBit(int32_t slot, bool& value) {
  tDataStorageLock lock(*this);
  const tRouteEntry* route = RouteAt(slot);
  value = route && (route->OptionWord & 1u);
  return route ? 0 : 2;
}

int32_t tDataStorage::SetRouteOptionBit(int32_t slot, bool value) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route) return 2;
  // Only bit 0 changes and the rest of the word is kept: 6 becomes 7 when set. Clearing it in 6
  // changes nothing, so the route is not marked unsaved.
  const uint32_t word = value ? route->OptionWord | 1u : route->OptionWord & ~1u;
  if (word != route->OptionWord) {
    route->OptionWord = word;
    route->Saved = false;
  }
  return 0;
}

int32_t tDataStorage::GetRouteLegCount(int32_t slot, int16_t& count) {
  tDataStorageLock lock(*this);
  const tRouteEntry* route = RouteAt(slot);
  count = route ? route->LegCount : 0;
  return route ? 0 : 2;
}

int32_t tDataStorage::GetRouteLeg(int32_t slot, int32_t leg, int16_t& waypointSlot) {
  tDataStorageLock lock(*this);
  waypointSlot = -1;
  const tRouteEntry* route = RouteAt(slot);
  if (!route) return 2;
  if (leg < 0 || leg >= route->LegCount) {
    StoreTrace("Leg DNE");
    return 2;
  }
  waypointSlot = route->Legs[leg];
  return 0;
}

int32_t tDataStorage::InsertRouteLeg(int32_t slot, int32_t leg, int16_t waypointSlot) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route) return 2;
  // A leg equal to LegCount is allowed and appends.
  if (leg < 0 || leg > route->LegCount) return 3;
  if (route->LegCount >= kMaxRouteLegs) return 4;
  // Moves from the end down, so no leg is overwritten before it is copied: inserting 9 at 1 into
  // 3, 7 gives 3, 9, 7.
  for (int32_t i = route->LegCount; i > leg; --i) route->Legs[i] = route->Legs[i - 1];
  route->Legs[leg] = waypointSlot;
  ++route->LegCount;
  route->Saved = false;
  return 0;
}

void tDataStorage::DeleteRouteLeg(int32_t slot, int32_t leg) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route || leg < 0 || leg >= route->LegCount) return;
  for (int32_t i = leg; i + 1 < route->LegCount; ++i) route->Legs[i] = route->Legs[i + 1];
  --route->LegCount;
  route->Saved = false;
}

// Expects the lock to be held and the slot to be in use, as DeleteRoute ensures. The route is
// cleared last, because its name, record offset and list position are needed before that.
void tDataStorage::RemoveRoute(int32_t slot) {
  tRouteEntry* route = Routes[slot].Get();
  MemoryUsed -= route->Name.Length() + kRouteCharge;
  DeleteStoredRecord(route->RecordOffset);
  const int32_t position = route->ListPosition;
  RouteList.RemoveOrdered(position);
  // The followers have moved down one place, so renumbering starts at the freed position itself.
  for (int32_t i = position; i < RouteList.GetCount(); ++i)
    Routes[RouteList[i]]->ListPosition = static_cast<int16_t>(i);
  Routes[slot].Clear();
}

void tDataStorage::DeleteRoute(int32_t slot) {
  tDataStorageLock lock(*this);
  if (RouteAt(slot)) RemoveRoute(slot);
}

void tDataStorage::DeleteAllRoutes() {
  tDataStorageLock lock(*this);
  // No renumbering is needed, since the whole list goes; it is released only after the loop that
  // walks it.
  for (int32_t position = 0; position < RouteList.GetCount(); ++position) {
    tRouteEntry* route = Routes[RouteList[position]].Get();
    MemoryUsed -= route->Name.Length() + kRouteCharge;
    DeleteStoredRecord(route->RecordOffset);
    Routes[RouteList[position]].Clear();
    CallKeepAliveHook();
  }
  RouteList.Release();
}

// Returns 0 when the route is stored or had no changes, 3 when there is no such route and 2 when
// the write failed, even if the stored record could be read back.
int32_t tDataStorage::SaveRoute(int32_t slot) {
  tDataStorageLock lock(*this);
  tRouteEntry* route = RouteAt(slot);
  if (!route) return 3;
  if (route->Saved) return 0;
  const int32_t previous = route->RecordOffset;
  int32_t offset = previous;
  if (WriteStoredRoute(slot, *route, offset) == 0) {
    route->RecordOffset = offset;
    route->Saved = true;
    // The old record is deleted only after the new one is committed, so a failed write still
    // leaves the last stored copy.
    DeleteStoredRecord(previous);
    return 0;
  }
  // A route that was never stored stays in memory, unsaved, for the next
  // save: deleting it would lose the user's route without a trace.
  if (previous == -1) return 2;
  // The store lock is held until the payload is parsed, because the stream reads straight from the
  // store's shared RecordBuffer. The payload starts 4 bytes into it.
  PersistantStore.Lock();
  int32_t type = 0, length = 0;
  if (PersistantStore.ReadRecord(previous, type, length) == 0 && type == kRecordRoute) {
    tReadStream payload(PersistantStore.RecordBuffer + 4, length);
    tStoredRoute stored;
    // The slot inside the payload must match too, so that another route's record is never copied
    // over this one.
    if (ReadStoredRoute(payload, stored) && stored.Slot == slot) {
      // Must run before the name is replaced, as the correction needs the length of the old one.
      MemoryUsed += stored.Route.Name.Length() - route->Name.Length();
      route->Name = stored.Route.Name;
      route->Reversed = stored.Route.Reversed;
      route->LegCount = stored.Route.LegCount;
      for (int32_t i = 0; i < stored.Route.LegCount; ++i) route->Legs[i] = stored.Route.Legs[i];
      route->Saved = true;
    }
  }
  PersistantStore.Unlock();
  return 2;
}

// Builds the phrase, a space and the lowest number not yet taken. With "X 1" and "X 3" among three
// routes, bits 0 and 2 are set and the result is "X 2".
int32_t tDataStorage::GetNextRouteName(int32_t selector, tString& name) {
  name = tString("Error");
  const tString phrase(GetPhrase(kRouteNamePhrase, selector));
  tDataStorageLock lock(*this);
  const int32_t n = RouteList.GetCount();
  const int32_t l = phrase.Length();
  tBitSet used(n);
  for (int32_t position = 0; position < n; ++position) {
    const tString& text = Routes[RouteList[position]]->Name;
    // Only names made of the phrase, a space and something after it count; the bare phrase or a
    // longer word that starts with it is passed over.
    if (text.Length() <= l || text.CommonPrefixLength(phrase) < l || text.CodeAt(l) != ' ') continue;
    const int32_t j = text.SubString(l + 1, text.Length() - 1).ParseInteger();
    // Numbers above the route count need no bit: with two routes, "X 1" and "X 9", the 9 is
    // ignored and 2 is the lowest free number.
    if (j > 0 && j - 1 < n) used.Set(j - 1);
  }
  name = phrase;
  name.AppendChar(' ');
  name.AppendNumber(used.FindFirstClearBit() + 1);
  return 0;
}
