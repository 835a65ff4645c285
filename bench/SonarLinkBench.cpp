// The sonar module's link: the framer over a recorded stream in the replay's
// chunk size (the link delivers about 50 kB/s; the framer should take
// 50 MB/s or more), and the I/O object's handling of one 6478-byte ping,
// the records it reads included.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "SonarStreamWriter.h"
#include "StoreBenchSupport.h"
#include "kernel/StartupFlags.h"
#include "sonar/module/SonarIO.h"

namespace {

class tPingSink : public tSlotHolder {
public:
  void OnPing(tCSMSettingsXPtr, tReceivedSonarInformation& sonar, const tReceivedStructureInformation&) {
    benchmark::DoNotOptimize(sonar.Cells.Data);
    ++Pings;
  }
  int64_t Pings = 0;
};

class tFrameSink : public tSlotHolder {
public:
  void OnFrame(const tSPIDataProcessing::tMessage& m) { Bytes += m.Length; }
  int64_t Bytes = 0;
};

void BM_FramerThroughput(benchmark::State& state) {
  tSonarScene scene;
  scene.Pings = 40;
  tSonarBytes stream = WriteSonarStream(scene);
  // Junk between the frames makes the search work too.
  for (size_t i = 0; i < 2000; ++i) stream.push_back(uint8_t(i * 37));
  tSPIDataProcessing framer;
  tFrameSink sink;
  framer.MessageSignal.Connect(&sink, &tFrameSink::OnFrame);
  const int32_t chunkSize = 4600;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += chunkSize) {
      const int32_t n = int32_t(std::min<size_t>(chunkSize, stream.size() - at));
      framer.OnData(tRangeCellArray::Over(stream.data() + at, n), n);
    }
  }
  benchmark::DoNotOptimize(sink.Bytes);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_FramerThroughput);

void BM_OnMessagePing(benchmark::State& state) {
  static const std::string path = MakeBenchStorePath("/tmp/sonarlinkbenchXXXXXX");
  FreshBenchStore(path);
  ThreadsStarted = 1;
  const tSonarBytes payload = SonarPingPayload(tSonarScene(), 5);
  tSPIDataProcessing::tMessage message;
  message.Type = 1;
  message.Length = uint16_t(payload.size());
  message.Payload = tRangeCellArray::CopyOf(payload.data(), int32_t(payload.size()));
  tQuillonexIO io;
  io.SendSettings(tCSMSettings());
  tPingSink sink;
  io.PingSignal.Connect(&sink, &tPingSink::OnPing);
  for (auto _ : state) io.OnMessage(message);
  if (sink.Pings != int64_t(state.iterations())) state.SkipWithError("a ping was dropped");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload.size()));
}
BENCHMARK(BM_OnMessagePing);

}  // namespace
