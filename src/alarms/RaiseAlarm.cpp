#include "alarms/RaiseAlarm.h"

#include "alarms/AlarmList.h"

#include "alarms/AlarmDefinitions.h"
#include "alarms/AudioSequence.h"
#include "alarms/InterfaceAlarms.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kReadDone = 0;
constexpr int32_t kReadNotFound = 2;
// Alarm 31 is listed and shown, never heard.
constexpr int32_t kSilentAlarm = 31;
// The trace's text for an alarm without text of its own.
constexpr const char* kToneOnlyTraceText = "(a tone only, no text)";
// Demo mode shows an alarm that waits for its acknowledgement this long
// before halving.
constexpr int32_t kDemoUntilRemoved = 10;

bool NeedsChart(int32_t number) { return (number >= 9 && number <= 19) || number == 29 || number == 30; }
bool NeedsSonar(int32_t number) { return number >= 0 && number <= 8; }

tSoundOptions EventGeneratorSoundOptions() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return tSoundOptions::FromWords(generator.SoundSettings);
}

// The silent program: one 1 ms rest, which still replaces a playing tone.
tAudioSequenceRef SilentProgram() {
  tAudioSequenceRef program;
  if (tAudioSequence::Create(program)) program->AppendNew<tAudioNote>(int16_t(0), int16_t(1));
  return program;
}

tAudioSequenceRef ToneProgram(int32_t number, const tAlarmDefinition& row) {
  const tSoundOptions sound = EventGeneratorSoundOptions();
  if (!sound.AlarmSounds) return SilentProgram();
  tPackedOptions stored;
  int32_t result = kReadNotFound;
  if (row.ToneRecord != kNoToneRecord) {
    int32_t id = row.ToneRecord;
    result = tInterfaceDataStorage().ReadObject(id, 0, stored);
  }
  tAudioSequenceRef program;
  // A stored program that does not read whole plays the built-in one.
  if (result == kReadDone && ReadAudioProgram(stored, program)) return program;
  BuildAlarmToneProgram(number, sound.ToneStyle, program);
  return program;
}

int32_t DisplayTime(const tAlarmDefinition& row) {
  int32_t seconds = row.DisplayTime;
  if (EventGenerator().DemoModeFlag.load(std::memory_order_relaxed) == 0) return seconds;
  if (seconds == kUntilRemoved) seconds = kDemoUntilRemoved;
  return seconds / 2;
}

}  // namespace

bool GetChosenLanguage(int32_t& index) {
  tInterfaceGroupManager().GetLanguage(index);
  if (index != kNoLanguageChosen) return true;
  index = 0;
  return false;
}

void BuildAlarmToneProgram(int32_t number, int32_t style, tRef<tAudioSequence>& program) {
  if (!tAudioSequence::Create(program)) return;
  if (style < 0 || style >= kToneStyleCount) style = 0;
  const tAlarmToneStep* step = AlarmDefinitionOf(number).Programs[style];
  bool room = true;
  for (; room && step->Kind != kToneStepEnd; ++step) {
    switch (step->Kind) {
      case kAudioNote: room = program->AppendNew<tAudioNote>(step->A, step->C); break;
      case kAudioRepeatStart: room = program->AppendNew<tAudioRepeatStart>(); break;
      case kAudioRepeatEnd: room = program->AppendNew<tAudioRepeatEnd>(step->D); break;
      case kAudioSweep: room = program->AppendNew<tAudioSweep>(step->A, step->B, step->C); break;
      default: break;
    }
  }
  // Half a program would play a different tune: none rather than that.
  if (!room) program.Clear();
}

void RaiseAlarm(int32_t number, const tString& text, const tString& imageName) {
  if (!IsAlarmNumber(number)) {
    DebugPrint("Alarms: alarm %d is not defined\n", int(number));
    return;
  }
  const tAlarmDefinition& row = AlarmDefinitions[number];
  if (!ProductHasChart() && NeedsChart(number)) return;
  if (!ProductHasSonar() && NeedsSonar(number)) return;
  int32_t language = 0;
  GetChosenLanguage(language);
  tAudioSequenceRef program = ToneProgram(number, row);
  if (number == kSilentAlarm) program.Clear();
  for (int32_t i = 0; i < row.ClearedCount; ++i) tInterfaceAlarms::ClearAlarm(row.ClearedList[i], 0, false);
  tString message;
  if (row.TextPhrase != 0) message = tString(GetPhrase(row.TextPhrase, language));
  if (text.Length() > 0) message.Append(text);
  // The trace keeps a record of every alarm the list was given; one that
  // only sounds (a card put in, a fish) says so rather than nothing.
  if (tAlarmList::Enabled())
    DebugPrint("Alarm %d: %s\n", int(number),
               message.Length() > 0 ? message.ToUtf8().Get() : kToneOnlyTraceText);
  tInterfaceAlarms::AddAlarm(number, row.Priority, program, row.NoInterrupt, message, imageName,
                             DisplayTime(row));
}

void RaiseAlarmEx(int32_t number, const tString& text) { RaiseAlarm(number, text, tString()); }

void RaiseAlarmWithText(int32_t number) { RaiseAlarm(number, tString(), tString()); }
