/*
 * Reads names from the chart libraries, composes address and phone texts from them, and finds the
 * map feature with a given name at a position. Two separate caches spare repeated work: one holds
 * texts by library and name number under its own lock, the other holds found features by position
 * and name under the kernel lock. Where a library view is needed it is taken before either lock.
 * The feature search itself is supplied through SetFeatureByNameSearch; until then only the lookup
 * cache can answer.
 */
#include "search/FeatureNames.h"

#include <atomic>
#include <cmath>

#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "database/da5/NumberReaders.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/CriticalSection.h"
#include "kernel/KernelLock.h"
#include "kernel/MercatorPoint.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "kernel/UpwardHooks.h"
#include "storage/flash/FileRead.h"

namespace {

// ---------------------------------------------------------------------------
// The name cache

constexpr int32_t kNameSlots = 32;

// The name number modulo 32 picks the slot, so numbers 5 and 37 share slot 5 and the later one
// displaces the earlier. The library is compared too, since each library numbers its own names.
struct tNameSlot {
  int32_t NameNumber = -1;
  int16_t Library = 0;
  tString Text;
};

struct tNameCache {
  tCriticalSection Lock{0, "FeatureNames"};
  tNameSlot Slots[kNameSlots];
  std::atomic<int64_t> FileReads{0};
};

tNameCache& NameCache() {
  static tNameCache cache;
  return cache;
}

void DropBlankAfterIHyphen(tString& text) {
  if (text.Length() > 2 && text.CodeAt(0) == 'I' && text.CodeAt(1) == '-' && text.CodeAt(2) == ' ')
    text.Delete(2, 2);
}

// The text as the library's tables give it; empty when the library or the
// entry is not there.
void ReadNameText(const tLibraryReadView& libraries, tString& text, int16_t library, int32_t nameNumber) {
  text.Clear();
  const txDA5Library chart = libraries.At(library);
  if (chart.IsEmpty() || chart->NameTextTablePosition == 0 || nameNumber < 0) return;
  tFileRead stream;
  if (!stream.Open(chart->FileIndex, true)) return;
  stream.Version = chart->AtlasPreambleHeader.Version;
  // The table holds one 4-byte offset per name, so name 3 lies 12 bytes in. The sum is formed in
  // 64 bits so that a large number cannot wrap round and pass the check below.
  const int64_t entry = static_cast<int64_t>(chart->NameTextTablePosition) + 4 * int64_t{nameNumber};
  if (entry + 4 > chart->NameTextBase) return;  // past the offset table
  stream.Seek(static_cast<int32_t>(entry));
  uint32_t offset = 0;
  stream.ReadUInt32(offset);
  const int64_t at = static_cast<int64_t>(chart->NameTextBase) + offset;
  if (at >= stream.FileSize) return;
  stream.Seek(static_cast<int32_t>(at));
  ReadChartString(stream, text);
  DropBlankAfterIHyphen(text);
}

// ---------------------------------------------------------------------------
// The lookup cache of FindFeatureName

constexpr int32_t kLookupEntries = 120;

struct tLookupEntry {
  tResourceID Feature;
  tMercatorPoint Position;
  tString Name;
};

// Guarded by the kernel lock.
struct tLookupCache {
  int32_t Count = 0;
  tLookupEntry Entries[kLookupEntries];
};

tLookupCache& LookupCache() {
  static tLookupCache cache;
  return cache;
}

std::atomic<tFeatureByNameSearch> FeatureByNameSearch{nullptr};
const tUpwardHook FeatureByNameSearchEntry("SetFeatureByNameSearch",
                                           [] { return FeatureByNameSearch.load() != nullptr; });

// Moves entry from to the front, the entries before it one place back.
void MoveToFront(tLookupCache& cache, int32_t from) {
  tLookupEntry found = std::move(cache.Entries[from]);
  for (int32_t i = from; i > 0; --i) cache.Entries[i] = std::move(cache.Entries[i - 1]);
  cache.Entries[0] = std::move(found);
}

bool LookUp(const tMercatorPoint& position, const tString& name, tResourceID& feature) {
  tKernelLockScope lock;
  tLookupCache& cache = LookupCache();
  for (int32_t i = 0; i < cache.Count; ++i) {
    const tLookupEntry& entry = cache.Entries[i];
    if (!entry.Name.Equals(name) || !entry.Position.Equals(position)) continue;
    // The feature is copied out before the move, because entry refers to a slot whose contents
    // change when the entries shift.
    feature = entry.Feature;
    MoveToFront(cache, i);
    return true;
  }
  return false;
}

// Hits and new entries both go to the front, so the last entry is the one unused for longest. A
// full cache overwrites entry 119 and keeps its count; before that the new entry goes behind the
// others and the count grows.
void Remember(const tMercatorPoint& position, const tString& name, const tResourceID& feature) {
  tKernelLockScope lock;
  tLookupCache& cache = LookupCache();
  const int32_t last = cache.Count < kLookupEntries ? cache.Count : kLookupEntries - 1;
  cache.Entries[last] = tLookupEntry{feature, position, name};
  MoveToFront(cache, last);
  if (cache.Count < kLookupEntries) ++cache.Count;
}

int32_t CurrentLanguage() {
  constexpr int32_t kDefaultLanguage = 34;
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  return language == kDefaultLanguage ? 0 : language;
}

void AppendPadded(tString& text, int64_t value, int32_t width) {
  text.AppendIntegerPadded(static_cast<int32_t>(value), width, MakeUnit('0'));
}

}  // namespace

tString& GetCachedFeatureName(tString& text, int16_t library, int32_t nameNumber) {
  tNameCache& cache = NameCache();
  tNameSlot& slot = cache.Slots[static_cast<uint32_t>(nameNumber) % kNameSlots];
  // True with text set when the slot holds the name or there is none to read.
  const auto known = [&] {
    if (slot.NameNumber == nameNumber && slot.Library == library) {
      text = slot.Text;
      return true;
    }
    if (library != -1) return false;
    text.Clear();
    return true;
  };
  {
    // This scope ends before the view is taken, so a hit costs no library access and a miss does
    // not hold the cache's lock while it waits for the libraries.
    tLockScope lock(cache.Lock);
    if (known()) return text;
  }
  // A read needs the libraries, taken before the cache's lock as the lock
  // order has them; another thread may have read the name meanwhile.
  const tLibraryReadView libraries;
  tLockScope lock(cache.Lock);
  if (known()) return text;
  // A name that cannot be read is kept as an empty text, so asking again does not go back to the
  // file until the slot is reused or reset.
  ReadNameText(libraries, slot.Text, library, nameNumber);
  cache.FileReads.fetch_add(1, std::memory_order_relaxed);
  slot.NameNumber = nameNumber;
  slot.Library = library;
  text = slot.Text;
  return text;
}

void ResetFeatureNameCache() {
  tNameCache& cache = NameCache();
  tLockScope lock(cache.Lock);
  for (tNameSlot& slot : cache.Slots) slot.NameNumber = -1;
}

int64_t FeatureNameFileReads() { return NameCache().FileReads.load(std::memory_order_relaxed); }

// The house number selects the form: -2 means phone is really the number of a name to show as the
// phone text, anything lower changes nothing, -1 gives the street without a number, and 0 or more
// appends it. "Main St", 12 and "Springfield" become "Main St 12 Springfield".
void ComposeFeatureName(tDBPointFeature& feature, double phone, int16_t library, int32_t streetName,
                        int32_t houseNumber, int32_t secondName) {
  tString& phoneText = feature.MoreTexts[1];
  tString& addressLine = feature.MoreTexts[2];
  if (houseNumber == -2) {
    GetCachedFeatureName(phoneText, library, static_cast<int32_t>(phone));
    return;
  }
  if (houseNumber < -1) return;
  GetCachedFeatureName(addressLine, library, streetName);
  if (houseNumber >= 0) {
    if (!addressLine.IsEmpty()) addressLine.AppendChar(' ');
    addressLine.AppendNumber(houseNumber);
  }
  tString second;
  GetCachedFeatureName(second, library, secondName);
  if (!second.IsEmpty()) {
    addressLine.AppendChar(' ');
    addressLine.Append(second);
  }
  phoneText.Clear();
  if (phone == 0.0) return;
  // The number is split into groups of 3, 3 and 4 digits, padded with zeros: 8005550123 gives 800,
  // then 800555 modulo 1000 is 555, then 0123, shown as 800-555-0123.
  const int64_t number = static_cast<int64_t>(std::trunc(phone));
  AppendPadded(phoneText, number / 10000000, 3);
  phoneText.AppendChar('-');
  AppendPadded(phoneText, number / 10000 % 1000, 3);
  phoneText.AppendChar('-');
  AppendPadded(phoneText, number % 10000, 4);
}

int32_t FindFeatureName(const tMercatorPoint& position, const tString& name, tResourceID& feature) {
  const int32_t language = CurrentLanguage();
  // The search walks what view slot 0 shows.
  const tLibraryReadView libraries = tLibraryReadView::AfterViewSlot(0);
  if (LookUp(position, name, feature)) return 0;
  // The pointer is loaded once, so the null check and the call use the same search. It runs
  // without the kernel lock, which LookUp and Remember take for themselves. A failed search is not
  // remembered and leaves feature untouched.
  const tFeatureByNameSearch search = FeatureByNameSearch.load();
  tResourceID found;
  if (search == nullptr || !search(position, name, language, found)) return 1;
  Remember(position, name, found);
  feature = found;
  return 0;
}

void EmptyFeatureLookupCache() {
  tKernelLockScope lock;
  tLookupCache& cache = LookupCache();
  for (int32_t i = cache.Count - 1; i >= 0; --i) cache.Entries[i] = tLookupEntry();
  cache.Count = 0;
}

void SetFeatureByNameSearch(tFeatureByNameSearch search) { FeatureByNameSearch.store(search); }
