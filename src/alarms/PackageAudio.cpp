#include "alarms/PackageAudio.h"

#include "alarms/AudioSequence.h"
#include "events/PackageEventGenerator.h"

void tPackageAudio::PlaySequence(const tRef<tAudioSequence>& program, bool noInterrupt, int32_t& id) {
  // Without a tone engine every program ends at once.
  id = program ? 0 : -1;
}

void tPackageAudio::LoadSoundOptions(tSoundOptions& options) { options = tSoundOptions(); }

void tPackageAudio::SaveSoundOptions(const tSoundOptions& options) {
  const int32_t flags = options.KeySounds | options.AlarmSounds << 8;
  const int32_t levels = int32_t(uint16_t(options.VolumeBeforeMute)) << 16 | uint16_t(options.Volume);
  tPackageEventGenerator().SetSoundRecord(flags, options.ToneStyle, levels);
}
