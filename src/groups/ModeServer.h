#pragma once
// The mode server (package 12): the page catalogue. Its categories are the
// modes of data storage's mode list, each holding its groups (the pages of
// that mode), both kept in ascending order of their signed 16-bit sort keys.
// The group manager's rebuild fills it; nothing else reads it.
//
// Thread ownership: rebuilds run on the group manager's task and, once, on
// the event generator's thread. The catalogue's own recursive lock is held
// by every operation and by a whole rebuild (RebuildScope), so two rebuilds
// never interleave. Lock order: the catalogue lock, then data storage's,
// then the kernel lock (handles).

#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tPageGroup {
public:
  int32_t Key = 0;  // the entry number in its mode, 0..29
  tString Name;
  int16_t SortKey = 0;
  uint8_t Unavailable = 0;
  uint8_t Disabled = 0;
  tRef<tPageGroup> Previous;
  tRef<tPageGroup> Next;
};

// One list of categories or of a category's groups: doubly linked through
// counted handles, so a list is taken apart node by node when cleared.
template <class Node>
class tPageList {
public:
  tPageList() = default;
  ~tPageList() { Clear(); }
  tPageList(const tPageList&) = delete;
  tPageList& operator=(const tPageList&) = delete;

  Node* Find(int32_t key) const {
    for (Node* node = Head.Get(); node; node = node->Next.Get())
      if (node->Key == key) return node;
    return nullptr;
  }
  // Before the first node whose sort key is equal or greater, else at the
  // tail: a new node goes before older ones with the same sort key.
  void Insert(const tRef<Node>& node) {
    tRef<Node> at = Head;
    while (at && at->SortKey < node->SortKey) at = at->Next;
    if (!at) {
      node->Previous = Tail;
      if (Tail)
        Tail->Next = node;
      else
        Head = node;
      Tail = node;
    } else {
      node->Previous = at->Previous;
      if (at->Previous)
        at->Previous->Next = node;
      else
        Head = node;
      node->Next = at;
      at->Previous = node;
    }
    ++Count;
  }
  // From the head: each node loses its links before the next is taken.
  void Clear() {
    while (Head) {
      tRef<Node> node = Head;
      Head = node->Next;
      node->Next.Clear();
      node->Previous.Clear();
    }
    Head.Clear();
    Tail.Clear();
    Count = 0;
  }

  int32_t Count = 0;
  tRef<Node> Head;
  tRef<Node> Tail;
};

class tPageCategory {
public:
  int32_t Key = 0;  // the mode number, 0..14
  tString Name;
  int16_t SortKey = 0;
  uint8_t FirstFlag = 0;
  uint8_t SecondFlag = 0;
  tPageList<tPageGroup> Groups;
  tRef<tPageCategory> Previous;
  tRef<tPageCategory> Next;
};

class tModeServer {
public:
  static tModeServer& Global();

  void Clear();
  // Adds the category, or overwrites the one with that key in place (its
  // position and its groups stay).
  void AddCategory(int32_t key, const tString& name, int16_t sortKey, uint8_t firstFlag, uint8_t secondFlag);
  // Adds the group to the category with that key, or overwrites the group
  // with that key there in place; nothing when the category is absent.
  void AddGroup(int32_t categoryKey, int32_t groupKey, const tString& name, int16_t sortKey,
                uint8_t unavailable, uint8_t disabled);

  // Reading (tests); the caller holds Lock().
  const tPageList<tPageCategory>& Categories() const { return categories_; }
  tCriticalSection& Lock() { return lock_; }

private:
  tPageList<tPageCategory> categories_;
  tCriticalSection lock_{0, "ModeServer"};
};

// Callers reach the catalogue through this empty object built on their stack.
class tModeServerAccess {
public:
  void Clear() { tModeServer::Global().Clear(); }
  void AddCategory(int32_t key, const tString& name, int16_t sortKey, uint8_t firstFlag, uint8_t secondFlag) {
    tModeServer::Global().AddCategory(key, name, sortKey, firstFlag, secondFlag);
  }
  void AddGroup(int32_t categoryKey, int32_t groupKey, const tString& name, int16_t sortKey,
                uint8_t unavailable, uint8_t disabled) {
    tModeServer::Global().AddGroup(categoryKey, groupKey, name, sortKey, unavailable, disabled);
  }
};

// Holds the catalogue for a whole rebuild.
class tModeServerRebuildScope {
public:
  tModeServerRebuildScope() : lock_(tModeServer::Global().Lock()) {}

private:
  tLockScope lock_;
};
