/*
 * Counts the views each thread has open and takes the library lock shared only for the outermost.
 * Every way of opening ends in the private constructor, which enters the slot's lock, if any,
 * before the library lock; the destructor releases them in reverse.
 */
#include "database/LibraryReadView.h"

#include "database/Database.h"
#include "database/EventLock.h"

namespace {

// The views this thread has open; only the outermost holds the lock.
thread_local constinit int32_t OpenViews = 0;

}  // namespace

tLibraryReadView::tLibraryReadView() : tLibraryReadView(eOpen::kWait, nullptr) {}

tLibraryReadView tLibraryReadView::Try() { return tLibraryReadView(eOpen::kTry, nullptr); }

tLibraryReadView tLibraryReadView::AfterViewSlot(int16_t viewSlot) {
  tCriticalSection* slot = IsViewSlot(viewSlot) ? &GetDatabase().ViewSlotLocks[viewSlot] : nullptr;
  return tLibraryReadView(eOpen::kWait, slot);
}

tLibraryReadView::tLibraryReadView(eOpen open, tCriticalSection* first) : first_(first) {
  if (first_) first_->Enter();
  if (OpenViews > 0) {
    held_ = true;
  } else if (open == eOpen::kTry) {
    // When the try fails both flags stay false: the view is not counted, the destructor releases
    // no library lock, and Count and At answer as for an empty list.
    held_ = owns_ = LibraryLock().TryAcquireShared();
  } else {
    LibraryLock().AcquireShared();
    held_ = owns_ = true;
  }
  if (held_) ++OpenViews;
}

tLibraryReadView::~tLibraryReadView() {
  if (held_) --OpenViews;
  if (owns_) LibraryLock().ReleaseShared();
  if (first_) first_->Leave();
}

const tBaseMapFile& tLibraryReadView::BaseMap() const { return GetDatabase().BaseMap; }

int32_t tLibraryReadView::Count() const { return held_ ? GetDatabase().Libraries.Count : 0; }

txDA5Library tLibraryReadView::At(int32_t index) const {
  const tDA5LibraryList& list = GetDatabase().Libraries;
  if (!held_ || index < 0 || index >= list.Count || list.Libraries.IsEmpty()) return txDA5Library();
  return list.Libraries[index];
}
