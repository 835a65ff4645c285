#pragma once
// The bus program: a hub on 127.0.0.1 (never on other interfaces) where
// emulators and tools meet as if on one NMEA 2000 bus. Every CAN frame a
// client sends as a 12-byte record goes to every other client; every frame
// is logged as a candump line; cansend-style lines from the input go to
// every client; with a SocketCAN interface the hub also bridges to it.
//
// One thread serves everything (Serve, in a loop).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CandumpLine.h"
#include "platform/CanTcpLink.h"
#include "platform/SocketCan.h"

class tN2kHub {
public:
  struct tOptions {
    uint16_t Port = kCanTcpDefaultPort;  // 0: any free port
    std::string InterfaceName = "hub0";  // the interface the log lines name
    std::string SocketCan;               // empty: no bridge
  };

  tN2kHub() = default;
  ~tN2kHub();
  tN2kHub(const tN2kHub&) = delete;
  tN2kHub& operator=(const tN2kHub&) = delete;

  // Listens on 127.0.0.1. False, with why, when the port cannot be had. A
  // SocketCAN interface that cannot be opened is reported on the error
  // output and left out.
  bool Open(const tOptions& options, std::string& why);
  uint16_t Port() const { return port_; }
  bool IsBridged() const { return can_.IsOpen(); }
  // Where the candump lines go (each flushed); standard output by default.
  void SetLog(FILE* log) { log_ = log; }
  // A descriptor with cansend lines (standard input); -1 for none.
  void SetInput(int fd) { input_ = fd; }

  // Waits at most timeoutMs for work and does all there is.
  void Serve(int timeoutMs);
  // One cansend line, as if read from the input.
  bool SendLine(const std::string& line, std::string& why);
  size_t ClientCount() const { return clients_.size(); }
  // How often a connection claimed a NAME another connection holds (two
  // emulators with one serial number: they fight over one identity).
  size_t NameClashes() const { return nameClashes_; }

private:
  struct tClient {
    tCanTcpLink Link;
    bool Warned = false;
    bool Claimed = false;
    uint64_t Name = 0;  // the NAME of its last address claim
  };
  void NoteClaim(tClient& client, const tHubFrame& frame);
  void Accept();
  void ReadClient(size_t index);
  void ReadInput();
  void ReadCan();
  void Relay(const tHubFrame& frame, const tClient* from, bool toCan);

  int listener_ = -1;
  uint16_t port_ = 0;
  std::string interface_;
  std::vector<std::unique_ptr<tClient>> clients_;
  tSocketCan can_;
  FILE* log_ = stdout;
  int input_ = -1;
  std::string inputBuffer_;
  size_t nameClashes_ = 0;
};
