#pragma once
// The two serialised forms of the user data (waypoints, routes, icons,
// trails): the ".usr" file over any stream, and the transfer buffer that
// carries the same data to another unit in one serial frame. Readers merge
// into data storage without duplicating what is stored.
//
// Thread ownership: run on the "DataSearch" task, one request at a time.
// No lock is held across a whole read or write: each data-storage call takes
// the data-storage lock for its own duration, so the trail recorder and the
// pages may change the store between two calls.

#include <cstdint>

#include "kernel/MailAddress.h"

class tSerialize;
struct tUserDataBuffer;

// The result codes of the user-data services (done messages 5/15, 5/20).
enum eUserDataResult : int32_t {
  kUserDataDone = 0,
  kUserDataNotOpened = 1,      // load: the file cannot be opened
  kUserDataDamaged = 2,        // an unsupported version, or data that ends or lies
  kUserDataStorageFailed = 3,  // a data-storage call failed; save: the file cannot be created
  kUserDataNoBuffer = 4,       // the transfer buffer cannot be had, or the data outgrow it
  kUserDataNotWritten = 5,     // a block of the file was refused (a full card)
  kUserDataEndedEarly = 6,     // load: the file ended inside an element; what came before it is kept
};

// Section bits of the flags: the file, the transfer and the requests share them.
enum eUserDataSection : int32_t {
  kSectionWaypoints = 1,
  kSectionRoutes = 2,
  kSectionIcons = 4,
  kSectionTrails = 8,
  kAllSections = 15,
};

inline constexpr int32_t kTransferBufferSize = 393216;
inline constexpr int32_t kDefaultUserDataVersion = 3;
// Trail points go to and from the store 200 at a time.
inline constexpr int32_t kTrailChunkPoints = 200;

// Writes the ".usr" layout of the selected sections (the others count 0).
int32_t WriteUserData(int32_t flags, int32_t version, tSerialize& stream, tMailAddress requester);
// Reads a whole ".usr" file and merges its selected sections: 0, 2 (a
// version other than 2 or 3, or data that runs out or lies about its
// counts) or 3. What was merged before a failure stays.
int32_t ReadUserData(int32_t flags, tSerialize& stream, tMailAddress requester);
// Packs every section into a new 393,216-byte buffer of the request and sets
// its used length and flags (15): 0, or 4 when the buffer cannot be had or
// the data do not fit it (the request then holds no buffer).
int32_t SerialiseUserData(tUserDataBuffer& request, tMailAddress requester);
// Merges a received buffer's selected sections (0, 2 or 3) and releases it.
int32_t DeserialiseUserData(tUserDataBuffer& request, int32_t flags, tMailAddress requester);
