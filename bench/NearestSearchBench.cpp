// The nearest and alphabetic searches over chart libraries written by the
// chart writer (read from memory files): a category of 10,000 named points
// to its final list, and the time until the requester holds its first list
// through the "DataSearch" task; the 3000 stored waypoints nearest a
// position; a 20-name window merged over 10 libraries; and a run of 1000
// equal names crossed by probes against the same names read one by one.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StoreBenchSupport.h"
#include "da5/DA5SearchLibrary.h"
#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LibraryIcons.h"
#include "gps/Positions.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "kernel/Time.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/AlphabeticSearchList.h"
#include "search/DataSearchMessages.h"
#include "search/DataSearchTask.h"
#include "search/NearestSearch.h"
#include "search/PackageDataSearch.h"
#include "search/SearchEntries.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/flash/FileRead.h"

namespace {

std::vector<int> Files;  // memory files by library file index

bool OpenMemoryLibrary(const tDA5Library& library, tFileRead& stream) {
  if (library.FileIndex < 0 || library.FileIndex >= int32_t(Files.size())) return false;
  const int fd = dup(Files[size_t(library.FileIndex)]);
  if (fd < 0) return false;
  lseek(fd, 0, SEEK_SET);
  stream.OpenHandle(fd);
  return true;
}

// Replaces the database's libraries by these files' libraries.
void InstallLibraries(const std::vector<std::vector<uint8_t>>& files) {
  SetLibraryStreamOpener(OpenMemoryLibrary);
  ClearLibraryIcons();
  for (int fd : Files) close(fd);
  Files.clear();
  tEventLockExclusive libraries(LibraryLock());
  tDatabase& database = GetDatabase();
  if (!AllocateDA5LibraryList(database.Libraries, int32_t(files.size()))) std::abort();
  SetDA5SharingList(&database.Libraries);
  for (size_t i = 0; i < files.size(); ++i) {
    const int fd = memfd_create("library", 0);
    if (fd < 0 || write(fd, files[i].data(), files[i].size()) != ssize_t(files[i].size())) std::abort();
    Files.push_back(fd);
    if (!AllocateDA5Library(database.Libraries.Libraries[int32_t(i)], 1)) std::abort();
    tDA5Library& library = *database.Libraries.Libraries[int32_t(i)];
    library.LibraryNumber = int16_t(i);
    library.FileIndex = int32_t(i);
    tFileRead stream;
    OpenMemoryLibrary(library, stream);
    library.LoadFromStream(stream, false, false);
    if (!library.IsUsable()) std::abort();
  }
}

std::string Numbered(const char* prefix, int32_t i) {
  char name[32];
  std::snprintf(name, sizeof name, "%s %05d", prefix, int(i));
  return name;
}

// 10,000 points named in order, scattered over 40 km around the origin.
void InstallTenThousandPoints() {
  static bool installed = false;
  if (installed) return;
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> metres(-20000, 20000);
  tDA5SearchTableSpec table;
  for (int32_t i = 0; i < 10000; ++i) {
    const std::string name = Numbered("Slip", i);
    table.Entries.push_back({name, name, kDA5SearchPoint, metres(random), metres(random)});
  }
  InstallLibraries({WriteSearchLibrary({table})});
  installed = true;
}

tRef<tMsgDRNearestSearch> NearestRequest(tMailAddress reply, int16_t maximum) {
  tRef<tMsgDRNearestSearch> request = tRef<tMsgDRNearestSearch>::New();
  request->category = tString("Marinas");
  request->position = MercatorToLatLon({0, 0});
  request->maximumCount = maximum;
  request->replyAddress = reply;
  return request;
}

void Drain(tMailbox& inbox) {
  while (inbox.QueueCount() > 0) {
    tMessageRef message;
    inbox.Receive(&message);
  }
}

// The whole search to its final list (200 items, as the Find page asks).
void BM_NearestSearch(benchmark::State& state) {
  InstallTenThousandPoints();
  tMailbox inbox;
  tRef<tMsgDRNearestSearch> request = NearestRequest(inbox.Address(), int16_t(state.range(0)));
  int64_t replies = 0;
  for (auto _ : state) {
    NearestSearch(*request);
    replies += inbox.QueueCount();
    Drain(inbox);
  }
  state.counters["replies"] = benchmark::Counter(double(replies), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NearestSearch)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond);

void StartTaskOnce() {
  static bool started = [] {
    ThreadsStarted = 1;
    AllTasksCreatedEvent.Set();
    static char stack[1];
    new tTask(6, &DataSearchTask, stack, 45000, "DataSearch");
    while (ComponentServer.PeekPrimaryAddress(kDataSearchPackage).IsNone()) std::this_thread::yield();
    return true;
  }();
  (void)started;
}

// From the request through the task to the first list in the requester's
// mailbox (a partial one when the search outlasts 250 ms).
void BM_NearestSearchFirstList(benchmark::State& state) {
  InstallTenThousandPoints();
  StartTaskOnce();
  tMailbox inbox;
  tPackageDataSearch search;
  for (auto _ : state) {
    search.NearestSearch(uint32_t(NextSequenceNumber()), 1, 0, tString("Marinas"), tString(), 0, tString(), 0,
                         MercatorToLatLon({0, 0}), 200, inbox.Address());
    inbox.Wait();
    state.PauseTiming();
    while (true) {
      tMessageRef message;
      if (inbox.QueueCount() == 0) inbox.Wait();
      inbox.Receive(&message);
      if (MessageAs<tMsgDRNearestList>(message)->final) break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_NearestSearchFirstList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NearestWaypointSearch(benchmark::State& state) {
  static const bool stored = [] {
    ThreadsStarted = 1;
    FreshBenchStore(MakeBenchStorePath("/tmp/nearestbenchXXXXXX"));
    tInterfaceDataStorage storage;
    std::mt19937 random(3);
    std::uniform_int_distribution<int32_t> metres(-100000, 100000);
    for (int32_t i = 0; i < 3000; ++i) {
      tWaypointRecord record;
      record.Position = {metres(random), metres(random)};
      record.Name = tString(Numbered("WP", i).c_str());
      int16_t slot = -1;
      if (storage.AddWaypoint(record, slot) != 0) std::abort();
    }
    return true;
  }();
  (void)stored;
  tMailbox inbox;
  tRef<tMsgDRNearestWaypointSearch> request = tRef<tMsgDRNearestWaypointSearch>::New();
  request->maximumCount = 50;
  request->replyAddress = inbox.Address();
  for (auto _ : state) {
    NearestWaypointSearch(*request);
    Drain(inbox);
  }
}
BENCHMARK(BM_NearestWaypointSearch)->Unit(benchmark::kMillisecond);

// Ten libraries of 500 names each, interleaved: a window of 20 around a key.
void BM_AlphabeticList(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> files;
  for (int32_t l = 0; l < 10; ++l) {
    tDA5SearchTableSpec table;
    for (int32_t i = 0; i < 500; ++i) {
      const std::string name = Numbered("Cove", i * 10 + l);
      table.Entries.push_back({name, name, kDA5SearchPoint, i, l});
    }
    files.push_back(WriteSearchLibrary({table}));
  }
  InstallLibraries(files);
  tMailbox inbox;
  tRef<tMsgDRGetAlphabeticSearchListAlpha> request = tRef<tMsgDRGetAlphabeticSearchListAlpha>::New();
  request->category = tString("Marinas");
  request->keyText = tString("Cove 02500");
  request->length = 20;
  request->before = 5;
  request->replyAddress = inbox.Address();
  for (auto _ : state) {
    GetAlphabeticSearchListAlpha(*request);
    Drain(inbox);
  }
}
BENCHMARK(BM_AlphabeticList)->Unit(benchmark::kMillisecond);

// A run of 1000 equal names: the list's step over it with the probes, and
// the entry-by-entry walk the probes replace (the same names read one at a
// time).
void InstallRun() {
  tDA5SearchTableSpec table;
  table.Entries.push_back({"Alder", "Alder", kDA5SearchPoint, 1, 1});
  for (int32_t i = 0; i < 1000; ++i) table.Entries.push_back({"Cedar", "Cedar", kDA5SearchPoint, 5, 5});
  table.Entries.push_back({"Elm", "Elm", kDA5SearchPoint, 9, 9});
  InstallLibraries({WriteSearchLibrary({table})});
}

void BM_RunSkipped(benchmark::State& state) {
  InstallRun();
  tMailbox inbox;
  tRef<tMsgDRGetAlphabeticSearchListAlpha> request = tRef<tMsgDRGetAlphabeticSearchListAlpha>::New();
  request->category = tString("Marinas");
  request->keyText = tString("Cedar");
  request->length = 1;
  request->replyAddress = inbox.Address();
  const int64_t reads = AlphabeticEntryReads();
  for (auto _ : state) {
    GetAlphabeticSearchListAlpha(*request);
    Drain(inbox);
  }
  state.counters["reads"] =
      benchmark::Counter(double(AlphabeticEntryReads() - reads), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RunSkipped)->Unit(benchmark::kMicrosecond);

void BM_RunReadOneByOne(benchmark::State& state) {
  InstallRun();
  const tDA5Library& library = *SearchLibraryAt(tLibraryReadView(), 0);
  const tSearchTableEntry& table = library.SearchTables.Elements[0];
  const int32_t walk = SearchTableWalkOffset(library, table);
  for (auto _ : state) {
    tString name;
    int32_t i = 1;
    do {
      ReadFeatureNameFromLibrary({0, table.NameIndex.RecordKind, walk, i++}, name);
    } while (name.Equals(tString("Cedar")));
    benchmark::DoNotOptimize(i);
  }
}
BENCHMARK(BM_RunReadOneByOne)->Unit(benchmark::kMicrosecond);

}  // namespace
