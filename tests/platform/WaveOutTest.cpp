#include "platform/WaveOut.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/ManualResetEvent.h"
#include "support/StandardErrorCapture.h"

namespace {

constexpr tWaveFormat kStereo16{2, 8000, 32000, 4, 16};

bool IsDone(const tWaveHeader& header) { return header.Flags.load() & kWaveHeaderDone; }

// Waits for the device to finish the header; the device plays in real time.
bool WaitUntilDone(tManualResetEvent& event, const tWaveHeader& header) {
  for (int i = 0; i < 100 && !IsDone(header); ++i) {
    event.WaitFor(50);
    event.Reset();
  }
  return IsDone(header);
}

// The output is one per process, and SDL audio keeps the driver it started
// with: each case starts before the first open, with the driver it names.
class WaveOutTest : public ::testing::Test {
protected:
  void SetUp() override { HostWaveOut().ResetForTest(); }
  void TearDown() override { HostWaveOut().ResetForTest(); }
};

TEST_F(WaveOutTest, HeadersAreHandedBackAndEachSetsTheEvent) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  tHostWaveOut& output = HostWaveOut();
  tManualResetEvent event;
  ASSERT_EQ(output.Open(kStereo16, &event), kWaveOutOk);
  EXPECT_EQ(output.Open(kStereo16, &event), kWaveOutAlreadyOpen);

  std::vector<int16_t> samples(640, 1000);
  tWaveHeader first, second;
  first.Data = second.Data = samples.data();
  first.Length = second.Length = 1280;
  EXPECT_EQ(output.Write(first), kWaveOutUnprepared);
  ASSERT_EQ(output.Prepare(first), kWaveOutOk);
  ASSERT_EQ(output.Prepare(second), kWaveOutOk);
  ASSERT_EQ(output.Write(first), kWaveOutOk);
  ASSERT_EQ(output.Write(second), kWaveOutOk);
  EXPECT_FALSE(IsDone(first));

  ASSERT_TRUE(WaitUntilDone(event, second));
  EXPECT_TRUE(IsDone(first));
  EXPECT_EQ(first.Flags.load() & kWaveHeaderQueued, 0u);
  EXPECT_GE(output.HeadersBegun(), 2u);
  EXPECT_EQ(output.Unprepare(first), kWaveOutOk);
  EXPECT_EQ(output.Close(), kWaveOutOk);
  EXPECT_EQ(output.Write(second), kWaveOutNotOpen);
}

TEST_F(WaveOutTest, ResetHandsEveryQueuedHeaderBackAtOnce) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  tHostWaveOut& output = HostWaveOut();
  tManualResetEvent event;
  ASSERT_EQ(output.Open(kStereo16, &event), kWaveOutOk);
  // Ten seconds of samples: still playing when the reset comes.
  std::vector<int16_t> samples(160000, 1000);
  tWaveHeader headers[3];
  for (tWaveHeader& h : headers) {
    h.Data = samples.data();
    h.Length = static_cast<uint32_t>(samples.size() * 2);
    output.Prepare(h);
    ASSERT_EQ(output.Write(h), kWaveOutOk);
  }
  EXPECT_EQ(output.Close(), kWaveOutStillPlaying);
  event.Reset();
  EXPECT_EQ(output.Reset(), kWaveOutOk);
  for (const tWaveHeader& h : headers) EXPECT_TRUE(IsDone(h));
  EXPECT_TRUE(event.IsSet());
  EXPECT_EQ(output.Close(), kWaveOutOk);
}

TEST_F(WaveOutTest, FormatsOtherThanEightOrSixteenBitPcmAreRefused) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  tManualResetEvent event;
  const tWaveFormat bad[] = {{2, 8000, 48000, 6, 24}, {3, 8000, 48000, 6, 16}, {1, 100, 200, 2, 16}};
  for (const tWaveFormat& format : bad) EXPECT_EQ(HostWaveOut().Open(format, &event), kWaveOutBadFormat);
}

TEST_F(WaveOutTest, WithoutAnAudioOutputOpenFailsWithTheHostsReason) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  tManualResetEvent event;
  const int32_t result = HostWaveOut().Open(kStereo16, &event);
  EXPECT_EQ(result, kWaveOutNoDevice);
  char text[1024];
  WaveOutErrorText(result, text, sizeof text);
  EXPECT_NE(std::strstr(text, "no audio output ("), nullptr) << text;
  EXPECT_GT(std::strlen(text), std::strlen("no audio output ()")) << text;
}

// A host without a sound card, as ALSA sees it with a configuration that
// names none: the library's own error lines go to the debugger's output,
// which the terminal shows only with the trace switch, never straight to
// the terminal.
TEST_F(WaveOutTest, TheSoundLibrarysOwnErrorsGoToTheDebuggerOutput) {
  const std::string config = testing::TempDir() + "no-cards-" + std::to_string(getpid()) + ".conf";
  std::FILE* empty = std::fopen(config.c_str(), "w");
  ASSERT_NE(empty, nullptr);
  std::fclose(empty);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
  static std::string debugger;
  debugger.clear();
  const tDebugOutputSink previous = SetDebugOutputSink([](const char* text) { debugger += text; });
  tManualResetEvent event;
  int32_t result = kWaveOutOk;
  const std::string terminal = StandardErrorOf([&] { result = HostWaveOut().Open(kStereo16, &event); });
  SetDebugOutputSink(previous);
  unsetenv("ALSA_CONFIG_PATH");
  std::remove(config.c_str());
  char text[1024];
  WaveOutErrorText(result, text, sizeof text);
  if (std::strstr(text, "not available") != nullptr) GTEST_SKIP() << "no ALSA driver in SDL here: " << text;
  EXPECT_EQ(result, kWaveOutNoDevice) << text;
  EXPECT_EQ(terminal.find("ALSA lib"), std::string::npos) << terminal;
  EXPECT_NE(debugger.find("ALSA lib"), std::string::npos) << debugger;
}

// A host that refuses its device (no sound card) is asked once: the next
// opens fail at once, also when the host could give one now, so that the
// host's sound library does not write its complaint at every key beep.
TEST_F(WaveOutTest, AHostThatRefusedItsDeviceIsNotAskedAgain) {
  const std::string folder = testing::TempDir() + "wave-refused-" + std::to_string(getpid());
  const std::string raw = folder + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);  // its folder is not there: refused
  tHostWaveOut& output = HostWaveOut();
  tManualResetEvent event;
  ASSERT_EQ(output.Open(kStereo16, &event), kWaveOutNoDevice);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(output.Open(kStereo16, &event), kWaveOutNoDevice);
  EXPECT_FALSE(output.HostDeviceOpen());
  output.ResetForTest();
  EXPECT_EQ(output.Open(kStereo16, &event), kWaveOutOk) << "a new run asks again";
  output.Close();
  output.ResetForTest();
  std::remove(raw.c_str());
  rmdir(folder.c_str());
}

// Through SDL's disk driver: what the host was handed, in a file.
TEST_F(WaveOutTest, TheQueuePlaysInOrderAndSilenceFollows) {
  char folder[] = "/tmp/waveoutXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string raw = std::string(folder) + "/capture.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  tHostWaveOut& output = HostWaveOut();
  tManualResetEvent event;
  ASSERT_EQ(output.Open(kStereo16, &event), kWaveOutOk);

  // Two ramps of distinct values, 100 frames each.
  std::vector<int16_t> a(200), b(200);
  for (int i = 0; i < 200; ++i) {
    a[i] = static_cast<int16_t>(1 + i);
    b[i] = static_cast<int16_t>(1001 + i);
  }
  tWaveHeader first, second;
  first.Data = a.data();
  second.Data = b.data();
  first.Length = second.Length = 400;
  output.Prepare(first);
  output.Prepare(second);
  ASSERT_EQ(output.Write(first), kWaveOutOk);
  ASSERT_EQ(output.Write(second), kWaveOutOk);
  ASSERT_TRUE(WaitUntilDone(event, second));
  // Some silence after the queue ran dry, then the file is closed.
  const uint64_t after = output.BytesFilled();
  while (output.BytesFilled() < after + 2048) event.WaitFor(10);
  ASSERT_EQ(output.Close(), kWaveOutOk);
  output.ReleaseHostDevice();

  std::vector<int16_t> captured;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    int16_t v;
    while (std::fread(&v, 2, 1, f) == 1) captured.push_back(v);
    std::fclose(f);
  }
  unlink(raw.c_str());
  rmdir(folder);
  size_t start = 0;
  while (start < captured.size() && captured[start] == 0) ++start;
  ASSERT_GE(captured.size(), start + 400 + 1024);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(captured[start + i], a[i]) << i;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(captured[start + 200 + i], b[i]) << i;
  for (size_t i = start + 400; i < captured.size(); ++i) ASSERT_EQ(captured[i], 0) << i;
}

// An idle device: once closed for the quiet time the host device goes (its
// thread with it), and the next open makes it again, playing from the
// first sample on. The disk driver starts its file again at the new open.
TEST_F(WaveOutTest, AQuietDeviceIsReleasedAndTheNextOpenPlaysFromItsFirstSample) {
  char folder[] = "/tmp/waveoutXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string raw = std::string(folder) + "/capture.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  tHostWaveOut& output = HostWaveOut();
  output.SetReleaseAfterMs(20);
  tManualResetEvent event;
  auto play = [&](std::vector<int16_t>& samples) {
    tWaveHeader header;
    header.Data = samples.data();
    header.Length = uint32_t(samples.size() * 2);
    ASSERT_EQ(output.Open(kStereo16, &event), kWaveOutOk);
    output.Prepare(header);
    ASSERT_EQ(output.Write(header), kWaveOutOk);
    ASSERT_TRUE(WaitUntilDone(event, header));
    ASSERT_EQ(output.Close(), kWaveOutOk);
    // Released by itself once quiet; the file is then complete.
    for (int i = 0; i < 1000 && output.HostDeviceOpen(); ++i) usleep(10000);
    ASSERT_FALSE(output.HostDeviceOpen());
  };
  std::vector<int16_t> first(200), second(200);
  for (int i = 0; i < 200; ++i) {
    first[i] = static_cast<int16_t>(1 + i);
    second[i] = static_cast<int16_t>(1001 + i);
  }
  play(first);
  play(second);

  std::vector<int16_t> captured;
  if (FILE* f = std::fopen(raw.c_str(), "rb")) {
    int16_t v;
    while (std::fread(&v, 2, 1, f) == 1) captured.push_back(v);
    std::fclose(f);
  }
  unlink(raw.c_str());
  rmdir(folder);
  size_t start = 0;
  while (start < captured.size() && captured[start] == 0) ++start;
  ASSERT_GE(captured.size(), start + 200);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(captured[start + i], second[i]) << i;
}

}  // namespace
