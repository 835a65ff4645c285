// The live sonar's work per ping on the "SonarSPI" thread: the processing
// and bottom tracking of one ping, and the whole hand-over from the I/O
// object's ping to the chart's newest-column buffer.

#include <benchmark/benchmark.h>

#include <memory>

#include "SonarStreamWriter.h"
#include "sonar/module/SonarIO.h"
#include "sonar/module/SonarMaster.h"
#include "sonar/module/SonarSettingsCache.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace {

// Measures a sonar ping at two depths of the pipeline, using the same generated scene.
// ProcessPingBench fills a ping record by hand and calls the processing directly, while
// PingToColumnBench sends a whole message through the I/O object's signal to the master. Both need
// the persistent store and data storage running, and the static flag makes the first caller start
// them once for the process, with the file name set before the reset and the start.
void StartStore() {
  static bool started = false;
  if (started) return;
  started = true;
  tPersistant::SetFileName("/dev/shm/livesonarbench.dat");
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
}

tSonarScene Scene() {
  tSonarScene scene;
  scene.Depth = 30.0f;
  scene.Swing = 2.0f;
  scene.RangeExtent = 60.0f;
  scene.LowerLimit = 80.0f;
  return scene;
}

void ProcessPingBench(benchmark::State& state) {
  StartStore();
  // Kept across the loop, so what the processing remembers of earlier pings carries over to the
  // next.
  auto processing = std::make_unique<tPingProcessing>();
  const tSonarScene scene = Scene();
  tSonarBytes payload = SonarPingPayload(scene, 0);
  int32_t ping = 0;
  for (auto _ : state) {
    tReceivedSonarInformation sonar;
    sonar.UpperLimit = 0.0f;
    sonar.LowerLimit = scene.LowerLimit;
    sonar.RangeExtent = scene.RangeExtent;
    // The four blocks lie end to end in the payload: 126 + 1920 = 2046, + 2000 = 4046, + 512 =
    // 4558, and the last ends at 6478. A change to one length moves all the offsets after it.
    sonar.Cells = tRangeCellArray::Over(&payload[126], 1920);
    sonar.Cells2 = tRangeCellArray::Over(&payload[2046], 2000);
    sonar.Cells3 = tRangeCellArray::Over(&payload[4046], 512);
    tReceivedStructureInformation structure;
    structure.Cells = tRangeCellArray::Over(&payload[4558], 1920);
    tPingRecord record;
    record.Configuration.Frequency = 200000;
    // The record holds plain pointers to this turn's locals, so it must not be used after the
    // turn.
    record.Sonar = &sonar;
    record.Structure = &structure;
    record.PingFigure = ping++;
    tSonarPingConfiguration next;
    benchmark::DoNotOptimize(processing->ProcessPing(record, next, true, true));
  }
}
BENCHMARK(ProcessPingBench)->Unit(benchmark::kMicrosecond);

// From the decoded ping message to AddColumn, through the master.
void PingToColumnBench(benchmark::State& state) {
  StartStore();
  auto master = std::make_unique<tQuillonexSonar>();
  auto io = std::make_unique<tQuillonexIO>();
  // Connected before the first message, since this signal is the ping's way to the master.
  io->PingSignal.Connect(master.get(), &tQuillonexSonar::OnPingMessage);
  master->ApplyStoredSettings();
  const tSonarScene scene = Scene();
  const tSonarBytes payload = SonarPingPayload(scene, 0);
  tSPIDataProcessing::tMessage m;
  m.Type = 1;
  m.Length = uint16_t(payload.size());
  for (auto _ : state) {
    // The payload is copied again for every message, and the copy counts in the measured time.
    m.Payload = tRangeCellArray::CopyOf(payload.data(), int32_t(payload.size()));
    io->OnMessage(m);
  }
  // The sender goes first, as its signal is still connected to the master.
  io.reset();
  master.reset();
}
BENCHMARK(PingToColumnBench)->Unit(benchmark::kMicrosecond);

}  // namespace
