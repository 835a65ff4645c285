/*
 * Orders the search keys and finds where a key falls in a sorted list read one entry at a time.
 * Keys are compared text by text, the first difference deciding, and the binary search relies on
 * that order: the list must be sorted as the key's Compare sorts it, under the same accents
 * setting. The alias table and the record-size lookup share no state with this.
 */
#include "search/SearchRecords.h"

#include <algorithm>

#include "database/da5/DA5Library.h"

// The longer length is passed so that the tail counts too: with the shorter one "Port" and
// "Portland" would compare equal.
int32_t CompareSearchTexts(const tString& a, const tString& b, bool accents) {
  return a.Compare(b, std::max(a.Length(), b.Length()), accents);
}

int32_t CompareNameTexts(const tString& a, const tString& b, bool accents, int32_t length) {
  return a.Compare(b, length, accents);
}

bool tNameKey::Equals(const tNameKey& other) const {
  return Text1.Equals(other.Text1) && Text2.Equals(other.Text2) && Text3.Equals(other.Text3) &&
         Text4.Equals(other.Text4);
}

int32_t tNameKey::Compare(const tNameKey& other, bool accents) const {
  if (const int32_t r = CompareSearchTexts(Text1, other.Text1, accents)) return r;
  if (const int32_t r = CompareSearchTexts(Text4, other.Text4, accents)) return r;
  return CompareSearchTexts(Text3, other.Text3, accents);
}

// Not an order to sort by, since matches do not carry over: a Text4 of "A" matches an empty one
// and that matches "B", yet "A" and "B" differ.
int32_t tNameKey::CompareFilled(const tNameKey& other, bool accents) const {
  const tString* mine[] = {&Text1, &Text4, &Text3};
  const tString* theirs[] = {&other.Text1, &other.Text4, &other.Text3};
  for (int i = 0; i < 3; ++i) {
    if (mine[i]->IsEmpty() || theirs[i]->IsEmpty()) continue;
    if (const int32_t r = CompareSearchTexts(*mine[i], *theirs[i], accents)) return r;
  }
  return 0;
}

bool tTextPairKey::Equals(const tTextPairKey& other) const {
  return Text1.Equals(other.Text1) && Text2.Equals(other.Text2) && Number1 == other.Number1 &&
         Number2 == other.Number2;
}

int32_t tTextPairKey::Compare(const tTextPairKey& other, bool accents) const {
  if (const int32_t r = CompareSearchTexts(Text1, other.Text1, accents)) return r;
  if (const int32_t r = CompareSearchTexts(Text2, other.Text2, accents)) return r;
  if (Number1 != other.Number1) return Number1 < other.Number1 ? -1 : 1;
  if (Number2 != other.Number2) return Number2 < other.Number2 ? -1 : 1;
  return 0;
}

namespace {

// The binary search both key kinds share; the records are read through
// fetch, so at most log2(n) + 2 of them are read.
template <class tKey>
void FindNeighbours(const tKey& key, int32_t n, bool wrap, void* context, tNeighbourFetch<tKey> fetch,
                    bool accents, int32_t& beforeIndex, tKey& before, int32_t& afterIndex, tKey& after) {
  // Entries up to lo sort before the key, those from hi on do not; -1 and n stand for the ends and
  // are not fetched. With n = 5 and the key at 3, mid 2 moves lo to 2, mid 3 moves hi to 3 and the
  // loop ends.
  int32_t lo = -1;
  int32_t hi = n;
  tKey entry;
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) >> 1;
    // Cleared so that a text the fetch leaves alone does not carry over from the entry read
    // before.
    entry = tKey();
    fetch(context, mid, entry);
    if (entry.Compare(key, accents) < 0)
      lo = mid;
    else
      hi = mid;
  }
  // For n = 0 this leaves lo at -1 and hi at 0, both outside the list, so nothing is fetched.
  if (wrap) {
    if (lo == -1) lo = n - 1;
    if (hi == n) hi = 0;
  }
  tKey low;
  if (lo >= 0) {
    fetch(context, lo, low);
    // Without wrap lo sorts strictly before the key; it can match only once moved to the last
    // entry, as in a list of one that holds the key.
    if (low.Compare(key, accents) == 0) {
      beforeIndex = afterIndex = lo;
      before = after = low;
      return;
    }
  }
  tKey high;
  if (hi >= 0 && hi <= n - 1) {
    fetch(context, hi, high);
    if (high.Compare(key, accents) == 0) {
      beforeIndex = afterIndex = hi;
      before = after = high;
      return;
    }
  }
  beforeIndex = lo;
  before = lo >= 0 && lo < n ? low : tKey();
  afterIndex = hi;
  after = hi >= 0 && hi < n ? high : tKey();
}

}  // namespace

void FindNeighboursByNameKey(const tNameKey& key, int32_t n, bool wrap, void* context,
                             tNeighbourFetch<tNameKey> fetch, bool accents, int32_t& beforeIndex,
                             tNameKey& before, int32_t& afterIndex, tNameKey& after) {
  FindNeighbours(key, n, wrap, context, fetch, accents, beforeIndex, before, afterIndex, after);
}

void FindNeighboursByTextPair(const tTextPairKey& key, int32_t n, bool wrap, void* context,
                              tNeighbourFetch<tTextPairKey> fetch, bool accents, int32_t& beforeIndex,
                              tTextPairKey& before, int32_t& afterIndex, tTextPairKey& after) {
  FindNeighbours(key, n, wrap, context, fetch, accents, beforeIndex, before, afterIndex, after);
}

namespace {
tNameAliasTable& AliasTable() {
  static tNameAliasTable table;
  return table;
}
}  // namespace

const tNameAliasTable& NameAliasTable() { return AliasTable(); }

void SetNameAliasTable(const tNameAliasTable& table) { AliasTable() = table; }

int32_t LibraryRecordSize(int32_t flags, tRef<tDA5Library> library) {
  constexpr int32_t kReferenceKindBits = 0x3F;
  if ((flags & kReferenceKindBits) != 0 || !library) return 0;
  return library->NamedIndexEntrySize;
}
