#pragma once
// The node's side of the settings shared between displays.
//
// LEAST VERSION, until the shared settings are built here: the group manager
// asks the node to announce the unit's changed settings (there is no cache
// to compare against yet, so nothing is announced), and a chosen source is
// stored in the node's selected-source records, not yet announced.
//
// PublishChanges: any task, it touches no state. SetSource: takes the NMEA
// 2000 host lock (through the node).

#include <cstdint>

struct tVekt2kName;

class tVekt2kParams {
public:
  void PublishChanges() {}
  // Stores {index, NAME, instance} as selected-source record index.
  void SetSource(int32_t index, const tVekt2kName& name, uint8_t instance);
};

// The node's parameters object (lives for the whole run).
tVekt2kParams& GetNmea2000Params();
