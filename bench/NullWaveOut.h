#pragma once
// A wave output for the tone benchmarks: takes every buffer and hands it
// back at once, so the engine's own work is all that is measured.

#include <cstdint>

#include "platform/WaveOut.h"

class tNullWaveOut final : public tWaveOut {
public:
  int32_t Open(const tWaveFormat&, tManualResetEvent*) override { return kWaveOutOk; }
  int32_t Prepare(tWaveHeader&) override { return kWaveOutOk; }
  int32_t Write(tWaveHeader& header) override {
    header.Flags.store(kWaveHeaderDone);
    return kWaveOutOk;
  }
  int32_t Unprepare(tWaveHeader&) override { return kWaveOutOk; }
  int32_t Reset() override { return kWaveOutOk; }
  int32_t Close() override { return kWaveOutOk; }
};
