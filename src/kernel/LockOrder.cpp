#include "kernel/LockOrder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/CrashSignals.h"
#include "platform/Thread.h"

namespace {

constexpr int kMaxClasses = 512;
constexpr int kWords = kMaxClasses / 64;
constexpr int kMaxHeld = 48;
constexpr int kMaxOrders = 8192;
constexpr int kMaxFrames = 32;
constexpr size_t kStackTextSize = 8192;

struct tHeld {
  const void* lock;
  int16_t lockClass;
};

// Trivial, so the locks may use it from the first static initialiser on.
struct tHeldLocks {
  tHeld entries[kMaxHeld];
  int count;
  bool checking;  // the check's own work takes no tracked lock
};
thread_local constinit tHeldLocks Held{};

struct tClass {
  int32_t id;
  const char* name;
  const char* file;
  uint32_t line;
  int16_t rank;  // its row in the unit's lock order, -1 for a lock not in it
};

// Where an order was first seen: the thread, the classes it held then
// (outermost first) and its call stack.
struct tOrderRecord {
  int16_t from;
  int16_t to;
  int32_t heldCount;
  int16_t held[kMaxHeld];
  int32_t threadId;
  char threadName[16];
  int32_t frameCount;
  void* frames[kMaxFrames];
};

struct tStack {
  int count = 0;
  void* frames[kMaxFrames];
};

void AppendStack(std::string& text, void* const* frames, int count) {
  text += "  call stack:\n";
  char* buffer = static_cast<char*>(std::malloc(kStackTextSize));
  if (!buffer) return;
  FormatStackFrames(frames, count, buffer, kStackTextSize);
  text += buffer;
  std::free(buffer);
}

bool SameText(const char* a, const char* b) {
  if (a == b) return true;
  return a && b && std::strcmp(a, b) == 0;
}

// The unit's lock order, outermost first: a thread takes locks only
// downwards. It is the table "Lock order" of docs/architecture.md, row for
// row; a lock with a number is known by it, one without by its name. Locks
// on one row (WithAbove) are not ordered against each other here; the
// cycle check still sees them.
struct tOrderRow {
  int32_t Id;
  const char* Name;
  bool WithAbove = false;
};
constexpr tOrderRow kLockOrder[] = {
    {4700, nullptr},           // window list
    {0, "GroupManager"},       // group manager
    {4702, nullptr},           // window
    {4900, nullptr},           // menu server
    {0, "ModeServer"},         // page catalogue
    {4800, nullptr},           // window calculation jobs
    {4705, nullptr},           // data box edits
    {4710, nullptr},           // overlay file requests
    {5000, nullptr},           // tests data
    {6100, nullptr},           // chart view slots, in slot order
    {6101, nullptr, true},     //
    {6102, nullptr, true},     //
    {6103, nullptr, true},     //
    {6110, nullptr},           // chart libraries
    {0, "FeatureNames"},       // the data search's name cache
    {0, "Signal"},             // a signal's connections
    {5500, nullptr},           // event generator
    {6111, nullptr},           // chart drawing
    {6000, nullptr},           // navigation
    {6300, nullptr},           // alarms
    {6500, nullptr},           // GPS state
    {5499, nullptr},           // NMEA 2000 host
    {0, "Vekt2kSignalInbox"},  // NMEA 2000 signals for the pages
    {6149, nullptr},           // chart library mutexes (settings, chart cache)
    {6154, nullptr},           // chart file port
    {7000, nullptr},           // tone engine
    {7500, nullptr},           // serial server
    {5700, nullptr},           // sonar
    {5701, nullptr},           // sonar master
    {0, "SonarFrame"},         // the sonar link's settings frame
    {5702, nullptr},           // sonar settings cache
    {9500, nullptr},           // flash devices
    {9501, nullptr},           // flash store
    {30102, nullptr},          // skin images
    {0, "Plotter"},            // plotter
    {8500, nullptr},           // graphics
    {8510, nullptr},           // fonts
    {8506, nullptr},           // glyph metrics
    {8501, nullptr},           // canvas copy
    {4000, nullptr},           // unit options
    {20002, nullptr},          // edit mask classes
    {30000, nullptr},          // image decoders
    {30100, nullptr, true},    //
    {30101, nullptr, true},    //
    {0, "RecentPlaces"},       // a recent-places load, change and save
    {9000, nullptr},           // data storage
    {9001, nullptr},           // store
    {10000, nullptr},          // component server
    {20001, nullptr},          // phrases
    {0, "SignalHolder"},       // a slot holder's signals
    {0, "Display"},            // the frame the shell shows
    {0, "Event"},              // one event's state
    {0, "KernelLock"},         // kernel lock
    {0, "Arena"},              // allocator
};

int RankOf(int32_t id, const char* name) {
  int rank = -1;
  for (const tOrderRow& row : kLockOrder) {
    if (!row.WithAbove) ++rank;
    if (id != 0 ? row.Id == id : row.Id == 0 && SameText(row.Name, name)) return rank;
  }
  return -1;
}

// The graph and everything but the held lists. Records and classes are
// never freed: a thread may still take a lock while static destructors run.
std::mutex GraphMutex;
tClass Classes[kMaxClasses];
int ClassCount = 0;
bool ClassesFullTold = false;
// Before[a] has bit b: a has been held while b was taken.
std::atomic<uint64_t> Before[kMaxClasses][kWords];
uint64_t Reported[kMaxClasses][kWords];
tOrderRecord* Records[kMaxOrders];
int RecordCount = 0;
std::atomic<tLockOrderReportHook> Hook{nullptr};

bool Known(int from, int to) {
  return (Before[from][to / 64].load(std::memory_order_acquire) >> (to % 64)) & 1;
}

const char* ShortFile(const char* file) {
  if (!file) return "?";
  const char* cut = std::strstr(file, "/src/");
  return cut ? cut + 5 : file;
}

void AppendClass(std::string& text, int index) {
  const tClass& c = Classes[index];
  char line[256];
  std::snprintf(line, sizeof line, "%d %s (%s:%u)", c.id, c.name ? c.name : "-", ShortFile(c.file), c.line);
  text += line;
}

void AppendHeld(std::string& text, const int16_t* held, int count) {
  text += "  holding, outermost first:\n";
  for (int i = 0; i < count; ++i) {
    text += "    ";
    AppendClass(text, held[i]);
    text += '\n';
  }
}

const tOrderRecord* RecordOf(int from, int to) {
  for (int i = 0; i < RecordCount; ++i)
    if (Records[i]->from == from && Records[i]->to == to) return Records[i];
  return nullptr;
}

// The classes on a path of known orders from start to goal, start first;
// empty when goal cannot be reached.
int FindPath(int start, int goal, int16_t* path) {
  int16_t parent[kMaxClasses];
  int16_t queue[kMaxClasses];
  uint64_t seen[kWords] = {};
  int head = 0, tail = 0;
  queue[tail++] = int16_t(start);
  seen[start / 64] |= uint64_t(1) << (start % 64);
  parent[start] = -1;
  while (head < tail) {
    const int at = queue[head++];
    if (at == goal) {
      int length = 0;
      for (int c = at; c >= 0; c = parent[c]) path[length++] = int16_t(c);
      for (int i = 0; i < length / 2; ++i) std::swap(path[i], path[length - 1 - i]);
      return length;
    }
    for (int word = 0; word < kWords; ++word) {
      uint64_t next = Before[at][word].load(std::memory_order_relaxed) & ~seen[word];
      while (next) {
        const int bit = __builtin_ctzll(next);
        next &= next - 1;
        const int c = word * 64 + bit;
        seen[word] |= uint64_t(1) << bit;
        parent[c] = int16_t(at);
        queue[tail++] = int16_t(c);
      }
    }
  }
  return 0;
}

// The current thread: its name, the locks it holds and where it takes one more.
void AppendNow(std::string& text, int taken, const tHeldLocks& now, const tStack& nowStack) {
  char name[16];
  GetCurrentThreadName(name, sizeof name);
  char head[96];
  std::snprintf(head, sizeof head, "Now, thread %d \"%s\":\n", CurrentThreadId(), name);
  text += head;
  int16_t classes[kMaxHeld];
  for (int i = 0; i < now.count; ++i) classes[i] = now.entries[i].lockClass;
  AppendHeld(text, classes, now.count);
  text += "  taking ";
  AppendClass(text, taken);
  text += '\n';
  AppendStack(text, nowStack.frames, nowStack.count);
}

std::string DescribeUpward(int held, int taken, const tHeldLocks& now, const tStack& nowStack) {
  std::string text = "Lock order inversion: taking ";
  AppendClass(text, taken);
  text += " while holding ";
  AppendClass(text, held);
  text += ",\nbut it comes first in the unit's lock order (docs/architecture.md, \"Lock order\").\n\n";
  AppendNow(text, taken, now, nowStack);
  return text;
}

std::string DescribeCycle(int held, int taken, const tHeldLocks& now, const tStack& nowStack,
                          const int16_t* path, int length) {
  std::string text = "Lock order inversion: taking ";
  AppendClass(text, taken);
  text += " while holding ";
  AppendClass(text, held);
  text += ",\nbut the opposite order was taken before.\n\n";
  AppendNow(text, taken, now, nowStack);
  char head[96];
  for (int i = 0; i + 1 < length; ++i) {
    const tOrderRecord* record = RecordOf(path[i], path[i + 1]);
    if (!record) continue;
    text += "\nBefore, ";
    AppendClass(text, record->to);
    text += " was taken after ";
    AppendClass(text, record->from);
    std::snprintf(head, sizeof head, " by thread %d \"%s\":\n", record->threadId, record->threadName);
    text += head;
    AppendHeld(text, record->held, record->heldCount);
    AppendStack(text, record->frames, record->frameCount);
  }
  return text;
}

void Report(int held, int taken, const std::string& text) {
  const tLockOrderReport report{Classes[taken].id, Classes[taken].name, Classes[held].id, Classes[held].name,
                                text.c_str()};
  if (tLockOrderReportHook hook = Hook.load(std::memory_order_acquire)) {
    hook(report);
    return;
  }
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

class tLockOrderGraph {
public:
  static int ClassOf(tLockOrderSite& site) {
    const int16_t known = site.class_.load(std::memory_order_acquire);
    if (known >= 0) return known;
    std::lock_guard<std::mutex> guard(GraphMutex);
    int found = -1;
    for (int i = 0; i < ClassCount && found < 0; ++i)
      if (Same(Classes[i], site)) found = i;
    if (found < 0) {
      if (ClassCount == kMaxClasses) {
        if (!ClassesFullTold) std::fputs("Lock order check: too many lock classes, some unchecked\n", stderr);
        ClassesFullTold = true;
        return -1;
      }
      found = ClassCount++;
      Classes[found] =
          tClass{site.id_, site.name_, site.file_, site.line_, int16_t(RankOf(site.id_, site.name_))};
    }
    site.class_.store(int16_t(found), std::memory_order_release);
    return found;
  }

private:
  static bool Same(const tClass& c, const tLockOrderSite& site) {
    if (c.id != site.id_ || !SameText(c.name, site.name_)) return false;
    if (site.id_ != 0 || site.name_) return true;
    return c.line == site.line_ && SameText(c.file, site.file_);
  }
};

namespace {

// Records from before to; reports instead when to already comes before
// from, in the orders seen or in the unit's lock order.
void AddOrder(int from, int to, tHeldLocks& held) {
  tStack stack;
  stack.count = CaptureStackFrames(stack.frames, kMaxFrames);
  std::unique_lock<std::mutex> guard(GraphMutex);
  if (Known(from, to) || (Reported[from][to / 64] >> (to % 64)) & 1) return;
  int16_t path[kMaxClasses];
  const int length = FindPath(to, from, path);
  const bool upward =
      Classes[from].rank >= 0 && Classes[to].rank >= 0 && Classes[to].rank < Classes[from].rank;
  if (length > 0 || upward) {
    Reported[from][to / 64] |= uint64_t(1) << (to % 64);
    // A cycle seen tells more (the other thread's stack) than the table.
    const std::string text = length > 0 ? DescribeCycle(from, to, held, stack, path, length)
                                        : DescribeUpward(from, to, held, stack);
    guard.unlock();
    Report(from, to, text);
    return;
  }
  if (RecordCount < kMaxOrders) {
    auto* record = new tOrderRecord{};
    record->from = int16_t(from);
    record->to = int16_t(to);
    record->heldCount = held.count;
    for (int i = 0; i < held.count; ++i) record->held[i] = held.entries[i].lockClass;
    record->threadId = CurrentThreadId();
    GetCurrentThreadName(record->threadName, sizeof record->threadName);
    record->frameCount = stack.count;
    for (int i = 0; i < stack.count; ++i) record->frames[i] = stack.frames[i];
    Records[RecordCount++] = record;
  }
  Before[from][to / 64].fetch_or(uint64_t(1) << (to % 64), std::memory_order_release);
}

}  // namespace

void LockOrderAcquire(const void* lock, tLockOrderSite& site) {
  tHeldLocks& held = Held;
  if (held.checking) return;
  held.checking = true;
  const int taken = tLockOrderGraph::ClassOf(site);
  if (taken >= 0 && held.count < kMaxHeld) {
    for (int i = 0; i < held.count; ++i) {
      const int from = held.entries[i].lockClass;
      if (from != taken && !Known(from, taken)) AddOrder(from, taken, held);
    }
    held.entries[held.count++] = tHeld{lock, int16_t(taken)};
  }
  held.checking = false;
}

void LockOrderRelease(const void* lock) {
  tHeldLocks& held = Held;
  // Locks are mostly left in the reverse order: search from the innermost.
  for (int i = held.count - 1; i >= 0; --i) {
    if (held.entries[i].lock != lock) continue;
    for (int j = i + 1; j < held.count; ++j) held.entries[j - 1] = held.entries[j];
    --held.count;
    return;
  }
}

int LockOrderRank(int32_t id, const char* name) { return RankOf(id, name); }

tLockOrderReportHook SetLockOrderReportHook(tLockOrderReportHook hook) {
  return Hook.exchange(hook, std::memory_order_acq_rel);
}
