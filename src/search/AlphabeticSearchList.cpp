/*
 * Merges the name-sorted search tables of the loaded libraries into one list without copying or
 * sorting them. One cursor per qualifying table is placed at the key; each step then picks the
 * nearest name among the cursors, takes the entries equal to it as one item and moves on only the
 * cursors that gave some. Request 88 steps both ways around the key and posts one reply, while a
 * scroll steps one way from the edge of an existing window. The cursors must be opened before they
 * are stepped, the backward set with -1 and the forward set with +1.
 */
#include "search/AlphabeticSearchList.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "kernel/MailboxTable.h"
#include "kernel/Trace.h"
#include "search/CancelState.h"
#include "search/DataSearchMessages.h"
#include "search/NearestTables.h"
#include "search/SearchEntries.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kAlphaReplyWait = 1000;
// Tolerance on each axis in map units: a difference of 2 still counts as the same place, 3 does
// not.
constexpr int32_t kAlphaSamePlace = 2;
// A run of one name this long is crossed by probes.
constexpr int32_t kRunBeforeSkip = 3;

// Relaxed order is enough, as no other data is published through this counter.
std::atomic<int64_t> EntryReads{0};

bool AlphaAccents() { return DA5Version10Loaded.load() != 0; }

tString NameAt(const tNameCursor& cursor, int32_t index) {
  EntryReads.fetch_add(1, std::memory_order_relaxed);
  tString name;
  ReadFeatureNameFromLibrary({cursor.Library, cursor.Format, cursor.Walk, index}, name);
  return name;
}

// The last index of the run of name that contains index, found by probes
// that double their reach and then halve the interval.
int32_t EndOfRun(const tNameCursor& cursor, int32_t index, int32_t direction, const tString& name) {
  // The table's edge in the walking direction. An equal name there ends the search, as no
  // differing entry lies beyond it to bound the halving.
  const int32_t last = direction > 0 ? cursor.Count - 1 : 0;
  int32_t equal = index;  // known equal
  int32_t reach = 2;
  int32_t differs = -1;
  while (true) {
    // Added in 64 bits so that a far reach cannot overflow before the clamp brings the probe back
    // onto the table.
    int64_t probe = int64_t{index} + int64_t{reach} * direction;
    probe = std::clamp<int64_t>(probe, 0, cursor.Count - 1);
    if (NameAt(cursor, int32_t(probe)).Equals(name)) {
      equal = int32_t(probe);
      if (probe == last) return equal;
      reach *= 2;
    } else {
      differs = int32_t(probe);
      break;
    }
  }
  // The run's end lies between equal and differs. With index 10, direction +1 and a run up to 17
  // in a table of 100, the probes 12 and 14 match and 18 differs; the halving then tries 16 and 17
  // and returns 17.
  while (std::abs(differs - equal) > 1) {
    // The division truncates towards equal, and with a gap above 1 mid falls strictly between the
    // two, so the loop ends in both directions.
    const int32_t mid = equal + (differs - equal) / 2;
    if (NameAt(cursor, mid).Equals(name))
      equal = mid;
    else
      differs = mid;
  }
  return equal;
}

// The item one merge step builds. The position of Best is read from the database only once a
// second entry has to be compared with it; an unset BestFeature marks it as not yet read.
struct tMerge {
  bool Any = false;
  tString Name;
  int32_t Merged = 0;
  bool Together = true;
  tSearchEntryRef Best;
  tResourceID BestFeature;
  tMercatorPoint BestPosition;

  void Start(const tString& name, const tSearchEntryRef& entry) {
    Any = true;
    Name = name;
    Merged = 1;
    Together = true;
    Best = entry;
    // Without this reset BestPlace would go on returning the position of the name just replaced.
    BestFeature = tResourceID();
  }
  const tMercatorPoint& BestPlace() {
    if (!BestFeature.IsSet()) {
      BestFeature = MakeSearchEntryFeatureID(Best);
      tMapFeatureInfo info;
      GetDatabase().GetFeatureInfo(BestFeature, info);
      BestPosition = info.Position;
    }
    return BestPosition;
  }
  void CheckPlace(const tSearchEntryRef& entry) {
    // One entry elsewhere settles the answer, so further database reads are saved.
    if (!Together) return;
    tMapFeatureInfo info;
    GetDatabase().GetFeatureInfo(MakeSearchEntryFeatureID(entry), info);
    const tMercatorPoint& best = BestPlace();
    if (std::abs(int64_t{info.Position.y} - best.y) > kAlphaSamePlace ||
        std::abs(int64_t{info.Position.x} - best.x) > kAlphaSamePlace)
      Together = false;
  }
};

bool Exhausted(const tNameCursor& cursor, int32_t direction) {
  return direction > 0 ? cursor.Position > cursor.Count - 1 : cursor.Position < 0;
}

void AppendItem(tMerge& merge, std::vector<tAlphaSearchItem>& out) {
  tAlphaSearchItem item;
  item.Name = merge.Name;
  merge.Best.To(item.Entry);
  // An item made of a single entry never went through BestPlace, so its feature ID is still unset
  // here.
  if (!merge.BestFeature.IsSet()) merge.BestFeature = MakeSearchEntryFeatureID(merge.Best);
  item.Feature = merge.BestFeature;
  tMapFeatureInfo info;
  GetDatabase().GetFeatureInfo(item.Feature, info);
  item.SourceWord = info.Id;
  item.KindCode = info.Category;
  item.IconIndex = info.Symbol;
  item.Merged = merge.Merged;
  item.Together = merge.Together ? 1 : 0;
  out.push_back(item);
}

bool AlphabeticCancelled(bool stale) { return stale || AlphabeticSearchListCancelMark.IsCancelled(); }

void PostList(const tMailAddress& to, tRef<tMsgDRAlphabeticSearchListAlpha> reply) {
  if (!reply) {
    DebugPrint("DataSearch: no memory for a reply; dropped");
    return;
  }
  MailboxTable.Send(to, tMessageRef(std::move(reply)), kAlphaReplyWait);
}

}  // namespace

int64_t AlphabeticEntryReads() { return EntryReads.load(std::memory_order_relaxed); }

bool OpenAlphabeticCursors(bool cancelCheck, int32_t listIndex, const tString& key, const tString& category,
                           const tString& subcategory, bool subcategoryFlag, tNameCursors& backward,
                           tNameCursors& forward) {
  // The view ends with this function, so the cursors carry the library's index and no pointer into
  // it.
  const tLibraryReadView libraries;
  for (int32_t l = 0; l < libraries.Count(); ++l) {
    tDA5Library* library = SearchLibraryAt(libraries, l);
    if (!library || SearchLibraryPassedOver(*library)) continue;
    tFileRead stream;
    if (!OpenSearchLibrary(*library, stream)) continue;
    for (int32_t t = 0; t < library->SearchTables.Count; ++t) {
      const tSearchTableEntry& table = library->SearchTables.Elements[t];
      if (!SearchTableQualifies(*library, table, listIndex, category, subcategory, subcategoryFlag)) continue;
      tNameCursor cursor;
      cursor.Library = int16_t(l);
      cursor.Format = table.NameIndex.RecordKind;
      cursor.Walk = SearchTableWalkOffset(*library, table);
      // EndRecord is exclusive: records 100 to 140 give a Count of 40 and cursor indexes 0 to 39.
      cursor.Count = table.EndRecord - table.FirstRecord;
      tEntryNameFetch fetch{cursor.Library, &stream, cursor.Format, cursor.Walk};
      const int32_t after = LowerNameBound(fetch, cursor.Count, key, false);
      // For the names A, C, C, F and the key C, after is 1: backward starts at 0 and forward at 1.
      // A key before all names gives backward -1, a key past all of them gives forward Count; the
      // first step drops such a cursor.
      cursor.Position = after - 1;
      backward.push_back(cursor);
      cursor.Position = after;
      forward.push_back(cursor);
      if (cancelCheck && AlphabeticSearchListCancelMark.IsCancelled()) return false;
    }
  }
  return true;
}

// Visits the cursors in turn, each walking on while its names equal the nearest one so far.
// Positions stay put until the winner is known; until then Steps alone records what a cursor would
// take.
bool StepAlphabeticCursors(int32_t d, tNameCursors& cursors, std::vector<tAlphaSearchItem>& out) {
  tMerge merge;
  const bool accents = AlphaAccents();
  for (size_t c = 0; c < cursors.size();) {
    tNameCursor& cursor = cursors[c];
    cursor.Steps = 0;
    if (Exhausted(cursor, d)) {
      // The next cursor slides into place c, so c must not advance here.
      cursors.erase(cursors.begin() + ptrdiff_t(c));
      continue;
    }
    int32_t run = 0;
    while (true) {
      const int32_t index = cursor.Position + cursor.Steps * d;
      if (index < 0 || index > cursor.Count - 1) break;
      tString name;
      // A cursor whose name lost an earlier step still holds it, which saves reading the same
      // entry again.
      if (cursor.Steps == 0 && !cursor.Cached.IsEmpty()) {
        name = cursor.Cached;
      } else {
        name = NameAt(cursor, index);
        if (cursor.Steps == 0) cursor.Cached = name;
      }
      const tSearchEntryRef entry{cursor.Library, cursor.Format, cursor.Walk, index};
      const int32_t order = merge.Any ? CompareSearchTexts(name, merge.Name, accents) : 0;
      // Multiplying by d turns the order round for the backward walk: there a name that sorts
      // later is the nearer one.
      if (!merge.Any || order * d < 0) {
        merge.Start(name, entry);
        // The steps counted so far belong to a name farther away. Since no position has moved,
        // those entries are offered again in a later step.
        for (tNameCursor& other : cursors) other.Steps = 0;
        cursor.Steps = 1;
        run = 1;
      } else if (order == 0) {
        ++merge.Merged;
        ++cursor.Steps;
        ++run;
        merge.CheckPlace(entry);
        // Equals is asked besides order 0 because the probes of EndOfRun compare with Equals. In a
        // run of 100 from index 0 going forward, the third entry (index 2) starts the probes: end
        // is 99, more is 97, and Merged and Steps both reach 100.
        if (run >= kRunBeforeSkip && index >= 2 && index < cursor.Count - 2 && name.Equals(merge.Name)) {
          const int32_t end = EndOfRun(cursor, index, d, name);
          const int32_t more = std::abs(end - index);
          merge.Merged += more;
          cursor.Steps += more;
        }
      } else {
        break;
      }
    }
    ++c;
  }
  // Nothing was merged only when no cursor had an entry left.
  if (merge.Merged == 0) return false;
  AppendItem(merge, out);
  for (tNameCursor& cursor : cursors)
    if (cursor.Steps > 0) {
      // The cached name belongs to the position being left; keeping it would offer the same name
      // again.
      cursor.Cached.Clear();
      cursor.Position += d * cursor.Steps;
    }
  return true;
}

void GetAlphabeticSearchListAlpha(const tMsgDRGetAlphabeticSearchListAlpha& request) {
  // Begin clears the flag of an earlier cancel, so it must run before the first cancel check. A
  // stale request still gets its reply, marked cancelled.
  const bool stale = !AlphabeticSearchListCancelMark.Begin(request.sequenceNumber);
  tRef<tMsgDRAlphabeticSearchListAlpha> reply = tRef<tMsgDRAlphabeticSearchListAlpha>::New();
  if (!reply) return PostList(request.replyAddress, std::move(reply));
  // Set in advance so that each early return below reports a cancel; only the finished list resets
  // it.
  reply->cancelled = 1;
  const int32_t n = request.length;
  // More names before the key than the list holds would overrun it.
  const int32_t m = std::min<int32_t>(request.before, std::max(n - 1, 0));
  tNameCursors backward, forward;
  if (stale || !OpenAlphabeticCursors(true, request.listIndex, request.keyText, request.category,
                                      request.subcategory, request.subcategoryFlag != 0, backward, forward))
    return PostList(request.replyAddress, std::move(reply));
  std::vector<tAlphaSearchItem> before, after;
  // One step more than the list holds, so that one name can be dropped on either side once the
  // selection is known. With n 10 and 3 names before, 4 steps go backward and 7 forward.
  int32_t budget = n + 1;
  for (int32_t i = 0; i <= m && budget > 0; ++i) {
    --budget;
    const bool got = StepAlphabeticCursors(-1, backward, before);
    if (AlphabeticCancelled(stale)) return PostList(request.replyAddress, std::move(reply));
    if (!got) break;
  }
  while (budget > 0) {
    // A step costs budget even when it finds nothing, so the loop also ends when both directions
    // are exhausted.
    --budget;
    const bool got = StepAlphabeticCursors(+1, forward, after);
    if (AlphabeticCancelled(stale)) return PostList(request.replyAddress, std::move(reply));
    if (got) continue;
    while (budget > 0) {
      --budget;
      const bool more = StepAlphabeticCursors(-1, backward, before);
      if (AlphabeticCancelled(stale)) return PostList(request.replyAddress, std::move(reply));
      if (!more) break;
    }
  }
  const tString& key = request.keyText;
  const int32_t f = after.empty() ? 0 : key.CommonPrefixLength(after.front().Name);
  const int32_t b = before.empty() ? 0 : key.CommonPrefixLength(before.front().Name);
  int32_t selected;
  // The neighbour sharing the longer prefix with the key is selected, the earlier one on a tie.
  // For the key MAR, MARINA (3) wins over MAPLE (2).
  if (f > b) {
    // Drops the earlier name farthest from the key. In the example of 4 and 7 names, selected is 3
    // in both cases.
    if (n < int32_t(after.size() + before.size()) && !before.empty()) before.pop_back();
    selected = int32_t(before.size());
  } else {
    selected = int32_t(before.size()) - 1;
  }
  const int32_t length = std::min<int32_t>(n, int32_t(after.size() + before.size()));
  // Without earlier names the tie branch gives -1, which becomes 0 here.
  selected = std::clamp(selected, 0, std::max(length - 1, 0));
  // The earlier names were collected nearest first, so they are reversed into name order.
  std::vector<tAlphaSearchItem> items(before.rbegin(), before.rend());
  for (const tAlphaSearchItem& item : after) items.push_back(item);
  items.resize(size_t(std::max(length, 0)));
  if (!items.empty() && !AllocateResults(reply->entries, int32_t(items.size()))) {
    DebugPrint("DataSearch: no memory for an alphabetic list; sent empty");
    items.clear();
  }
  for (size_t i = 0; i < items.size(); ++i) *ResultAt(reply->entries, int32_t(i)) = items[i];
  reply->cancelled = 0;
  reply->count = reply->countAgain = int16_t(items.size());
  reply->selected = int16_t(items.empty() ? 0 : selected);
  PostList(request.replyAddress, std::move(reply));
}

int32_t ScrollAlphabeticSearchList(int32_t listIndex, const tString& category, const tString& subcategory,
                                   bool subcategoryFlag, int16_t count, const tRef<tAlphaSearchItem>& current,
                                   int16_t shift, int16_t& outCount, tRef<tAlphaSearchItem>& out,
                                   int16_t& moved) {
  moved = 0;
  outCount = 0;
  if (count <= 0 || !current) {
    out = tRef<tAlphaSearchItem>();
    return 0;
  }
  const int32_t n = count;
  // A window moves by at most its own length: further names would not fit.
  const int32_t wanted = std::min<int32_t>(std::abs(int32_t(shift)), n);
  // The window's edge on the side it moves to. A shift of 0 takes the first branch with nothing
  // wanted and copies the window unchanged.
  const tString key = shift >= 0 ? ResultAt(current, n - 1)->Name : ResultAt(current, 0)->Name;
  tNameCursors backward, forward;
  OpenAlphabeticCursors(false, listIndex, key, category, subcategory, subcategoryFlag, backward, forward);
  std::vector<tAlphaSearchItem> taken;
  if (shift >= 0) {
    std::vector<tAlphaSearchItem> own;
    // The forward cursors open at the key itself, which is the window's last name, so that item is
    // taken and thrown away. The backward cursors already start before the key.
    StepAlphabeticCursors(+1, forward, own);
    while (int32_t(taken.size()) < wanted && StepAlphabeticCursors(+1, forward, taken)) {}
  } else {
    while (int32_t(taken.size()) < wanted && StepAlphabeticCursors(-1, backward, taken)) {}
  }
  const int32_t k = int32_t(taken.size());
  tRef<tAlphaSearchItem> fresh;
  // On failure out stays as the caller passed it, with outCount and moved 0.
  if (!AllocateResults(fresh, n)) return 0;
  if (shift >= 0) {
    // With n 5 and k 2, places 0 to 2 take the old items 2 to 4, and places 3 and 4 the new names.
    for (int32_t i = 0; i < n - k; ++i) *ResultAt(fresh, i) = *ResultAt(current, i + k);
    for (int32_t i = 0; i < k; ++i) *ResultAt(fresh, n - k + i) = taken[size_t(i)];
    moved = int16_t(k);
  } else {
    for (int32_t i = n - 1; i >= k; --i) *ResultAt(fresh, i) = *ResultAt(current, i - k);
    // The names were taken nearest first, so the first one goes directly before the old first
    // item: with k 2 to place 1, the second to place 0.
    for (int32_t i = 0; i < k; ++i) *ResultAt(fresh, k - 1 - i) = taken[size_t(i)];
    moved = int16_t(-k);
  }
  out = fresh;
  outCount = int16_t(n);
  return 0;
}
