// The active-alarm list: its order, what each change does to the tone and
// the window, timed removal by key and acknowledgements.

#include "alarms/AlarmList.h"

#include <gtest/gtest.h>

#include "AlarmTestSupport.h"
#include "alarms/InterfaceAlarms.h"

namespace {

using tLog = std::vector<std::string>;

// Drives the process-wide alarm list through a recorder and compares the calls it logs for tones,
// window, delayed removals and acknowledgements. Add gives each alarm a program tagged with its
// id, so a line such as "play 9" tells which alarm sounds. Take empties the log as it returns it,
// so an expectation covers only what happened since the Take before. Building outputs_ resets the
// list and installs the recorder, so play ids count from 1 in each case.
class AlarmListTest : public ::testing::Test {
protected:
  // The program is tagged with the alarm's id.
  void Add(int32_t id, int16_t priority, const char* text, int32_t displayTime = -1,
           int32_t noInterrupt = 0) {
    // The id doubles as the note's 16-bit frequency, so test ids must fit in an int16_t to be
    // recognised in the log. A displayTime left at -1 requests no delayed removal.
    AlarmList().AddAlarm(id, priority, tRecordingOutputs::Tagged(int16_t(id)), noInterrupt, tString(text),
                         tString(), displayTime);
  }
  std::string FirstText() {
    // First may give an empty reference, which reads here as an empty text.
    tAlarmRecordRef first = AlarmList().First();
    return first ? std::string(first->Text.ToUtf8().Get()) : std::string();
  }
  tRecordingOutputs outputs_;
};

TEST_F(AlarmListTest, OfEqualPrioritiesTheFirstStaysShownUntilAcknowledged) {
  Add(9, 10, "first");
  Add(12, 10, "second");
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{9, 12}));
  EXPECT_EQ(outputs_.Take(), (tLog{"play 9", "open"}));
  // The next alarm's tone starts before the acknowledgement is posted, and no stop is logged
  // between the two tones.
  AlarmList().AcknowledgeFirstAlarm();
  EXPECT_EQ(outputs_.Take(), (tLog{"play 12", "open", "ack 9"}));
  tInterfaceAlarms::AcknowledgeFirstAlarm();
  // With the list now empty the tone is stopped by its play id: alarm 9 got id 1 and alarm 12 got
  // id 2, hence "stop 2".
  EXPECT_EQ(outputs_.Take(), (tLog{"stop 2", "close", "ack 12"}));
  EXPECT_FALSE(AlarmList().WindowOpen());
}

TEST_F(AlarmListTest, AHigherPriorityTakesOverAtOnceAndGivesBackOnAcknowledgement) {
  Add(10, 15, "fix lost");
  Add(1, 25, "shallow");
  Add(20, 15, "voltage");
  // A larger number ranks higher, so 25 goes ahead of both 15s, while alarm 20 queues behind alarm
  // 10, which has the same priority and came earlier. Alarm 20 is not first, so adding it logs
  // nothing.
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{1, 10, 20}));
  EXPECT_EQ(outputs_.Take(), (tLog{"play 10", "open", "play 1", "open"}));
  AlarmList().AcknowledgeFirstAlarm();
  EXPECT_EQ(outputs_.Take(), (tLog{"play 10", "open", "ack 1"}));
  // Alarm 10 sounds twice and gets a new play id each time: 1 for its first tone, 2 for alarm 1, 3
  // for its return.
  EXPECT_EQ(AlarmList().PlayId(), 3);
}

TEST_F(AlarmListTest, AnIdenticalReAddOnlyAsksForAnotherRemovalWhichFindsNothing) {
  Add(11, 10, "fix found", 5);
  EXPECT_EQ(outputs_.Take(), (tLog{"play 11", "open", "delay 5000 key 0"}));
  Add(11, 10, "fix found", 5);
  // Each request uses up a key, but the unchanged record keeps key 0. Key 1 therefore belongs to
  // no record, and only the callback for key 0 ends the alarm.
  EXPECT_EQ(outputs_.Take(), (tLog{"delay 5000 key 1"}));
  AlarmList().RemoveAlarmByKey(1);
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{11}));
  EXPECT_TRUE(outputs_.Take().empty());
  AlarmList().RemoveAlarmByKey(0);
  EXPECT_EQ(outputs_.Take(), (tLog{"stop 1", "close"}));
}

TEST_F(AlarmListTest, ANewTextReplacesTheRecordUnderANewKeyAndReopens) {
  Add(33, 10, "loading", 5);
  Add(33, 10, "loaded", 5);
  EXPECT_EQ(FirstText(), "loaded");
  EXPECT_EQ(outputs_.Take(),
            (tLog{"play 33", "open", "delay 5000 key 0", "play 33", "open", "delay 5000 key 1"}));
  // The first record's removal is due, but that record is gone.
  AlarmList().RemoveAlarmByKey(0);
  // The replacement carries key 1, so a late callback for key 0 cannot cut its display short.
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{33}));
  // A new priority replaces it as well, even without a change of text.
  Add(33, 9, "loaded", 5);
  EXPECT_EQ(AlarmList().First()->Priority, 9);
}

TEST_F(AlarmListTest, BeepOnlyAlarmsSoundAboveTheShownAlarmAndVanishBelowIt) {
  Add(10, 15, "fix lost");
  outputs_.Take();
  // Card removed: heard, never listed, never shown; the shown alarm is not
  // sounded again.
  Add(28, 30, "", 0);
  // Priority 30 beats the shown 15, so the tone plays, but no "open" follows because the window
  // still belongs to alarm 10.
  EXPECT_EQ(outputs_.Take(), (tLog{"play 28"}));
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{10}));
  EXPECT_TRUE(AlarmList().WindowOpen());
  // A fish below the shown alarm: neither heard nor kept.
  Add(3, 2, "", 0);
  EXPECT_TRUE(outputs_.Take().empty());
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{10}));
}

TEST_F(AlarmListTest, ClearingPostsTheAcknowledgementUnlessQuietListedOrNot) {
  Add(14, 10, "approaching");
  outputs_.Take();
  // The rows share one list and depend on their order: alarm 14 stays listed until the third row
  // removes it, so the fourth clears an id that is no longer there and gets only the
  // acknowledgement.
  struct tCase {
    int32_t id;
    bool quiet;
    tLog log;
  } cases[] = {
      {7, false, {"ack 7"}},
      {7, true, {}},
      {14, true, {"stop 1", "close"}},
      {14, false, {"ack 14"}},
  };
  for (const tCase& c : cases) {
    tInterfaceAlarms::ClearAlarm(c.id, 0, c.quiet);
    EXPECT_EQ(outputs_.Take(), c.log) << c.id << " quiet " << c.quiet;
  }
  // Acknowledging with nothing listed posts nothing.
  AlarmList().AcknowledgeFirstAlarm();
  EXPECT_TRUE(outputs_.Take().empty());
}

TEST_F(AlarmListTest, NothingShowsOrSoundsBeforeTheFirstPageOpens) {
  outputs_.Ready = false;
  Add(32, 10, "notice");
  Add(27, 30, "", 0);
  EXPECT_TRUE(outputs_.Take().empty());
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{32}));
  outputs_.Ready = true;
  // Refresh presents what was listed in the meantime. Alarm 27 was beep-only and was not kept, so
  // its tone is not made up for.
  tInterfaceAlarms::Refresh();
  EXPECT_EQ(outputs_.Take(), (tLog{"play 32", "open"}));
}

TEST_F(AlarmListTest, ARefusedToneIsShownSilentlyAndStopsNothingLater) {
  outputs_.RefusePlay = true;
  Add(2, 1, "busy", -1, 1);
  EXPECT_EQ(outputs_.Take(), (tLog{"play 2 nointerrupt", "open"}));
  EXPECT_EQ(AlarmList().PlayId(), -1);
  AlarmList().ClearAlarm(2, true);
  // The refused play left -1 as the play id, and clearing passes that on to the stop call instead
  // of skipping it.
  EXPECT_EQ(outputs_.Take(), (tLog{"stop -1", "close"}));
}

TEST_F(AlarmListTest, ADisabledListTakesNothingAndClearForgetsQuietly) {
  tAlarmList::Enable(false);
  Add(14, 10, "approaching", 5);
  // Even the display time of 5 requests no callback, since the alarm is turned away before any
  // output is used.
  EXPECT_TRUE(outputs_.Take().empty());
  EXPECT_TRUE(AlarmList().Ids().empty());
  tAlarmList::Enable(true);
  Add(14, 10, "approaching");
  Add(15, 10, "off course");
  outputs_.Take();
  tInterfaceAlarms::Clear();
  EXPECT_TRUE(AlarmList().Ids().empty());
  // Clear empties the list without a stop, a close or an acknowledgement, unlike removing the
  // alarms one by one.
  EXPECT_TRUE(outputs_.Take().empty());
}

}  // namespace
