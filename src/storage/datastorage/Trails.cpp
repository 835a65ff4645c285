// The trail store: 100 numbered slots, each trail a header (name, style,
// point limit, flag) and up to 51 segments of at most 200 points. Each
// segment is one record, so that appending rewrites only the last segment and
// the oldest points leave the store a whole segment at a time.
//
// Every operation runs on the caller's thread under the data-storage lock.

#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/RecordPayloads.h"
#include "storage/store/Persistant.h"

namespace {

// What a trail adds to MemoryUsed by itself; its name length and kTrailSegmentCharge per segment
// come on top, and RemoveTrail has to give back the same sum.
constexpr int32_t kTrailCharge = 472;
constexpr int32_t kTrailNamePhrase = 1500;

// Counts the points held in memory, including the RemovedPoints at the front of the first segment
// that callers no longer see.
int32_t TotalPoints(const tTrail& trail) {
  int32_t total = 0;
  for (int32_t i = 0; i < trail.SegmentCount; ++i) total += trail.Segments[i]->Points.GetCount();
  return total;
}

// Writes a segment and deletes the record it replaces.
bool WriteSegment(int32_t slot, tTrailSegment& segment) {
  const int32_t previous = segment.RecordOffset;
  int32_t offset = previous;
  if (WriteStoredTrailPoints(slot, segment.Points, static_cast<uint32_t>(segment.Serial), offset) != 0)
    return false;
  // Reached only after the new record is written, so a failed write leaves the segment with its
  // earlier record and its unsaved mark.
  segment.RecordOffset = offset;
  segment.Saved = 1;
  tDataStorage::DeleteStoredRecord(previous);
  return true;
}

// The name with its default word swapped: "<from> <digits>" becomes
// "<to> <digits>"; any other name comes back as it is.
tString SwapDefaultWord(const tString& name, const tString& from, const tString& to) {
  const int32_t l = from.Length();
  // At least one digit must follow the space: with "Trail" (l = 5) the name "Trail " has length 6
  // and is refused, while "Trail 3" has 7 and goes on to the digit check.
  if (from.IsEmpty() || to.IsEmpty() || name.Length() <= l + 1 || name.CommonPrefixLength(from) < l ||
      name.CodeAt(l) != ' ')
    return name;
  for (int32_t i = l + 1; i < name.Length(); ++i)
    if (name.CodeAt(i) < '0' || name.CodeAt(i) > '9') return name;
  // Both ends of SubString are included; starting at l keeps the space, so "Trail 3" gives the
  // other word followed by " 3".
  return to + name.SubString(l, name.Length() - 1);
}

// Default names ("Trail 3") are kept in English: the first trail is named at
// the first start, before any language is chosen, and a kept name follows
// the language the unit speaks when it is shown. A name that reads as the
// current language's default is taken as unchanged too; any other name is
// the user's and stays as typed. The words are fetched before the store's
// lock is taken, as the phrase table has a lock of its own.
struct tTrailWords {
  tString English{GetPhrase(kTrailNamePhrase, 0)};
  tString Current{GetPhrase(kTrailNamePhrase, 1)};
  tString Stored(const tString& shown) const { return SwapDefaultWord(shown, Current, English); }
  tString Shown(const tString& stored) const { return SwapDefaultWord(stored, English, Current); }
};

}  // namespace

tTrail* tDataStorage::TrailAt(int32_t slot) {
  // The unsigned cast turns a negative slot into a huge number, so one comparison refuses both
  // ends. The pointer holds only while the data-storage lock is kept, as removing the trail clears
  // it.
  return static_cast<uint32_t>(slot) < kMaxTrailSlots ? Trails[slot].Get() : nullptr;
}

// Number is a trail's position in TrailList. It has to be refreshed after each insertion or
// removal, because RemoveTrail uses it to find the list entry.
void tDataStorage::RenumberTrails() {
  for (int32_t i = 0; i < TrailList.GetCount(); ++i) Trails[TrailList[i]]->Number = static_cast<int16_t>(i);
}

int32_t tDataStorage::GetNextTrailName(int32_t selector, tString& name) {
  name = tString("Error");
  const tString phrase(GetPhrase(kTrailNamePhrase, selector));
  const tTrailWords words;
  tDataStorageLock lock(*this);
  const int32_t n = TrailList.GetCount();
  const int32_t l = phrase.Length();
  // One bit for each number from 1 to n is enough: a name with a higher number, or a name of the
  // user's own, leaves a smaller number free.
  tBitSet used(n);
  for (int32_t position = 0; position < n; ++position) {
    const tString& stored = Trails[TrailList[position]]->Name;
    // Stored names are in English, so they are compared as shown when the phrase asked for is not
    // the English one.
    const tString text = selector != 0 ? words.Shown(stored) : stored;
    if (text.Length() <= l || text.CommonPrefixLength(phrase) < l || text.CodeAt(l) != ' ') continue;
    const int32_t v = text.SubString(l + 1, text.Length() - 1).ParseInteger();
    if (v >= 1 && v <= n) used.Set(v - 1);
  }
  name = phrase;
  name.AppendChar(' ');
  // The lowest unused number wins: with "Trail 1", "Trail 3" and "Trail 9", n is 3, bits 0 and 2
  // are set, 9 is ignored, and the new name is "Trail 2".
  name.AppendNumber(used.FindFirstClearBit() + 1);
  return 0;
}

int32_t tDataStorage::GetTrailNumber(int32_t slot, int16_t& number) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  number = trail ? trail->Number : 0;
  return trail ? 0 : 2;
}

bool tDataStorage::CreateTrail(int32_t slot) {
  if (static_cast<uint32_t>(slot) >= kMaxTrailSlots) return false;
  tDataStorageLock lock(*this);
  // A slot already in use counts as success and its trail is left as it was.
  if (Trails[slot]) return true;
  if (MemoryUsed + kTrailCharge > kUserDataMemoryLimit) return false;
  tRef<tTrail> made;
  if (!made.Create()) return false;
  // TrailList is kept in ascending slot order, so the new slot goes before the first larger one.
  int32_t position = 0;
  while (position < TrailList.GetCount() && TrailList[position] < slot) ++position;
  if (!TrailList.InsertOrdered(position, static_cast<int16_t>(slot))) return false;
  // Charged only once both the allocation and the list insertion have worked, so the failures
  // above leave the total as it was.
  MemoryUsed += kTrailCharge;
  Trails[slot] = std::move(made);
  RenumberTrails();
  return true;
}

int32_t tDataStorage::AddTrail(int16_t& slot) {
  tDataStorageLock lock(*this);
  // A failed call also answers slot 0, so only the result tells: 3 when all slots are taken, 2
  // when the trail could not be made.
  slot = 0;
  int32_t free = 0;
  while (free < kMaxTrailSlots && Trails[free]) ++free;
  if (free == kMaxTrailSlots) return 3;
  // CreateTrail takes the data-storage lock again on the same thread, so that lock must allow
  // nesting.
  if (!CreateTrail(free)) return 2;
  slot = static_cast<int16_t>(free);
  return 0;
}

int32_t tDataStorage::GetTrailFlag(int32_t slot, uint8_t& flag) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  flag = trail ? trail->Flag : 0;
  return trail ? 0 : 2;
}

int32_t tDataStorage::SetTrailFlag(int32_t slot, uint8_t flag) {
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return 2;
  trail->Flag = flag;
  // Only the header is marked; nothing reaches the store until SaveTrail writes it.
  trail->Saved = 0;
  return 0;
}

int32_t tDataStorage::GetTrailName(int32_t slot, tString& name) {
  const tTrailWords words;
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  if (!trail) {
    name.Clear();
    return 2;
  }
  name = words.Shown(trail->Name);
  return 0;
}

int32_t tDataStorage::SetTrailName(int32_t slot, const tString& name) {
  const tString stored = tTrailWords().Stored(name);
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return 3;
  // Negative when the new name is shorter, which gives memory back. The length counted is that of
  // the stored English form, not of the name passed in.
  const int32_t change = stored.Length() - trail->Name.Length();
  if (MemoryUsed + change > kUserDataMemoryLimit) return 2;
  MemoryUsed += change;
  trail->Name = stored;
  trail->Saved = 0;
  return 0;
}

int32_t tDataStorage::GetTrailStyle(int32_t slot, uint16_t& word, uint8_t& byte) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  // A missing trail still fills both outputs, with these fallback values, and the result is 1 here
  // rather than 2 as in the other getters.
  word = trail ? trail->StyleWord : 0xFFFF;
  byte = trail ? trail->StyleByte : 13;
  return trail ? 0 : 1;
}

int32_t tDataStorage::SetTrailStyle(int32_t slot, uint16_t word, uint8_t byte) {
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return 1;
  trail->StyleWord = word;
  trail->StyleByte = byte;
  trail->Saved = 0;
  return 0;
}

int32_t tDataStorage::GetTrailPointLimit(int32_t slot, int16_t& limit) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  limit = trail ? trail->PointLimit : 0;
  return trail ? 0 : 2;
}

int32_t tDataStorage::SetTrailPointLimit(int32_t slot, int16_t limit) {
  // Only the upper end is checked. With a limit of zero or below, TrimTrail leaves the existing
  // points alone and AddTrailPoints takes in none.
  if (limit > kMaxTrailPoints) return 3;
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return 2;
  trail->PointLimit = limit;
  trail->Saved = 0;
  // A lowered limit takes effect at once, dropping the oldest points.
  TrimTrail(slot, 0);
  return 0;
}

int32_t tDataStorage::GetTrailPointCount(int32_t slot, int16_t& count) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  count = trail ? static_cast<int16_t>(TotalPoints(*trail) - trail->RemovedPoints) : 0;
  return trail ? 0 : 2;
}

int32_t tDataStorage::GetTrailPoints(int32_t slot, int32_t first, int32_t n, tTrailPoints& points) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  const int32_t total = trail ? TotalPoints(*trail) : 0;
  // The sum is made in 64 bits, so a large first and n cannot overflow and slip under the total.
  if (!trail || first < 0 || n < 0 || int64_t{trail->RemovedPoints} + first + n > total) {
    points.SetCount(0);
    return 2;
  }
  points.SetCount(n);
  // A count that did not take means the output could not grow; it is emptied rather than handed
  // back partly filled.
  if (points.GetCount() != n) {
    points.SetCount(0);
    return 2;
  }
  // Must come before the walk below: with n = 0 the start may equal the total, and the walk would
  // then run past the last segment.
  if (n == 0) return 0;
  // Counts from the start of the first segment. With 50 removed points, first = 170 and segments
  // of 200, q is 220, which the walk turns into point 20 of segment 1.
  int32_t q = trail->RemovedPoints + first;
  int32_t segment = 0;
  while (q >= trail->Segments[segment]->Points.GetCount()) q -= trail->Segments[segment++]->Points.GetCount();
  // Only the first segment is entered part way; each later one is copied from its point 0.
  for (int32_t copied = 0; copied < n; ++segment, q = 0) {
    const tTrailPoints& from = trail->Segments[segment]->Points;
    int32_t take = from.GetCount() - q;
    if (take > n - copied) take = n - copied;
    points.CopyPoints(copied, from, q, take);
    copied += take;
  }
  return 0;
}

// Makes room for the points about to be added by dropping the oldest. Whole segments go together
// with their records; what remains to be dropped is only counted in RemovedPoints, so the first
// segment needs no rewrite.
void tDataStorage::TrimTrail(int32_t slot, int32_t adding) {
  tTrail* trail = TrailAt(slot);
  if (!trail || trail->PointLimit <= 0 || trail->SegmentCount == 0) return;
  const int32_t total = TotalPoints(*trail);
  if (trail->PointLimit >= adding + total - trail->RemovedPoints) return;
  // Measured from the start of the first segment, so it replaces RemovedPoints rather than adding
  // to it. With a limit of 500, segments of 200, 200 and 150 and 200 points to add, the excess is
  // 250: the first segment goes, RemovedPoints becomes 50, and 300 visible points remain beside
  // the 200 new ones.
  int32_t excess = adding + total - trail->PointLimit;
  while (trail->SegmentCount > 0 && excess >= trail->Segments[0]->Points.GetCount()) {
    excess -= trail->Segments[0]->Points.GetCount();
    DeleteStoredRecord(trail->Segments[0]->RecordOffset);
    for (int32_t i = 1; i < trail->SegmentCount; ++i) trail->Segments[i - 1] = std::move(trail->Segments[i]);
    // Needed when the only segment is dropped, as the loop above then moves nothing and the
    // segment would stay in place.
    trail->Segments[--trail->SegmentCount].Clear();
    MemoryUsed -= kTrailSegmentCharge;
  }
  // With no segments left there is nothing to hide, whatever excess remains.
  trail->RemovedPoints = static_cast<int16_t>(trail->SegmentCount > 0 ? excess : 0);
}

int32_t tDataStorage::AddTrailPoints(int32_t slot, const tTrailPoints& points) {
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return 3;
  int32_t n = points.GetCount();
  int32_t from = 0;
  // Only the newest points can stay: 700 points against a limit of 500 start at index 200.
  if (n > trail->PointLimit) {
    const int32_t keep = trail->PointLimit > 0 ? trail->PointLimit : 0;
    from = n - keep;
    n = keep;
  }
  if (n <= 0) return 0;
  // Trimming goes first because it can free the memory and segment places that the loop below
  // needs.
  TrimTrail(slot, n);
  if (trail->SegmentCount > 0) {
    tTrailSegment& last = *trail->Segments[trail->SegmentCount - 1];
    int32_t take = kMaxSegmentPoints - last.Points.GetCount();
    if (take > n) take = n;
    if (take > 0) {
      // The copy lands beyond the current count, in room reserved when the segment was made; the
      // count is raised only afterwards.
      last.Points.CopyPoints(last.Points.GetCount(), points, from, take);
      last.Points.SetCountInRoom(last.Points.GetCount() + take);
      last.Saved = 0;
      from += take;
      n -= take;
    }
    // Also tested when nothing was added, which gives a full segment whose earlier write failed
    // another try. A segment with space left is not written here.
    if (last.Points.GetCount() == kMaxSegmentPoints && !last.Saved && !WriteSegment(slot, last)) return 2;
  }
  while (n > 0) {
    if (MemoryUsed + kTrailSegmentCharge > kUserDataMemoryLimit || trail->SegmentCount >= kMaxTrailSegments)
      return 2;
    tRef<tTrailSegment> made;
    if (!made.Create()) return 2;
    // Room for a full segment is reserved at once, so later appends to it need no allocation.
    made->Points.Resize(kMaxSegmentPoints);
    if (made->Points.GetRoom() < kMaxSegmentPoints) return 2;
    // Taken only after the room is there, so a failed allocation leaves no gap in the serials,
    // which RebuildTrails would show as a break in the line.
    made->Serial = trail->NextSerial++;
    const int32_t take = n < kMaxSegmentPoints ? n : kMaxSegmentPoints;
    made->Points.CopyPoints(0, points, from, take);
    made->Points.SetCountInRoom(take);
    from += take;
    n -= take;
    // Taken before the move, as made no longer holds the segment afterwards.
    tTrailSegment& segment = *made;
    trail->Segments[trail->SegmentCount++] = std::move(made);
    MemoryUsed += kTrailSegmentCharge;
    // A full segment that finds no room stays in memory, unsaved: the next
    // append or save writes it, and its points are not lost meanwhile.
    if (take == kMaxSegmentPoints && !WriteSegment(slot, segment)) return 2;
  }
  return 0;
}

// The caller holds the lock and has made sure that the slot holds a trail; the pointer is used
// unchecked.
void tDataStorage::RemoveTrail(int32_t slot) {
  tTrail* trail = Trails[slot].Get();
  MemoryUsed -= kTrailCharge + trail->Name.Length() + kTrailSegmentCharge * trail->SegmentCount;
  DeleteStoredRecord(trail->HeaderRecordOffset);
  for (int32_t i = 0; i < trail->SegmentCount; ++i) DeleteStoredRecord(trail->Segments[i]->RecordOffset);
  // The list entry goes before the trail is cleared, because the position is read from the trail
  // itself.
  TrailList.RemoveOrdered(Trails[slot]->Number);
  Trails[slot].Clear();
  RenumberTrails();
}

void tDataStorage::DeleteTrail(int32_t slot) {
  tDataStorageLock lock(*this);
  if (TrailAt(slot)) RemoveTrail(slot);
}

void tDataStorage::DeleteAllTrails() {
  tDataStorageLock lock(*this);
  while (TrailList.GetCount() > 0) RemoveTrail(TrailList[TrailList.GetCount() - 1]);
}

int32_t tDataStorage::SaveTrail(int32_t slot) {
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return 3;
  if (!trail->Saved) {
    const int32_t previous = trail->HeaderRecordOffset;
    int32_t offset = previous;
    if (WriteStoredTrailHeader(slot, *trail, offset) != 0) {
      // A trail that was never stored stays in memory, unsaved, for the next
      // save rather than being deleted.
      if (previous != -1) ReloadTrail(slot);
      return 2;
    }
    trail->HeaderRecordOffset = offset;
    trail->Saved = 1;
    // The earlier header record is deleted only once the new one is written and its offset kept,
    // the same order as in WriteSegment.
    DeleteStoredRecord(previous);
  }
  for (int32_t i = 0; i < trail->SegmentCount; ++i) {
    if (trail->Segments[i]->Saved) continue;
    if (!WriteSegment(slot, *trail->Segments[i])) {
      // Goes back to what the store holds: a changed segment returns to its last written points,
      // and one that was never written is dropped.
      ReloadTrail(slot);
      return 2;
    }
  }
  return 0;
}

// Answers the segment's index, or -1 both for a missing trail and for a serial that is not there.
int32_t tDataStorage::FindTrailSegment(int32_t slot, uint32_t serial) {
  tDataStorageLock lock(*this);
  const tTrail* trail = TrailAt(slot);
  if (!trail) return -1;
  for (int32_t i = 0; i < trail->SegmentCount; ++i)
    if (static_cast<uint32_t>(trail->Segments[i]->Serial) == serial) return i;
  return -1;
}

bool tDataStorage::ReloadTrail(int32_t slot) {
  tDataStorageLock lock(*this);
  tTrail* trail = TrailAt(slot);
  if (!trail) return false;
  tStoredTrailHeader header;
  bool read = false;
  // RecordBuffer belongs to the store, so the lock is held from the read until the payload has
  // been decoded.
  PersistantStore.Lock();
  int32_t type = 0, length = 0;
  if (PersistantStore.ReadRecord(trail->HeaderRecordOffset, type, length) == 0 &&
      type == kRecordTrailHeader) {
    tReadStream payload(PersistantStore.RecordBuffer + 4, length);
    read = ReadStoredTrailHeader(payload, header);
  }
  PersistantStore.Unlock();
  // Leaves before the trail has been touched, so an unreadable header keeps everything in memory
  // as it is.
  if (!read) return false;
  MemoryUsed += header.Header.Name.Length() - trail->Name.Length();
  trail->Name = header.Header.Name;
  trail->StyleWord = header.Header.StyleWord;
  trail->StyleByte = header.Header.StyleByte;
  // A stored limit above the maximum is lowered, keeping the bound that SetTrailPointLimit sets.
  trail->PointLimit = header.Header.PointLimit > kMaxTrailPoints ? kMaxTrailPoints : header.Header.PointLimit;
  trail->Flag = header.Header.Flag;
  trail->Saved = 1;

  bool whole = true;
  // Loaded segments are moved down over dropped ones: if the second of three fails, the third
  // takes index 1 and the count becomes 2.
  int32_t kept = 0;
  for (int32_t i = 0; i < trail->SegmentCount; ++i) {
    tRef<tTrailSegment> segment = std::move(trail->Segments[i]);
    tStoredTrailPoints stored;
    bool loaded = false;
    // A segment never stored is dropped too, but does not count as a failure: only an unreadable
    // record makes the result false.
    if (segment->RecordOffset != -1) {
      PersistantStore.Lock();
      if (PersistantStore.ReadRecord(segment->RecordOffset, type, length) == 0 &&
          type == kRecordTrailPoints) {
        tReadStream payload(PersistantStore.RecordBuffer + 4, length);
        loaded = ReadStoredTrailPoints(payload, stored);
      }
      PersistantStore.Unlock();
      if (!loaded) whole = false;
    }
    if (!loaded) {
      // RemovedPoints refers to the first segment only, so it must not carry over to the one that
      // takes its place.
      if (i == 0) trail->RemovedPoints = 0;
      MemoryUsed -= kTrailSegmentCharge;
      continue;
    }
    // The full room is reserved again, as AddTrailPoints appends without checking for it.
    segment->Points.Resize(kMaxSegmentPoints);
    segment->Points.CopyPoints(0, stored.Points, 0, stored.Points.GetCount());
    segment->Points.SetCountInRoom(stored.Points.GetCount());
    segment->Serial = static_cast<int32_t>(stored.Serial);
    segment->Saved = 1;
    trail->Segments[kept++] = std::move(segment);
  }
  trail->SegmentCount = static_cast<int16_t>(kept);
  TrimTrail(slot, 0);
  return whole;
}

// Puts each trail's segments in serial order, marks gaps, and sets the next serial.
void tDataStorage::RebuildTrails() {
  tDataStorageLock lock(*this);
  for (int32_t position = 0; position < TrailList.GetCount(); ++position) {
    const int32_t slot = TrailList[position];
    tTrail& trail = *Trails[slot];
    // An empty trail has no last segment to take the next serial from.
    if (trail.SegmentCount == 0) continue;
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int32_t i = 0; i + 1 < trail.SegmentCount; ++i) {
        if (static_cast<uint32_t>(trail.Segments[i]->Serial) >
            static_cast<uint32_t>(trail.Segments[i + 1]->Serial)) {
          std::swap(trail.Segments[i], trail.Segments[i + 1]);
          swapped = true;
        }
      }
    }
    // A segment missing between two others breaks the line where it was.
    for (int32_t i = 0; i + 1 < trail.SegmentCount; ++i) {
      // Serials 4, 5 and 7 disconnect the first point of segment 7, so no line is drawn across the
      // lost one.
      if (static_cast<uint32_t>(trail.Segments[i + 1]->Serial) !=
          static_cast<uint32_t>(trail.Segments[i]->Serial) + 1)
        trail.Segments[i + 1]->Points.SetConnected(0, false);
    }
    // Without a stored header the limit is set to what the segments can hold, 600 for three, so
    // the trim below drops nothing.
    if (trail.HeaderRecordOffset == -1)
      trail.PointLimit = static_cast<int16_t>(kMaxSegmentPoints * trail.SegmentCount);
    // New segments continue after the highest serial, which the sort has put last.
    trail.NextSerial = trail.Segments[trail.SegmentCount - 1]->Serial + 1;
    TrimTrail(slot, 0);
  }
}
