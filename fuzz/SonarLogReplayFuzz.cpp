// A sonar log image of any header form, stepped forwards and backwards
// through the replay: every column handed on must fit its cells, every
// limit must be what a frame could carry, every value sent as valid must be
// a finite number of a sounder's range, and the replay must never read
// outside the log.
//
// Input: byte 0 picks the name (bit 0: the swapped-position demo name) and
// the direction changes; the rest is the log.

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sonar/SonarMessages.h"
#include "sonar/log/SonarLogReplay.h"

namespace {

// What the replay lets through of a file's numbers.
constexpr float kLargest = 100000.0f;
bool Sounding(float v) { return std::fabs(v) <= kLargest; }

class tCheckingSink : public tSonarReplaySink {
public:
  void StoreColumn(int32_t slot, int32_t, float upper, float lower, const uint8_t* cells,
                   int32_t n) override {
    if (n < 0 || n > 65535 || (n > 0 && cells == nullptr) || slot < 0 || slot > 3) std::abort();
    for (int32_t i = 0; i < n; ++i) sum_ += cells[i];
    if (!Sounding(upper) || !Sounding(lower)) std::abort();
    // Frames with 144-byte headers pass only with upper < lower; cutting
    // their cells may raise the lower limit up to the upper one (all of
    // them announced, none there), never past it. The limits of flag-coded
    // frames are the file's, which the chart checks itself.
    if (Checked && !(upper <= lower)) std::abort();
  }
  void SetSlotWord(int32_t slot, int16_t) override {
    if (slot < 0 || slot > 3) std::abort();
  }
  bool Post(tMessageRef message) override {
    switch (message->number) {
      case kMsgSNDepthUpdate: {
        const auto& m = static_cast<const tMsgSNDepthUpdate&>(*message);
        if (m.Valid && !Sounding(m.Depth)) std::abort();
        break;
      }
      case kMsgSNTemperatureUpdate: {
        const auto& m = static_cast<const tMsgSNTemperatureUpdate&>(*message);
        for (int32_t k = 0; k < 3; ++k)
          if (m.Valid[k] && !Sounding(m.Temperature[k])) std::abort();
        break;
      }
      case kMsgSNSpeedUpdate: {
        const auto& m = static_cast<const tMsgSNSpeedUpdate&>(*message);
        if (m.Valid && !Sounding(m.Speed)) std::abort();
        break;
      }
      default: break;
    }
    return true;
  }
  void PublishPosition(const tLatLon& p, float, float speed) override {
    if (!(speed >= 0.0f) && speed == speed) std::abort();
    (void)p;
  }
  bool DrivesGps() override { return true; }
  bool Checked = false;

private:
  uint32_t sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t control = data[0];
  const int fd = memfd_create("log", 0);
  if (fd < 0) return 0;
  if (size > 1 && write(fd, data + 1, size - 1) != ssize_t(size - 1)) {
    close(fd);
    return 0;
  }
  tSonarLogReplay replay;
  if (!replay.OpenHandle(fd, tString((control & 1) ? "Demo Chart.sl2" : "Log.sl2"))) return 0;
  tCheckingSink sink;
  sink.Checked = replay.HeaderKind() == kReplayFrameHeaders;
  for (int32_t step = 0; step < 64; ++step) {
    if (step == 20) replay.SetDirection(false, (control >> 1) & 7);
    if (step == 40) replay.SetDirection(true, (control >> 4) & 7);
    if (step == 44 && (control & 0x80)) replay.SetRestartPendingForTest(true);
    replay.Step(step % 4, (control >> 2) & 3, sink);
    if (replay.IsStopped()) break;
  }
  replay.TakeAfterLock();
  return 0;
}
