// The tide information of request 94 for a station of the demo chart: the
// station found through its id, its library's tide data read, the day built
// and posted; an id that is no tide station gets the empty information.

#include <gtest/gtest.h>

#include "da5/DA5DemoLibrary.h"
#include "database/MapFeatures.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "plotter/da5/ChartRig.h"
#include "search/CancelState.h"
#include "search/StationInformation.h"
#include "tides/TideTestSupport.h"

namespace {

using tide_test::At;

// The service is called directly and posts its reply to inbox, so each test runs request and
// answer on its own thread.
class StationInformationTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    Install({WriteDemoLibrary()});
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  // The id of a tide station of the first library.
  static tResourceID TideStation(int32_t station, const char* name) {
    tRef<tDBTideFeature> feature = tRef<tDBTideFeature>::New();
    feature->Station = {1, 0, station, {}};
    feature->Name = tString(name);
    tResourceID id;
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_EQ(AttachMapFeature(id, tRef<tDBMapFeature>(feature)), 0);
    return id;
  }
  // The returned reference points into the message held by the member reply. The next Ask replaces
  // that message, so a caller must be done with one answer before it asks again.
  const tTideInformation& Ask(const tResourceID& station, int32_t time, int16_t points, uint16_t sequence) {
    tMsgDRGetTideInformation request;
    request.station = station;
    request.time = time;
    request.value = points;
    request.sequenceNumber = sequence;
    request.replyAddress = inbox->Address();
    GetTideInformationService(request);
    EXPECT_EQ(inbox->Wait(), 0);
    inbox->Receive(&reply);
    EXPECT_EQ(reply->number, kMsgDRTideInformation);
    EXPECT_EQ(MessageAs<tMsgDRTideInformation>(reply)->sequenceNumber, sequence);
    return MessageAs<tMsgDRTideInformation>(reply)->information;
  }

  tMailboxRef inbox;
  tMessageRef reply;
};

TEST_F(StationInformationTest, TheDemoHarbourHasItsDayOfHighsAndLows) {
  const int32_t day = At(2026, 12, 13);
  // The time asked for is 00:50, yet the points below start at 00:00: a request names a day by any
  // time in it. The name is given in capitals and comes back with only its initials so.
  const tTideInformation& information = Ask(TideStation(0, "TEMBRA HARBOUR"), day + 3000, 651, 12);
  EXPECT_EQ(information.StationName, tString("Tembra Harbour"));
  EXPECT_EQ(information.PointCount, 651);
  ASSERT_GE(information.EventCount, 3);
  for (int32_t i = 0; i < information.EventCount; ++i) {
    const tTidePoint& event = information.Events[i];
    EXPECT_TRUE(event.Kind == kTideHighWater || event.Kind == kTideLowWater);
    EXPECT_GE(event.Time, day);
    EXPECT_LT(event.Time, day + 86400);
    // Two highs or two lows in a row would mean that a turn between them was lost.
    if (i > 0) {
      EXPECT_NE(event.Kind, information.Events[i - 1].Kind);
    }
  }
  EXPECT_EQ(information.Points[0].Time, day);
  // The steps between 651 points repeat as 3, 2, 2, 2, 2 minutes, 11 minutes for five steps. The
  // 650 steps make 130 such groups, so the last point is at 1430 minutes, 23:50.
  EXPECT_EQ(information.Points[650].Time, day + 1430 * 60);
}

TEST_F(StationInformationTest, WhatIsNoDA5TideStationGetsTheEmptyInformation) {
  tRef<tDBPointFeature> point = tRef<tDBPointFeature>::New();
  tResourceID pointId;
  ASSERT_EQ(AttachMapFeature(pointId, tRef<tDBMapFeature>(point)), 0);
  // Three ways to fail: an id that names nothing, a feature that is no tide feature, and a tide
  // feature whose station the library does not have. Ask still expects a reply with its sequence
  // number for each.
  const tResourceID ids[] = {tResourceID(), pointId, TideStation(7, "No such station")};
  for (const tResourceID& id : ids) {
    const tTideInformation& information = Ask(id, At(2026, 12, 13), 651, 3);
    EXPECT_EQ(information.EventCount, 0);
    EXPECT_EQ(information.PointCount, 0);
  }
}

TEST(StaleStationRequestTest, ThresholdsCompareAsSerialNumbers) {
  struct tCase {
    uint16_t threshold, sequence;
    bool stale;
  } cases[] = {{0, 0, false}, {0, 9, false},     {7, 7, true},         {7, 8, false},
               {7, 6, true},  {65535, 0, false}, {65535, 65535, true}, {1, 65535, true}};
  // The difference is taken modulo 65536 and read as signed. Threshold 65535 with sequence 0 gives
  // 1, which is newer. Threshold 1 with sequence 65535 gives -2, which is stale, and an equal
  // number is stale too. Threshold 0 is the exception: with it even sequence 0 is not stale.
  for (const tCase& c : cases)
    EXPECT_EQ(IsStaleStationRequest(c.sequence, c.threshold), c.stale) << c.threshold << " " << c.sequence;
}

}  // namespace
