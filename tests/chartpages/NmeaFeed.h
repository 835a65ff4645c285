#pragma once
// One second of a GPS receiver's NMEA 0183 output for the screenshot tests:
// position (GGA), the satellites used and the dilutions (GSA), ten
// satellites in view with their signals (GSV) and the recommended minimum
// (RMC), each with its checksum, at the host's current UTC time.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

#include "kernel/PtyPair.h"

namespace nmeafeed {

inline std::string WithChecksum(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

inline std::string OneSecond() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char clock[32], date[32];
  std::snprintf(clock, sizeof clock, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::snprintf(date, sizeof date, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year % 100);
  std::string out;
  out += WithChecksum("GPGGA," + std::string(clock) + ",5030.1234,N,00115.5678,W,1,08,1.2,20.0,M,47.0,M,,");
  out += WithChecksum("GPGSA,A,3,02,05,09,15,21,29,07,24,,,,,1.8,1.2,1.4");
  out += WithChecksum("GPGSV,3,1,10,02,60,045,45,05,30,120,38,07,15,200,30,09,75,300,50");
  out += WithChecksum("GPGSV,3,2,10,12,05,330,22,15,40,080,42,21,55,160,47,24,20,250,12");
  out += WithChecksum("GPGSV,3,3,10,29,50,280,35,133,35,190,40");
  out +=
      WithChecksum("GPRMC," + std::string(clock) + ",A,5030.1234,N,00115.5678,W,5.2,45.0," + date + ",,,A");
  return out;
}

// A receiver on the pty's master that speaks twice a second from a thread
// of its own for as long as it lives, as a real one does: a fix that lapses
// while keys are pressed and screens grabbed on a loaded machine raises an
// alarm that takes the keys. Its writes never wait: once the unit has
// stopped reading (ended, or slow to end), the pty's buffer fills within
// seconds, and a write waiting on it would keep the thread, and the test
// joining it, from ever ending.
class tReceiver {
public:
  explicit tReceiver(const tPtyPair& pty)
      : thread_([this, &pty] {
          fcntl(pty.master, F_SETFL, fcntl(pty.master, F_GETFL) | O_NONBLOCK);
          while (running_) {
            const std::string second = OneSecond();
            [[maybe_unused]] ssize_t written = write(pty.master, second.data(), second.size());
            pty.Read(4096, 10);  // what the unit sends its receiver
            usleep(500 * 1000);
          }
        }) {}
  ~tReceiver() {
    running_ = false;
    thread_.join();
  }
  tReceiver(const tReceiver&) = delete;
  tReceiver& operator=(const tReceiver&) = delete;

private:
  std::atomic<bool> running_{true};
  std::thread thread_;
};

}  // namespace nmeafeed
