#pragma once
// The demo chart set of the second format (data/demo/charts/orvane/): the
// DA5 demo library's lake around the simulator's start, its east shore
// there (DemoLakeShore.h) with open water west of it, in two cells of two
// levels (the lake and the harbour). Depth areas, land,
// the coastline, contours, an anchorage, a dredged channel, a shore road,
// soundings, a buoy or beacon of every family, lights with sectors, a
// topmark, a seabed note and names; the standard texts and the names in the
// component's text table. The chart file's station table holds the tide and
// current stations around the harbour, its station file the harbour's port
// (DemoStations split in two).

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/OrvaneStations.h"
#include "orvane/OrvaneWriter.h"

namespace orvane {

inline constexpr const char* kDemoSetBase = "demo";
inline constexpr const char* kDemoSetFile = "demo.nv2";
inline constexpr const char* kDemoStationFile = "demo.bp2";

struct tDemoFile {
  std::string Name;
  std::vector<uint8_t> Bytes;
};

// Mercator metres of the chart core's sphere.
struct tDemoPlace {
  int32_t StartX = 0, StartY = 0;  // the simulator's start, in the harbour
  tCell Lake, Harbour;
};

tDemoPlace DemoPlace();
// The chart file first, then the station file. A shore grid above 0 puts
// the points of the shore and of the lines along it at the northings that
// are multiples of it (and at each cell's ends), each easting rounded to
// 10 m: fine enough a grid keeps the shore's chords within a few metres of
// the one the DA5 demo library traces. 0 keeps each cell's own steps.
std::vector<tDemoFile> MakeDemoSet(double shoreGrid = 0);
// The station table of the chart file: the tide and current stations
// around the harbour (DemoStations without its port).
tStationComponent DemoTideStations();
// The station file's component: the harbour's port with its services.
tStationComponent DemoPortStations();
// The objects of one of the two cells; the names' texts are appended to
// names (ids from kDemoFirstName on, in order) when it is given.
std::vector<tObject> DemoCellObjects(bool harbourCell, std::vector<tText>* names = nullptr,
                                     double shoreGrid = 0);

// Text ids of the names (after the standard texts).
inline constexpr uint16_t kDemoFirstName = 6000;

}  // namespace orvane
