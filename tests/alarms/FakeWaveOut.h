#pragma once
// A wave output for the tone-engine tests: keeps a copy of every buffer
// written and hands buffers back only when the test says so.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/ManualResetEvent.h"
#include "platform/WaveOut.h"

class tFakeWaveOut final : public tWaveOut {
public:
  int32_t Open(const tWaveFormat& format, tManualResetEvent* doneEvent) override {
    if (Refuse) return kWaveOutNoDevice;
    if (IsOpen) return kWaveOutAlreadyOpen;
    IsOpen = true;
    ++Opens;
    Formats.push_back(format);
    Event = doneEvent;
    return kWaveOutOk;
  }
  int32_t Prepare(tWaveHeader& header) override {
    header.Flags.fetch_or(kWaveHeaderPrepared);
    return kWaveOutOk;
  }
  int32_t Write(tWaveHeader& header) override {
    if (!IsOpen) return kWaveOutNotOpen;
    header.Flags.store((header.Flags.load() & ~kWaveHeaderDone) | kWaveHeaderQueued);
    Queue.push_back(&header);
    std::vector<int16_t> copy(header.Length / 2);
    if (header.Length) std::memcpy(copy.data(), header.Data, header.Length & ~1u);
    Buffers.push_back(copy);
    ByteLengths.push_back(header.Length);
    return kWaveOutOk;
  }
  int32_t Unprepare(tWaveHeader& header) override {
    header.Flags.fetch_and(~kWaveHeaderPrepared);
    return kWaveOutOk;
  }
  int32_t Reset() override {
    ++Resets;
    Finish(Queue.size());
    return kWaveOutOk;
  }
  int32_t Close() override {
    if (!Queue.empty()) return kWaveOutStillPlaying;
    IsOpen = false;
    ++Closes;
    return kWaveOutOk;
  }

  // Hands back the oldest n queued buffers, as the device does when it has
  // played them.
  void Finish(size_t n) {
    for (size_t i = 0; i < n && !Queue.empty(); ++i) {
      tWaveHeader* h = Queue.front();
      Queue.erase(Queue.begin());
      h->Flags.store((h->Flags.load() & ~kWaveHeaderQueued) | kWaveHeaderDone);
    }
    if (Event) Event->Set();
  }

  bool Refuse = false;
  bool IsOpen = false;
  int Opens = 0;
  int Resets = 0;
  int Closes = 0;
  tManualResetEvent* Event = nullptr;
  std::vector<tWaveFormat> Formats;
  std::vector<tWaveHeader*> Queue;
  std::vector<std::vector<int16_t>> Buffers;  // every buffer written, in order
  std::vector<uint32_t> ByteLengths;
};
