#pragma once
// The least of the NMEA 2000 node that the data-value layer and the group
// manager use, until the node is built here: its data-value store (a
// tDataSourceTable guarded by the node's lock), source selection, the
// true-to-magnetic conversion, the started flag and the announcement of
// changed settings. With no node running every lookup answers the shared
// empty entry.

#include <cstdint>

#include "kernel/CriticalSection.h"
#include "storage/values/DataSourceTable.h"

class tVekt2kHost {
public:
  tVekt2kHost();

  // All three run under Lock, which the caller holds while it uses the entry.
  // The entry of the source selected for the item; instance receives the
  // data instance that selection names.
  const tDataSourceEntry& FindSelectedSource(const tDeviceDataIdent& wanted, const tDataIdent& data,
                                             uint8_t& instance);
  const tDataSourceEntry& FindSource(const tDeviceIdent& device);
  tDataSourceTable& GetDataSourceTable() { return sources_; }

  // Marks the node as running and activates its table (the node's start).
  void Start();
  void Stop();
  bool IsRunning() const { return running_; }
  // The started flag of the host object.
  bool IsStarted() const { return running_; }

  tCriticalSection Lock{6100, "ComponentServer"};

private:
  tDataSourceTable sources_;
  bool running_ = false;
};

// The node object, whether running or not.
tVekt2kHost& GetVekt2kHost();
bool HasNmea2000Node();
// The node while it runs, else null.
tVekt2kHost* GetNmea2000NodeAgain();
// Numbers of like units for the two network-instance kinds (asked with 7).
int32_t ReturnTrue1(int32_t kind);
int32_t ReturnTrue2(int32_t kind);

// LEAST VERSION of the node's side of the shared settings: it announces the
// unit's changed settings to the other displays. No stack runs yet, so
// there is nobody to tell.
class tVekt2kParams {
public:
  void PublishChanges() {}
};
// The node's parameters object.
tVekt2kParams& GetNmea2000Params();

class tVekt2k {
public:
  // Subtracts the magnetic variation (automatic from the network, else the
  // manual one of the unit settings) and wraps into [0, 2π).
  static double TrueToMagnetic(double radians);
};
