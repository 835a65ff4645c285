// The "Alarms" callback package: its start-up joins the shared mailbox and
// registers package 2, acknowledgements reach it, and a due delayed
// callback ends the timed alarm of its key.

#include "alarms/AlarmsTask.h"

#include <gtest/gtest.h>

#include "AlarmTestSupport.h"
#include "alarms/InterfaceAlarms.h"
#include "events/Messages.h"
#include "events/PackageEventGenerator.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"

namespace {

TEST(AlarmsTaskTest, StartUpRegistersThePackageWhoseMailboxTakesTheAcknowledgements) {
  tRegistrationRecord record;
  record.sharedMailbox = tMailboxRef::New();
  ASSERT_TRUE(record.sharedMailbox);
  AlarmsTask(&record);
  ASSERT_NE(record.slot, -1);
  EXPECT_EQ(record.callback, &AlarmsMessageCallback);
  tMailAddress primary;
  ASSERT_EQ(ComponentServer.GetPrimaryComponent(kAlarmsPackageId, &primary), 0);
  EXPECT_EQ(primary.slot, record.slot);
  EXPECT_EQ(AlarmList().TaskAddress().slot, record.slot);
  // The acknowledgement arrives in the shared mailbox, addressed to the
  // package's slot.
  PostAlarmAcknowledged(14);
  tMessageRef message;
  ASSERT_EQ(record.sharedMailbox->Receive(&message), 0);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->number, kMsgEGAlarmAcknowledged);
  EXPECT_EQ(MessageAs<tMsgEGAlarmAcknowledged>(message)->alarm, 14);
  // Without a running node nothing is announced, and nothing changes.
  AlarmsMessageCallback(&message);
}

TEST(AlarmsTaskTest, ADueCallbackRemovesTheAlarmOfItsKeyOnly) {
  tRecordingOutputs outputs;
  for (int32_t id : {9, 14})
    AlarmList().AddAlarm(id, 10, tAudioSequenceRef(), 0, tString("text"), tString(), 5);
  // Key 1 is alarm 14's. Another package's message of the same number is
  // not the event generator's and is ignored.
  tMessageRef foreign(tRef<tMessage>::New(21, kMsgEGDelayedCallback));
  AlarmsMessageCallback(&foreign);
  tMessageRef due(tRef<tMsgEGDelayedCallback>::New(uint16_t(1)));
  AlarmsMessageCallback(&due);
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{9}));
  tMessageRef again(tRef<tMsgEGDelayedCallback>::New(uint16_t(1)));
  AlarmsMessageCallback(&again);
  EXPECT_EQ(AlarmList().Ids(), (std::vector<int32_t>{9}));
}

}  // namespace
