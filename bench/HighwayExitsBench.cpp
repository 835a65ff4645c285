// Highway exits of 10 road libraries of 500 highways each, written by the
// chart writer and read from memory files: the merged alphabetic window of
// request 70, a typed character stepped over every library, and one exit's
// information with its services and map object.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "da5/DA5StreetWriter.h"
#include "database/Database.h"
#include "database/EventLock.h"
#include "database/LibraryReadView.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LibraryIcons.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/HighwayExits.h"
#include "storage/flash/FileRead.h"

namespace {

// Times highway exit queries against ten road libraries built in memory. InstallExits runs at the
// start of each benchmark but does its work once: it writes each library to a memory file,
// registers OpenExits as the stream opener and loads the libraries into the global database. The
// queries then run on that shared database. A failed step aborts the process, so no timing comes
// from incomplete data.
constexpr int32_t kLibraries = 10;
constexpr int32_t kHighways = 500;
// Indexed by library number. The descriptors stay open for the life of the process because the
// opener can be called after loading, and a non-empty vector marks the set-up as done.
std::vector<int> ExitFiles;

bool OpenExits(const tDA5Library& library, tFileRead& stream) {
  const int fd = dup(ExitFiles[size_t(library.LibraryNumber)]);
  if (fd < 0) return false;
  // A duplicated descriptor shares its file offset with the original, which stands at the end
  // after writing or an earlier read. For the same reason two streams on one library must not be
  // read in turns.
  lseek(fd, 0, SEEK_SET);
  stream.OpenHandle(fd);
  return true;
}

// Library l holds every highway whose number is l modulo 3 or above 4000,
// so lists merge entries of several libraries and share some names.
std::vector<uint8_t> ExitLibrary(int32_t l) {
  tDA5RoadLibraryContents contents;
  contents.Texts = {"Fuel", "Food", "Lodging"};
  tDA5RoadFeature road;
  road.Definition = kDA5RoadUnaddressed;
  road.Points = {{1000, 1000}, {0, 1000}};
  contents.Features = {road};
  for (int32_t h = 0; h < kHighways; ++h) {
    char name[16];
    // Library 3 gets Hwy 0003, 0013 and so on to 3993, then 4400 to 4499. Those last 100 names are
    // the same in all ten libraries, so 5000 entries carry 4100 distinct names.
    std::snprintf(name, sizeof name, "Hwy %04d", int(h < 400 ? h * 10 + l : 4000 + h));
    contents.Names.push_back({name, "", 0, {{0}}});
    tDA5Exit exit;
    exit.Number = std::to_string(h) + "A";
    exit.Order = h;
    exit.Easting = 1000;
    exit.Northing = 1000 + h;
    exit.Services = {{{0, 1}, 1, 2, {0}, 0}, {{2}, 2, 0, {}, 0}};
    // Names and highways are added in the same pass, so h is also the position of this highway's
    // name.
    contents.Highways.push_back({h, {exit}});
  }
  return WriteRoadLibrary(contents);
}

void InstallExits() {
  if (!ExitFiles.empty()) return;
  for (int32_t l = 0; l < kLibraries; ++l) {
    const std::vector<uint8_t> bytes = ExitLibrary(l);
    const int fd = memfd_create("exits", 0);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    ExitFiles.push_back(fd);
  }
  SetLibraryStreamOpener(OpenExits);
  ClearLibraryIcons();
  // Held until the function returns, so the list is allocated, shared and loaded under one
  // exclusive lock.
  tEventLockExclusive libraries(LibraryLock());
  tDatabase& database = GetDatabase();
  if (!AllocateDA5LibraryList(database.Libraries, kLibraries)) std::abort();
  SetDA5SharingList(&database.Libraries);
  for (int32_t l = 0; l < kLibraries; ++l) {
    if (!AllocateDA5Library(database.Libraries.Libraries[l], 1)) std::abort();
    tDA5Library& library = *database.Libraries.Libraries[l];
    // Must come before OpenExits, which picks the memory file by this number.
    library.LibraryNumber = int16_t(l);
    tFileRead stream;
    OpenExits(library, stream);
    library.LoadFromStream(stream, false, false);
    if (!library.IsUsable()) std::abort();
  }
}

void BM_BuildAlphabeticExitHighwayList(benchmark::State& state) {
  InstallExits();
  int16_t count = 0, centre = 0;
  for (auto _ : state) {
    // Made inside the loop so that every build starts from an empty list; releasing it is part of
    // the time.
    tTextPairWindow list;
    if (BuildAlphabeticExitHighwayList(3, 250, 21, 10, list, count, centre) != 0) std::abort();
    benchmark::DoNotOptimize(list.Items.Get());
  }
  state.counters["entries"] = count;
}
BENCHMARK(BM_BuildAlphabeticExitHighwayList)->Unit(benchmark::kMillisecond);

void BM_StepExitHighwaySearchChar(benchmark::State& state) {
  InstallExits();
  tExitHighwayEntry entry;
  for (auto _ : state) {
    if (StepExitHighwaySearchChar(1, {2, 120}, 5, entry) != 0) std::abort();
    benchmark::DoNotOptimize(entry);
  }
}
BENCHMARK(BM_StepExitHighwaySearchChar)->Unit(benchmark::kMillisecond);

void BM_GetExitInformation(benchmark::State& state) {
  InstallExits();
  int32_t services = 0;
  for (auto _ : state) {
    // The read view is created and released in each iteration, so its cost counts as part of a
    // look-up.
    const tLibraryReadView libraries;
    tExitInformation information;
    if (!GetExitInformation(libraries, {7, 321, 0}, information)) std::abort();
    services = information.ServiceCount;
  }
  // Shows the count from the last look-up, which makes a change in the data found visible beside
  // the timing.
  state.counters["services"] = services;
}
BENCHMARK(BM_GetExitInformation)->Unit(benchmark::kMicrosecond);

}  // namespace
