// Road charts written by the chart writer and read from memory files: a
// house number searched in a road-name table of 1000 roads with 50 address
// ranges each (one road, and a prefix that scans every road), and the
// cities of a 10,000-city state that begin with a typed text, with the full
// texts the eight-unit rule had to read.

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
#include "database/da5/DA5Library.h"
#include "database/da5/LibraryIcons.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/AddressSearch.h"
#include "search/StreetIndex.h"
#include "storage/flash/FileRead.h"

namespace {

int RoadFile = -1, IndexFile = -1;

int MemoryFile(const std::vector<uint8_t>& bytes) {
  const int fd = memfd_create("streets", 0);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
  return fd;
}

bool OpenFrom(int file, tFileRead& stream) {
  const int fd = dup(file);
  if (fd < 0) return false;
  lseek(fd, 0, SEEK_SET);
  stream.OpenHandle(fd);
  return true;
}
bool OpenRoads(const tDA5Library&, tFileRead& stream) { return OpenFrom(RoadFile, stream); }
bool OpenIndex(int32_t, tFileRead& stream) { return OpenFrom(IndexFile, stream); }

std::string RoadName(int32_t i) {
  char name[16];
  std::snprintf(name, sizeof name, "Road %04d", int(i));
  return name;
}

void InstallRoadTable() {
  if (RoadFile >= 0) return;
  tDA5RoadLibraryContents contents;
  contents.Places = {{{"Tulsa", "", "Tulsa County", "OK"}}};
  contents.Addresses = {{"74101", 0}};
  for (int32_t i = 0; i < 1000; ++i) {
    tDA5RoadFeature road;
    road.First = road.Second = 0;
    road.Points.push_back({1000 * (i % 40), 1000 * (i / 40), 0, 0, 0, {1, 1, {1, 98, 2, 98}}});
    for (int32_t r = 0; r < 50; ++r) road.Points.push_back({20, 0, 0, 0, 0, {1, 1, {2, 98, 2, 98}}});
    contents.Features.push_back(road);
    contents.Names.push_back({RoadName(i), "", 0, {{i}}});
  }
  RoadFile = MemoryFile(WriteRoadLibrary(contents));
  SetLibraryStreamOpener(OpenRoads);
  ClearLibraryIcons();
  tEventLockExclusive libraries(LibraryLock());
  tDatabase& database = GetDatabase();
  if (!AllocateDA5LibraryList(database.Libraries, 1) ||
      !AllocateDA5Library(database.Libraries.Libraries[0], 1))
    std::abort();
  SetDA5SharingList(&database.Libraries);
  tDA5Library& library = *database.Libraries.Libraries[0];
  tFileRead stream;
  OpenRoads(library, stream);
  library.LoadFromStream(stream, false, false);
  if (!library.IsUsable()) std::abort();
}

// Arg 0: one road's number; arg 1: "Road" takes every "Road nnnn" entry and
// a number no range holds walks all 50,000 ranges.
void BM_FindAddress(benchmark::State& state) {
  InstallRoadTable();
  tTextPairKey road;
  road.Text1 = tString(state.range(0) == 0 ? "Road 0500" : "Road");
  const int32_t number = state.range(0) == 0 ? 2401 : 999999;
  size_t found = 0;
  for (auto _ : state) {
    const std::vector<tAddressMatch> matches = FindAddressMatches(number, road, tNameKey(), tString());
    found = matches.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["matches"] = double(found);
}
BENCHMARK(BM_FindAddress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void InstallCities() {
  if (IndexFile >= 0) return;
  tDA5StreetState state;
  state.Names[0] = "Bigstate";
  for (int32_t i = 0; i < 10000; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "City of %05d", int(i));
    state.Cities.push_back({name, {}});
  }
  IndexFile = MemoryFile(WriteStreetIndexFile({state}));
  tStreetIndex::SetOpener(OpenIndex);
  tEventLockExclusive libraries(LibraryLock());
  GetDatabase().BaseMap.FileId = 0;
  GetDatabase().BaseMap.DataOffset = uint32_t(StreetIndexTableOffset());
}

// Arg 0: a text past the shared eight units ("City of 05"); arg 1: a text
// of fewer than eight ("City").
void BM_CollectMatchingCities(benchmark::State& state) {
  InstallCities();
  const tString text(state.range(0) == 0 ? "City of 05" : "City");
  int32_t fullReads = 0, listed = 0;
  for (auto _ : state) {
    tStreetIndex index;
    tStreetTable states = index.States();
    tRef<tStreetRecord> bigstate = states.Accept(0);
    tStreetTable cities = tStreetTable::Cities(index.File(), bigstate->State);
    tPlaceNameList list;
    CollectMatchingNames(cities, 11, text, list);
    fullReads = cities.FullTextReads();
    listed = list.Size();
    benchmark::DoNotOptimize(listed);
  }
  state.counters["full_texts_read"] = fullReads;
  state.counters["listed"] = listed;
}
BENCHMARK(BM_CollectMatchingCities)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
