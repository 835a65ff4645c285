// The value types every package leans on: tString assignment, concatenation,
// the UTF-8 round trip and number formatting; the compact-integer decoding of
// the chart files; the trigonometry memo; the collation neighbour scan.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/Collation.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/StringNumbers.h"

namespace {

// The clear inside the timed loop makes each pass assign to an empty string. The source is built
// once outside, so its construction from the literal is not counted.
void BM_StringAssign(benchmark::State& state) {
  const tString source("Waypoint 0042 near the harbour entrance");
  tString target;
  for (auto _ : state) {
    target = source;
    benchmark::DoNotOptimize(target.Data());
    target.Clear();  // keeps the array: the next assignment reuses it
  }
}
BENCHMARK(BM_StringAssign);

// The copy lives for one pass, so the figure covers its construction and its destruction together.
// BM_StringAssign keeps one target alive instead.
void BM_StringCopyConstruct(benchmark::State& state) {
  const tString source("Waypoint 0042 near the harbour entrance");
  for (auto _ : state) {
    tString copy(source);
    benchmark::DoNotOptimize(copy.Data());
  }
}
BENCHMARK(BM_StringCopyConstruct);

void BM_StringConcat(benchmark::State& state) {
  const tString a("Depth "), b("12.5"), c(" ft");
  for (auto _ : state) {
    // Two concatenations: a + b yields a temporary, and adding c to that gives "Depth 12.5 ft".
    // The temporary's lifetime is part of the cost.
    tString text = a + b + c;
    benchmark::DoNotOptimize(text.Data());
  }
}
BENCHMARK(BM_StringConcat);

void BM_StringAppendUnits(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    tString text;
    // The string starts empty in each pass, so whatever growing costs is spread over the n units.
    // The letters run from a to z and begin again at i = 26.
    for (int32_t i = 0; i < n; ++i) text.AppendChar(static_cast<char>('a' + i % 26));
    benchmark::DoNotOptimize(text.Data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_StringAppendUnits)->Arg(16)->Arg(1024);

void BM_Utf8RoundTrip(benchmark::State& state) {
  // Latin, Cyrillic, a currency sign: one-, two- and three-byte forms.
  const char* utf8 = "Port \xC3\x89toile \xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5 \xE2\x82\xAC 42 - Kl\xC3\xA4pp";
  // Counts UTF-8 bytes, not characters: 37 bytes for 29 characters. Each pass counts them once,
  // although it converts them in both directions.
  const auto bytes = static_cast<int64_t>(std::strlen(utf8));
  for (auto _ : state) {
    tString text(utf8);
    tCharRef back = text.ToUtf8();
    benchmark::DoNotOptimize(back.Get());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_Utf8RoundTrip);

void BM_FormatInt32Grouped(benchmark::State& state) {
  int32_t value = 1234567;
  for (auto _ : state) {
    tString text(value, true);
    benchmark::DoNotOptimize(text.Data());
    value += 7919;
  }
}
BENCHMARK(BM_FormatInt32Grouped);

void BM_FormatDouble2Decimals(benchmark::State& state) {
  // Starts with a negative number that rounds to zero at two decimals; the next values are 0.369
  // and 0.739.
  double value = -0.001;
  for (auto _ : state) {
    tString text(value, 2);
    benchmark::DoNotOptimize(text.Data());
    value += 0.37;
  }
}
BENCHMARK(BM_FormatDouble2Decimals);

void BM_FormatUnitsOnly(benchmark::State& state) {
  // The caller provides the room for the digits, so no tString is built here, unlike in the two
  // benchmarks above.
  tUnit units[24];
  double value = 12.345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatDoubleUnits(units, value, 3));
    value += 0.5;
  }
}
BENCHMARK(BM_FormatUnitsOnly);

void BM_ParseInteger(benchmark::State& state) {
  const tString text(" -1,234,567");
  for (auto _ : state) benchmark::DoNotOptimize(text.ParseInteger());
}
BENCHMARK(BM_ParseInteger);

// Chart-file coordinates: mostly one- and two-byte forms, some longer.
std::vector<uint8_t> CompactData(size_t values) {
  // A fixed seed gives the same bytes on every run, so timings can be compared.
  std::mt19937 random(7);
  std::vector<uint8_t> data;
  for (size_t i = 0; i < values; ++i) {
    const uint32_t pick = random() % 100;
    if (pick < 60) {
      // The low bits tell the form. A set lowest bit means one byte with seven value bits: 5
      // becomes 0x0B.
      data.push_back(static_cast<uint8_t>((random() % 128) << 1 | 1));
    } else if (pick < 90) {
      // Low bits 10 mean two bytes, low byte first, with 14 value bits: 300 becomes 1202, stored
      // as B2 04.
      const uint32_t v = (random() % 16384) << 2 | 2;
      data.push_back(static_cast<uint8_t>(v));
      data.push_back(static_cast<uint8_t>(v >> 8));
    } else {
      // Low bits 000 mean four bytes. The value stays below 2^29, so the shift by three loses no
      // bits.
      const uint32_t v = (random() % (1u << 29)) << 3;
      for (int b = 0; b < 4; ++b) data.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
  }
  // With this tail, four bytes can be read from the start of the last value even when it takes
  // only one.
  for (int pad = 0; pad < 4; ++pad) data.push_back(0);
  return data;
}

void BM_ReadCompactInt32(benchmark::State& state) {
  const size_t values = 65536;
  const std::vector<uint8_t> data = CompactData(values);
  for (auto _ : state) {
    tReadStream stream(data.data(), static_cast<int32_t>(data.size()));
    uint32_t sum = 0;  // wraps: it only keeps the reads alive
    int32_t v = 0;
    for (size_t i = 0; i < values; ++i) {
      stream.ReadCompactInt32(v);
      sum += static_cast<uint32_t>(v);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * values);
  state.SetBytesProcessed(int64_t(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_ReadCompactInt32);

void BM_ReadCompactInt16(benchmark::State& state) {
  std::mt19937 random(3);
  std::vector<uint8_t> data;
  const size_t values = 65536;
  for (size_t i = 0; i < values; ++i) {
    // The cast comes before the subtraction because the generator's result is unsigned and would
    // wrap below zero. The range is -1000 to 999.
    const int v = static_cast<int>(random() % 2000) - 1000;
    if (v >= -127 && v <= 127) {
      data.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
    } else {
      // 0x80 marks a full 16-bit value, low byte first: 300 is stored as 80 2C 01. As a signed
      // byte it is -128, which is why the short form stops at -127.
      data.push_back(0x80);
      data.push_back(static_cast<uint8_t>(v));
      data.push_back(static_cast<uint8_t>(v >> 8));
    }
  }
  data.insert(data.end(), 3, 0);
  for (auto _ : state) {
    tReadStream stream(data.data(), static_cast<int32_t>(data.size()));
    // A signed sum is enough: 65536 values of at most 1000 in size stay under 66 million.
    int32_t sum = 0;
    int16_t v = 0;
    for (size_t i = 0; i < values; ++i) {
      stream.ReadCompactInt16(v);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * values);
}
BENCHMARK(BM_ReadCompactInt16);

void BM_CachedCosHit(benchmark::State& state) {
  // The same latitudes over and over, as for every leg and chart tile.
  double angles[64];
  // Gives 64 different angles from 0.70 to 1.33 radians. An angle returns after 64 calls, so the
  // memo helps only if it still holds it by then.
  for (int i = 0; i < 64; ++i) angles[i] = 0.01 * i + 0.7;
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CachedCos(angles[i]));
    i = (i + 1) & 63;
  }
}
BENCHMARK(BM_CachedCosHit);

void BM_PlainCos(benchmark::State& state) {
  double angles[64];
  for (int i = 0; i < 64; ++i) angles[i] = 0.01 * i + 0.7;
  int i = 0;
  for (auto _ : state) {
    double a = angles[i];
    // Hides the value from the optimiser, so the cosine has to be computed at run time. The angles
    // match those of BM_CachedCosHit, which makes this its baseline.
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(std::cos(a));
    i = (i + 1) & 63;
  }
}
BENCHMARK(BM_PlainCos);

void BM_IntAtan2(benchmark::State& state) {
  int32_t y = -5000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IntAtan2(y, 3000));
    // Climbs from -5000 in steps of 7 to 5003, then starts again. With x fixed at 3000, the angles
    // stay within about 59 degrees either side of zero.
    y = y >= 5000 ? -5000 : y + 7;
  }
}
BENCHMARK(BM_IntAtan2);

void BM_NextCollationUnit(benchmark::State& state) {
  const tUnit letters[] = {MakeUnit('a'), MakeUnit('M'), MakeUnit('z'), MakeUnit(0x0430), MakeUnit('5')};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NextCollationUnit(letters[i]));
    // The divisor must equal the number of letters above, or the index leaves the array or skips
    // some.
    i = (i + 1) % 5;
  }
}
BENCHMARK(BM_NextCollationUnit);

void BM_CompareNatural(benchmark::State& state) {
  // The texts differ in case and in the digits of their numbers, 0123 against 124, so the
  // comparison meets both a case difference and a leading zero.
  const tString a("Waypoint 0123 north"), b("waypoint 124 North");
  for (auto _ : state) benchmark::DoNotOptimize(a.CompareNatural(b));
}
BENCHMARK(BM_CompareNatural);

}  // namespace
