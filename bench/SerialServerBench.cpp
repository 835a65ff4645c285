// The serial server on its hot paths. Scanning and dispatch: one receiver
// epoch (GGA, GSA, three GSV and the RMC that closes it) cut into sentences
// and routed into the GPS state, which assembles and publishes the fix; the
// aim is 100 times what a 921600-baud line carries (92160 bytes a second),
// shown as the counter "x921600". From the wire to the fix: the epoch
// written to the far end of a pseudo-terminal until the fix broadcast
// reaches a subscriber (port thread, scanner, dispatch, fix update).

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "../tests/kernel/PtyPair.h"
#include "device/ModelTable.h"
#include "gps/GPSMessages.h"
#include "gps/GPSState.h"
#include "gps/NMEAInput.h"
#include "gps/SerialServer.h"
#include "gps/SerialServerMessages.h"
#include "kernel/ComPort.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "platform/DebugOutput.h"
#include "platform/SerialPort.h"

namespace {

constexpr double kLineBytesPerSecond = 921600.0 / 10.0;

std::string Finished(const char* body) {
  tString text(body);
  FinishNMEASentence(text);
  return text.ToUtf8().Get();
}

std::string Epoch() {
  return Finished("$GPGGA,123456,5230.5000,N,00415.2500,W,1,08,1.3,12.5,M,50.0,M,,") +
         Finished("$GPGSA,A,3,01,03,05,07,09,11,13,15,,,,,2.5,1.2,1.6") +
         Finished("$GPGSV,3,1,10,01,45,120,40,03,30,200,35,05,10,300,30,07,5,10,25") +
         Finished("$GPGSV,3,2,10,09,60,90,22,11,45,120,40,13,30,200,35,15,10,300,30") +
         Finished("$GPGSV,3,3,10,17,5,10,,19,60,90,") +
         Finished("$GPRMC,123456,A,5230.5000,N,00415.2500,W,12.3,45.6,150624,1.2,W");
}

void Quiet(const char*) {}

void Prepare() {
  SetProductName("Velto-5");
  SetDebugOutputSink(Quiet);
  ThreadsStarted = 1;
}

// Dispatches what the scanner posted; answers the number of sentences.
int DispatchPosted(tMailboxRef& box, tSerialServer& server) {
  int count = 0;
  tMessageRef message;
  while (box->Receive(&message) == 0) {
    if (message->packageId != kSerialServerPackageId) continue;
    const auto* sentence = MessageAs<tMsgSEReceiveNMEASentence>(message);
    server.DispatchSentence(sentence->Text, sentence->Port);
    ++count;
  }
  return count;
}

void BM_ScanAndDispatchReceiverEpoch(benchmark::State& state) {
  Prepare();
  tMailboxRef box = tMailboxRef::New();
  tSerialServer server;
  server.SetAddress(box->Address());
  const std::string epoch = Epoch();
  const auto* bytes = reinterpret_cast<const uint8_t*>(epoch.data());
  const int32_t piece = static_cast<int32_t>(state.range(0));
  const int32_t size = static_cast<int32_t>(epoch.size());
  int64_t sentences = 0;
  for (auto _ : state) {
    for (int32_t at = 0; at < size; at += piece)
      server.ScanBytes(kReceiverPort, bytes + at, at + piece <= size ? piece : size - at);
    sentences += DispatchPosted(box, server);
  }
  const double total = static_cast<double>(state.iterations()) * size;
  state.SetBytesProcessed(static_cast<int64_t>(total));
  state.counters["x921600"] = benchmark::Counter(total / kLineBytesPerSecond, benchmark::Counter::kIsRate);
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScanAndDispatchReceiverEpoch)->Arg(64)->Arg(1500);

// Google Benchmark enters this function several times; each run opens and
// closes its own port. Closing the whole serial link instead would be the
// one-way shutdown, after which no port opens again.
void BM_PtyBytesToFixBroadcast(benchmark::State& state) {
  Prepare();
  tPtyPair pty;
  SetSerialDevicePath(kReceiverPort, pty.path.c_str());
  tMailboxRef box = tMailboxRef::New();
  tMailboxRef fixes = tMailboxRef::New();
  tSerialServer server;
  server.SetAddress(box->Address());
  server.Open();
  if (!Serial.Port(kReceiverPort)) {
    state.SkipWithError("the receiver port did not open");
    return;
  }
  pty.Read(1);  // the byte that settles the line at open
  GetGPSState().SubscribeFix(1, fixes->Address());
  const std::string epoch = Epoch();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(2);
    pty.Write(epoch);
    bool published = false;
    while (!published && std::chrono::steady_clock::now() < deadline) {
      DispatchPosted(box, server);
      tMessageRef message;
      while (fixes->Receive(&message) == 0)
        if (message->packageId == kGPSPackageId && message->number == kMsgGPGPSUpdate) published = true;
      if (!published) std::this_thread::yield();
    }
    if (!published) {
      state.SkipWithError("no fix broadcast within 2 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  GetGPSState().UnsubscribeFix(1, fixes->Address());
  Serial.Close(kReceiverPort);
}
BENCHMARK(BM_PtyBytesToFixBroadcast)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
