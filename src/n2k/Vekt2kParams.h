#pragma once
// The node's side of the settings shared between displays.
//
// LEAST VERSION, until the shared settings are built here: the group manager
// asks the node to announce the unit's changed settings; there is no cache
// to compare against yet, so nothing is announced.
//
// Any task; it touches no state.

class tVekt2kParams {
public:
  void PublishChanges() {}
};

// The node's parameters object (lives for the whole run).
inline tVekt2kParams& GetNmea2000Params() {
  static tVekt2kParams params;
  return params;
}
