// The package's free operations: the shutdown step, the audio calls of the
// test pages, the idle wait and the version texts.

#include "alarms/AudioSequence.h"
#include "alarms/PackageAudio.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "diagnostics/PackageTests.h"
#include "diagnostics/TestsData.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Task.h"
#include "storage/flash/PackageFlash.h"

namespace {
constexpr int32_t kVersionMajor = 113;
constexpr int32_t kVersionMinor = 0;
// Fixed literals, so the build stamp stays the same when the program is rebuilt.
constexpr char kBuildDate[] = "May  6 2013";
constexpr char kBuildTime[] = "16:18:36";
// A tone step of the test tune, and the silence that replaces a tone.
constexpr int32_t kTuneStepMs = 20;
constexpr int32_t kSilenceMs = 1;
constexpr int32_t kRepeatForEver = -1;

// A tone is a 20 ms note repeated without end. Switching off is a single 1 ms note of frequency 0
// that takes the running tone's place. The reference comes back empty if the sequence could not be
// created.
tAudioSequenceRef BuildTune(const tTestTune& tune) {
  tAudioSequenceRef program;
  if (!tAudioSequence::Create(program)) return program;
  if (tune.On) {
    program->AppendNew<tAudioRepeatStart>();
    program->AppendNew<tAudioNote>(int32_t(tune.Frequency), kTuneStepMs);
    program->AppendNew<tAudioRepeatEnd>(kRepeatForEver);
  } else {
    program->AppendNew<tAudioNote>(0, kSilenceMs);
  }
  return program;
}

// The options are loaded first so that the other sound settings survive the save. The cast does
// not clamp, so the volume must already be in range: -1 would be stored as 65535.
void SetVolume(tPackageAudio& audio, int16_t volume) {
  tSoundOptions options;
  audio.LoadSoundOptions(options);
  options.VolumeLevel = uint16_t(volume);
  audio.SaveSoundOptions(options);
}
}  // namespace

void EnterShutdownMode(int32_t argument) {
  (void)argument;
  // The order matters: the flag turns the kernel locks into no-ops, so the wait for the tone step
  // and the flush must both finish while locks still work.
  tPackageAudio().LockedNoOp();
  tInterfaceFlash().FlushDevices();
  SetShuttingDown();
}

void StopAudioPlayback() { tPackageAudio().StopWaveFile(); }

void PlayTestTune(const tTestTune& tune) {
  tTestsData& data = TestsData();
  tLockScope lock(data.Lock());
  tPackageAudio audio;
  if (tune.Mode == kTestTuneVolumeOnly) {
    SetVolume(audio, tune.Volume);
    return;
  }
  tAudioSequenceRef program = BuildTune(tune);
  // Set before the tone starts, and also when no sequence could be built, so the volume changes
  // either way.
  SetVolume(audio, tune.Volume);
  if (!program) return;
  int32_t id = -1;
  audio.PlaySequence(program, 0, id);
}

void WaitForIdle() {
  // The request must be raised before the wait and is withdrawn only after the idle event has
  // arrived.
  IdleRequested.store(1);
  IdleEvent.WaitAndReset();
  IdleRequested.store(0);
}

int32_t GetSoftwareVersion(tString& product, int32_t& major, int32_t& minor, tString& secondName,
                           tString& version, tString& buildStamp) {
  product = tString(GetProductName());
  major = kVersionMajor;
  minor = kVersionMinor;
  secondName = tString();
  version = tString(GetVersionText());
  // Each part follows a dot, giving four fields in all. These texts do not depend on kVersionMajor
  // and kVersionMinor.
  for (const char* part : {GetVersionMajorText(), GetVersionStageText(), GetVersionBuildText()}) {
    version.AppendChar('.');
    version.Append(tString(part));
  }
  buildStamp = tString(kBuildDate);
  buildStamp.Append(tString("  "));
  buildStamp.Append(tString(kBuildTime));
  return 0;
}

int32_t GetSoftwareVersionInfo(tString& product, int32_t& major, int32_t& minor, tString& secondName,
                               tString& version, tString& buildStamp) {
  const int32_t result = GetSoftwareVersion(product, major, minor, secondName, version, buildStamp);
  if (result != 0) {
    product = secondName = version = buildStamp = tString();
    major = minor = -1;
  }
  return result;
}
