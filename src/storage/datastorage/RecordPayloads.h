#pragma once
// The payloads of the store's records, one writer and one reader per type.
// A writer builds its record in the store and commits it: 0 written (the
// offset set), 1 no room (nothing written, the offset unchanged). A reader
// parses a payload from a stream over exactly its bytes and answers false
// when the payload breaks the limits of its type; counts read from a payload
// are bounded before anything is stored.
//
// Called under the data-storage lock; the store lock is held from the
// beginning of a record to its commit.

#include <cstdint>
#include <vector>

#include "kernel/ByteBlock.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorageEntries.h"
#include "storage/datastorage/UserDataRecords.h"

class tSerialize;

constexpr int32_t kMaxShortNameBytes = kMaxWaypointNameBytes;
constexpr int32_t kTrailFullPoint = -32768;
constexpr int32_t kPackedDataIdentSize = 21;

struct tStoredWaypoint {
  int16_t Slot = 0;
  tWaypointRecord Record;
};

struct tStoredRoute {
  int16_t Slot = 0;
  tRouteRecord Route;
};

struct tStoredTrailHeader {
  int16_t Slot = 0;
  tTrailHeader Header;
};

struct tStoredTrailPoints {
  int16_t Slot = 0;
  uint32_t Serial = 0;
  tTrailPoints Points;
};

struct tStoredMode {
  int16_t Mode = 0;
  tString Name;
  int16_t Value = -1;
  bool FlagA = false;
  bool FlagB = false;
};

struct tStoredModeEntry {
  int16_t Mode = 0;
  int16_t Entry = 0;
  tString Name;
  int16_t Value = -1;
  int16_t WindowCount = 0;
  bool Flags[3] = {};
  tModeTreeWindow Windows[kMaxEntryWindows];
};

struct tStoredObject {
  int16_t Id = 0;
  int16_t Slot = 0;
  tByteBlock Bytes;
};

struct tStoredModeListEntry {
  int16_t Entry = 0;
  int16_t FocusedWindow = 0;
};

struct tStoredModeListMode {
  int16_t Mode = 0;
  int16_t EntryCount = 0;
  int16_t CurrentEntry = 0;
  tStoredModeListEntry Entries[kMaxModeEntries];
};

struct tStoredModeList {
  int16_t ModeCount = 0;
  int16_t CurrentMode = 0;
  tStoredModeListMode Modes[kMaxModes];
};

struct tStoredSublayerFlag {
  uint32_t Key = 0;
  uint8_t Flag = 0;
};

struct tStoredLayerFlag {
  uint32_t Key = 0;
  uint8_t Flag = 0;
  std::vector<tStoredSublayerFlag> Sublayers;
};

struct tStoredLayerFlags {
  std::vector<tStoredLayerFlag> Layers;
};

int32_t WriteStoredWaypoint(int32_t slot, const tWaypointRecord& record, int32_t& offset);
int32_t WriteStoredIcon(const tIconRecord& icon, int32_t& offset);
int32_t WriteStoredRoute(int32_t slot, const tRouteEntry& route, int32_t& offset);
int32_t WriteStoredTrailHeader(int32_t slot, const tTrail& trail, int32_t& offset);
int32_t WriteStoredTrailPoints(int32_t slot, const tTrailPoints& points, uint32_t serial, int32_t& offset);
int32_t WriteStoredMode(int32_t mode, const tModeTreeMode& object, int32_t& offset);
int32_t WriteStoredModeEntry(int32_t mode, int32_t entry, const tModeTreeEntry& object, int32_t& offset);
int32_t WriteStoredObject(int32_t id, int32_t slot, const tSettingsSlot& object, int32_t& offset);
int32_t WriteStoredModeList(const tStoredModeList& list, int32_t& offset);
int32_t WriteStoredLayerFlags(const tStoredLayerFlags& flags, int32_t& offset);

bool ReadStoredWaypoint(tSerialize& stream, tStoredWaypoint& out);
bool ReadStoredIcon(tSerialize& stream, tIconRecord& out);
bool ReadStoredRoute(tSerialize& stream, tStoredRoute& out);
bool ReadStoredTrailHeader(tSerialize& stream, tStoredTrailHeader& out);
bool ReadStoredTrailPoints(tSerialize& stream, tStoredTrailPoints& out);
bool ReadStoredMode(tSerialize& stream, tStoredMode& out);
bool ReadStoredModeEntry(tSerialize& stream, tStoredModeEntry& out);
bool ReadStoredObject(tSerialize& stream, tStoredObject& out);
// False from the first listed mode or entry outside its limits on; the
// counts then hold what was read up to there.
bool ReadStoredModeList(tSerialize& stream, tStoredModeList& out);
bool ReadStoredLayerFlags(tSerialize& stream, tStoredLayerFlags& out);

// The payload stream forms themselves, for building store images.
void WriteShortName(tSerialize& stream, const tString& name);
void ReadShortName(tSerialize& stream, tString& name);
void WriteWaypointPayload(tSerialize& stream, int32_t slot, const tWaypointRecord& record);
void WriteTrailPointsPayload(tSerialize& stream, int32_t slot, const tTrailPoints& points, uint32_t serial);
void WriteObjectPayload(tSerialize& stream, int32_t id, int32_t slot, const uint8_t* bytes, int32_t count);
