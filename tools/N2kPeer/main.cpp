// N2kPeer: a scripted device on the emulator's bus (see N2kPeer.h and
// PeerScript.h for the script).
//   N2kPeer SCRIPT [--hub HOST:PORT] [--seconds N]
// The bus program is the one EMU_N2K_TCP names, else 127.0.0.1:8084.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "N2kPeer.h"
#include "platform/Clock.h"

namespace {

// Set by the handler and read before each step, so a signal ends the run by way of the closing
// report on sent messages.
volatile std::sig_atomic_t Stop = 0;
void OnSignal(int) { Stop = 1; }

uint32_t Clock() { return MonotonicMilliseconds(); }

int Usage() {
  std::fprintf(stderr, "usage: N2kPeer SCRIPT [--hub HOST:PORT] [--seconds N]\n");
  return 2;
}

// A script is a few lines: anything larger is not one.
constexpr std::streamsize kLongestScript = 64 * 1024;

bool ReadScript(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // One byte more than the limit is asked for: a file of exactly 65536 bytes passes, a longer one
  // fills the buffer and is refused.
  std::string buffer(kLongestScript + 1, '\0');
  in.read(buffer.data(), kLongestScript + 1);
  if (in.gcount() > kLongestScript) return false;
  text = buffer.substr(0, static_cast<size_t>(in.gcount()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* scriptPath = nullptr;
  long seconds = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--hub" && i + 1 < argc) {
      // Overwrites a value from the environment, so the option wins; the default further down is
      // set only when neither gave one. Both must come before Start, which opens the transport.
      setenv("EMU_N2K_TCP", argv[++i], 1);
    } else if (option == "--seconds" && i + 1 < argc) {
      char* end = nullptr;
      seconds = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || seconds < 0) return Usage();
    } else if (scriptPath == nullptr && option.rfind("--", 0) != 0) {
      // Only the first word without leading dashes gets here; a second one, or an option lacking
      // its value, ends in Usage.
      scriptPath = argv[i];
    } else {
      return Usage();
    }
  }
  if (scriptPath == nullptr) return Usage();
  std::string text;
  if (!ReadScript(scriptPath, text)) {
    std::fprintf(stderr, "N2kPeer: cannot read %s (or it is over 64 KiB)\n", scriptPath);
    return 1;
  }
  tPeerScript script;
  std::string why;
  if (!ParsePeerScript(text, script, why)) {
    std::fprintf(stderr, "N2kPeer: %s: %s\n", scriptPath, why.c_str());
    return 1;
  }
  if (std::getenv("EMU_N2K_TCP") == nullptr) setenv("EMU_N2K_TCP", "127.0.0.1:8084", 1);
  std::signal(SIGINT, &OnSignal);
  std::signal(SIGTERM, &OnSignal);
  // A write to a closed connection then returns an error instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);

  tN2kPeer peer(script);
  peer.Start(&Clock);
  // Start returns no result, so the transport is asked whether a bus program was reached.
  if (peer.Stack().Transport().Kind() != 1) {
    std::fprintf(stderr, "N2kPeer: no bus program at %s\n", std::getenv("EMU_N2K_TCP"));
    return 1;
  }
  const uint32_t start = Clock();
  bool told = false;
  // The unsigned subtraction stays right when the clock wraps: from 4294967290 to 4 is 10 ms. With
  // 0 seconds no step runs; without the option only a signal ends the loop.
  while (!Stop && (seconds < 0 || Clock() - start < static_cast<uint32_t>(seconds) * 1000u)) {
    peer.Step();
    const uint8_t address = peer.Address();
    if (!told && address <= kN2kLastAddress) {
      std::fprintf(stderr, "N2kPeer: %s claimed address %u\n", script.Product.ModelId, address);
      told = true;
    }
    SleepMilliseconds(10);
  }
  std::fprintf(stderr, "N2kPeer: %s sent %u messages\n", script.Product.ModelId, peer.SentCount());
  return 0;
}
