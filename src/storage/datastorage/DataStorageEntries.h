#pragma once
// The objects that the data-storage object holds in its tables, each through
// a counted handle. Each knows the file offset of its record in the store
// (-1 when it has none).

#include <cstdint>
#include "kernel/ByteBlock.h"
#include "kernel/Ref.h"
#include "kernel/String.h"
#include "storage/datastorage/Containers.h"
#include "storage/datastorage/UserDataRecords.h"

constexpr int32_t kMaxWaypointSlots = 3000;
constexpr int32_t kMaxRouteSlots = 100;
constexpr int32_t kMaxTrailSlots = 100;
constexpr int32_t kMaxTrailSegments = 51;
constexpr int32_t kMaxSegmentPoints = 200;
constexpr int32_t kMaxModes = 15;
constexpr int32_t kMaxModeEntries = 30;
constexpr int32_t kMaxEntryWindows = 30;
constexpr int32_t kMaxSettingsObjects = 200;
constexpr int32_t kMaxSettingsSlots = 36;
constexpr int32_t kNoMode = 1000;

struct tWaypointEntry {
  int16_t ListPosition = 0;
  tWaypointRecord Record;
  int32_t RecordOffset = -1;
  // False while the stored record lags behind the entry (a rewrite that
  // found no room): the next save writes it again.
  bool Saved = true;
};

struct tIconEntry {
  int32_t y = 0;
  int32_t x = 0;
  int32_t Symbol = 0;
  int32_t RecordOffset = -1;
};

struct tRouteEntry {
  int16_t ListPosition = 0;
  tString Name;
  uint8_t Reversed = 0;
  int16_t LegCount = 0;
  int16_t Legs[kMaxRouteLegs] = {};
  uint8_t ShowOnChart = 1;
  uint32_t OptionWord = 0;
  bool Saved = false;
  int32_t RecordOffset = -1;
};

struct tTrailSegment {
  tTrailPoints Points;
  uint8_t Saved = 0;
  int32_t Serial = 0;
  int32_t RecordOffset = -1;
};

struct tTrailHeader {
  tString Name;
  uint16_t StyleWord = 0xFFFF;
  uint8_t StyleByte = 13;
  int16_t PointLimit = 10000;
  uint8_t Flag = 1;
  int32_t NextSerial = 0;
};

// A trail in memory: its header fields and its segments.
struct tTrail : tTrailHeader {
  int16_t Number = 0;
  uint8_t Saved = 0;
  int16_t RemovedPoints = 0;
  int16_t SegmentCount = 0;
  tRef<tTrailSegment> Segments[kMaxTrailSegments];
  int32_t HeaderRecordOffset = -1;
};

struct tSettingsSlot {
  int16_t ByteCount = 0;  // 0: empty
  tByteBlock Bytes;
  int32_t RecordOffset = -1;
  bool Saved = false;
};

struct tSettingsObject {
  int16_t ListPosition = 0;
  int16_t SlotCount = 0;  // one more than the highest slot ever written
  tGrowArray<tSettingsSlot> Slots;
};

// The packed form of the data source a window shows: kept as its 21 stored
// bytes until the data identities read them.
struct tModeTreeWindow {
  int32_t Identifier[2] = {};
  int16_t Position[2] = {};
  int16_t Size[2] = {};
  uint8_t DataIdent[21] = {};
};

struct tModeTreeEntry {
  int16_t ListPosition = -1;
  int16_t FocusedWindow = -1;
  int16_t WindowCount = 0;
  tRef<tModeTreeWindow> Windows[kMaxEntryWindows];
  uint8_t Flags[3] = {};
  tString Name;
  int16_t Value = -1;
  int32_t RecordOffset = -1;
  bool Saved = false;
};

struct tModeTreeMode {
  int16_t ListPosition = -1;
  int32_t CurrentEntry = kNoMode;
  int16_t EntryCount = 0;
  tRef<tModeTreeEntry> Entries[kMaxModeEntries];
  tGrowArray<int32_t> EntryOrder;
  tString Name;
  int16_t Value = -1;
  uint8_t FlagA = 0;
  uint8_t FlagB = 0;
  int32_t RecordOffset = -1;
  // A write the caller asked for that found no room, or a record lost in
  // compaction: the next save writes the mode again.
  bool WritePending = false;
};

// What a layer and a sublayer both hold: the name, its key, and the flags.
struct tLayerFlagsNode {
  tString Name;
  bool Named = false;
  uint32_t Key = 0;
  uint8_t Flags[3] = {1, 1, 0};
};

struct tSublayerNode : tLayerFlagsNode {
  tRef<tSublayerNode> Next;
  tRef<tSublayerNode> Previous;
};

struct tLayerNode : tLayerFlagsNode {
  tNodeList<tSublayerNode> Sublayers;
  tRef<tLayerNode> Next;
  tRef<tLayerNode> Previous;
};
