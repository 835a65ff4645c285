// The sonar module's link bytes, in chunks of varying size, through the
// framer and the I/O object. The first byte seeds the chunk sizes, the
// second chooses whether a log replays (bit 0) and the fitted transducer
// (bits 1..2). Every frame handed on passes its checks, every ping carries
// its four cell blocks, accepted settings have their limits in order, and
// settings sent back encode to the same bytes once more. Each ping then runs
// through the sonar master and its processing: the depth stays finite and
// the next ping's burst within its bound.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/Checksum.h"
#include "platform/DebugOutput.h"
#include "sonar/PackageSonar.h"
#include "sonar/module/SonarIO.h"
#include "sonar/module/SonarMaster.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Quiet(const char*) {}

class tLinkChecks : public tSlotHolder {
public:
  explicit tLinkChecks(tQuillonexIO& io) : io_(io) {
    io.Framer().MessageSignal.Connect(this, &tLinkChecks::OnFrame);
    io.PingSignal.Connect(this, &tLinkChecks::OnPing);
    io.SettingsSignal.Connect(this, &tLinkChecks::OnSettings);
    io.TemperatureSignal.Connect(this, &tLinkChecks::OnTemperature);
    io.SpeedSignal.Connect(this, &tLinkChecks::OnSpeed);
  }
  void OnFrame(const tSPIDataProcessing::tMessage& m) {
    Check(m.Payload.Length == m.Length);
    Check(Crc16Xmodem(m.Payload.Data, m.Length) == m.Crc);
    Check(HeaderSum8(m.Type, m.Length, m.Crc) == m.HeaderCheck);
  }
  void OnPing(tCSMSettingsXPtr settings, tReceivedSonarInformation& sonar,
              const tReceivedStructureInformation& s) {
    Check(settings && sonar.Cells.Length == 1920 && sonar.Cells2.Length == 2000 &&
          sonar.Cells3.Length == 512 && s.Cells.Length == 1920);
    Check(sonar.LowerLimit <= 1.0f || sonar.UpperLimit < sonar.LowerLimit);
    uint32_t sum = 0;  // every cell is readable
    for (int32_t i = 0; i < sonar.Cells.Length; ++i) sum += sonar.Cells.Data[i];
    for (int32_t i = 0; i < s.Cells.Length; ++i) sum += s.Cells.Data[i];
    Check(sum <= 3840u * 255u);
  }
  void OnSettings(tCSMSettingsXPtr settings) {
    Check(settings &&
          settings->UpperLimit(settings->PrimaryActive) < settings->LowerLimit(settings->PrimaryActive));
    io_.SendSettings(*settings);
    const tRangeCellArray frame = io_.SettingsFrame();
    Check(frame.Length == 120 && frame.Data[0] == 0xA5 && frame.Data[1] == 0x5A && frame.Data[118] == 0x5A);
    const tCSMSettingsXPtr again = tCSMSettings::Decode(frame.Data + 8, 110, true);
    Check(!again.IsEmpty());
    const tRangeCellArray first = settings->Encode(110, true);
    const tRangeCellArray second = again->Encode(110, true);
    Check(std::memcmp(first.Data, second.Data, 110) == 0 &&
          std::memcmp(first.Data, frame.Data + 8, 110) == 0);
  }
  // After the master's slot: what it made of the ping.
  void Watch(tQuillonexSonar& master) {
    master_ = &master;
    io_.PingSignal.Connect(this, &tLinkChecks::AfterPing);
  }
  void AfterPing(tCSMSettingsXPtr, tReceivedSonarInformation& sonar, const tReceivedStructureInformation&) {
    const tChannelProcessing& channel = master_->Processing().Channel(sonar.Channel);
    Check(std::isfinite(channel.Depth) && channel.Depth >= 0.0f);
    Check(channel.Finder.Confidence() >= 0 && channel.Finder.Confidence() <= 42);
    const tCSMSettings w = master_->WorkingSettings();
    Check(w.Primary.BurstLen <= 25000 && w.Secondary.BurstLen <= 25000);
  }
  void OnTemperature(float t, bool valid, eWaterTemperatureInstance instance) {
    Check(std::isfinite(t) && instance == kWaterTemperatureModule && (valid || t == 0.0f));
  }
  void OnSpeed(float speed, bool valid) {
    Check(speed >= 0.0f && speed <= 655.35f && (valid || speed == 0.0f));
  }

private:
  tQuillonexIO& io_;
  tQuillonexSonar* master_ = nullptr;
};

struct tHarness {
  tQuillonexIO io;
  tLinkChecks checks{io};
  tQuillonexSonar master;
  int options = -1;

  tHarness() {
    SetDebugOutputSink(Quiet);
    // In memory: the store writes through at once and would make each run slow.
    char folder[] = "/dev/shm/sonarlinkfuzzXXXXXX";
    if (!mkdtemp(folder)) abort();
    static std::string directory = folder;
    static std::string path = directory + "/unit.dat";
    atexit([] {
      unlink(path.c_str());
      rmdir(directory.c_str());
    });
    tPersistant::SetFileName(path.c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    io.PingSignal.Connect(&master, &tQuillonexSonar::OnPingMessage);
    io.SettingsSignal.Connect(&master, &tQuillonexSonar::OnSettings);
    checks.Watch(master);
    master.ApplyStoredSettings();
  }

  void Apply(uint8_t choice) {
    if (choice == options) return;
    options = choice;
    tSonarChartSource source;
    source.Replay = (choice & 1) != 0;
    tPackageSonar sonar;
    sonar.WriteSetting8(source);
    static constexpr int32_t kTransducers[4] = {26, 30, 1, 0};
    sonar.WriteSetting72(kTransducers[(choice >> 1) & 3], true);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static tHarness* harness = new tHarness;
  if (size < 2 || size > 100000) return 0;
  harness->Apply(uint8_t(data[1] & 7));
  uint32_t state = data[0] * 2654435761u + 1;
  const uint32_t largest = data[0] == 0 ? 1 : uint32_t(data[0]) * 40;
  for (size_t at = 2; at < size;) {
    state = state * 1664525u + 1013904223u;
    size_t n = 1 + (state >> 8) % largest;
    if (n > size - at) n = size - at;
    // A chunk of its own, so a read past it is caught; now and then a read of 0.
    tRangeCellArray chunk = tRangeCellArray::CopyOf(data + at, int32_t(n));
    const bool empty = (state & 0x0F) == 0;
    harness->io.Link().DataSignal.Emit(chunk, empty ? 0 : int32_t(n));
    if (!empty) at += n;
  }
  return 0;
}
