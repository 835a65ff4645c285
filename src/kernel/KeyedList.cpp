/*
 * Keeps keyed entries packed at the front of an array sized once at construction, so adding writes
 * at the count and removing refills the gap from the end.
 */
#include "kernel/KeyedList.h"

tKeyedList::tKeyedList(int16_t capacity) {
  // On failure the capacity stays 0, so Add refuses before touching the array.
  if (capacity > 0 && entries_.Create(capacity)) capacity_ = capacity;
}

bool tKeyedList::Add(int32_t key, tMailAddress address, tAnyRef object) {
  if (count_ >= capacity_) return false;  // object released on return
  tKeyedEntry* entry = entries_.At(count_);
  entry->key = key;
  entry->address = address;
  entry->object = object;
  ++count_;
  return true;
}

bool tKeyedList::Remove(int32_t key, tMailAddress address) {
  for (int32_t i = 0; i < count_; ++i) {
    tKeyedEntry* entry = entries_.At(i);
    if (entry->address == address && entry->key == key) {
      RemoveAt(&i);
      return true;
    }
  }
  return false;
}

void tKeyedList::RemoveAt(int32_t* index) {
  if (*index < 0 || *index >= count_) return;
  --count_;
  tKeyedEntry* last = entries_.At(count_);
  if (*index != count_) {
    tKeyedEntry* entry = entries_.At(*index);
    entry->key = last->key;
    entry->address = last->address;
    entry->object = std::move(last->object);
  }
  last->object.Clear();
  --*index;
}

void tKeyedList::RemoveAll() {
  // RemoveAt steps i back to -1 and the loop returns it to 0, so entry 0 goes each time until none
  // remain.
  for (int32_t i = 0; i < count_; ++i) RemoveAt(&i);
}
