#pragma once
// The exit index of the DA5 road libraries and the searches over it.
//
// The index lies at the library's data base + the header's exit-index
// offset: a compact highway count N, N 32-bit highway offsets (relative to
// the end of that table, the exit-record base), then the highway records:
// a compact name number (1-based, into the road-name table), a compact exit
// count M and M exit references of 8 bytes (feature-record offset relative
// to the data base, a word not used here, the exit's feature definition).
// Highways are stored in ascending order of their name pairs.
//
// Every count and offset comes from the file: a table that does not fit in
// the file counts as empty, and every highway or exit index a caller hands
// in is tested against the counts read, because a requester's index can be
// stale after a rescan.
//
// Thread ownership: the caller's thread (the DataSearch task for the
// requests, any thread for the queries). Each search opens its own
// tLibraryReadView; the readers are the caller's own.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "database/da5/DA5Library.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RecordReaders.h"
#include "kernel/MercatorPoint.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "search/RoadNameTable.h"
#include "search/SearchRecords.h"
#include "storage/flash/FileRead.h"

// Versions 3 and up, 10 and up once the new format is loaded, and no
// background map while background maps are excluded.
bool ExitLibraryEligible(const tDA5Library& library);

// One highway record.
struct tExitHighway {
  int32_t NameNumber = 0;
  int32_t ExitCount = 0;
  int64_t References = 0;  // the first exit reference
};

// One library's exit index through an open reader, with the library's
// road-name table for the highway names.
class tExitIndex {
public:
  tExitIndex(const txDA5Library& library, int16_t libraryIndex);
  tExitIndex(const tExitIndex&) = delete;
  tExitIndex& operator=(const tExitIndex&) = delete;

  int32_t Highways() const { return highways_; }
  int16_t LibraryIndex() const { return index_; }
  tDA5Library& Library() { return *library_; }
  tRoadNameTable& Names() { return names_; }
  tFileRead& Stream() { return stream_; }

  // False for an index outside 0..Highways()-1 or a record outside the file.
  bool Highway(int32_t h, tExitHighway& highway);
  // The name pair (empty for a highway that cannot be read).
  tTextPairKey NamePair(int32_t h);
  tString FirstName(int32_t h);
  // False for an exit outside the highway's count.
  bool Reference(const tExitHighway& highway, int32_t e, tExitIndexEntry& reference);
  // The exit's attributes: a copy of its definition's prototype with the
  // record read into it. False without a definition or outside the file.
  bool Attributes(const tExitIndexEntry& reference, tPointAttributes& attributes);
  // Reference and attributes of exit e.
  bool ExitAttributes(const tExitHighway& highway, int32_t e, tExitIndexEntry& reference,
                      tPointAttributes& attributes);

  static void FetchNamePair(void* context, int32_t h, tTextPairKey& key);
  static void FetchFirstName(void* context, int32_t h, tString& text);

private:
  txDA5Library library_;
  int16_t index_ = 0;
  tFileRead stream_;
  tRoadNameTable names_;
  int32_t highways_ = 0;
  int64_t table_ = 0;       // the first highway offset
  int64_t recordBase_ = 0;  // the exit-record base
  // The searches fetch the same highways again and again: each name is read
  // once per index.
  std::unordered_map<int32_t, tString> firstNames_;
  std::unordered_map<int32_t, tTextPairKey> namePairs_;
};

// {library, index} of one highway.
struct tExitHighwayEntry {
  int16_t Library = 0;
  int32_t Highway = 0;
};

// A merged alphabetic window: count and array as a message carries them.
struct tTextPairWindow {
  int16_t Count = 0;
  tRef<tTextPairListItem> Items;
};

// The window rules shared by the merged lists: F entries found before the
// centre and E after it, list length L and wanted centre c; L and c come
// back as the list's length and centre. False (nothing to list) for L below
// 1 or c outside 0..L-1.
bool FitAlphabeticWindow(int32_t before, int32_t after, int32_t& length, int32_t& centre);

// The merged window laid out: the entries found before the centre (nearest
// first) in reverse, the centre, then those after it, as many as
// FitAlphabeticWindow allows. 1 (list and count untouched) when nothing is
// listed or the arena has no room.
template <class tItem, class tWindow>
int32_t LayOutAlphabeticWindow(const std::vector<tItem>& before, const tItem& middle,
                               const std::vector<tItem>& after, int32_t length, int32_t centre, tWindow& list,
                               int16_t& count, int16_t& centrePosition) {
  int32_t n = length, c = centre;
  if (!FitAlphabeticWindow(int32_t(before.size()), int32_t(after.size()), n, c)) return 1;
  tRef<tItem> items;
  if (!AllocateResults(items, n)) return 1;
  for (int32_t k = 0; k < c; ++k) *items.At(c - 1 - k) = before[size_t(k)];
  *items.At(c) = middle;
  for (int32_t k = 0; c + 1 + k < n; ++k) *items.At(c + 1 + k) = after[size_t(k)];
  list.Count = int16_t(n);
  list.Items = items;
  count = int16_t(n);
  centrePosition = int16_t(c);
  return 0;
}

// --- Highway lists ------------------------------------------------------------

int32_t CountExitHighways(int32_t& total);
int32_t FindFirstAlphabeticExitHighway(tExitHighwayEntry& entry);
int32_t GetAlphabeticExitHighwayPosition(int32_t library, int32_t highway, int32_t& position);
int32_t StepExitHighwaySearchChar(int32_t forward, tExitHighwayEntry current, int32_t cursor,
                                  tExitHighwayEntry& entry);
// 0 with the window; 1 (nothing built) for a centre that names no highway,
// a length below 1 or a centre position outside 0..length-1.
int32_t BuildAlphabeticExitHighwayList(int32_t library, int32_t highway, int32_t length, int32_t centre,
                                       tTextPairWindow& list, int16_t& count, int16_t& centrePosition);
int32_t FindExitHighwayByName(const tTextPairKey& name, tExitHighwayEntry& entry);

// The road-name table's first entry over every eligible library, and its
// merged window (the exit list's rules over the road-name tables).
int32_t FindFirstAlphabeticRoadName(tRoadNameEntry& entry);
int32_t BuildAlphabeticRoadNameList(int32_t library, int32_t entry, int32_t length, int32_t centre,
                                    tTextPairWindow& list, int16_t& count, int16_t& centrePosition);

// --- Single exits -------------------------------------------------------------

// "Exit" and the exit number, or "Mile" and the mile marker without one,
// from the phrase table the selector picks (0: English).
tString ExitName(const tString& number, int32_t mileMarker, int32_t language);
// The information of one exit and its new map object attached to
// information.Object; false (information empty) when the exit cannot be
// read.
bool GetExitInformation(const tLibraryReadView& libraries, const tExitLocation& exit,
                        tExitInformation& information);
// The highway with exits nearest the position (roads within 240,000 m).
int32_t FindNearestExitHighway(const tMercatorPoint& position, tTextPairKey& highway);
// The exit a map feature of kind 8 stands for; false for another feature.
bool FindExitFromMapFeature(const tResourceID& feature, tExitLocation& exit, tTextPairKey& highway);

// --- Exit lists of one highway -------------------------------------------------

int32_t FindNearestExitOnHighway(const tMercatorPoint& position, bool headingKnown, double heading,
                                 const tTextPairKey& highway, tExitLocation& exit, tString& number,
                                 tString& text, tString& mileMarker, uint8_t& direction);
int32_t ListHighwayExits(const tTextPairKey& highway, tResultList<tThreeTextItem, int32_t>& list);
int32_t BuildHighwayExitWindow(const tExitLocation& exit, int16_t before, int16_t after,
                               tResultList<tThreeTextItem, int32_t>& list, int16_t& centre, int32_t& total);

// The order value of an exit without a definition: it sorts last.
inline constexpr uint32_t kUndefinedExitOrder = 0xFFFFFFFFu;

// The requests: each posts its reply.
void GetAlphabeticExitHighwayList(const tMsgDR_GetAlphabeticExitHighwayList& request);
void GetExitInformation(const tMsgDRGetExitInformation& request);
void GetNearestExitHighway(const tMsgDR_GetNearestExitHighway& request);
void GetFirstAlphabeticExitHighwayIndex(const tMsgDR_GetFirstAlphabeticExitHighwayIndex& request);
void FindExitFromMapFeature(const tMsgDRGetExitFromMapFeature& request);
