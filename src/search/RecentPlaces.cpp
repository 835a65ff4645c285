/*
 * Edits the list of places in memory and moves it to and from its stream form. A change runs as
 * one sequence: construct a tRecentPlacesCycle, read the list, add or remove a place, write it
 * back, and let the cycle go. The list functions take no lock themselves, so that order is up to
 * the caller.
 */
#include "search/RecentPlaces.h"

#include <algorithm>
#include <utility>

#include "kernel/CriticalSection.h"
#include "kernel/Serialize.h"

namespace {

// The stream form of a name holds at most this many UTF-8 bytes.
constexpr int32_t kMaxNameBytes = 1024;
// The settings record that carries the list.
constexpr int32_t kRecordBytes = tPackedOptions::kMaxSize;

// Four bytes ahead of the name, the name's bytes and eight for the position: a 10-byte name takes
// 22. ReadRecentPlaces tests for the same 4 and 8.
int32_t StoredSize(const tRecentPlace& place) {
  const int32_t bytes = std::min(place.Name.ToUtf8().Length(), kMaxNameBytes);
  return 4 + bytes + 8;
}

tCriticalSection& CycleLock() {
  static tCriticalSection lock{0, "RecentPlaces"};
  return lock;
}

}  // namespace

bool tRecentPlaceList::Reserve(int32_t n) { return places_.Reserve(n); }

// An index equal to the count appends. The entry must not refer to an element of this list,
// because growing and shifting move the elements.
void tRecentPlaceList::InsertAt(const tRecentPlace& entry, int32_t index) {
  int32_t& count = places_.Count;
  if (index < 0 || index > count) return;
  // The plus one lets an empty list grow; a full list of 20 asks for 31. The second capacity test
  // is what notices a failed Reserve.
  if (count >= places_.Capacity) Reserve(count + count / 2 + 1);
  if (count >= places_.Capacity) return;
  tRecentPlace* entries = places_.Elements.Get();
  for (int32_t i = count; i > index; --i) entries[i] = std::move(entries[i - 1]);
  entries[index] = entry;
  ++count;
}

void tRecentPlaceList::RemoveAt(int32_t index) {
  int32_t& count = places_.Count;
  if (index < 0 || index >= count) return;
  tRecentPlace* entries = places_.Elements.Get();
  --count;
  for (int32_t i = index; i < count; ++i) entries[i] = std::move(entries[i + 1]);
  // Resets the vacated slot so that it keeps nothing of the entry moved out of it.
  entries[count] = tRecentPlace();
}

void tRecentPlaceList::MoveEntry(int32_t to, int32_t from) {
  const int32_t count = places_.Count;
  if (to == from || to < 0 || from < 0 || to >= count || from >= count) return;
  tRecentPlace* entries = places_.Elements.Get();
  tRecentPlace moved = std::move(entries[from]);
  if (to < from)
    for (int32_t i = from; i > to; --i) entries[i] = std::move(entries[i - 1]);
  else
    for (int32_t i = from; i < to; ++i) entries[i] = std::move(entries[i + 1]);
  entries[to] = std::move(moved);
}

void tRecentPlaceList::ReleaseEntries() { places_.Clear(); }

void WriteRecentPlaces(tSerialize& stream, const tRecentPlaceList& list) {
  int32_t count = std::min(list.Count(), kMaxRecentPlaces);
  int32_t size = 2;
  for (int32_t i = 0; i < count; ++i) {
    size += StoredSize(list.At(i));
    // Lowering count ends the loop and drops this place and the older ones. With names of 1024
    // bytes a place takes 1036, so three make 3110 and a fourth would make 4146, over 4096.
    if (size > kRecordBytes) count = i;
  }
  stream.WriteInt16(int16_t(count));
  for (int32_t i = 0; i < count; ++i) {
    stream.WriteString(list.At(i).Name);
    stream.WritePoint(list.At(i).Position);
  }
}

void ReadRecentPlaces(tSerialize& stream, tRecentPlaceList& list) {
  int16_t stored = 0;
  stream.ReadInt16(stored);
  // A negative stored count passes the clamp, but then nothing is reserved or read and the list
  // stays empty.
  const int32_t count = std::min<int32_t>(stored, kMaxRecentPlaces);
  list.ReleaseEntries();
  if (count > 0) list.Reserve(count + 1);
  for (int32_t i = 0; i < count; ++i) {
    if (stream.BytesLeft() < 4) break;
    tRecentPlace place;
    stream.ReadString(place.Name);
    if (stream.BytesLeft() < 8) break;
    stream.ReadPoint(place.Position);
    if (list.Count() >= list.Capacity()) list.Reserve(i + i / 2 + 2);
    list.InsertAt(place, list.Count());
  }
}

void AddRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position, const tString& name) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const tRecentPlace& entry = list.At(i);
    if (entry.Position.Equals(position) && entry.Name.Equals(name)) {
      // Return at once: after the move, entry refers to a different place.
      list.MoveEntry(0, i);
      return;
    }
  }
  // Dropping the oldest place first keeps the count from passing 20 even for a moment.
  if (list.Count() > kMaxRecentPlaces - 1) list.RemoveAt(list.Count() - 1);
  list.InsertAt(tRecentPlace{name, position}, 0);
}

void RemoveRecentPlace(tRecentPlaceList& list, const tMercatorPoint& position, const tString& name) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const tRecentPlace& entry = list.At(i);
    if (entry.Position.Equals(position) && entry.Name.Equals(name)) {
      list.RemoveAt(i);
      return;
    }
  }
}

// Needs a named variable; a temporary would release the lock at the end of its own statement.
tRecentPlacesCycle::tRecentPlacesCycle() { CycleLock().Enter(); }
tRecentPlacesCycle::~tRecentPlacesCycle() { CycleLock().Leave(); }
