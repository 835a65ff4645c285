/*
 * Answers place searches from a file of sorted name tables, where a state's entry leads to its
 * cities and a city's entry to its roads. City and road requests turn their context id back into a
 * record attached to an earlier list entry, take the table offset from it, then run a prefix
 * search or an alphabetic window and post the copied list. Both walks find their first entry by
 * bisection and gather into one sorted list without repeated names. A table only points at the
 * index's file, so the index object must outlive every table made from it.
 */
#include "search/StreetIndex.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/da5/NumberReaders.h"
#include "kernel/MailboxTable.h"
#include "kernel/Trace.h"
#include "search/CancelState.h"
#include "search/DataSearchMessages.h"

namespace {

// Bytes per entry in the file; they serve only the test that a whole table fits, so they must
// agree with what the entry readers step over.
constexpr int32_t kStateSize = 44, kCitySize = 16, kRoadSize = 24;
constexpr int32_t kShortUnits = 8;
constexpr int32_t kPlaceReplyWait = 1000;

std::atomic<tStreetIndex::tOpener> IndexOpener{nullptr};

int32_t CompareIndexNames(const tString& a, const tString& b) { return CompareSearchTexts(a, b, true); }

// The name's first k units equal the text's (strict collation).
bool NameBeginsWith(const tString& name, const tString& text) {
  // The length test comes first, so a name shorter than the text never counts as a match.
  const int32_t k = text.Length();
  return name.Length() >= k && name.CompareStrict(text, k) == 0;
}

// A name under the eight-unit rule: the short form, or the full text when
// the short form is exactly eight units and agrees with a key of at least
// eight on them.
tString IndexNameForKey(tStreetTable& table, int32_t n, const tString& key) {
  // Most bisection steps are settled by the short form, which saves a seek and a read. For the key
  // SPRINGFIELD, the short form SPRINGDA already differs within eight units, while SPRINGFI ties
  // and needs the full text to be ordered.
  tString name = table.ShortName(n);
  if (name.Length() == kShortUnits && key.Length() >= kShortUnits &&
      name.CompareStrict(key, kShortUnits) == 0)
    name = table.FullName(n);
  return name;
}

// A cancel after the request was posted (the cities' second test).
bool PlaceSearchCancelledSince(const tSearchCancelMark& mark, uint32_t sequence) {
  // Drawn and the threshold limit this to requests the cancel covers: with a threshold of 7,
  // request 7 stops and request 8 goes on.
  return mark.IsCancelled() && mark.Drawn.load() && sequence <= mark.Threshold.load();
}

tNameListItem MakePlaceItem(tStreetTable& table, int32_t n, const tString& name, bool thirdText) {
  tNameListItem item;
  item.Names.Text1 = name;
  // Roads show their second text while still being sorted and compared by the first; states and
  // cities show the sort name.
  item.Names.Text2 = table.HasDisplay() ? table.DisplayName(n) : name;
  // Roads yield no record, so their items keep the default Feature and cannot serve as a context
  // later.
  tRef<tStreetRecord> record = table.Accept(n);
  if (record) {
    if (record->Level == eStreetLevel::kState) {
      item.Flag1 = uint8_t(record->State.Flags & 1);
      item.Flag2 = uint8_t((record->State.Flags >> 1) & 1);
      if (thirdText) {
        for (const char* c = record->State.Texts[1].Text; *c; ++c)
          item.Names.Text3.AppendUnit(MakeUnit(uint8_t(*c)));
      }
    }
    // The attached record is what StreetRecordOf finds when the next request sends this id as its
    // context.
    tResourceServer::Attach(tRef<tResourceObject>(record), item.Feature);
  }
  return item;
}

// Takes entry n into the list unless its name is there already.
bool TakePlaceEntry(tStreetTable& table, int32_t n, const tString& name, tPlaceNameList& list,
                    bool thirdText) {
  // The whole list is scanned before the item is built, so a repeated name costs no display text
  // read, no record and no resource id.
  for (const tNameListItem& listed : list.Items())
    if (listed.Names.Text1.Equals(name)) return false;
  return list.Insert(MakePlaceItem(table, n, name, thirdText));
}

template <class tReply>
void PostPlaceReply(tMailAddress to, int16_t key, const std::vector<tNameListItem>& items, bool withMore,
                    int32_t limit) {
  tRef<tReply> reply = tRef<tReply>::New(key);
  if (!reply) {
    DebugPrint("DataSearch: no memory for a place reply; dropped");
    return;
  }
  const int32_t n = int32_t(items.size());
  // With no results, or no memory for them, the reply still goes out without entries, so the
  // requester is not left waiting.
  if (n > 0 && AllocateResults(reply->entries, n)) {
    for (int32_t i = 0; i < n; ++i) *ResultAt(reply->entries, i) = items[size_t(i)];
    reply->count = n;
  }
  // Replies without a more field compile too. The searches gather up to limit + 1 names, so with a
  // limit of 5 a sixth name sets more; that sixth entry is sent as well.
  if constexpr (requires { reply->more; }) {
    if (withMore) reply->more = n > limit ? 1 : 0;
  }
  MailboxTable.Send(to, tMessageRef(std::move(reply)), kPlaceReplyWait);
}

// A request's limit L, held where L + 1 cannot overflow.
int32_t PlaceLimitOf(int32_t requested) { return std::clamp(requested, 0, INT32_MAX - 1); }

// The typed-text search over one table: at most L + 1 names.
std::vector<tNameListItem> MatchingPlaces(tStreetTable& table, int32_t limit, const tString& text) {
  // The one name beyond the limit is how PostPlaceReply learns that more exist.
  tPlaceNameList list;
  CollectMatchingNames(table, limit + 1, text, list);
  return list.Items();
}

}  // namespace

// --- Tables ------------------------------------------------------------------

tStreetTable::tStreetTable(tFileRead* file, eStreetLevel level, int64_t base, int32_t entrySize)
    : file_(file), level_(level) {
  // Returning early leaves the count at 0, and every accessor then refuses any index. An offset of
  // -1 from an index that is not open ends here too.
  if (!file || base <= 0 || base + 4 > file->FileSize) return;
  file->Seek(int32_t(base));
  int32_t count = 0;
  file->ReadInt32(count);
  // The whole table must lie inside the file.
  if (count <= 0 || base + 4 + int64_t{entrySize} * count > file->FileSize) return;
  // The base is set at the count word, not at the first entry. The size test above runs in 64
  // bits, so a huge count cannot wrap: three states at offset 100 need 100 + 4 + 132 = 236 bytes.
  base_ = int32_t(base);
  count_ = count;
}

tStreetTable tStreetTable::States(tFileRead& file, int32_t tableOffset) {
  return tStreetTable(&file, eStreetLevel::kState, tableOffset, kStateSize);
}

tStreetTable tStreetTable::Cities(tFileRead& file, const tAddressDetailEntry& state) {
  return tStreetTable(&file, eStreetLevel::kCity, state.TableOffset, kCitySize);
}

tStreetTable tStreetTable::Roads(tFileRead& file, const tAddressSingleEntry& city) {
  return tStreetTable(&file, eStreetLevel::kRoad, city.TableOffset, kRoadSize);
}

tString tStreetTable::ShortOf(const tText8& text) const {
  tString name;
  // The cast to uint8_t keeps characters of 0x80 and above from turning negative where char is
  // signed.
  for (const char* c = text.Text; *c; ++c) name.AppendUnit(MakeUnit(uint8_t(*c)));
  return name;
}

tString tStreetTable::FullOf(const tText8& text, uint32_t offset) {
  // Offset 0 means the entry has no separate full text, so the short form is the whole name and no
  // read is counted.
  if (offset == 0) return ShortOf(text);
  tString name;
  ++fullReads_;
  // The empty name returned here makes the walks pass over the entry instead of ending.
  if (int64_t{offset} >= file_->FileSize) return name;
  file_->Seek(int32_t(offset));
  ReadChartString(*file_, name);
  return name;
}

tString tStreetTable::ShortName(int32_t n) {
  if (n < 0 || n >= count_) return {};
  // Each call reads the entry from the file again, as nothing is cached; callers keep the name
  // when they need it twice.
  switch (level_) {
    case eStreetLevel::kState: {
      tAddressDetailEntry e;
      ReadAddressDetailEntry(*file_, base_, n, e);
      return ShortOf(e.Texts[0]);
    }
    case eStreetLevel::kCity: {
      tAddressSingleEntry e;
      ReadAddressSingleEntry(*file_, base_, n, e);
      return ShortOf(e.Text);
    }
    case eStreetLevel::kRoad: {
      tAddressPairEntry e;
      ReadAddressPairEntry(*file_, base_, n, e);
      return ShortOf(e.FirstText);
    }
  }
  return {};
}

tString tStreetTable::FullName(int32_t n) {
  if (n < 0 || n >= count_) return {};
  switch (level_) {
    case eStreetLevel::kState: {
      tAddressDetailEntry e;
      ReadAddressDetailEntry(*file_, base_, n, e);
      return FullOf(e.Texts[0], e.Offsets[0]);
    }
    case eStreetLevel::kCity: {
      tAddressSingleEntry e;
      ReadAddressSingleEntry(*file_, base_, n, e);
      return FullOf(e.Text, e.Offset);
    }
    case eStreetLevel::kRoad: {
      tAddressPairEntry e;
      ReadAddressPairEntry(*file_, base_, n, e);
      return FullOf(e.FirstText, e.FirstOffset);
    }
  }
  return {};
}

tString tStreetTable::DisplayName(int32_t n) {
  if (level_ != eStreetLevel::kRoad || n < 0 || n >= count_) return {};
  tAddressPairEntry e;
  ReadAddressPairEntry(*file_, base_, n, e);
  return FullOf(e.SecondText, e.SecondOffset);
}

tRef<tStreetRecord> tStreetTable::Accept(int32_t n) {
  // A null result covers roads, an index out of range and a lack of memory alike, so callers test
  // the reference before using it.
  if (level_ == eStreetLevel::kRoad || n < 0 || n >= count_) return {};
  tRef<tStreetRecord> record = tRef<tStreetRecord>::New();
  if (!record) return record;
  record->Level = level_;
  // Only the part that belongs to the level is filled; the other keeps its defaults, which is why
  // Level must be checked before either is read.
  if (level_ == eStreetLevel::kState)
    ReadAddressDetailEntry(*file_, base_, n, record->State);
  else
    ReadAddressSingleEntry(*file_, base_, n, record->City);
  return record;
}

void tStreetIndex::SetOpener(tOpener opener) { IndexOpener.store(opener); }

tStreetIndex::tStreetIndex() {
  int32_t fileId = -1;
  uint32_t offset = 0;
  {
    // The scan replaces the base-map fields under the library lock.
    const tLibraryReadView libraries;
    // Both fields are copied under one hold, so they belong to the same scan; the hold ends before
    // the file is opened.
    fileId = libraries.BaseMap().FileId;
    offset = libraries.BaseMap().DataOffset;
  }
  // The table offset is kept as a signed 32-bit value, so larger offsets are refused before the
  // conversion.
  if (fileId < 0 || offset == 0 || offset > uint32_t(INT32_MAX)) return;
  const tOpener opener = IndexOpener.load();
  open_ = opener ? opener(fileId, file_) : file_.Open(fileId, true);
  // The offset is stored even when the open failed; States() tests open_ and passes -1 in that
  // case.
  tableOffset_ = int32_t(offset);
}

// --- Walks -------------------------------------------------------------------

tNameNeighbours FindNeighboursInNameIndex(const tString& key, tStreetTable& table) {
  const int32_t count = table.Count();
  int32_t lo = -1, hi = count;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) >> 1;
    if (CompareIndexNames(IndexNameForKey(table, mid, key), key) < 0)
      lo = mid;
    else
      hi = mid;
  }
  tNameNeighbours out;
  tString loName = lo >= 0 ? IndexNameForKey(table, lo, key) : tString();
  if (lo >= 0 && CompareIndexNames(loName, key) == 0) {
    out.Before = out.After = lo;
    out.BeforeName = out.AfterName = loName;
    return out;
  }
  tString hiName = hi <= count - 1 ? IndexNameForKey(table, hi, key) : tString();
  // Entry hi is the first one not below the key, so among names that collate equal to it the
  // earliest is reported.
  if (hi <= count - 1 && CompareIndexNames(hiName, key) == 0) {
    out.Before = out.After = hi;
    out.BeforeName = out.AfterName = hiName;
    return out;
  }
  // No exact match: the names handed back may be short forms, since they follow the eight-unit
  // rule for this key.
  out.Before = lo;
  out.BeforeName = loName;
  out.After = hi;
  out.AfterName = hiName;
  return out;
}

bool tPlaceNameList::Insert(tNameListItem item) {
  const tString& name = item.Names.Text1;
  // The first listed name that does not sort below the new one marks the place, which keeps the
  // list ascending whichever way the walk runs.
  auto place = std::find_if(items_.begin(), items_.end(), [&](const tNameListItem& listed) {
    return CompareIndexNames(listed.Names.Text1, name) >= 0;
  });
  if (place != items_.end() && place->Names.Text1.Equals(name)) return false;
  // The name above refers into item, so the move has to come after its last use.
  items_.insert(place, std::move(item));
  return true;
}

void CollectMatchingNames(tStreetTable& table, int32_t limit, const tString& text, tPlaceNameList& list) {
  // The limit counts everything in the list, including names that were there before this call.
  if (limit <= 0 || list.Size() >= limit) return;
  const tNameNeighbours found = FindNeighboursInNameIndex(text, table);
  const int32_t k = text.Length();
  // With LAKE, MACON, MADISON, MIAMI and the text MA, Before is LAKE, which does not match, so the
  // walk starts at MACON and ends at MIAMI. A Before of -1 gives entry 0.
  int32_t start =
      found.Before >= 0 && NameBeginsWith(found.BeforeName, text) ? found.Before : found.Before + 1;
  start = std::max(start, 0);
  for (int32_t i = start; i < table.Count(); ++i) {
    const tString name = table.FullName(i);
    // A name too short to match, or an unreadable one, is skipped rather than taken as the end of
    // the run.
    if (name.Length() < k) continue;
    // The names that begin with the text stand together.
    if (name.CompareStrict(text, k) != 0) break;
    // This matters for an empty text: k is then 0 and the length test lets empty names through.
    if (name.IsEmpty()) continue;
    TakePlaceEntry(table, i, name, list, false);
    if (list.Size() >= limit) break;
  }
}

void WalkNameIndex(bool forward, tStreetTable& table, int32_t limit, const tString& key, tString& lower,
                   tString& upper, tPlaceNameList& list) {
  const int32_t count = table.Count();
  const tNameNeighbours found = FindNeighboursInNameIndex(key, table);
  // A backward walk begins at the exact entry or the last one below the key; a forward walk steps
  // past that entry unless it begins with the key.
  int32_t start = found.Before;
  if (forward && !(found.Before >= 0 && NameBeginsWith(found.BeforeName, key))) start = found.Before + 1;
  tString firstKey = key;
  // Only a backward walk whose key sorts before every entry gets here; it still takes entry 0, and
  // the key is dropped as a bound.
  if (start < 0) {
    start = 0;
    firstKey.Clear();
  }
  const bool thirdText = table.Level() == eStreetLevel::kState;
  int32_t i = start;
  if (forward) {
    for (; i < count; ++i) {
      const tString name = table.FullName(i);
      // An empty bound switches its test off. AlphabeticWindow passes both empty, so its walks end
      // only at the limit or at the table's end.
      if (!lower.IsEmpty() && CompareIndexNames(name, lower) < 0) continue;
      if (!upper.IsEmpty() && CompareIndexNames(name, upper) > 0) break;
      if (name.IsEmpty()) continue;
      TakePlaceEntry(table, i, name, list, thirdText);
      if (list.Size() >= limit) break;
    }
  } else {
    // The test against count covers an empty table, where start was raised to 0 but no entry
    // exists.
    for (; i >= 0 && i < count; --i) {
      const tString name = table.FullName(i);
      if (!upper.IsEmpty() && CompareIndexNames(name, upper) < 0) continue;
      if (!lower.IsEmpty() && CompareIndexNames(name, lower) > 0) break;
      if (name.IsEmpty()) continue;
      TakePlaceEntry(table, i, name, list, thirdText);
      if (list.Size() >= limit) break;
    }
  }
  // On return lower holds the key unless the caller set a bound, and upper names the entry where
  // the walk stopped, or is empty when it ran off the table.
  if (lower.IsEmpty()) lower = firstKey;
  upper = i >= 0 && i < count ? table.FullName(i) : tString();
}

std::vector<tNameListItem> AlphabeticWindow(tStreetTable& table, bool forward, int32_t n, const tString& key,
                                            int32_t limitScale) {
  if (n <= 0) return {};
  // A list never holds more than the index: the limits stay within it.
  const int64_t most = int64_t{table.Count()} + 1;
  const auto limitOf = [&](int64_t wanted) { return int32_t(std::min(wanted, most)); };
  tPlaceNameList list;
  tString lower, upper;
  WalkNameIndex(forward, table, limitOf(int64_t{n} + 1), key, lower, upper, list);
  // Too few names lie in the wanted direction, so the other side of the key is added to the same
  // list. The bounds are cleared because the first walk filled them in, and an entry met by both
  // walks is refused as a repeat.
  if (list.Size() < n) {
    forward = !forward;
    lower.Clear();
    upper.Clear();
    WalkNameIndex(forward, table, limitOf(int64_t{limitScale} * (int64_t{n} + 1)), key, lower, upper, list);
  }
  const int32_t collected = list.Size();
  const int32_t taken = std::min(n, collected);
  // The names nearest the key are at the front after a forward walk and at the back after a
  // backward one. With n = 5, a forward walk that finds 3 turns round and may fill the list to 12;
  // first is then 7, giving those 3 and the 2 before them.
  const int32_t first = forward ? 0 : std::max(collected - n, 0);
  return {list.Items().begin() + first, list.Items().begin() + first + taken};
}

uint32_t LookUpNamedRecord(const tString& name) {
  if (name.IsEmpty()) return 0;
  tStreetIndex index;
  tStreetTable states = index.States();
  const tNameNeighbours found = FindNeighboursInNameIndex(name, states);
  // Before and After are the same only for an exact match, so a near miss returns 0, just as a
  // state without flags does.
  if (found.Before < 0 || found.Before != found.After) return 0;
  tRef<tStreetRecord> record = states.Accept(found.Before);
  return record ? record->State.Flags : 0;
}

tRef<tStreetRecord> StreetRecordOf(const tResourceID& id, eStreetLevel level) {
  tRef<tResourceObject> object;
  tResourceServer::GetObject(object, id);
  // An id may name some other kind of resource, or nothing; the cast gives null for both.
  auto* record = dynamic_cast<tStreetRecord*>(object.Get());
  if (!record || record->Level != level) return {};
  return tRef<tStreetRecord>(record);
}

// --- Requests ----------------------------------------------------------------

void FindMatchingStates(const tMsgDRFindMatchingStates& request) {
  // Unlike the other five requests, this one has no cancel mark and is always carried out.
  const int32_t limit = PlaceLimitOf(request.limit);
  tStreetIndex index;
  tStreetTable states = index.States();
  PostPlaceReply<tMsgDRMatchingStatesFound>(request.replyAddress, request.key,
                                            MatchingPlaces(states, limit, request.text), true, limit);
}

void FindMatchingCities(const tMsgDRFindMatchingCities& request) {
  if (!MatchingCitiesCancelMark.Begin(request.sequenceNumber)) return;
  const int32_t limit = PlaceLimitOf(request.limit);
  const tRef<tStreetRecord> state = StreetRecordOf(request.context, eStreetLevel::kState);
  tStreetIndex index;
  const tLibraryReadView libraries;
  // A second test, since a cancel may arrive while the context is resolved, the file opened or the
  // library hold awaited.
  if (PlaceSearchCancelledSince(MatchingCitiesCancelMark, request.sequenceNumber)) return;
  std::vector<tNameListItem> items;
  // An unknown context, or one of the wrong level, still gets a reply, but without entries.
  if (state) {
    tStreetTable cities = tStreetTable::Cities(index.File(), state->State);
    if (index.IsOpen()) items = MatchingPlaces(cities, limit, request.text);
  }
  PostPlaceReply<tMsgDRMatchingCitiesFound>(request.replyAddress, request.key, items, true, limit);
}

void FindMatchingRoads(const tMsgDRFindMatchingRoads& request) {
  if (!MatchingRoadsCancelMark.Begin(request.sequenceNumber)) return;
  const int32_t limit = PlaceLimitOf(request.limit);
  const tRef<tStreetRecord> city = StreetRecordOf(request.context, eStreetLevel::kCity);
  tStreetIndex index;
  // The index's constructor has released its own hold by now; this one lasts until the request
  // returns, so the library data stays put during the walk.
  const tLibraryReadView libraries;
  std::vector<tNameListItem> items;
  if (city && index.IsOpen()) {
    tStreetTable roads = tStreetTable::Roads(index.File(), city->City);
    items = MatchingPlaces(roads, limit, request.text);
  }
  PostPlaceReply<tMsgDRMatchingRoadsFound>(request.replyAddress, request.key, items, true, limit);
}

void CreateAlphabeticStateList(const tMsgDRCreateAlphabeticStateList& request) {
  if (!AlphabeticStateListCancelMark.Begin(request.sequenceNumber)) return;
  tStreetIndex index;
  tStreetTable states = index.States();
  // The window has exactly the size asked for or less, so the reply makes no use of more or a
  // limit.
  PostPlaceReply<tMsgDRAlphabeticStateListCreated>(
      request.replyAddress, request.key,
      AlphabeticWindow(states, request.forward != 0, request.count, request.keyText, 2), false, 0);
}

void CreateAlphabeticCityList(const tMsgDRCreateAlphabeticCityList& request) {
  if (!AlphabeticCityListCancelMark.Begin(request.sequenceNumber)) return;
  const tRef<tStreetRecord> state = StreetRecordOf(request.context, eStreetLevel::kState);
  if (PlaceSearchCancelledSince(AlphabeticCityListCancelMark, request.sequenceNumber)) return;
  std::vector<tNameListItem> items;
  tStreetIndex index;
  if (state && index.IsOpen()) {
    tStreetTable cities = tStreetTable::Cities(index.File(), state->State);
    items = AlphabeticWindow(cities, request.forward != 0, request.count, request.keyText, 2);
  }
  PostPlaceReply<tMsgDRAlphabeticCityListCreated>(request.replyAddress, request.key, items, false, 0);
}

void CreateAlphabeticRoadList(const tMsgDRCreateAlphabeticRoadList& request) {
  if (!AlphabeticRoadListCancelMark.Begin(request.sequenceNumber)) return;
  const tRef<tStreetRecord> city = StreetRecordOf(request.context, eStreetLevel::kCity);
  std::vector<tNameListItem> items;
  tStreetIndex index;
  if (city && index.IsOpen()) {
    tStreetTable roads = tStreetTable::Roads(index.File(), city->City);
    // With scale 1 the second walk stops once the list holds n + 1 names, counting those the first
    // walk found.
    items = AlphabeticWindow(roads, request.forward != 0, request.count, request.keyText, 1);
  }
  PostPlaceReply<tMsgDRAlphabeticRoadListCreated>(request.replyAddress, request.key, items, false, 0);
}
