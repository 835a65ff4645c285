// Raising alarms by number: the capability gates, cleared lists, texts,
// display times in and out of demo mode, and the tone programs chosen from
// the sound options and the stored tone records.

#include "alarms/RaiseAlarm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AlarmTestSupport.h"
#include "TreePaths.h"
#include "alarms/AlarmDefinitions.h"
#include "alarms/SoundOptions.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"

namespace {

using tRaiseAlarmLog = std::vector<std::string>;

// {frequency or sweep start, sweep end, duration, kind}
struct tStep {
  // The kind comes first in each braced step. What a, b and c hold depends on it: a is a note's
  // frequency, a sweep's start or a repeat's count, and a field the kind does not use is 0.
  int32_t kind;
  int32_t a, b, c;
  bool operator==(const tStep&) const = default;
};

// Flattens a program's linked steps into plain values, so that two programs built separately
// compare by content. A null program gives the same empty list as one without steps.
std::vector<tStep> StepsOf(const tAudioSequenceRef& program) {
  std::vector<tStep> steps;
  if (!program) return steps;
  for (tAudioStepRef step = program->Head; step; step = step->Next) {
    switch (step->Kind) {
      case kAudioNote: {
        const auto& n = static_cast<const tAudioNote&>(*step);
        steps.push_back({kAudioNote, n.Frequency, 0, n.Duration});
        break;
      }
      case kAudioSweep: {
        const auto& s = static_cast<const tAudioSweep&>(*step);
        steps.push_back({kAudioSweep, s.StartFrequency, s.EndFrequency, s.Duration});
        break;
      }
      case kAudioRepeatEnd:
        steps.push_back({kAudioRepeatEnd, static_cast<const tAudioRepeatEnd&>(*step).Count, 0, 0});
        break;
      // Other kinds keep only their kind, so a difference in, say, an envelope's levels does not
      // show in a comparison.
      default: steps.push_back({step->Kind, 0, 0, 0});
    }
  }
  return steps;
}

// The expected side of the tone tests: it asks the builder directly, without the sound options or
// stored records.
std::vector<tStep> BuiltIn(int32_t number, int32_t style) {
  tAudioSequenceRef program;
  BuildAlarmToneProgram(number, style, program);
  return StepsOf(program);
}

class RaiseAlarmTest : public StoreTest {
protected:
  // The translation folder is set before the language is chosen, as the texts expected below come
  // from there. Each case starts with alarm sounds on and tone style 0.
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
    SetSound(true, 0);
  }
  // The demo flag is shared state that outlives the fixture, so it is put back for the cases that
  // follow.
  void TearDown() override {
    SetDemo(false);
    StoreTest::TearDown();
  }
  static void UseProduct(const char* name) { ResetProductForTest(name); }
  // Packs the options into the three words of the sound record, so a raised alarm gets them the
  // way it gets a user's settings.
  static void SetSound(bool alarmSounds, int32_t style) {
    tSoundOptions options;
    options.AlarmSounds = alarmSounds;
    options.ToneStyle = style;
    int32_t words[3];
    options.ToWords(words);
    tPackageEventGenerator().SetSoundRecord(words[0], words[1], words[2]);
  }
  static void SetDemo(bool on) { EventGenerator().DemoModeFlag.store(on ? 1 : 0); }
  // An empty list gives an empty string, so a missing alarm fails the comparison and is not
  // dereferenced.
  std::string FirstText() {
    tAlarmRecordRef first = AlarmList().First();
    return first ? std::string(first->Text.ToUtf8().Get()) : std::string();
  }
  // Take() hands over the log lines so far and empties the log; Programs keeps the played programs
  // across a Take().
  tRecordingOutputs outputs_;
};

// Acknowledgements are logged even for alarms that are not listed, as alarm 8's "ack 7" shows
// further down. An empty log for 8 here therefore proves that the gate comes before the clearing.
TEST_F(RaiseAlarmTest, WithoutSonarTheSonarAlarmsAreNotRaisedAndClearNothing) {
  UseProduct("Velto-5m");
  for (int32_t number : {0, 1, 3, 7, 8}) {
    RaiseAlarmWithText(number);
    EXPECT_TRUE(outputs_.Take().empty()) << number;
  }
  for (int32_t number : {9, 20, 26, 28, 31, 89}) {
    // Each number starts from an empty list. Clearing logs nothing itself, so what Take() returns
    // comes from the raise.
    AlarmList().Clear();
    RaiseAlarmWithText(number);
    EXPECT_FALSE(outputs_.Take().empty()) << number;
  }
}

// The counterpart of the sonar case: 9 is raised there and refused here, 1 the other way round,
// and 20 and 28 pass on both products.
TEST_F(RaiseAlarmTest, WithoutChartTheNavigationAlarmsAreNotRaised) {
  UseProduct("Velto-5x");
  for (int32_t number : {9, 11, 19, 29, 30}) {
    RaiseAlarmWithText(number);
    EXPECT_TRUE(outputs_.Take().empty()) << number;
  }
  for (int32_t number : {1, 20, 21, 25, 27, 28}) {
    AlarmList().Clear();
    RaiseAlarmWithText(number);
    EXPECT_FALSE(outputs_.Take().empty()) << number;
  }
}

TEST_F(RaiseAlarmTest, NumbersOutsideTheTableAreRefused) {
  UseProduct("Velto-5");
  // 89 is raised in the sonar case, so 90 is the first number past the end. The log gathers over
  // all three calls, and one check covers them.
  for (int32_t number : {-1, 90, 1000}) RaiseAlarmWithText(number);
  EXPECT_TRUE(outputs_.Take().empty());
  EXPECT_TRUE(AlarmList().Ids().empty());
}

TEST_F(RaiseAlarmTest, ClearedListsAreAcknowledgedInOrderBeforeTheAlarmIsListed) {
  UseProduct("Velto-5");
  RaiseAlarmWithText(8);
  EXPECT_EQ(outputs_.Take(), (tRaiseAlarmLog{"ack 7", "play 1024", "open"}));
  AlarmList().Clear();
  RaiseAlarmWithText(11);
  // The acknowledgements follow alarm 11's own order, not the numeric one, and come before the
  // tone and the window. Key 1 goes with the second alarm raised in this case; a first one, as in
  // the alarm 31 case, has key 0.
  EXPECT_EQ(outputs_.Take(), (tRaiseAlarmLog{"ack 18", "ack 10", "ack 9", "ack 12", "ack 29", "play 1024",
                                             "open", "delay 5000 key 1"}));
  EXPECT_EQ(FirstText(), "GPS fix found");
}

// Alarm 11 goes from 5000 to 2000, not 2500, which fits halving in whole seconds: 5 / 2 = 2. Alarm
// 28 gets no timed removal even in demo mode.
TEST_F(RaiseAlarmTest, DemoModeHalvesDisplayTimesAndEndsWaitingAlarmsAfterFiveSeconds) {
  UseProduct("Velto-5");
  SetDemo(true);
  // {alarm, the removal asked for, or none}
  const std::pair<int32_t, const char*> cases[] = {
      {11, "delay 2000"}, {18, "delay 1000"}, {14, "delay 5000"}, {63, "delay 1000"}, {28, nullptr}};
  for (const auto& [number, removal] : cases) {
    RaiseAlarmWithText(number);
    const tRaiseAlarmLog log = outputs_.Take();
    bool found = false;
    for (const std::string& line : log) found |= line.rfind("delay", 0) == 0;
    EXPECT_EQ(found, removal != nullptr) << number;
    if (removal && found) {
      // The removal has to be the last line logged. Only its start is compared, because the key
      // after it changes with every alarm while the list is not cleared.
      EXPECT_EQ(log.back().substr(0, std::strlen(removal)), removal) << number;
    }
  }
}

// No "play" line at all and no program on the record, unlike sounds switched off, where a silent
// program is still played.
TEST_F(RaiseAlarmTest, AlarmThirtyOneIsShownButNeverSounds) {
  UseProduct("Velto-5");
  RaiseAlarmWithText(31);
  EXPECT_EQ(outputs_.Take(), (tRaiseAlarmLog{"open", "delay 5000 key 0"}));
  EXPECT_EQ(FirstText(), "Demo mode");
  EXPECT_FALSE(AlarmList().First()->Program);
}

TEST_F(RaiseAlarmTest, TheExtraTextFollowsThePhrase) {
  UseProduct("Velto-5");
  RaiseAlarmEx(32, tString("Check the charts."));
  EXPECT_EQ(FirstText(), "Alarm: Check the charts.");
}

// The trace line of each alarm reads on its own: the text, or for an alarm
// that only sounds (a card put in) a word that says so, never "Alarm 27: ".
TEST_F(RaiseAlarmTest, EveryAlarmsTraceLineSaysWhatItIs) {
  UseProduct("Velto-5");
  ClearTraceLines();
  RaiseAlarmWithText(27);
  RaiseAlarmEx(32, tString("Check the charts."));
  std::vector<std::string> lines;
  // Keeps only the alarm lines, since other code may trace into the same ring.
  for (const auto& line : TraceRing.lines)
    if (std::strncmp(line, "Alarm ", 6) == 0) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"Alarm 27: (a tone only, no text)\n",
                                             "Alarm 32: Alarm: Check the charts.\n"}));
}

TEST_F(RaiseAlarmTest, AlarmSoundsOffGiveAOneMillisecondRestThatStillReplacesTheTone) {
  UseProduct("Velto-5");
  SetSound(false, 2);
  RaiseAlarmWithText(25);
  EXPECT_EQ(outputs_.Take(), (tRaiseAlarmLog{"play 0", "open"}));
  // Frequency 0 is a rest, here 1 ms long. Style 2 has no effect while the sounds are off, and the
  // alarm is listed all the same.
  EXPECT_EQ(StepsOf(outputs_.Programs.at(0)), (std::vector<tStep>{{kAudioNote, 0, 0, 1}}));
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{25}));
}

TEST_F(RaiseAlarmTest, TheToneStyleChoosesTheBuiltInProgramAndAnUnknownStyleIsStyleZero) {
  UseProduct("Velto-5");
  const std::vector<tStep> beeps = BuiltIn(14, 0);
  // Two missing programs would compare equal as empty lists, so the built-in one must have steps
  // before the comparisons mean anything.
  ASSERT_FALSE(beeps.empty());
  for (int32_t style : {0, 1, 2, 3}) {
    SetSound(true, style);
    RaiseAlarmWithText(14);
    // Style 3 is expected as style 0 by number, so the check does not lean on the builder's own
    // fallback, which is tested last.
    const std::vector<tStep> expected = BuiltIn(14, style == 3 ? 0 : style);
    EXPECT_EQ(StepsOf(outputs_.Programs.back()), expected) << style;
    AlarmList().Clear();
  }
  EXPECT_NE(BuiltIn(14, 1), beeps);
  EXPECT_EQ(BuiltIn(14, 3), beeps);
}

TEST_F(RaiseAlarmTest, AStoredToneRecordIsPlayedUnlessItDoesNotReadWhole) {
  UseProduct("Velto-5");
  tAudioSequenceRef stored;
  ASSERT_TRUE(tAudioSequence::Create(stored));
  stored->AppendNew<tAudioNote>(int16_t(431), int16_t(300));
  tPackedOptions record;
  WriteAudioProgram(*stored, record);
  int32_t id = 47;  // alarm 1's tone record
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, record), 0);
  RaiseAlarmWithText(1);
  EXPECT_EQ(StepsOf(outputs_.Programs.back()), (std::vector<tStep>{{kAudioNote, 431, 0, 300}}));
  // A record cut before its end value plays the built-in program.
  tPackedOptions cut;
  // Holds a note's kind and frequency but no duration. The whole record is dropped rather than
  // played in part, and the built-in program of style 0, set in SetUp, takes over.
  cut.WriteInt16(kAudioNote).WriteInt16(431);
  // Set again so that the second write goes to the same record, whatever the first call left in
  // the variable.
  id = 47;
  ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, 0, cut), 0);
  AlarmList().Clear();
  RaiseAlarmWithText(1);
  EXPECT_EQ(StepsOf(outputs_.Programs.back()), BuiltIn(1, 0));
}

}  // namespace
