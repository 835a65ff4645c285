#pragma once
// A small station component: a port with services, a tide station linked to
// it and a current station, with two record languages.

#include <vector>

#include "chartlib/core/NavStationContext.h"
#include "orvane/OrvaneStations.h"

namespace station_test {

using namespace Orvane;

inline orvane::tStationComponent SmallComponent() {
  orvane::tStationComponent c;
  orvane::tStationRecord port;
  port.TypeWord = orvane::kClassPort | 0x1F;
  port.X = 1000, port.Y = 2000;
  port.Dx = -5, port.Dy = 7;
  port.Name = "Harbour";
  // Services 3 and 4 under 1; 5 under 2 under 1.
  port.References = {{3, 0}, {5, 0}, {4, 0}};
  orvane::tStationRecord tide;
  tide.TypeWord = orvane::kClassTide | 0x1F;
  tide.X = 5000, tide.Y = -3000;
  tide.Name = "North Point";
  tide.LinkTo = 1;
  tide.References = {{orvane::kTideTableId, orvane::EntryOffset(1)}};
  orvane::tStationRecord current;
  current.TypeWord = orvane::kClassCurrent | 0x1F;
  current.X = 9000, current.Y = 100;
  current.Name = "Race";
  current.References = {{orvane::kStreamTableId, orvane::EntryOffset(1)}};
  c.Records = {port, tide, current};
  c.Services = {{1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}};
  c.Tops = {{1, 0}};
  c.Languages = {{1, {"Marina", "Fuel", "Power", "Dockage", "Diesel"}},
                 {3, {"Port de plaisance", "Carburant", "Courant", "Quai Visiteurs", "Gazole"}}};
  return c;
}

// Opens bytes in a fresh context (format 2, table at the station base).
inline uint32_t OpenStations(NavStationContext& c, const std::vector<uint8_t>& bytes, int32_t format = 2) {
  NavCoreInitStationContext(c);
  NavCoreSetIndexFormat(c, format, orvane::kStationBase);
  return NavCoreOpenStationTable(c, 0, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace station_test
