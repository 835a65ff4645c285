#pragma once
// The least of the serial server (package 17) that the GPS package calls,
// until the serial server is built here: text to the receiver port (port
// 1), finished with its checksum and line end, the receiver port's rate, the
// start-up port opening and the differential-source flag that the fix
// update reads.
//
// Any task; the ports themselves are guarded by the kernel lock (tSerial).

#include <cstdint>

#include "kernel/Package.h"

inline constexpr int32_t kSerialServerPackageId = 17;
inline constexpr int16_t kReceiverPort = 1;

class tString;

class tPackageSerialServer : public tPackage {
public:
  tPackageSerialServer() : tPackage(kSerialServerPackageId) {}
  // Appends "*hh" and CR LF and writes the text to port 1 when it is open.
  void SendToReceiver(const char* text);
  void SetReceiverBaud(int32_t baud);
};

class tSerialServer {
public:
  // The receiver's differential corrections come from the beacon, not from
  // an SBAS satellite; set from the start.
  uint8_t DifferentialSource = 1;

  // The ports are opened by the serial server itself; without it there is
  // nothing to open.
  static void OpenPorts() {}
};

tSerialServer& GetSerialServer();
