#pragma once
// The import of GPX files (waypoints, routes, tracks) and LOC files
// (geocache waypoints) written by other programs into data storage.
// Waypoints are matched against the stored ones as the ".usr" reader does;
// new routes and trails that duplicate stored ones are deleted again.
//
// Thread ownership: run on the "DataSearch" task; one import at a time (a
// second caller waits). Each data-storage call takes the data-storage lock
// for its own duration.

#include <cstdint>

#include "kernel/MailAddress.h"

class tString;
class tWaypointRecord;

// Names longer than this (UTF-8 bytes, with the terminator) are refused.
inline constexpr int32_t kMaxImportNameBytes = 260;

// Imports a file of the card folder by its plain name: 0, 1 (the name is
// refused or the file cannot be opened), 2 (not an XML document, or one that
// could not be read whole: nothing of it is kept), 3 (at least one item was
// not stored; the rest of the file is still imported) or 6 (the file ends
// inside an element, cut short: what it held whole before its end is kept,
// a route or track the end cut through with the points read before it; a
// point, name or number the end cut through is dropped).
int32_t ImportGpxOrLoc(int32_t device, const tString& fileName, tMailAddress requester);
// The same for a file a storage device listed, by its flash file id: the
// file is reached by the bytes the device found, whatever its name's text
// shows (0, 1, 2, 3 or 6 as above).
int32_t ImportListedGpxOrLoc(int32_t fileId, tMailAddress requester);
// The same over bytes in memory, for the tests and the fuzz target.
int32_t ImportGpxOrLocBuffer(const void* data, int32_t size, tMailAddress requester);

// Sets the record's symbol from a type text unless no icon name is in it.
void ApplyIconFromTypeText(const tString& text, tWaypointRecord& record);
// Text after "<![CDATA[" up to the first ']'; other text unchanged. Works in
// place on a terminated text and answers its start.
char* StripCdata(char* text);
// Expands the five named entities and numeric character references in place
// (the result is never longer); unknown ones are kept as written.
void ExpandXmlEntities(char* text);
