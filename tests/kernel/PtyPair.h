#pragma once
// A pseudo-terminal pair standing in for a serial cable: the code under test
// opens the slave by its path, the test reads and writes the master.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Clock.h"

struct tPtyPair {
  int master = -1;
  int slave = -1;
  std::string path;

  tPtyPair() {
    char name[128];
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
      path = name;
      termios tio{};
      tcgetattr(master, &tio);
      cfmakeraw(&tio);
      tcsetattr(master, TCSANOW, &tio);
      // The slave stays open here so the master never sees a hang-up while
      // the port under test closes and reopens.
    }
  }
  ~tPtyPair() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }

  // Reads from the master until count bytes came or timeoutMs passed.
  std::vector<uint8_t> Read(size_t count, int timeoutMs = 2000) const {
    std::vector<uint8_t> bytes;
    uint32_t end = MonotonicMilliseconds() + static_cast<uint32_t>(timeoutMs);
    while (bytes.size() < count) {
      int left = static_cast<int32_t>(end - MonotonicMilliseconds());
      if (left <= 0) break;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) break;
      uint8_t buffer[4096];
      size_t want = count - bytes.size() < sizeof buffer ? count - bytes.size() : sizeof buffer;
      ssize_t n = read(master, buffer, want);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
  }

  // True when nothing arrives at the master within ms.
  bool QuietFor(int ms) const {
    pollfd p{master, POLLIN, 0};
    return poll(&p, 1, ms) == 0;
  }

  void Write(const std::string& text) const {
    ssize_t n = write(master, text.data(), text.size());
    (void)n;
  }
};
