// Real output: tone programs through the audio proxy, the engine's thread
// and SDL's disk driver into a file, measured with sox.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "alarms/AudioEngine.h"
#include "alarms/PackageAudio.h"
#include "alarms/ToneTestSupport.h"
#include "alarms/WaveData.h"
#include "kernel/KernelLock.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/MessagingFixture.h"
#include "kernel/StartupFlags.h"
#include "platform/Clock.h"

namespace {

class SoundCaptureTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(folder_.Path.empty());
    raw_ = folder_.Path + "/capture.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw_.c_str(), 1);
    ThreadsStarted = 1;
    // The engine's thread is one per process, as on the unit: the first
    // case starts it and the next ones find it waiting.
    static const bool started = [] {
      AudioEngine.StartThread();
      return true;
    }();
    (void)started;
    // The host output counts its bytes over the whole process; this case's
    // capture file holds only those from here on.
    base_ = HostWaveOut().BytesFilled();
  }

  // Bytes filled since this case began.
  uint64_t Filled() const { return HostWaveOut().BytesFilled() - base_; }

  bool DeviceOpen() {
    tKernelLockScope kernel;
    return AudioEngine.IsDeviceOpen();
  }
  // The device plays in real time: waits until the engine has closed it.
  bool WaitUntilClosed() {
    for (int i = 0; i < 500 && DeviceOpen(); ++i) SleepMilliseconds(10);
    return !DeviceOpen();
  }
  // Lets the host play on (silence) for a while, then closes the capture.
  // It waits for a little more than the 8000 bytes the tests count on: the
  // disk driver may not have written the last buffers it was given when the
  // device closes.
  std::vector<int16_t> Capture() {
    const uint64_t from = Filled();
    while (Filled() < from + 12000) SleepMilliseconds(10);
    HostWaveOut().ReleaseHostDevice();
    std::ifstream in(raw_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The host's audio thread writes silence of its own while the device
    // is still paused after its open, before the first fill: the file runs
    // that far ahead of the bytes filled. A slow start (a loaded machine,
    // the thread sanitizer) writes one buffer of it or more.
    const uint64_t filled = Filled();
    lead_ = bytes.size() > filled ? bytes.size() - filled : 0;
    std::vector<int16_t> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); ++i)
      left[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[4 * i]) |
                                     static_cast<uint8_t>(bytes[4 * i + 1]) << 8);
    return left;
  }

  // The strongest frequency sox finds in the capture's first channel.
  double PeakFrequency() {
    std::ifstream in(raw_, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    uint8_t header[kWaveHeaderSize];
    WriteWaveHeader(header, 8000, 2, 16, static_cast<int32_t>(bytes.size() / 4));
    const std::string wav = folder_.Path + "/capture.wav";
    {
      std::ofstream out(wav, std::ios::binary);
      out.write(reinterpret_cast<const char*>(header), kWaveHeaderSize);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 4 * 4));
    }
    const std::string command = "sox '" + wav + "' -n remix 1 stat -freq 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::map<double, double> power;
    char line[256];
    while (std::fgets(line, sizeof line, pipe)) {
      double frequency = 0, value = 0;
      if (std::sscanf(line, "%lf %lf", &frequency, &value) == 2) power[frequency] += value;
    }
    if (pclose(pipe) != 0) return -2;
    double best = -3, bestPower = -1;
    for (const auto& [frequency, p] : power) {
      if (p > bestPower) {
        bestPower = p;
        best = frequency;
      }
    }
    return best;
  }

  tTempFolder folder_{"soundcapture"};
  std::string raw_;
  // Bytes of the capture file before the first fill.
  uint64_t lead_ = 0;
  uint64_t base_ = 0;
  tWatchdog watchdog_{60};
};

// Frames from the first sound to the last, less the runs of silence between
// them (a tone is zero only at single frames, where its phase is 0 or 180).
size_t SoundingFrames(const std::vector<int16_t>& left, size_t* last) {
  size_t first = 0;
  while (first < left.size() && left[first] == 0) ++first;
  size_t end = left.size();
  while (end > first && left[end - 1] == 0) --end;
  *last = end;
  size_t sounding = end - first;
  for (size_t i = first; i < end;) {
    size_t j = i;
    while (j < end && left[j] == 0) ++j;
    if (j - i >= 2) sounding -= j - i;
    i = j == i ? i + 1 : j;
  }
  return sounding;
}

TEST_F(SoundCaptureTest, ANoteSoundsAtItsFrequencyForItsLength) {
  tPackageAudio audio;
  int32_t id = -2;
  audio.PlaySequence(tProgram().Note(1024, 500), 0, id);
  // Accepted, and the one playing (ids count on over the process's programs).
  EXPECT_GE(id, 0);
  {
    tKernelLockScope kernel;
    EXPECT_EQ(AudioEngine.CurrentId(), id);
  }
  ASSERT_TRUE(WaitUntilClosed());
  size_t last = 0;
  // 25 blocks of the note (it ends once 500 ms have passed) and 3 of its
  // release tail, 160 frames each.
  EXPECT_NEAR(static_cast<double>(SoundingFrames(Capture(), &last)), 28 * 160, 4);
  EXPECT_NEAR(PeakFrequency(), 1024, 5);
}

TEST_F(SoundCaptureTest, NothingSoundsAfterTheProgramIsStopped) {
  tPackageAudio audio;
  int32_t id = -2;
  audio.PlaySequence(tProgram().RepeatStart().Note(1024, 100).RepeatEnd(-1), 0, id);
  // Let it loop for a while (0.4 s at 32000 bytes a second).
  const uint64_t started = Filled();
  while (Filled() < started + 12800) SleepMilliseconds(10);
  audio.StopSequence(id);
  const uint64_t stoppedAt = Filled();
  EXPECT_FALSE(DeviceOpen());
  const std::vector<int16_t> left = Capture();
  size_t last = 0;
  EXPECT_GT(SoundingFrames(left, &last), 1000u);
  EXPECT_LE(last * 4, stoppedAt + lead_) << lead_ << " bytes before the first fill";
  EXPECT_GE(left.size() * 4, stoppedAt + lead_ + 8000);
  EXPECT_NEAR(PeakFrequency(), 1024, 5);
}

}  // namespace
