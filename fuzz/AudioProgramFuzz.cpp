// Stored tone programs (settings objects 46..63 and 144) through the reader
// and then the tone engine: a program the reader accepts is written back to
// the same bytes, and playing it stays inside the tone buffers and ends each
// step without looping for ever.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "alarms/AudioEngine.h"
#include "alarms/AudioSequence.h"
#include "alarms/SoundOptions.h"
#include "kernel/Serialize.h"
#include "platform/WaveOut.h"

namespace {

// Takes every buffer and hands it back when told to.
class tNullWaveOut final : public tWaveOut {
public:
  int32_t Open(const tWaveFormat&, tManualResetEvent*) override {
    open_ = true;
    return kWaveOutOk;
  }
  int32_t Prepare(tWaveHeader&) override { return kWaveOutOk; }
  int32_t Write(tWaveHeader& header) override {
    if (header.Length > 40000) __builtin_trap();
    header.Flags.store(kWaveHeaderQueued);
    queue_.push_back(&header);
    return kWaveOutOk;
  }
  int32_t Unprepare(tWaveHeader&) override { return kWaveOutOk; }
  int32_t Reset() override {
    while (!queue_.empty()) FinishOne();
    return kWaveOutOk;
  }
  int32_t Close() override {
    open_ = false;
    return queue_.empty() ? kWaveOutOk : kWaveOutStillPlaying;
  }
  void FinishOne() {
    if (queue_.empty()) return;
    queue_.front()->Flags.store(kWaveHeaderDone);
    queue_.erase(queue_.begin());
  }
  bool IsOpen() const { return open_; }

private:
  std::vector<tWaveHeader*> queue_;
  bool open_ = false;
};

tNullWaveOut Output;
tAudioEngine& Engine = *new tAudioEngine(Output);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > tPackedOptions::kMaxSize + 2) return 0;
  // The first two bytes choose the volume the program plays at.
  tSoundOptions options;
  options.VolumeLevel = static_cast<uint16_t>(data[0] | data[1] << 8);
  Engine.SetVolume(options);
  tPackedOptions stored;
  stored.SetContents(data + 2, static_cast<int32_t>(size - 2));
  tAudioSequenceRef program;
  if (!ReadAudioProgram(stored, program)) {
    if (program) __builtin_trap();
    return 0;
  }
  tPackedOptions written;
  WriteAudioProgram(*program, written);
  if (written.Size() > static_cast<int32_t>(size - 2) ||
      std::memcmp(written.Bytes(), data + 2, written.Size()) != 0)
    __builtin_trap();

  int32_t id = -2;
  Engine.PlayProgram(program, 0, id);
  if (id < 0) __builtin_trap();
  for (int round = 0; round < 30 && Output.IsOpen(); ++round) {
    Output.FinishOne();
    Engine.ProcessDoneBuffers();
  }
  Engine.StopProgram(id);
  return 0;
}
