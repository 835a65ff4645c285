/*
 * Keeps the table of file slots through which chart components are read, and the records of chart
 * sets, found by folder and base name. AddChart splits a path, finds or makes the record, opens
 * each wanted component into a slot and hands the slots to the data set; CloseChart undoes this. A
 * slot's file stays closed until SetupPageCache gives it caches and opens it, so a component must
 * be activated before its bytes are read. The byte readers answer from the slot's window or its
 * page caches, and throw when neither can. Slots, pools, folders and the last failure share one
 * mutex, which the methods take again while holding it, so it must be re-entrant.
 */
#include "chartlib/NavChartCache.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>

#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavException.h"
#include "chartlib/core/NavComponentHeaders.h"
#include "chartlib/core/NavCoreResult.h"
#include "chartlib/core/NavStaticTables.h"

namespace Orvane {

// Old caches go first, so a call for another kind replaces them. A kind out of range leaves the
// slot with no caches at all.
void NavFileSlot::CreateCaches(int32_t kind) {
  DeleteCaches();
  if (kind < 0 || kind >= kNavComponentKinds) return;
  for (size_t i = 0; i < Caches.size(); ++i) {
    const NavCacheShape& shape = kNavCacheLayouts[static_cast<size_t>(kind)][i];
    // A page count of 0 means the kind has no cache at this place; the entry stays null and is not
    // counted.
    if (shape.PageCount == 0) continue;
    Caches[i] = std::make_unique<NavPageCache>(shape.PageCount, shape.PageSize);
    ++CacheCount;
  }
  // kNavChannelCache numbers the caches from 1, so a value of 2 leads to Caches[1], while 0 marks
  // the window channel. A channel whose cache this kind lacks gets a null pointer too, and
  // ReadByteSlow tells the two cases apart.
  for (size_t channel = 0; channel < ChannelCaches.size(); ++channel) {
    const int32_t cache = kNavChannelCache[channel];
    ChannelCaches[channel] = cache == 0 ? nullptr : Caches[static_cast<size_t>(cache - 1)].get();
  }
}

// ChannelCaches holds plain pointers into Caches, so it is cleared along with the owners;
// otherwise a channel would point at a destroyed cache.
void NavFileSlot::DeleteCaches() {
  ChannelCaches = {};
  for (auto& cache : Caches) cache.reset();
  CacheCount = 0;
}

NavChartCache& NavChartCache::Instance() {
  // Lives for the whole run: a reader on another task may still hold a
  // slot while the process ends.
  static NavChartCache* cache = new NavChartCache;
  return *cache;
}

NavChartCache::NavChartCache() { GrowSlots(kInitialSlots); }

NavChartCache::~NavChartCache() {
  for (std::atomic<NavFileSlot*>& block : blocks_) delete[] block.load(std::memory_order_relaxed);
}

// count is the total wanted, not the number to add; a smaller count than the present one changes
// nothing and succeeds. Slots come in blocks that are not moved, so growing leaves pointers to
// existing slots valid.
bool NavChartCache::GrowSlots(int32_t count) {
  if (count > kMaxSlots) return false;
  for (int32_t n = slotCount_.load(std::memory_order_relaxed); n < count; ++n) {
    std::atomic<NavFileSlot*>& block = blocks_[static_cast<size_t>(n >> kSlotBlockShift)];
    // After ResetForTest the count is lower but the block is still there, and it is used again
    // instead of being replaced.
    if (block.load(std::memory_order_relaxed) == nullptr)
      block.store(new NavFileSlot[kSlotBlock], std::memory_order_relaxed);
    // A reader that sees the new count sees the block too.
    slotCount_.store(n + 1, std::memory_order_release);
  }
  return true;
}

// Serves the window channel and turns every other case into an exception. Here position counts
// from the window's start, unlike in ReadBytePaged, where it is a position in the file. It moves
// on only when a byte is returned.
uint8_t NavChartCache::ReadByteSlow(int32_t slot, uint32_t& position, int32_t channel) {
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr || static_cast<uint32_t>(channel) >= static_cast<uint32_t>(kNavChannelCount))
    ThrowInternalError(kNavChartReaderSource, kNavNoSuchCacheLine, kNavErrorFileAccess);
  if (kNavChannelCache[static_cast<size_t>(channel)] == 0) {
    // The window holds WindowSize bytes from its start; a position beyond
    // them is past what the reader may have.
    if (s->WindowBuffer == nullptr || position >= static_cast<uint32_t>(s->WindowSize) || s->WindowSize <= 0)
      ThrowInternalError(kNavChartReaderSource, kNavReadFailureLine, kNavErrorFileAccess);
    return s->WindowBuffer[position++];
  }
  // The channel's cache does not exist for this slot's kind.
  ThrowInternalError(kNavChartReaderSource, kNavNoSuchCacheLine, kNavErrorFileAccess);
}

const uint8_t* NavChartCache::BytesAtSlow(int32_t slot, uint32_t position, int32_t channel, uint32_t& count) {
  // The window channel, or a failure with ReadByte's line.
  uint32_t at = position;
  // This read is only a check, made on a copy so the caller's position stays put. Once it returns,
  // position lies below WindowSize, so count is at least 1: position 10 in a window of 64 bytes
  // gives 54.
  ReadByteSlow(slot, at, channel);
  const NavFileSlot& s = *SlotOrNull(slot);
  count = static_cast<uint32_t>(s.WindowSize) - position;
  return s.WindowBuffer + position;
}

namespace {

// Inside the window's bounds the window answers, but only while its buffer
// is there: the opening steps keep a slot's bounds without its buffer, and
// the bytes then come through the cache. The bytes of the window from
// position on, or 0 when it does not hold position.
uint32_t WindowBytesFrom(const NavFileSlot& s, uint32_t position) {
  const uint32_t first = static_cast<uint32_t>(s.WindowFirst);
  const uint32_t last = static_cast<uint32_t>(s.WindowLast);
  if (s.WindowBuffer == nullptr || s.WindowSize <= 0 || position < first || position > last) return 0;
  // WindowLast is inclusive, and the buffer may be shorter than the bounds. With bounds 100 to
  // 199, a size of 50 and position 120, into is 20; the buffer has 30 bytes left and the bounds
  // 80, so the answer is 30.
  const uint32_t into = position - first;
  const uint32_t size = static_cast<uint32_t>(s.WindowSize);
  if (into >= size) return 0;
  return std::min(size - into, last - position + 1);
}

}  // namespace

// Takes a position in the file and tries the window first, then the slot's first cache. It needs
// an activated slot unless the window holds the byte.
uint8_t NavChartCache::ReadBytePaged(int32_t slot, uint32_t& position) {
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr) ThrowInternalError(kNavChartReaderSource, kNavPagedNoCacheLine, kNavErrorFileAccess);
  if (WindowBytesFrom(*s, position) != 0) return s->WindowBuffer[position++ - s->WindowFirst];
  if (!s->Caches[0]) ThrowInternalError(kNavChartReaderSource, kNavPagedNoCacheLine, kNavErrorFileAccess);
  const uint8_t byte =
      s->Caches[0]->ByteAt(s->File.get(), position, kNavPagedSeekFailureLine, kNavPagedReadFailureLine);
  // Moved on only after the byte has arrived, so a read that throws leaves the caller's position
  // where it was.
  ++position;
  return byte;
}

const uint8_t* NavChartCache::PagedBytesAtSlow(int32_t slot, uint32_t position, uint32_t& count) {
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr) ThrowInternalError(kNavChartReaderSource, kNavPagedNoCacheLine, kNavErrorFileAccess);
  // The assignment inside the condition is meant: a count of 0 says the window cannot answer, and
  // the cache below then sets count itself.
  if ((count = WindowBytesFrom(*s, position)) != 0) return s->WindowBuffer + (position - s->WindowFirst);
  if (!s->Caches[0]) ThrowInternalError(kNavChartReaderSource, kNavPagedNoCacheLine, kNavErrorFileAccess);
  return s->Caches[0]->BytesAt(s->File.get(), position, count, kNavPagedSeekFailureLine,
                               kNavPagedReadFailureLine);
}

// The pool may hand out an index beyond the table, so the table grows to hold it: index 8 needs 9
// slots. When the limit forbids that, the index goes back to the pool and the caller gets -1.
int32_t NavChartCache::AcquireSlot() {
  NavMutexScope lock(mutex_);
  const int32_t slot = slotPool_.Acquire();
  if (slot >= SlotCount() && !GrowSlots(slot + 1)) {
    slotPool_.Release(slot);
    return -1;
  }
  return slot;
}

// Clears the slot before its number returns to the pool, so the next holder finds no file, cache
// or window of the last one. The data set is not told here; the overload that takes one does that
// first.
void NavChartCache::ReleaseSlot(int32_t slot) {
  NavMutexScope lock(mutex_);
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr) return;
  *s = NavFileSlot();
  slotPool_.Release(slot);
}

// Empties the slots, pools, folders and last failure together. Data sets are not told, so slot and
// chart numbers they still hold mean nothing afterwards.
void NavChartCache::ResetForTest() {
  NavMutexScope lock(mutex_);
  const int32_t count = slotCount_.load(std::memory_order_relaxed);
  for (int32_t slot = 0; slot < count; ++slot) *SlotOrNull(slot) = NavFileSlot();
  // The blocks stay: the table grows into them again.
  slotCount_.store(std::min(count, kInitialSlots), std::memory_order_release);
  slotPool_ = NavIndexPool();
  chartPool_ = NavIndexPool();
  folders_.clear();
  lastFailure_ = NavOpenFailure();
}

// ---------------------------------------------------------------------------
// Chart sets

namespace {

constexpr uint32_t kClassBytePosition = 8;
constexpr uint8_t kClassByte = 32;
// Where a mode-1 component names its resident window: two u32 positions.
constexpr uint32_t kCellWindowWords = 148;
// OpenComponentB looks here for the same two positions; OpenComponentA uses the one above.
constexpr uint32_t kStationWindowWords = 16;

// The cast to unsigned char matters: tolower is undefined for a negative value, which a plain char
// beyond ASCII can be.
std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The bounds of the window a mode-1 component names, checked to lie in the
// file and put in the slot. The window holds the file's own bytes, which
// the readers take through cache 1 like any other: no buffer is made, so
// opening a component costs nothing in proportion to the window. Lines:
// cannot be prepared, or names no usable window.
void PlaceWindow(NavFileSlot& s, uint32_t words, int32_t unreadyLine, int32_t unusableLine) {
  uint8_t bounds[8] = {};
  if (!s.File || s.File->SeekStart(words) != 0 || s.File->Read(bounds, 8) != 8)
    ThrowInternalError(kNavChartOpenSource, unreadyLine, kNavErrorOpen);
  // Puts four bytes together with the lowest first, whatever the machine's own order: 10 02 00 00
  // in hexadecimal gives 0x210, or 528.
  const auto u32 = [&](int at) {
    return static_cast<uint32_t>(bounds[at]) | static_cast<uint32_t>(bounds[at + 1]) << 8 |
           static_cast<uint32_t>(bounds[at + 2]) << 16 | static_cast<uint32_t>(bounds[at + 3]) << 24;
  };
  const uint32_t first = u32(0);
  const uint32_t last = u32(4);
  // All bits set in either position counts as no window. Equal positions are accepted and name a
  // window of one byte, since last is inclusive.
  if (first == 0xFFFFFFFFu || last == 0xFFFFFFFFu || first > last)
    ThrowInternalError(kNavChartOpenSource, unusableLine, kNavErrorOpen);
  // Because last is inclusive, it must be below the file's size. The second test keeps it within
  // int32_t, the type of the slot's bounds, and first then fits as well, being no greater.
  if (last >= s.File->Size() || last > 0x7FFFFFFFu)
    ThrowInternalError(kNavChartOpenSource, unreadyLine, kNavErrorOpen);
  s.WindowFirst = static_cast<int32_t>(first);
  s.WindowLast = static_cast<int32_t>(last);
  // With no buffer and a size of 0, WindowBytesFrom answers 0 for any position, which sends paged
  // reads on to the cache.
  s.WindowBuffer = nullptr;
  s.WindowSize = 0;
}

// Kinds 1 and 2 read the path itself only when it is of their type, else
// the sibling of their extensions; kinds 0 and 3 always the path.
std::string CellComponentPath(const std::string& path, const NavPath& set, int32_t kind) {
  if (kind == 0) return path;
  const std::string own = kind == 1 ? "pp" : "psg";
  if (LowerCase(set.Type) == own) return path;
  // Each candidate is tested by opening it for reading. The callers take an empty result as no
  // sibling found and do not try to open it.
  return NavFindComponentFile(set.Folder + set.Base, kind, [](const std::string& candidate) {
    NavFile probe;
    return probe.Open(candidate, NavFile::kModeRead);
  });
}

}  // namespace

// Splits at the last slash and then at the last dot, turning backslashes into slashes first. For
// data\set\a.b.nv2 the folder is data/set/, the base a.b and the type nv2. A name without a dot
// becomes both base and type, and a path without a slash has an empty folder. The case of the
// letters is kept.
NavPath NavPath::Of(const std::string& path, int32_t fileId, int32_t deviceId) {
  NavPath p;
  p.Text = path;
  std::replace(p.Text.begin(), p.Text.end(), '\\', '/');
  const size_t slash = p.Text.rfind('/');
  const size_t restAt = slash == std::string::npos ? 0 : slash + 1;
  p.Folder = p.Text.substr(0, restAt);
  const std::string rest = p.Text.substr(restAt);
  const size_t dot = rest.rfind('.');
  if (dot == std::string::npos) {
    p.Base = rest;
    p.Type = rest;
  } else {
    p.Base = rest.substr(0, dot);
    p.Type = rest.substr(dot + 1);
  }
  p.FileId = fileId;
  p.DeviceId = deviceId;
  return p;
}

// Takes no lock, since its callers here already hold the mutex. Only the latest failure is kept,
// so a later one replaces it even within the same opening.
void NavChartCache::NoteFailure(int32_t line, int32_t kind) { lastFailure_ = {line, kind}; }

NavOpenFailure NavChartCache::LastOpenFailure() {
  NavMutexScope lock(mutex_);
  return lastFailure_;
}

// Answers 1 only when the byte was read and matches. A file that cannot be opened or is too short
// gives 0, the same as a file of the other class. A FileId of -1 means the file is opened by its
// path.
int32_t NavChartCache::ReadSetClass(const NavPath& set) {
  NavFile file;
  const bool open = set.FileId == -1 ? file.Open(set.Text, NavFile::kModeRead)
                                     : file.OpenIndex(set.FileId, set.DeviceId, NavFile::kModeRead);
  if (!open) return 0;
  uint8_t byte = 0;
  const bool read = file.SeekStart(kClassBytePosition) == 0 && file.Read(&byte, 1) == 1;
  file.Close();
  return read && byte == kClassByte ? 1 : 0;
}

// Opens the file only to prove that it can be opened, then closes it and stores it in a fresh
// slot. Failure is a return of -1, not an exception, so callers can try the next extension.
int32_t NavChartCache::OpenFile(const std::string& path, int32_t chartIndex, int32_t fileId,
                                int32_t deviceId) {
  NavMutexScope lock(mutex_);
  auto file = std::make_unique<NavFile>();
  const bool open = fileId == -1 ? file->Open(path, NavFile::kModeRead)
                                 : file->OpenIndex(fileId, deviceId, NavFile::kModeRead);
  if (!open) return -1;
  // Files stay closed until activated.
  file->Close();
  // SetupPageCache reads this path back when it opens the file again, and GetComponentPath reports
  // it.
  file->SetPath(path);
  const int32_t slot = AcquireSlot();
  if (slot < 0) return -1;
  NavFileSlot& s = *SlotOrNull(slot);
  s = NavFileSlot();
  s.File = std::move(file);
  s.ChartIndex = chartIndex;
  s.FileId = fileId;
  s.DeviceId = deviceId;
  return slot;
}

// Makes a slot ready for reading, or marks it as just used. A present first cache is the sign that
// the slot is active already. The slot must come from OpenFile, since its file object is used
// without a test. When the active list for this kind has reached the open file limit, the slot
// unused for longest gives way.
void NavChartCache::SetupPageCache(NavChartDataSet& dataSet, int32_t slot, int32_t kind) {
  NavMutexScope lock(mutex_);
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr || kind < 0 || kind >= kNavKinds) return;
  std::vector<int32_t>& active = dataSet.ActiveSlotsForUpdate(kind);
  if (s->Caches[0]) {
    // Used again: every slot used since it was last grows older by one, so
    // the ages keep the order of last use.
    for (int32_t other : active) {
      // Only slots younger than this one grow older. With ages 0, 1 and 2, using the last again
      // turns them into 1, 2 and 0, so the ages stay distinct and the greatest does not rise.
      NavFileSlot* o = SlotOrNull(other);
      if (o != nullptr && other != slot && o->Age < s->Age) ++o->Age;
    }
    s->Age = 0;
    return;
  }
  // A newcomer makes every active slot one older, and the greatest age after that step is kept to
  // find the one to drop. With a limit of 3 and ages 0, 1 and 2, they become 1, 2 and 3, and the
  // slot at 3 is closed.
  int32_t oldest = -1;
  for (int32_t other : active) {
    if (NavFileSlot* o = SlotOrNull(other)) oldest = std::max(oldest, ++o->Age);
  }
  if (static_cast<int32_t>(active.size()) >= dataSet.OpenFileLimit()) {
    int32_t victim = -1;
    for (int32_t other : active) {
      NavFileSlot* o = SlotOrNull(other);
      if (o != nullptr && o->Age == oldest) {
        victim = other;
        break;
      }
    }
    if (victim == slot) return;
    // Done after the search loop has ended, because this takes the slot out of the data set's
    // active slots while the loop was walking that list.
    if (victim >= 0) DeactivateSlot(dataSet, victim);
  }
  // The slot is listed as active before its file is open. If opening then throws, the callers here
  // undo the half-made state with ReleaseSlot or DeactivateSlot.
  dataSet.AddActiveSlot(slot, kind);
  s->CreateCaches(kind);
  std::string path;
  s->File->GetPath(path);
  if (s->FileId == -1) {
    if (!s->File->Open(path, NavFile::kModeRead))
      ThrowInternalError(kNavChartOpenSource, kNavReopenByPathLine, kNavErrorFileAccess);
  } else if (!s->File->OpenIndex(s->FileId, s->DeviceId, NavFile::kModeRead)) {
    ThrowInternalError(kNavChartOpenSource, kNavReopenByIdLine, kNavErrorFileAccess);
  }
  // Open by path empties the path on failure only; keep it in any case.
  s->File->SetPath(path);
}

// Gives up the caches and the open file but keeps the slot, its file object and its window bounds,
// so SetupPageCache can make it active again later.
void NavChartCache::DeactivateSlot(NavChartDataSet& dataSet, int32_t slot) {
  NavMutexScope lock(mutex_);
  NavFileSlot* s = SlotOrNull(slot);
  if (s == nullptr) return;
  dataSet.RemoveActiveSlot(slot);
  s->DeleteCaches();
  s->Age = 0;
  if (s->File) s->File->Close();
}

void NavChartCache::ReleaseSlot(NavChartDataSet& dataSet, int32_t slot) {
  NavMutexScope lock(mutex_);
  if (SlotOrNull(slot) == nullptr) return;
  // The data set must let go of the slot before its number returns to the pool; otherwise it could
  // still refer to a number that now belongs to another file.
  dataSet.ClearCellSlot(slot);
  DeactivateSlot(dataSet, slot);
  ReleaseSlot(slot);
}

// Opens a cell component, kinds 0 to 2, and reads its cell list into the record. Either a ready
// slot is returned, or an exception leaves with the slot released and the component emptied.
int32_t NavChartCache::OpenComponentA(NavChartDataSet& dataSet, const std::string& path, const NavPath& set,
                                      int32_t kind, int32_t chartIndex, NavChartRecord& record) {
  NavMutexScope lock(mutex_);
  NavCellComponent& component = record.GetCellComponent(kind);
  const std::string file = CellComponentPath(path, set, kind);
  // The file numbers in set belong to the main file, so only kind 0 may use them; the siblings are
  // opened by path.
  const bool byId = kind == 0 && set.FileId != -1;
  const int32_t slot =
      file.empty() ? -1 : OpenFile(file, chartIndex, byId ? set.FileId : -1, byId ? set.DeviceId : -1);
  if (slot < 0) ThrowInternalError(kNavChartOpenSource, kNavOpenAFileLine, kNavErrorOpen);
  try {
    // The header and the cell list are read by slot number, so the caches and the open file have
    // to be in place first.
    SetupPageCache(dataSet, slot, kind);
    NavFileSlot& s = *SlotOrNull(slot);
    NavComponentHeader header;
    if (NavCoreReadHeaderA(slot, header) != kNavOk)
      ThrowInternalError(kNavChartOpenSource, kNavOpenAHeaderLine, kNavErrorOpen);
    // Mode 1 names a window in the file and mode 0 has none. Other modes are refused before the
    // record is touched.
    if (header.Mode == 1)
      PlaceWindow(s, kCellWindowWords, kNavOpenAWindowLine, kNavOpenAModeLine);
    else if (header.Mode != 0)
      ThrowInternalError(kNavChartOpenSource, kNavOpenAModeLine, kNavErrorOpen);
    NavCoreFreeCellList(component);
    NavExtentInit(component);
    int32_t count = 0;
    const uint32_t result = NavCoreReadCellList(slot, component, count);
    // A result of kNavCellListAllocation does not fail the opening: the slot is kept and returned.
    if (result != kNavOk && result != kNavCellListAllocation)
      ThrowInternalError(kNavChartOpenSource, kNavOpenAIndexLine, kNavErrorOpen);
    return slot;
  } catch (...) {
    ReleaseSlot(dataSet, slot);
    NavCoreFreeCellList(component);
    NavExtentInit(component);
    throw;
  }
}

// Opens a station component from a sibling of the main file. The extensions of its row are tried
// in order and the first file that opens wins; an empty extension ends the row.
int32_t NavChartCache::OpenComponentB(NavChartDataSet& dataSet, const NavPath& set, int32_t kind,
                                      int32_t chartIndex, NavChartRecord& record) {
  NavMutexScope lock(mutex_);
  NavStationComponent& component = record.GetStationComponent(kind);
  int32_t slot = -1;
  for (std::string_view extension : kNavComponentRows[static_cast<size_t>(kind)].Extensions) {
    if (extension.empty()) break;
    slot = OpenFile(set.Folder + set.Base + std::string(extension), chartIndex, -1, -1);
    if (slot >= 0) break;
  }
  if (slot < 0) ThrowInternalError(kNavChartOpenSource, kNavOpenBFileLine, kNavErrorOpen);
  try {
    SetupPageCache(dataSet, slot, kind);
    NavFileSlot& s = *SlotOrNull(slot);
    NavComponentHeader header;
    if (NavCoreReadHeaderB(slot, header) != kNavOk)
      ThrowInternalError(kNavChartOpenSource, kNavOpenBHeaderLine, kNavErrorOpen);
    if (header.Mode == 1)
      PlaceWindow(s, kStationWindowWords, kNavOpenBWindowLine, kNavOpenBModeLine);
    else if (header.Mode != 0)
      ThrowInternalError(kNavChartOpenSource, kNavOpenBModeLine, kNavErrorOpen);
    // The station keeps the window bounds, because the slot may be replaced when the set is opened
    // again. ActivateComponents copies them back into the slot in use.
    component.SetIndexWindow(0, s.WindowFirst, s.WindowLast, nullptr, 0);
    if (!component.Summarise(dataSet.GetStationContext(component, slot)))
      ThrowInternalError(kNavChartOpenSource, kNavOpenBSummaryLine, kNavErrorOpen);
    return slot;
  } catch (...) {
    ReleaseSlot(dataSet, slot);
    component.Reset();
    throw;
  }
}

// Opens the same file twice, since one slot has the caches of one kind at a time. The first pass,
// with the caches of kind 0, finds the index entry to start from; the second, with those of kind
// 3, reads the stations.
int32_t NavChartCache::OpenComponentC(NavChartDataSet& dataSet, const std::string& path, const NavPath& set,
                                      int32_t chartIndex, NavChartRecord& record) {
  NavMutexScope lock(mutex_);
  NavStationComponent& component = record.GetStationComponent(3);
  int32_t slot = OpenFile(path, chartIndex, set.FileId, set.DeviceId);
  if (slot < 0) ThrowInternalError(kNavChartOpenSource, kNavOpenCFileLine, kNavErrorOpen);
  try {
    // The index is read through the cell caches.
    SetupPageCache(dataSet, slot, 0);
    NavComponentIndex index;
    if (NavCoreOpenIndex(slot, index) != kNavOk)
      ThrowInternalError(kNavChartOpenSource, kNavOpenCIndexLine, kNavErrorOpen);
    uint32_t first = 0;
    if (NavCoreNextIndexEntry(index, first, 1) != kNavOk)
      ThrowInternalError(kNavChartOpenSource, kNavOpenCEntryLine, kNavErrorOpen);
    ReleaseSlot(dataSet, slot);
    slot = OpenFile(path, chartIndex, set.FileId, set.DeviceId);
    // When reopening fails, slot is -1 here, and the catch below then skips the release, the first
    // slot having been given back already.
    if (slot < 0) ThrowInternalError(kNavChartOpenSource, kNavOpenCReopenLine, kNavErrorOpen);
    SetupPageCache(dataSet, slot, 3);
    NavFileSlot& s = *SlotOrNull(slot);
    component.SetIndexWindow(first, s.WindowFirst, s.WindowLast, nullptr, 0);
    if (!component.Summarise(dataSet.GetStationContext(component, slot)))
      ThrowInternalError(kNavChartOpenSource, kNavOpenCSummaryLine, kNavErrorOpen);
    return slot;
  } catch (...) {
    if (slot >= 0) ReleaseSlot(dataSet, slot);
    component.Reset();
    throw;
  }
}

// First opening of a set: every wanted component is read into the new record. A component that
// fails is noted and keeps slot -1 while the others go on, unless it decides the whole opening.
// Kind 6 is never opened here.
int32_t NavChartCache::OpenSetComponents(NavChartDataSet& dataSet, const NavPath& set, uint32_t flags,
                                         NavChartRecord& record) {
  const std::string type = LowerCase(set.Type);
  const int32_t chartIndex = chartPool_.Acquire();
  std::array<int32_t, kNavKinds> slots = {-1, -1, -1, -1, -1, -1, -1};
  for (int32_t kind = 0; kind <= 5; ++kind) {
    if ((flags & kNavKindFlags[static_cast<size_t>(kind)]) == 0) continue;
    if (kind == 3 && type != "nv2") continue;
    try {
      if (kind <= 2)
        slots[static_cast<size_t>(kind)] = OpenComponentA(dataSet, set.Text, set, kind, chartIndex, record);
      else if (kind == 3)
        slots[3] = OpenComponentC(dataSet, set.Text, set, chartIndex, record);
      else
        slots[static_cast<size_t>(kind)] = OpenComponentB(dataSet, set, kind, chartIndex, record);
    } catch (const NavException& e) {
      NoteFailure(e.Line(), e.Kind());
      // The opening fails as a whole when the failed kind was the only one asked for, or when it
      // is kind 0 of an nv2 file with flags 0x7F. Slots opened so far and the chart index are then
      // given back.
      const bool alone =
          flags == kNavKindFlags[static_cast<size_t>(kind)] || (kind == 0 && flags == 0x7F && type == "nv2");
      if (alone) {
        for (int32_t slot : slots)
          if (slot >= 0) ReleaseSlot(dataSet, slot);
        chartPool_.Release(chartIndex);
        return -1;
      }
    }
  }
  dataSet.SetComponents(chartIndex, &record, slots);
  return chartIndex;
}

// Opens another chart over a record that is already known. Components the record has loaded are
// shared and only need a file slot of their own; the others are read as in a first opening. It
// fails when no component got a slot.
int32_t NavChartCache::OpenNewSet(NavChartDataSet& dataSet, const NavPath& set, uint32_t flags,
                                  NavChartRecord& record) {
  const int32_t chartIndex = chartPool_.Acquire();
  std::array<int32_t, kNavKinds> slots = {-1, -1, -1, -1, -1, -1, -1};
  bool opened = false;
  // A loaded component needs only its file: the main file for kinds 0
  // and 3 (by its file numbers), the sibling of its kind otherwise.
  const auto openLoaded = [&](int32_t kind) {
    if (kind == 0 || kind == 3) return OpenFile(set.Text, chartIndex, set.FileId, set.DeviceId);
    if (kind <= 2) {
      const std::string file = CellComponentPath(set.Text, set, kind);
      return file.empty() ? -1 : OpenFile(file, chartIndex, -1, -1);
    }
    for (std::string_view extension : kNavComponentRows[static_cast<size_t>(kind)].Extensions) {
      if (extension.empty()) break;
      const int32_t slot = OpenFile(set.Folder + set.Base + std::string(extension), chartIndex, -1, -1);
      if (slot >= 0) return slot;
    }
    return -1;
  };
  // A NavException costs only the component at hand, whose slot stays -1. Other exceptions pass
  // through to the outer catch, which gives up the whole chart.
  const auto guarded = [&](auto step) {
    try {
      step();
    } catch (const NavException& e) {
      NoteFailure(e.Line(), e.Kind());
    }
  };
  try {
    for (int32_t kind = 0; kind <= 2; ++kind) {
      if ((flags & kNavKindFlags[static_cast<size_t>(kind)]) == 0) continue;
      int32_t& slot = slots[static_cast<size_t>(kind)];
      if (record.GetCellComponent(kind).Count > 0) {
        slot = openLoaded(kind);
      } else {
        guarded([&] { slot = OpenComponentA(dataSet, set.Text, set, kind, chartIndex, record); });
      }
      opened = opened || slot >= 0;
    }
    // Kind 6 has no component to attach: bit 0x80 is passed over, as a
    // first opening does.
    if (set.Type != "nv3") {
      for (int32_t kind = 3; kind <= 5; ++kind) {
        if ((flags & kNavKindFlags[static_cast<size_t>(kind)]) == 0) continue;
        int32_t& slot = slots[static_cast<size_t>(kind)];
        if (record.GetStationComponent(kind).HasStations()) {
          slot = openLoaded(kind);
        } else if (kind == 3) {
          guarded([&] { slot = OpenComponentC(dataSet, set.Text, set, chartIndex, record); });
        } else {
          guarded([&] { slot = OpenComponentB(dataSet, set, kind, chartIndex, record); });
        }
        opened = opened || slot >= 0;
      }
    }
  } catch (...) {
    opened = false;
    // The entry is set to -1 before the release runs, so no released number stays in the array.
    for (int32_t& slot : slots)
      if (slot >= 0) ReleaseSlot(dataSet, std::exchange(slot, -1));
    chartPool_.Release(chartIndex);
    throw;
  }
  // The chart index goes back to the pool, since nothing was registered under it. The record
  // itself is left for AddChart to forget if no chart uses it.
  if (!opened) {
    chartPool_.Release(chartIndex);
    return -1;
  }
  dataSet.SetComponents(chartIndex, &record, slots);
  return chartIndex;
}

// Returns the new chart index, or -1 with the reason in LastOpenFailure; NavException and standard
// exceptions do not get out. A folder's rank is set by the first chart added from it, and the rank
// of later calls is ignored.
int32_t NavChartCache::AddChart(NavChartDataSet& dataSet, const std::string& path, int32_t fileId,
                                int32_t deviceId, uint32_t flags, int32_t rank) {
  NavMutexScope lock(mutex_);
  const NavPath set = NavPath::Of(path, fileId, deviceId);
  try {
    auto folder = folders_.find(set.Folder);
    if (folder == folders_.end()) {
      // A rank outside 0..4 has no place in the listings.
      if (rank < 0 || rank >= kNavSetRanks) {
        NoteFailure(-1, kNavErrorInvalidArgument);
        return -1;
      }
      folder = folders_.emplace(set.Folder, NavChartFolder{rank, {}}).first;
    }
    auto& records = folder->second.Records;
    // The type is not part of the key, so a.nv2 and a.nv3 in one folder share a single record.
    auto found = records.find(set.Base);
    const bool isNew = found == records.end();
    if (isNew) {
      auto record = std::make_unique<NavChartRecord>();
      record->Rank = folder->second.Rank;
      record->FolderKey = set.Folder;
      record->NameKey = set.Base;
      record->ClassFlag = ReadSetClass(set);
      found = records.emplace(set.Base, std::move(record)).first;
    }
    NavChartRecord& record = *found->second;
    const int32_t result =
        isNew ? OpenSetComponents(dataSet, set, flags, record) : OpenNewSet(dataSet, set, flags, record);
    // Removes a record made for this call alone; a record with a count other than 0 stays.
    if (result < 0) ForgetChartSet(set.Folder, set.Base);
    return result;
  } catch (const NavException& e) {
    NoteFailure(e.Line(), e.Kind());
  } catch (const std::exception&) {
    NoteFailure(-1, kNavErrorOpen);
  }
  ForgetChartSet(set.Folder, set.Base);
  return -1;
}

// An unknown chart counts as closed and gives true. For a known one the result says whether any
// slot was released, so a chart without slots gives false although it is removed.
bool NavChartCache::CloseChart(NavChartDataSet& dataSet, int32_t chartIndex) {
  NavMutexScope lock(mutex_);
  if (!dataSet.HasChart(chartIndex)) return true;
  bool released = false;
  // A copy, not a reference: the slots are walked while ReleaseSlot clears them in the data set,
  // and the record is needed after RemoveChart.
  const NavChartEntry entry = dataSet.GetChartEntry(chartIndex);
  for (int32_t slot : entry.Slots) {
    if (slot < 0) continue;
    ReleaseSlot(dataSet, slot);
    released = true;
  }
  // The set is found through its record, so a chart that kept no slot is
  // forgotten as well.
  std::string folder;
  // The keys are copied because ForgetChartSet may destroy the record that holds them while it is
  // still using them.
  std::string base;
  if (entry.Record != nullptr) {
    folder = entry.Record->FolderKey;
    base = entry.Record->NameKey;
  }
  dataSet.RemoveChart(chartIndex);
  chartPool_.Release(chartIndex);
  if (entry.Record != nullptr) ForgetChartSet(folder, base);
  return released;
}

// Does nothing for an unknown set or one whose RefCount is not 0, so it may be called after any
// failure. Dropping the last record drops the folder with its rank, and the next AddChart there
// must bring a valid rank again.
void NavChartCache::ForgetChartSet(const std::string& folder, const std::string& base) {
  NavMutexScope lock(mutex_);
  const auto f = folders_.find(folder);
  if (f == folders_.end()) return;
  const auto r = f->second.Records.find(base);
  if (r == f->second.Records.end() || r->second->RefCount != 0) return;
  f->second.Records.erase(r);
  if (f->second.Records.empty()) folders_.erase(f);
}

// Readies the wanted components for reading. One that fails is noted and deactivated while the
// rest are still tried, and the result is then false. An unknown chart, or a wanted kind without a
// slot, does not count as a failure.
bool NavChartCache::ActivateComponents(NavChartDataSet& dataSet, int32_t chartIndex, uint32_t flags) {
  NavMutexScope lock(mutex_);
  if (!dataSet.HasChart(chartIndex)) return true;
  const NavChartEntry& entry = dataSet.GetChartEntry(chartIndex);
  bool ready = true;
  for (int32_t kind = 0; kind < kNavKinds; ++kind) {
    const int32_t slot = entry.Slots[static_cast<size_t>(kind)];
    if ((flags & kNavKindFlags[static_cast<size_t>(kind)]) == 0 || slot < 0) continue;
    try {
      SetupPageCache(dataSet, slot, kind);
      // A slot opened for an already loaded station never had its header read, so its bounds must
      // come from the record. WindowBuffer only borrows the station's bytes: Window must not be
      // resized or destroyed while the slot still points at it.
      if (kind >= 3 && kind <= 5 && entry.Record != nullptr) {
        NavStationComponent& station = entry.Record->GetStationComponent(kind);
        NavFileSlot& s = *SlotOrNull(slot);
        s.WindowFirst = station.WindowFirst;
        s.WindowLast = station.WindowLast;
        s.WindowBuffer = station.Window.empty() ? nullptr : station.Window.data();
        s.WindowSize = static_cast<int32_t>(station.Window.size());
      }
    } catch (const NavException& e) {
      NoteFailure(e.Line(), e.Kind());
      DeactivateSlot(dataSet, slot);
      ready = false;
    } catch (const std::exception&) {
      NoteFailure(-1, kNavErrorFileAccess);
      DeactivateSlot(dataSet, slot);
      ready = false;
    }
  }
  return ready;
}

int32_t NavChartCache::GetSlotChart(int32_t slot) {
  NavMutexScope lock(mutex_);
  const NavFileSlot* s = SlotOrNull(slot);
  return s == nullptr ? -1 : s->ChartIndex;
}

int32_t NavChartCache::GetComponentSlot(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind) {
  NavMutexScope lock(mutex_);
  return dataSet.GetSlot(chartIndex, kind);
}

// A result of -1 has two meanings: the component has no slot, or its file was opened by path.
int32_t NavChartCache::GetComponentFileId(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind) {
  NavMutexScope lock(mutex_);
  const NavFileSlot* s = SlotOrNull(dataSet.GetSlot(chartIndex, kind));
  return s == nullptr ? -1 : s->FileId;
}

int32_t NavChartCache::GetComponentDeviceId(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind) {
  NavMutexScope lock(mutex_);
  const NavFileSlot* s = SlotOrNull(dataSet.GetSlot(chartIndex, kind));
  return s == nullptr ? -1 : s->DeviceId;
}

// An empty string means that the component has no slot or no file.
std::string NavChartCache::GetComponentPath(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind) {
  NavMutexScope lock(mutex_);
  const NavFileSlot* s = SlotOrNull(dataSet.GetSlot(chartIndex, kind));
  std::string path;
  if (s != nullptr && s->File) s->File->GetPath(path);
  return path;
}

// A NavException becomes false and is kept as the last failure, so callers need not catch it.
bool NavChartCache::DisableCell(NavChartDataSet& dataSet, int32_t chartIndex, int32_t kind,
                                int32_t cellNumber) {
  NavMutexScope lock(mutex_);
  try {
    return dataSet.DisableCell(chartIndex, kind, cellNumber);
  } catch (const NavException& e) {
    NoteFailure(e.Line(), e.Kind());
    return false;
  }
}

// Looks up by folder and base name only, so x/a.pp finds the record made for x/a.nv2. The cache
// keeps ownership, and the pointer is good only until ForgetChartSet or ResetForTest drops the
// record.
NavChartRecord* NavChartCache::FindRecord(const std::string& path) {
  NavMutexScope lock(mutex_);
  const NavPath set = NavPath::Of(path);
  const auto f = folders_.find(set.Folder);
  if (f == folders_.end()) return nullptr;
  const auto r = f->second.Records.find(set.Base);
  return r == f->second.Records.end() ? nullptr : r->second.get();
}

}  // namespace Orvane
