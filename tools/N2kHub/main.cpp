// N2kHub: the NMEA 2000 bus program of the emulator (see N2kHub.h).
//   N2kHub [--port N] [--log FILE] [--socketcan IFACE] [--name IFACE]
// Lines on standard input in cansend form (18EAFF22#00EE00) go on the bus.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "N2kHub.h"

namespace {

// The handler only sets this flag. The main loop reads it between calls of Serve, which waits at
// most 200 ms, so a stop takes effect soon even on a quiet bus.
volatile std::sig_atomic_t Stop = 0;
void OnSignal(int) { Stop = 1; }

int Usage() {
  std::fprintf(stderr, "usage: N2kHub [--port N] [--log FILE] [--socketcan IFACE] [--name IFACE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tN2kHub::tOptions options;
  const char* logPath = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Every option takes a value, so a last word standing alone is an error; without this check
    // the null at the end of argv would be taken as its value.
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (option == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value, &end, 10);
      // The range is checked on the long, before the cast: 70000 would otherwise become port 4464.
      if (*end != '\0' || port < 0 || port > 65535) return Usage();
      options.Port = static_cast<uint16_t>(port);
    } else if (option == "--log") {
      logPath = value;
    } else if (option == "--socketcan") {
      options.SocketCan = value;
    } else if (option == "--name") {
      options.InterfaceName = value;
    } else {
      return Usage();
    }
  }
  std::signal(SIGINT, &OnSignal);
  std::signal(SIGTERM, &OnSignal);
  std::signal(SIGPIPE, SIG_IGN);

  tN2kHub hub;
  std::string why;
  // Listening comes before the log is opened, so a port that is taken leaves no new log file
  // behind.
  if (!hub.Open(options, why)) {
    std::fprintf(stderr, "N2kHub: cannot listen on %s\n", why.c_str());
    return 1;
  }
  FILE* log = stdout;
  if (logPath != nullptr && (log = std::fopen(logPath, "a")) == nullptr) {
    std::fprintf(stderr, "N2kHub: cannot write %s: %s\n", logPath, std::strerror(errno));
    return 1;
  }
  hub.SetLog(log);
  hub.SetInput(0);
  // Status goes to standard error because standard output may carry the candump lines.
  std::fprintf(stderr, "N2kHub: listening on 127.0.0.1:%u%s\n", hub.Port(),
               hub.IsBridged() ? (" and bridging " + options.SocketCan).c_str() : "");
  while (!Stop) hub.Serve(200);
  if (log != stdout) std::fclose(log);
  return 0;
}
