/*
 * Keeps one entry per bus address in a fixed array, with a search tree threaded through it by
 * index, so entries are found by address and swept in array order. Claims and other messages
 * refresh the entries; a periodic sweep asks the silent ones for a claim, and a later compaction
 * drops those that sent none. The answers arrive through NoteClaim, so dropping has to wait a
 * while after the sweep. Times are compared by unsigned subtraction, which holds when the
 * millisecond clock wraps.
 */
#include "n2k/stack/AddressTable.h"

#include <cstring>

#include "n2k/stack/N2kTypes.h"

void tN2kAddressTable::Clear(uint32_t now, uint32_t firstPassInMs) {
  for (tEntry& entry : entries_) entry = tEntry();
  count_ = 0;
  root_ = -1;
  cursor_ = 0;
  ageingDone_ = false;
  compacted_ = false;
  ScheduleAgeing(now, firstPassInMs);
}

// On a miss, last is the node a new entry has to hang from, or -1 when the tree is empty.
int16_t tN2kAddressTable::Search(uint8_t address, int16_t& last) const {
  last = -1;
  int16_t node = root_;
  while (node >= 0) {
    const tEntry& entry = entries_[node];
    if (entry.Address == address) return node;
    last = node;
    node = address < entry.Address ? entry.Left : entry.Right;
  }
  return -1;
}

const tN2kAddressTable::tEntry* tN2kAddressTable::Find(uint8_t address) const {
  int16_t last = -1;
  const int16_t found = Search(address, last);
  return found >= 0 ? &entries_[found] : nullptr;
}

void tN2kAddressTable::Link(int16_t index, int16_t under) {
  tEntry& entry = entries_[index];
  entry.Parent = under;
  entry.Left = entry.Right = -1;
  if (under < 0) {
    root_ = index;
    return;
  }
  tEntry& parent = entries_[under];
  if (entry.Address < parent.Address)
    parent.Left = index;
  else
    parent.Right = index;
}

void tN2kAddressTable::NoteClaim(uint8_t address, const uint8_t name[8], uint32_t now) {
  // A device that could not claim has no address of its own: 254 is shared
  // by every such device, so it names none of them.
  if (address >= kN2kCannotClaim) return;
  int16_t last = -1;
  const int16_t found = Search(address, last);
  if (found >= 0) {
    // A repeated claim leaves Time alone, so a device that sends nothing but claims still counts
    // as silent and is asked again.
    std::memcpy(entries_[found].Name, name, 8);
    entries_[found].Answered = 1;
    return;
  }
  if (count_ >= kEntries) return;
  const int16_t index = count_++;
  tEntry& entry = entries_[index];
  entry = tEntry();
  entry.Address = address;
  std::memcpy(entry.Name, name, 8);
  entry.Answered = 1;
  entry.Time = now;
  // Below the last node visited: the tree is searched, never balanced.
  Link(index, last);
}

const uint8_t* tN2kAddressTable::NoteMessage(uint8_t address, uint32_t now) {
  int16_t last = -1;
  const int16_t found = Search(address, last);
  if (found < 0) return nullptr;
  entries_[found].Time = now;
  return entries_[found].Name;
}

bool tN2kAddressTable::AgeingStep(uint32_t now, tRequestClaim request, void* context) {
  if (cursor_ >= count_) cursor_ = 0;
  bool asked = false;
  while (cursor_ < count_) {
    tEntry& entry = entries_[cursor_];
    if (now - entry.Time < kSilentMs) {
      entry.Answered = 1;
      ++cursor_;
      continue;
    }
    // One request per step; a request that cannot go out is tried again.
    if (asked || !request(context, entry.Address)) return false;
    // Cleared only once the request is out, so an entry is not dropped for a question it was never
    // sent.
    entry.Answered = 0;
    asked = true;
    ++cursor_;
  }
  return true;
}

void tN2kAddressTable::Age(uint32_t now, tRequestClaim request, void* context) {
  // True from 30000 ms on. ScheduleAgeing with 500 sets lastAgeing_ 29500 ms back, so the pass
  // starts 500 ms later.
  if (now - lastAgeing_ > kSilentMs - 1) {
    if (AgeingStep(now, request, context)) {
      ageingDone_ = true;
      lastAgeing_ = now;
      compacted_ = false;
    } else {
      // Moves the due time on by 50 ms; the next step resumes at cursor_.
      lastAgeing_ += kStepDelayMs;
    }
  }
  if (ageingDone_ && !compacted_ && now - lastAgeing_ >= kCompactAfterMs) {
    Compact();
    compacted_ = true;
  }
}

void tN2kAddressTable::Compact() {
  int kept = 0;
  for (int i = 0; i < count_; ++i)
    if (entries_[i].Answered) entries_[kept++] = entries_[i];
  if (kept == count_) return;
  for (int i = kept; i < count_; ++i) entries_[i] = tEntry();
  count_ = static_cast<uint8_t>(kept);
  cursor_ = 0;
  // Moved entries make the stored indices stale, so the tree is linked again from nothing, in
  // array order.
  root_ = -1;
  for (int16_t i = 0; i < kept; ++i) {
    int16_t last = -1;
    int16_t node = root_;
    while (node >= 0) {  // equal addresses go to the right
      last = node;
      node = entries_[i].Address < entries_[node].Address ? entries_[node].Left : entries_[node].Right;
    }
    Link(i, last);
  }
}
