/*
 * Drives the data object of the tests package, both by direct calls and through the handler of its
 * task, and checks the supply voltage, the minimum filter, the sample ring and the port settings
 * written at a factory test start. TestsData() outlives a single test, so it is reset before and
 * after. The mailbox generator is registered as the event generator and collects the requests,
 * while tests lends the address those requests must name as requester. Messages go to the handler
 * on the test's own thread, so their effects can be read as soon as the call returns.
 */
#include "diagnostics/TestsData.h"

#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/PackageTests.h"
#include "diagnostics/TestsTask.h"
#include "events/Messages.h"
#include "gps/PackageSerialServer.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/ComponentServerMessages.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "storage/store/StoreTestSupport.h"

namespace {

// The tests package with a mailbox of the test standing in for the event
// generator, so that every callback request can be read back.
class TestsDataTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    ThreadsStarted = 1;
    Restart();
    TestsData().ResetForTest();
    generator = tMailboxRef::New();
    tests = tMailboxRef::New();
    ASSERT_TRUE(generator && tests);
    ComponentServer.RegisterComponent(kEventGeneratorPackage, kPackagePriority, generator->Address());
    // This hands over the requester address but asks for no pulse yet: the first
    // GeneratorRegistered() of a test must yield a lone 1000, with no cancel before it.
    TestsData().RegisterWithEventGenerator(tests->Address());
  }

  void TearDown() override {
    // One test sets start mode 1, under which a registration rewrites the port settings, so the
    // mode is put back here.
    SetStartMode(0);
    TestsData().ResetForTest();
    StoreTest::TearDown();
  }

  // The pulse requests (+interval) and cancels (-interval) the event
  // generator received, in order.
  std::vector<int32_t> PulseRequests() {
    std::vector<int32_t> requests;
    tMessageRef m;
    // Receiving takes the messages out, so a second call returns only the requests that came since
    // the first.
    while (generator->Receive(&m) == kMailOk && m) {
      if (m->packageId != kEventGeneratorPackage) continue;
      if (m->number == kMsgEGRequestPulseUpdate) {
        const auto* request = MessageAs<tMsgEGRequestPulseUpdate>(m);
        EXPECT_EQ(request->requester, tests->Address());
        requests.push_back(request->interval);
      } else if (m->number == kMsgEGCancelPulseUpdate) {
        const auto* cancel = MessageAs<tMsgEGCancelPulseUpdate>(m);
        EXPECT_EQ(cancel->requester, tests->Address());
        requests.push_back(-cancel->interval);
      } else {
        ADD_FAILURE() << "message " << m->number << " to the event generator";
      }
    }
    return requests;
  }
  static void Handle(tMessageRef message) { TestsTaskMessageHandler(&message); }
  // The notice carries an empty address, yet the requests are expected in the registered mailbox.
  static void GeneratorRegistered() {
    Handle(tMessageRef(tRef<tMsgCPNewPrimaryComponent>::New(kEventGeneratorPackage, tMailAddress{})));
  }
  static void Pulse() { Handle(tMessageRef(tRef<tMsgEGPulseEvent>::New(1000))); }
  static void Callback(uint16_t key) { Handle(tMessageRef(tRef<tMsgEGDelayedCallback>::New(key))); }

  tMailboxRef generator;
  tMailboxRef tests;
};

TEST_F(TestsDataTest, TheVoltageReads1470UntilTheFirstTickSampleThen1170) {
  int32_t voltage = 0;
  uint8_t flag = 0;
  EXPECT_EQ(tPackageTests::GetStatusPair(voltage, flag), 0);
  EXPECT_EQ(voltage, 1470);
  EXPECT_EQ(flag, 1);
  // The first sample replaces the 1470 outright; averaging the two would give 1320.
  TestsData().AddSample(1170, kSampleMains);
  tPackageTests::GetStatusPair(voltage, flag);
  EXPECT_EQ(voltage, 1170);
  // The same reading in volts: the pair counts hundredths, so 1170 is 11.70.
  float volts = 0;
  tPackageTests::GetSupplyVoltage(volts, flag);
  EXPECT_FLOAT_EQ(volts, 11.70f);
}

TEST_F(TestsDataTest, TheVoltageIsTheMeanOfTheLastTenMainsSamples) {
  tTestsData& data = TestsData();
  for (int i = 0; i < 10; ++i) data.AddSample(1000, kSampleMains);
  for (int i = 0; i < 5; ++i) data.AddSample(1200, kSampleMains);
  int32_t voltage = 0;
  uint8_t flag = 0;
  data.GetStatusPair(voltage, flag);
  // The five new samples push out the five oldest: (5 * 1000 + 5 * 1200) / 10 = 1100. A mean over
  // all fifteen would be about 1067.
  EXPECT_EQ(voltage, 1100);
  // Battery samples feed only the minimum filter while the supply is on.
  data.AddSample(500, kSampleBattery);
  // Had the 500 entered the window it would have displaced another 1000, giving 1050.
  data.GetStatusPair(voltage, flag);
  EXPECT_EQ(voltage, 1100);
}

TEST_F(TestsDataTest, TheMinimumFilterKeepsTheSmallestOfEachBlockOfTwentyFive) {
  tTestsData& data = TestsData();
  data.ResetMinimum(5000);
  data.TrackMinimum(50);  // a glitch: ignored
  // Exactly one block, 900 to 924. Had the 50 counted, the block would have closed at 923 with 50
  // as its smallest.
  for (int i = 0; i < 25; ++i) data.TrackMinimum(900 + i);
  EXPECT_EQ(data.MinimumSlots[0], 900);
  EXPECT_EQ(data.MinimumIndex, 1);
  EXPECT_EQ(data.MinimumSlots[1], 924);  // the new block starts with the last value
  EXPECT_EQ(data.MinimumCount, 0);
}

// The ring is fed by one pulse of a second, asked once per registration of
// the event generator (a new registration takes the old pulse back first);
// nothing is asked again after a sample.
TEST_F(TestsDataTest, EachPulseRecordsASampleAndTheRegistrationAsksForThePulseOnce) {
  GeneratorRegistered();
  EXPECT_EQ(PulseRequests(), std::vector<int32_t>{1000});
  for (int i = 0; i < 3; ++i) Pulse();
  EXPECT_TRUE(PulseRequests().empty());
  EXPECT_EQ(TestsData().RingHead, 3);
  Callback(1);  // a callback is no sample
  EXPECT_EQ(TestsData().RingHead, 3);
  GeneratorRegistered();
  EXPECT_EQ(PulseRequests(), (std::vector<int32_t>{-1000, 1000}));
  // A new registration leaves the ring alone: the head goes on from 3.
  Pulse();
  EXPECT_EQ(TestsData().RingHead, 4);
  EXPECT_TRUE(PulseRequests().empty());
}

TEST_F(TestsDataTest, TheTaskRegistersAndHearsAnEventGeneratorThatIsAlreadyThere) {
  tRegistrationRecord record;
  record.sharedMailbox = tMailboxRef::New();
  // TestsTask returns once it has filled in the callback and the slot, so it can be called
  // directly; messages are then served through the callback.
  TestsTask(&record);
  EXPECT_EQ(record.callback, &TestsTaskMessageHandler);
  EXPECT_GE(record.slot, 0);
  // The notice reaches the shared mailbox that the callbacks are served from.
  tMessageRef notice;
  ASSERT_EQ(record.sharedMailbox->Receive(&notice), kMailOk);
  record.callback(&notice);
  // Read by hand because the requester is now the task's own address, while PulseRequests()
  // insists on that of tests.
  tMessageRef request;
  ASSERT_EQ(generator->Receive(&request), kMailOk);
  ASSERT_EQ(request->number, kMsgEGRequestPulseUpdate);
  EXPECT_EQ(MessageAs<tMsgEGRequestPulseUpdate>(request)->interval, 1000);
  EXPECT_EQ(MessageAs<tMsgEGRequestPulseUpdate>(request)->requester.slot, record.slot);
}

TEST_F(TestsDataTest, MessagesOfThePackageAndOfOtherComponentsAreIgnored) {
  Handle(tMessageRef(tRef<tMsgCPNewPrimaryComponent>::New(6, tMailAddress{})));
  tMessageRef own(tRef<tMessage>::New(kTestsPackageId, int16_t(3)));
  Handle(own);
  EXPECT_TRUE(PulseRequests().empty());
  EXPECT_EQ(TestsData().SamplingPulseAsked, 0);
}

TEST_F(TestsDataTest, TheRingShows799SamplesAndItsTailMovesFromThe800th) {
  tTestsData& data = TestsData();
  std::vector<int32_t> read(kSampleRingSize);
  for (int i = 0; i < 799; ++i) data.RecordSample();
  EXPECT_EQ(data.ReadSamples(read.data(), kSampleRingSize), 799);
  EXPECT_EQ(data.RingTail, 0);
  // The 800th sample wraps the head from 799 to 0 and moves the tail to 1, so the head does not
  // run into the tail and 799 samples stay readable.
  data.RecordSample();
  EXPECT_EQ(data.RingHead, 0);
  EXPECT_EQ(data.RingTail, 1);
  EXPECT_EQ(data.ReadSamples(read.data(), kSampleRingSize), 799);
  data.RecordSample();
  EXPECT_EQ(data.RingHead, 1);
  EXPECT_EQ(data.RingTail, 2);
}

TEST_F(TestsDataTest, RingKindsRecordTheirCountsAndAnUnknownKindKeepsTheSlot) {
  tTestsData& data = TestsData();
  // The head moves before the write, so the first record goes to slot 1. An unknown kind still
  // moves the head, which is why the next two records land in slots 2 and 3.
  data.Samples[1] = 42;
  data.SampleKind = 9;
  data.RecordSample();
  EXPECT_EQ(data.Samples[1], 42);
  data.SampleKind = kRingQueuedMessages;
  data.RecordSample();
  EXPECT_EQ(data.Samples[2], 1);
  data.SampleKind = kRingArenaBytes;
  data.RecordSample();
  EXPECT_GT(data.Samples[3], 0);
}

TEST_F(TestsDataTest, TheFactoryTestStartRewritesThePortSettings) {
  tSerialPortSettings before;
  // Set beforehand to show that the rewrite changes chosen fields of the stored settings and keeps
  // this one.
  before.Flag10 = 1;
  tPackageSerialServer().WritePortSettings(before);
  // The mode must be set before the notice, since handling the registration is what rewrites the
  // settings.
  SetStartMode(1);
  GeneratorRegistered();
  tSerialPortSettings after;
  tPackageSerialServer().ReadPortSettings(after);
  EXPECT_EQ(after.Port0Baud, 6);
  const uint8_t bytes[] = {after.NmeaOutputOn, after.ExternalGpsA, after.NmeaInputOn,
                           after.BinaryBeacon, after.TextBeacon,   after.Flag9};
  EXPECT_EQ(std::vector<uint8_t>(std::begin(bytes), std::end(bytes)),
            (std::vector<uint8_t>{1, 0, 1, 0, 0, 0}));
  EXPECT_EQ(after.Flag10, 1);
}

}  // namespace
