// NMEA 0183 and position texts on their hot paths: every received sentence
// is classified and every RMC assembles a fix (the aim is 100 times what a
// 921600-baud line can carry, about 131600 sentences a second); each fix
// sends RMC, GGA, GSA and GSV; a page of 1000 listed positions is formatted
// with a datum shift (the aim is under 5 ms).

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "gps/NMEAInput.h"
#include "gps/NMEAOutput.h"
#include "gps/PositionFormat.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"

namespace {

constexpr double kDegree = kRadiansPerDegree;

void UseEnglish() {
  static bool done = false;
  if (done) return;
  done = true;
  std::string folder = FwSourceDir() + "/data/demo/translations/";
  std::strncpy(GlobalPathsConfig.Slots[7], folder.c_str(), sizeof GlobalPathsConfig.Slots[7] - 1);
  SetLanguage(0);
}

tString Finished(const char* body) {
  tString text(body);
  FinishNMEASentence(text);
  return text;
}

// One receiver epoch as it arrives: GGA, GSA, three GSV and the RMC that
// closes it.
std::vector<tString> Epoch() {
  return {
      Finished("$GPGGA,123456,5230.5000,N,00415.2500,W,1,08,1.3,12.5,M,50.0,M,,"),
      Finished("$GPGSA,A,3,01,03,05,07,09,11,13,15,,,,,2.5,1.2,1.6"),
      Finished("$GPGSV,3,1,10,01,45,120,40,03,30,200,35,05,10,300,30,07,5,10,25"),
      Finished("$GPGSV,3,2,10,09,60,90,22,11,45,120,40,13,30,200,35,15,10,300,30"),
      Finished("$GPGSV,3,3,10,17,5,10,,19,60,90,"),
      Finished("$GPRMC,123456,A,5230.5000,N,00415.2500,W,12.3,45.6,150624,1.2,W"),
  };
}

void BM_ClassifyAndAssemble(benchmark::State& state) {
  const std::vector<tString> epoch = Epoch();
  tString slots[kNMEASlotCount];
  tLatLon remembered;
  tNMEAFixAssembly fix;
  for (auto _ : state) {
    for (const tString& sentence : epoch) {
      const eNMEASentenceKind kind = ClassifyNMEASentence(sentence);
      if (kind < kNMEASlotCount) slots[kind] = sentence;
      if (kind == kNMEAKindRMC) AssembleNMEAFix(slots, remembered, fix);
    }
    benchmark::DoNotOptimize(fix.Fix.Latitude);
  }
  state.counters["sentences/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * epoch.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClassifyAndAssemble);

void BM_FourGPSSentencesForOneFix(benchmark::State& state) {
  const std::vector<tString> epoch = Epoch();
  tString slots[kNMEASlotCount];
  for (const tString& sentence : epoch) {
    const eNMEASentenceKind kind = ClassifyNMEASentence(sentence);
    if (kind < kNMEASlotCount) slots[kind] = sentence;
  }
  tLatLon remembered;
  tNMEAFixAssembly fix;
  AssembleNMEAFix(slots, remembered, fix);
  tString out[3];
  tString gsv[kGSVSentenceCount];
  for (auto _ : state) {
    BuildGPRMC(fix.Fix, fix.FixTime, -1.2 * kDegree, out[0]);
    BuildGPGGA(fix.Fix, fix.FixTime, fix.Satellites, fix.SatellitesUsed, fix.Dops, fix.CorrectionAge,
               fix.ReferenceStation, out[1]);
    BuildGPGSA(fix.Fix, fix.Satellites, fix.Dops, out[2]);
    BuildGPGSV(fix.SatelliteCount, fix.Satellites, fix.SkyView, gsv);
    for (tString& text : out) FinishNMEASentence(text);
    for (tString& text : gsv)
      if (!text.IsEmpty()) FinishNMEASentence(text);
    benchmark::DoNotOptimize(out[0].Length());
  }
}
BENCHMARK(BM_FourGPSSentencesForOneFix);

// A list page's 1000 positions in degrees and minutes and in UTM, shown in
// a datum other than WGS 84.
void BM_FormatThousandPositionsWithADatumShift(benchmark::State& state) {
  UseEnglish();
  tPositionFormat context;
  context.Kind = static_cast<int32_t>(state.range(0));
  context.DatumRow = 1;
  std::vector<tLatLon> positions;
  for (int i = 0; i < 1000; ++i)
    positions.push_back({(40.0 + i * 0.01) * kDegree, (-100.0 + i * 0.013) * kDegree});
  tString t1, t2, t3;
  uint8_t north = 0;
  for (auto _ : state) {
    for (const tLatLon& position : positions) FormatPosition(context, position, t1, t2, t3, north, ' ', 18);
    benchmark::DoNotOptimize(t1.Length());
  }
}
BENCHMARK(BM_FormatThousandPositionsWithADatumShift)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
