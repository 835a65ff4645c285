// Bytes of a serial port as the port thread hands them over, in pieces of
// varying size, through the serial server's sentence scanner; every posted
// sentence then runs through the dispatch, as on the server's task. The
// first byte chooses the port and the port settings, the second the size of
// the pieces.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gps/SerialServer.h"
#include "gps/SerialServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/String.h"
#include "platform/DebugOutput.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Quiet(const char*) {}
void NoPause(uint32_t) {}

struct tHarness {
  tMailboxRef box;
  tSerialServer server;
  uint8_t settings = 0xFF;

  tHarness() {
    SetDebugOutputSink(Quiet);
    // In memory: the store writes through at once and would make each run slow.
    char folder[] = "/dev/shm/serialfuzzXXXXXX";
    if (!mkdtemp(folder)) abort();
    static std::string directory = folder;
    static std::string path = directory + "/unit.dat";
    atexit([] {
      unlink(path.c_str());
      rmdir(directory.c_str());
    });
    tPersistant::SetFileName(path.c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    box = tMailboxRef::New();
    if (!box) abort();
    server.SetAddress(box->Address());
    server.SetPause(&NoPause);
  }

  void Apply(uint8_t choice) {
    if (choice == settings) return;
    settings = choice;
    tSerialPortSettings s;
    s.NmeaOutputOn = 0;
    s.NmeaInputOn = choice & 1;
    s.ExternalGpsA = (choice >> 1) & 1;
    s.ExternalGpsB = (choice >> 2) & 1;
    server.ApplyPortSettings(s);
  }

  void DispatchPosted(int16_t port) {
    tMessageRef message;
    while (box->Receive(&message) == 0) {
      Check(message->packageId == kSerialServerPackageId && message->number == kMsgSEReceiveNMEASentence);
      const auto* sentence = MessageAs<tMsgSEReceiveNMEASentence>(message);
      const tString& text = sentence->Text;
      const int32_t n = text.Length();
      // "$" at the start only, CR LF at the end only.
      Check(sentence->Port == port && n >= 3 && text.CodeAt(0) == '$');
      Check(text.CodeAt(n - 2) == '\r' && text.CodeAt(n - 1) == '\n');
      for (int32_t i = 1; i < n - 2; ++i) Check(text.CodeAt(i) != '$' && text.CodeAt(i) != '\r');
      server.DispatchSentence(text, sentence->Port);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tHarness* harness = new tHarness;
  if (size < 2 || size > 20000) return 0;
  const int16_t port = static_cast<int16_t>(data[0] >> 6);  // 0..3
  harness->Apply(static_cast<uint8_t>(data[0] & 7));
  const size_t piece = static_cast<size_t>(data[1]) + 1;
  for (size_t at = 2; at < size; at += piece) {
    const size_t n = size - at < piece ? size - at : piece;
    harness->server.ScanBytes(port, data + at, static_cast<int32_t>(n));
    Check(harness->server.BufferedBytes(port) >= 0 &&
          harness->server.BufferedBytes(port) <= kReceiveBufferSize);
    harness->DispatchPosted(port);
  }
  return 0;
}
