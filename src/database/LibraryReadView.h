#pragma once
// The one way to read the loaded chart libraries from outside the
// database: a view holds the library lock shared for its life, so the list
// and every library it hands out stay as they are until it ends; a rescan
// waits for it.
//
// A thread holds the lock at most once: a view opened while the same
// thread already holds one borrows that hold and takes nothing, so a
// search that calls a reader which opens its own view never stacks a
// second shared hold behind a waiting rescan. Views end in the reverse
// order of their opening (they are scoped objects, neither copied nor
// moved).
//
// Any thread; a view belongs to the thread that opened it.

#include <cstdint>

#include "database/da5/DA5Library.h"

class tCriticalSection;
struct tBaseMapFile;

class tLibraryReadView {
public:
  // Waits while a rescan holds the lock.
  tLibraryReadView();
  // Never waits: Held() is false, and the view empty, while a rescan holds
  // or enters the lock (a query that answers "nothing loaded" rather than
  // wait). Held at once inside another view of the thread.
  static tLibraryReadView Try();
  // The view slot's lock first, then the libraries, in the order drawing
  // takes them: for a reader that walks what the slot shows.
  static tLibraryReadView AfterViewSlot(int16_t viewSlot);
  ~tLibraryReadView();
  tLibraryReadView(const tLibraryReadView&) = delete;
  tLibraryReadView& operator=(const tLibraryReadView&) = delete;

  bool Held() const { return held_; }
  // The libraries listed; 0 when not held.
  int32_t Count() const;
  // The library at index, or an empty handle outside 0..Count()-1 (an
  // index a requester kept across a rescan may point past the list).
  txDA5Library At(int32_t index) const;
  // The 3D base map the rescan found with the libraries.
  const tBaseMapFile& BaseMap() const;

  // Each library of the list that eligible accepts, in list order, with its
  // index; empty handles are passed over.
  template <class tEligible, class tVisit>
  void ForEach(tEligible eligible, tVisit visit) const {
    ForEachWhile(eligible, [&](const txDA5Library& library, int16_t index) {
      visit(library, index);
      return true;
    });
  }
  // The same until visit answers false; true when it stopped the walk.
  template <class tEligible, class tVisit>
  bool ForEachWhile(tEligible eligible, tVisit visit) const {
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
      const txDA5Library library = At(i);
      if (!library || !eligible(*library)) continue;
      if (!visit(library, int16_t(i))) return true;
    }
    return false;
  }

private:
  enum class eOpen : uint8_t { kWait, kTry };
  tLibraryReadView(eOpen open, tCriticalSection* first);

  tCriticalSection* first_ = nullptr;  // the view slot's lock, when taken
  bool held_ = false;
  bool owns_ = false;  // false while borrowing the thread's outer hold
};

// For ForEach and ForEachWhile: every library.
inline bool AnyLibrary(const tDA5Library&) { return true; }
