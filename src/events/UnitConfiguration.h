#pragma once
// The unit's configuration record as the event generator keeps it in
// memory: the serial number given to the unit (from the bus during a
// production test, or by a device configuration page), the word after it
// and whether it changed since it was last read. Nothing stores it.
//
// Written by the device proxies (window task, or the "Vekt2k" task for a
// serial number from the bus); each field is atomic, since both may write.

#include <atomic>
#include <cstdint>

struct tUnitConfiguration {
  std::atomic<uint32_t> SerialNumber{0};
  std::atomic<uint32_t> SerialNumberNext{0};
  std::atomic<uint8_t> Changed{0};
};

inline tUnitConfiguration& GetUnitConfiguration() {
  static tUnitConfiguration configuration;
  return configuration;
}
