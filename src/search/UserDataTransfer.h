#pragma once
// The helpers the user-data readers and writers call in the data search:
// the tests that keep loaded or received data from duplicating what is
// stored, the packed waypoint of the transfer buffer, and the progress
// notices of a save or a load.
//
// Thread ownership: run on the "DataSearch" task; each data-storage call
// takes the data-storage lock for its own duration only.

#include <cstdint>

#include "kernel/MailAddress.h"

class tWaypointRecord;

// True and the slot of the first stored waypoint, in list order, equal to
// record in every field.
bool FindMatchingWaypoint(const tWaypointRecord& record, int16_t& slot);
// True when another stored route has the same name, leg count and flag and
// equal waypoint records leg by leg (the records are compared, not slots).
bool IsDuplicateRoute(int32_t routeSlot);
// True when another stored trail has the same name, flag, point count and
// point limit, and equal points and connected flags (read 200 at a time).
bool IsDuplicateTrail(int32_t trailSlot);

// Bytes a packed waypoint takes: 30, the name's and the comment's units.
int32_t PackedWaypointSize(const tWaypointRecord& record);
// Writes the packed waypoint (texts one byte per code unit, its low byte)
// into at most room bytes; the bytes written, or 0 when it does not fit.
int32_t PackWaypointForTransfer(uint8_t* destination, int32_t room, const tWaypointRecord& record);
// Reads a packed waypoint from at most available bytes; each text byte
// becomes one code unit. The bytes consumed, or 0 (record unchanged) when
// the bytes end inside it or a length is negative. The depth is not
// carried and is left as it was.
int32_t UnpackWaypointFromTransfer(const uint8_t* source, int32_t available, tWaypointRecord& record);

// The overall percent of item progress within one of several sections.
int16_t SectionProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection);
// Post the save (5/14) or load (5/19) update to the requester.
void PostSaveProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection,
                      tMailAddress requester);
void PostLoadProgress(int32_t sections, int32_t sectionIndex, int32_t percentOfSection,
                      tMailAddress requester);
