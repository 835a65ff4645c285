#pragma once
// A bounded list of {key, mailbox address, object} entries: the subscriber
// lists of the component server, the key server and other packages.
//
// Guarded by its owner (the package's lock); never changed by two threads at
// once. The entry array is allocated once, at construction; removal moves the
// last entry into the gap, so the order of entries is not kept.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Ref.h"

struct tKeyedEntry {
  int32_t key = 0;
  tMailAddress address;
  tAnyRef object;  // empty in subscriber lists
};

class tKeyedList {
public:
  // Marks an entry added by address alone.
  static constexpr int32_t kAddressOnlyKey = 0x7fffffff;

  explicit tKeyedList(int16_t capacity);
  tKeyedList(const tKeyedList&) = delete;
  tKeyedList& operator=(const tKeyedList&) = delete;
  ~tKeyedList() { RemoveAll(); }

  // False (the object released) when the list is full or its array could not
  // be allocated.
  bool Add(int32_t key, tMailAddress address, tAnyRef object = tAnyRef());
  bool AddAddress(tMailAddress address) { return Add(kAddressOnlyKey, address); }
  // Removes the first entry with this key and address.
  bool Remove(int32_t key, tMailAddress address);
  bool RemoveAddress(tMailAddress address) { return Remove(kAddressOnlyKey, address); }
  // Removes entry *index when it is below the count and steps *index back,
  // so that a loop that increments it next visits the entry moved in.
  void RemoveAt(int32_t* index);
  void RemoveAll();

  int16_t Count() const { return count_; }
  int16_t Capacity() const { return capacity_; }
  tKeyedEntry* At(int32_t i) const { return entries_.At(i); }
  // Forgets the entries without releasing their objects.
  void ResetCount() { count_ = 0; }

private:
  tRef<tKeyedEntry> entries_;
  int16_t count_ = 0;
  int16_t capacity_ = 0;
};

// The flash package's plain tables: a count and an array of entries.
template <class Entry>
struct tEntryArray {
  int32_t count = 0;
  Entry* entries = nullptr;

  // Entries after i move down one place.
  void RemoveEntryOrdered(int32_t i) {
    --count;
    for (int32_t k = i; k < count; ++k) entries[k] = entries[k + 1];
  }
  // The last entry moves into place i.
  void RemoveEntryUnordered(int32_t i) {
    --count;
    if (i != count) entries[i] = entries[count];
  }
};
