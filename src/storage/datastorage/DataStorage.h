#pragma once
// tDataStorage: the DataStorage package's one implementation object. It holds
// the settings objects, the user data, the mode tree and the layer flags in
// memory, each with the offset of its current record in the store file.
//
// Thread ownership: any task; every operation holds the object's recursive
// lock for its whole run. Lock order: this lock, then the store lock, then
// the kernel lock. Unlike the package locks, this one stays live after
// ShuttingDown (it is taken with Acquire/Release): a shutdown may come while
// tasks still start and store their defaults, and two of them writing the
// settings table at once would tear it. A holder waits only for the store
// file's own calls, which end, and the shutdown path takes it no more once
// the flag is set, so nothing the exit needs can block on it.

#include <cstdint>
#include "kernel/CriticalSection.h"
#include "kernel/Ref.h"
#include "storage/datastorage/Containers.h"
#include "storage/datastorage/DataStorageEntries.h"

class tEvent;
class tPackedOptions;
class tSerialize;
struct tDeviceDataIdent;
struct tInt32Pair;
struct tShortPair;

constexpr int32_t kSettingsMemoryLimit = 0x120000;
constexpr int32_t kUserDataMemoryLimit = 0x108000;
constexpr int32_t kModeTreeMemoryLimit = 0x110000;
constexpr int32_t kMemoryLowBytes = 0x100000;
// What one trail segment of 200 points is charged against the user-data
// budget.
constexpr int32_t kTrailSegmentCharge = 1659;
constexpr int32_t kEraseMaskId = 85;
constexpr int32_t kKeptSettingsId = 86;

// Every deletion of a stored record sets it; the "Compaction" task waits on it.
tEvent& DataStorageEvent();

// The unit's "DataStorage" task marks itself running before it loads the
// store, and loaded once the records are in memory. Until then a settings
// read of another task would find no record and store its default over the
// user's: the proxy's object reads and writes wait for the load. Without
// the task (a test driving the storage by hand) the storage counts as
// loaded; ResetForTest forgets both marks.
void MarkDataStorageTaskRunning();
void MarkDataStorageLoaded();
bool DataStorageLoaded();
// Waits until DataStorageLoaded, at most kDataStorageLoadWaitMs (a start
// that never loads must not hold its readers for good); false when the wait
// ran out or the unit shut down.
constexpr uint32_t kDataStorageLoadWaitMs = 10000;
bool WaitForDataStorageLoad();

class tDataStorage {
public:
  tDataStorage();

  // Settings objects.
  int32_t WriteObject(int32_t id, int32_t slot, const tPackedOptions& options);
  int32_t ReadObject(int32_t id, int32_t slot, tPackedOptions& options);
  int32_t CommitObject(int32_t id, int32_t slot);
  void DeleteObject(int32_t id);
  void DeleteAllObjects();
  int32_t GetObjectCount(int16_t& count);
  int32_t GetObjectId(int32_t position, int32_t& id);
  int32_t GetObjectListPosition(int32_t id, int16_t& position);
  int32_t GetObjectSlotCount(int32_t id, int16_t& count);

  // Waypoints and icons (Waypoints.cpp). Slots 0..2999; a stored waypoint
  // is written to the store at once.
  int32_t GetWaypointCount(int16_t& count);
  int32_t GetWaypointSlot(int32_t position, int16_t& slot);
  int32_t GetWaypointNumber(int32_t slot, int16_t& position);
  int32_t GetWaypoint(int32_t slot, tWaypointRecord& record);
  // write off: the start-up loader, which only places the record.
  int32_t StoreWaypoint(int32_t slot, const tWaypointRecord& record, bool write = true);
  int32_t AddWaypoint(const tWaypointRecord& record, int16_t& slot);
  void DeleteWaypoint(int32_t slot);
  void DeleteAllWaypoints();
  int32_t GetNextWaypointName(int32_t ignored, tString& name);
  int32_t GetIconCount(int16_t& count);
  int32_t GetIcon(int32_t position, int32_t& y, int32_t& x, int32_t& symbol);
  int32_t AddIcon(const tIconRecord& icon, int16_t& position, bool write = true);
  void DeleteIcon(int32_t position);
  void DeleteAllIcons();

  // Routes (Routes.cpp). Slots 0..99; changes stay in memory until SaveRoute.
  int32_t GetRouteCount(int16_t& count);
  int32_t GetRouteSlot(int32_t position, int16_t& slot);
  int32_t GetRouteNumber(int32_t slot, int16_t& position);
  int32_t AddRoute(int32_t ignored, int16_t& slot);
  bool CreateRoute(int32_t slot);
  int32_t SetRouteName(int32_t slot, const tString& name);
  int32_t GetRouteName(int32_t slot, tString& name);
  int32_t SetRouteFlag(int32_t slot, uint8_t reversed);
  int32_t GetRouteFlag(int32_t slot, uint8_t& reversed);
  int32_t SetRouteVisible(int32_t slot, uint8_t visible);
  int32_t GetRouteVisible(int32_t slot, uint8_t& visible);
  int32_t GetRouteOptionBit(int32_t slot, bool& value);
  int32_t SetRouteOptionBit(int32_t slot, bool value);
  int32_t GetRouteLegCount(int32_t slot, int16_t& count);
  int32_t GetRouteLeg(int32_t slot, int32_t leg, int16_t& waypointSlot);
  int32_t InsertRouteLeg(int32_t slot, int32_t leg, int16_t waypointSlot);
  void DeleteRouteLeg(int32_t slot, int32_t leg);
  void DeleteRoute(int32_t slot);
  void DeleteAllRoutes();
  int32_t SaveRoute(int32_t slot);
  int32_t GetNextRouteName(int32_t selector, tString& name);

  // Trails (Trails.cpp). Slots 0..99; points in segments of 200.
  int32_t GetTrailCount(int16_t& count);
  int32_t GetTrailSlot(int32_t position, int16_t& slot);
  int32_t GetNextTrailName(int32_t selector, tString& name);
  int32_t GetTrailNumber(int32_t slot, int16_t& number);
  int32_t AddTrail(int16_t& slot);
  bool CreateTrail(int32_t slot);
  int32_t GetTrailFlag(int32_t slot, uint8_t& flag);
  int32_t SetTrailFlag(int32_t slot, uint8_t flag);
  int32_t GetTrailName(int32_t slot, tString& name);
  int32_t SetTrailName(int32_t slot, const tString& name);
  int32_t GetTrailStyle(int32_t slot, uint16_t& word, uint8_t& byte);
  int32_t SetTrailStyle(int32_t slot, uint16_t word, uint8_t byte);
  int32_t GetTrailPointLimit(int32_t slot, int16_t& limit);
  int32_t SetTrailPointLimit(int32_t slot, int16_t limit);
  int32_t GetTrailPointCount(int32_t slot, int16_t& count);
  int32_t GetTrailPoints(int32_t slot, int32_t first, int32_t n, tTrailPoints& points);
  int32_t AddTrailPoints(int32_t slot, const tTrailPoints& points);
  void DeleteTrail(int32_t slot);
  void DeleteAllTrails();
  int32_t SaveTrail(int32_t slot);
  void TrimTrail(int32_t slot, int32_t adding);
  int32_t FindTrailSegment(int32_t slot, uint32_t serial);
  bool ReloadTrail(int32_t slot);
  void RebuildTrails();

  // Mode tree (ModeTree.cpp). Modes 0..14, entries 0..29, windows 0..29.
  int32_t GetCurrentMode(int32_t& mode);
  int32_t SetCurrentMode(int32_t mode);
  int32_t GetModeListCount(int16_t& count);
  int32_t GetModeListEntry(int32_t position, int32_t& mode);
  int32_t GetModeListPosition(int32_t mode, int16_t& position);
  int32_t GetModeCurrentEntry(int32_t mode, int32_t& entry);
  int32_t SetModeCurrentEntry(int32_t mode, int32_t entry);
  int32_t GetModeEntryCount(int32_t mode, int16_t& count);
  int32_t GetModeEntryId(int32_t mode, int32_t position, int32_t& entry);
  int32_t SetMode(int32_t mode, const tString& name, int16_t value, uint8_t flagA, uint8_t flagB,
                  bool write = true);
  int32_t GetMode(int32_t mode, tString& name, int16_t& value, uint8_t& flagA, uint8_t& flagB);
  void DeleteMode(int32_t mode);
  // The current mode none, the stored mode list deleted, every mode deleted.
  void ClearModeTree();
  int32_t SetModeEntry(int32_t mode, int32_t entry, const tString& name, int16_t value, uint8_t flag1,
                       uint8_t flag2, uint8_t flag3);
  int32_t GetModeEntry(int32_t mode, int32_t entry, tString& name, int16_t& value, uint8_t& flag1,
                       uint8_t& flag2, uint8_t& flag3);
  int32_t GetModeEntryPosition(int32_t mode, int32_t entry, int16_t& position);
  void DeleteModeEntry(int32_t mode, int32_t entry);
  int32_t GetModeEntryFocus(int32_t mode, int32_t entry, int16_t& window);
  int32_t SetModeEntryFocus(int32_t mode, int32_t entry, int32_t window);
  int32_t GetModeEntryWindowCount(int32_t mode, int32_t entry, int16_t& count);
  int32_t GetModeEntryWindow(int32_t mode, int32_t entry, int32_t n, tInt32Pair& identifier,
                             tShortPair& first, tShortPair& second, tDeviceDataIdent& data);
  int32_t AddModeEntryWindow(int32_t mode, int32_t entry, const tInt32Pair& identifier,
                             const tShortPair& first, const tShortPair& second, const tDeviceDataIdent& data,
                             int16_t& index);
  void DeleteModeEntryWindow(int32_t mode, int32_t entry, int32_t n);
  int32_t SaveModeEntry(int32_t mode, int32_t entry);
  int32_t SaveModeList();
  void CheckModeTree();
  int32_t GetModeEntryFlag1(int32_t mode, int32_t entry, uint8_t& flag);
  int32_t GetModeEntryFlag2(int32_t mode, int32_t entry, uint8_t& flag);
  int32_t GetModeEntryFlag3(int32_t mode, int32_t entry, uint8_t& flag);
  int32_t SetModeEntryFlag1(int32_t mode, int32_t entry, uint8_t flag);
  int32_t SetModeEntryFlag2(int32_t mode, int32_t entry, uint8_t flag);
  int32_t SetModeEntryFlag3(int32_t mode, int32_t entry, uint8_t flag);
  // One mode-list record; true when it was taken whole.
  bool LoadModeList(tSerialize& payload);

  // Layer flags (LayerFlags.cpp).
#include "storage/datastorage/LayerFlagMembers.inc"
  // One layer-flags record; true when it was taken whole.
  bool LoadLayerFlags(tSerialize& payload);

  int32_t IsStorageLow(bool& low);
  int32_t GetStorageUse(float& use);
  int32_t ReceiveVoxaMessage(const uint8_t* data, uint16_t length) { return 0; }
  // Writes every unsaved item held in memory to the store: modes and mode
  // entries, settings slots, waypoints, routes, trails, then the layer flags
  // and the mode list. 0 when all were written; 2 when something found no
  // room (it stays unsaved in memory for the next attempt).
  int32_t SaveAll();

  // Start-up and compaction (StoreLoader.cpp).
  void Start();
  void LoadRecord(int32_t offset, int32_t type);
  // The same for a record already read and checked: record points at its
  // marker byte.
  void LoadRecord(int32_t offset, int32_t type, const uint8_t* record);
  bool IsRecordLive(int32_t newOffset, int32_t type, int32_t oldOffset);
  // A record that could not be placed again: its owner keeps its data in
  // memory, unsaved, so the next save writes it anew.
  void ForgetRecord(int32_t type, int32_t oldOffset);
  void CompactNow(bool keepAlive);

  // Deletes a stored record and wakes the compaction task.
  static void DeleteStoredRecord(int32_t offset);

  void Lock() { Section.Acquire(); }
  void Unlock() { Section.Release(); }

  // Test hook: an empty object, as built.
  void ResetForTest();

  int32_t ModeListRecordOffset = -1;
  tGrowArray<int16_t> WaypointList;
  tRef<tWaypointEntry> Waypoints[kMaxWaypointSlots];
  tGrowArray<tIconEntry> Icons;
  tRef<tRouteEntry> Routes[kMaxRouteSlots];
  tGrowArray<int16_t> RouteList;
  tRef<tTrail> Trails[kMaxTrailSlots];
  tGrowArray<int16_t> TrailList;
  tNodeList<tLayerNode> Layers;
  int32_t LayerFlagsRecordOffset = -1;
  bool LayerFlagsSaved = true;
  int32_t CurrentMode = kNoMode;
  int16_t ModeListCount = 0;
  tRef<tModeTreeMode> Modes[kMaxModes];
  int32_t ModeList[kMaxModes] = {};
  int16_t SettingsObjectCount = 0;
  tRef<tSettingsObject> SettingsObjects[kMaxSettingsObjects];
  int32_t SettingsIdList[kMaxSettingsObjects] = {};
  int32_t MemoryUsed = 0;
  tCriticalSection Section{9000, "ComponentServer"};
  int16_t StartupEraseMask = 0;

private:
  void Clear();
  // Helpers of the user-data files; all called with the lock held.
  tRouteEntry* RouteAt(int32_t slot);
  tTrail* TrailAt(int32_t slot);
  tModeTreeMode* ModeAt(int32_t mode);
  tModeTreeEntry* EntryAt(int32_t mode, int32_t entry);
  int32_t WriteWaypoint(int32_t slot, tWaypointEntry& entry);
  void RemoveWaypoint(int32_t slot);
  void RemoveRoute(int32_t slot);
  void RemoveTrail(int32_t slot);
  void RenumberTrails();
  bool CreateMode(int32_t mode);
  bool CreateModeEntry(int32_t mode, int32_t entry);
  int32_t WriteMode(int32_t mode);
  int32_t SaveUnsavedWaypoints();
  void LoadWaypointRecord(int32_t offset, tSerialize& payload);
  void LoadRouteRecord(int32_t offset, tSerialize& payload);
  void LoadTrailHeaderRecord(int32_t offset, tSerialize& payload);
  void LoadTrailPointsRecord(int32_t offset, tSerialize& payload);
  void LoadModeRecord(int32_t offset, tSerialize& payload);
  void LoadModeEntryRecord(int32_t offset, tSerialize& payload);
  // Where a record of the store belongs in memory: its owner's record
  // offset, saved mark and kind of mark, or null for no owner.
  struct tRecordOwner {
    int32_t* Offset = nullptr;
    bool* Saved = nullptr;
    uint8_t* SavedByte = nullptr;
    bool* Pending = nullptr;
  };
  tRecordOwner OwnerOfRecord(int32_t type, int32_t offset, const uint8_t* record);
};

extern tDataStorage DataStorage;

// Holds the data-storage lock for a scope.
class tDataStorageLock {
public:
  explicit tDataStorageLock(tDataStorage& storage) : storage_(storage) { storage_.Lock(); }
  ~tDataStorageLock() { storage_.Unlock(); }
  tDataStorageLock(const tDataStorageLock&) = delete;
  tDataStorageLock& operator=(const tDataStorageLock&) = delete;

private:
  tDataStorage& storage_;
};
