#pragma once
// The DataStorage package's proxy: built on the caller's stack for a few
// requests. Every operation runs on the caller's thread and calls the one
// tDataStorage directly, under that object's recursive lock; when the result
// is not 0 the proxy writes the operation's failure value into its output,
// so a caller that ignores the result still sees a defined value. Three
// operations post a message to the "DataStorage" task instead.
//
// Slots and indices are 16-bit values passed widened: a negative one is out
// of range. Ids, modes and mode entries are passed by reference.
//
// Result codes: 0 done; 1 nothing to act on; 2 not found, empty, past the
// end or no room in the budget; 3 slot, id or index out of range, a full
// table, or the store file could not be written; 4 a bad second index; 5 a
// mode entry that already has its 30 windows.

#include <cstdint>

#include "kernel/Package.h"

class tPackedOptions;
class tString;
class tTrailPoints;
class tWaypointRecord;
struct tDeviceDataIdent;
struct tIconRecord;
struct tInt32Pair;
struct tShortPair;

class tInterfaceDataStorage : public tPackage {
public:
  tInterfaceDataStorage();

  // Capacities: each writes the value into its output and returns it.
  int32_t GetMaxWaypoints(int16_t& value);
  int32_t GetMaxIcons(int16_t& value);
  int32_t GetMaxRouteLegs(int16_t& value);
  int32_t GetMaxRoutes(int16_t& value);
  int32_t GetMaxTrails(int16_t& value);
  int32_t GetMaxTrailPoints(int16_t& value);
  int32_t GetMaxModes(int16_t& value);
  int32_t GetMaxModeEntries(int16_t& value);
  int32_t GetMaxEntryWindows(int16_t& value);
  int32_t GetMaxObjects(int16_t& value);
  int32_t GetMaxObjectSlots(int16_t& value);
  int32_t GetMaxLayers(int16_t& value);
  int32_t GetMaxSublayers(int16_t& value);

  // Settings objects.
  int32_t WriteObject(int32_t& id, int32_t slot, const tPackedOptions& options);
  int32_t ReadObject(int32_t& id, int32_t slot, tPackedOptions& options);
  int32_t CommitObject(int32_t& id, int32_t slot);
  void DeleteObject(int32_t& id);
  void DeleteAllObjects();
  int32_t GetObjectCount(int16_t& count);
  int32_t GetObjectId(int32_t position, int32_t& id);
  int32_t GetObjectListPosition(int32_t& id, int16_t& position);
  int32_t GetObjectSlotCount(int32_t& id, int16_t& count);

  // Storage state and saving.
  int32_t IsStorageLow(bool& low);
  int32_t GetStorageUse(float& use);
  void CompactStore();
  // Writes every unsaved item; 0 when all of it reached the store file, 3
  // when any part could not be written (it stays unsaved for the next try).
  int32_t SaveAll();

  // Waypoints (slots 0..2999, written to the store file at once).
  int32_t GetWaypointCount(int16_t& count);
  int32_t GetWaypointSlot(int32_t position, int16_t& slot);
  int32_t GetWaypointNumber(int32_t slot, int16_t& position);
  int32_t GetWaypoint(int32_t slot, tWaypointRecord& record);
  int32_t AddWaypoint(const tWaypointRecord& record, int16_t& slot);
  int32_t StoreWaypoint(int32_t slot, const tWaypointRecord& record);
  void DeleteWaypoint(int32_t slot);
  void DeleteAllWaypoints();
  int32_t GetNextWaypointName(int32_t& selector, tString& name);
  // Reserved: always 1.
  int32_t QueryWaypointRecord(int32_t& key, tWaypointRecord& record, int16_t& value);
  int32_t QueryWaypointSlot(int32_t& key, int32_t value, int16_t& slot);

  // Icons (the table is closed: adding always answers 3).
  int32_t GetIconCount(int16_t& count);
  int32_t GetIcon(int32_t position, tIconRecord& icon);
  int32_t AddIcon(const tIconRecord& icon, int16_t& position);
  void DeleteIcon(int32_t position);
  void DeleteAllIcons();

  // Routes (slots 0..99; changes stay in memory until SaveRoute).
  int32_t GetRouteCount(int16_t& count);
  int32_t GetRouteSlot(int32_t position, int16_t& slot);
  int32_t GetRouteNumber(int32_t slot, int16_t& position);
  int32_t AddRoute(int32_t ignored, int16_t& slot);
  int32_t SetRouteName(int32_t slot, const tString& name);
  int32_t GetRouteName(int32_t slot, tString& name);
  int32_t SetRouteFlag(int32_t slot, uint8_t reversed);
  int32_t GetRouteFlag(int32_t slot, uint8_t& reversed);
  int32_t SetRouteVisible(int32_t slot, uint8_t visible);
  int32_t GetRouteVisible(int32_t slot, uint8_t& visible);
  int32_t SetRouteOptionBit(int32_t slot, int32_t value);
  int32_t GetRouteOptionBit(int32_t slot, int32_t& value);
  int32_t GetRouteOption(int32_t slot, uint8_t& value);
  int32_t GetRouteLegCount(int32_t slot, int16_t& count);
  int32_t GetRouteLeg(int32_t slot, int32_t leg, int16_t& waypointSlot);
  int32_t InsertRouteLeg(int32_t slot, int32_t leg, int32_t waypointSlot);
  void DeleteRouteLeg(int32_t slot, int32_t leg);
  int32_t SaveRoute(int32_t slot);
  void DeleteRoute(int32_t slot);
  void RouteNoOp() {}
  void DeleteAllRoutes();
  int32_t GetNextRouteName(int32_t& selector, tString& name);

  // Trails (slots 0..99).
  int32_t GetTrailCount(int16_t& count);
  int32_t GetTrailSlot(int32_t position, int16_t& slot);
  int32_t GetTrailNumber(int32_t slot, int16_t& position);
  int32_t AddTrail(int16_t& slot);
  int32_t SetTrailName(int32_t slot, const tString& name);
  int32_t GetTrailName(int32_t slot, tString& name);
  void DeleteTrail(int32_t slot);
  void DeleteAllTrails();
  int32_t GetTrailPointCount(int32_t slot, int16_t& count);
  int32_t GetTrailPoints(int32_t slot, int32_t first, int32_t count, tTrailPoints& points);
  int32_t AddTrailPoints(int32_t slot, const tTrailPoints& points);
  int32_t SetTrailFlag(int32_t slot, uint8_t flag);
  int32_t GetTrailFlag(int32_t slot, uint8_t& flag);
  int32_t SetTrailPointLimit(int32_t slot, int32_t limit);
  int32_t GetTrailPointLimit(int32_t slot, int16_t& limit);
  int32_t SetTrailStyle(int32_t slot, uint16_t style, uint8_t& styleByte);
  int32_t GetTrailStyle(int32_t slot, uint16_t& style, uint8_t& styleByte);
  int32_t SaveTrail(int32_t slot);
  int32_t GetNextTrailName(int32_t& selector, tString& name);

  // Mode list and modes (modes 0..14; current mode and entry 1000 = none).
  int32_t GetCurrentMode(int32_t& mode);
  int32_t SetCurrentMode(int32_t& mode);
  int32_t GetModeListCount(int16_t& count);
  int32_t GetModeListEntry(int32_t position, int32_t& mode);
  int32_t GetModeListPosition(int32_t& mode, int16_t& position);
  int32_t SetMode(int32_t& mode, const tString& name, int16_t value, uint8_t flagA, uint8_t flagB);
  int32_t GetMode(int32_t& mode, tString& name, int16_t& value, uint8_t& flagA, uint8_t& flagB);
  int32_t GetModeCurrentEntry(int32_t& mode, int32_t& entry);
  int32_t SetModeCurrentEntry(int32_t& mode, int32_t& entry);
  void DeleteMode(int32_t& mode);
  void ClearModeTree();

  // Mode entries (0..29 within a mode) and their windows (up to 30).
  int32_t GetModeEntryCount(int32_t& mode, int16_t& count);
  int32_t GetModeEntryId(int32_t& mode, int32_t position, int32_t& entry);
  int32_t GetModeEntryPosition(int32_t& mode, int32_t& entry, int16_t& position);
  int32_t SetModeEntry(int32_t& mode, int32_t& entry, const tString& name, int16_t value, uint8_t flag1,
                       uint8_t flag2, uint8_t flag3);
  int32_t GetModeEntry(int32_t& mode, int32_t& entry, tString& name, int16_t& value, uint8_t& flag1,
                       uint8_t& flag2, uint8_t& flag3);
  int32_t SetModeEntryFlag1(int32_t& mode, int32_t& entry, uint8_t flag);
  int32_t SetModeEntryFlag2(int32_t& mode, int32_t& entry, uint8_t flag);
  int32_t SetModeEntryFlag3(int32_t& mode, int32_t& entry, uint8_t flag);
  int32_t GetModeEntryFlag1(int32_t& mode, int32_t& entry, uint8_t& flag);
  int32_t GetModeEntryFlag2(int32_t& mode, int32_t& entry, uint8_t& flag);
  int32_t GetModeEntryFlag3(int32_t& mode, int32_t& entry, uint8_t& flag);
  int32_t GetModeEntryFocus(int32_t& mode, int32_t& entry, int16_t& window);
  int32_t SetModeEntryFocus(int32_t& mode, int32_t& entry, int32_t window);
  void DeleteModeEntry(int32_t& mode, int32_t& entry);
  int32_t SaveModeEntry(int32_t& mode, int32_t& entry);
  int32_t GetModeEntryWindowCount(int32_t& mode, int32_t& entry, int16_t& count);
  int32_t GetModeEntryWindow(int32_t& mode, int32_t& entry, int32_t window, tInt32Pair& identifier,
                             tShortPair& position, tShortPair& size, tDeviceDataIdent& source);
  int32_t AddModeEntryWindow(int32_t& mode, int32_t& entry, const tInt32Pair& identifier,
                             const tShortPair& position, const tShortPair& size,
                             const tDeviceDataIdent& source, int16_t& window);
  void DeleteModeEntryWindow(int32_t& mode, int32_t& entry, int32_t window);

  // Layer flags, by layer and sublayer name.
#include "storage/datastorage/LayerFlagMembers.inc"
  // Holds the layer flags (the data-storage lock, recursive) across several
  // calls, so that readers never see a half-rebuilt set.
  void LockLayerFlags();
  void UnlockLayerFlags();

  // Posted to the "DataStorage" task; nothing comes back.
  void PostDeleteAllWaypointsExceptInRoute();
  void PostSaveModeTree();
  void PostReceiveVoxaMessage(const uint8_t (&data)[512], uint16_t length);
};

class tPackageDataStorage : public tInterfaceDataStorage {};

// While one lives, the records its thread writes reach the store file with
// one sync at its end instead of one each (a rewrite of the mode tree is
// some eighty records). It holds the data-storage lock throughout, so no
// compaction moves a replaced record whose deletion waits for that sync:
// take it after any lock that must come before the data-storage lock.
class tDataStorageSaveBatch {
public:
  tDataStorageSaveBatch();
  ~tDataStorageSaveBatch();
  tDataStorageSaveBatch(const tDataStorageSaveBatch&) = delete;
  tDataStorageSaveBatch& operator=(const tDataStorageSaveBatch&) = delete;

private:
  bool batched_ = false;
};
