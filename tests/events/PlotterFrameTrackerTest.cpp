#include <gtest/gtest.h>

#include "ReplyCacheFixture.h"
#include "plotter/Plotter.h"
#include "plotter/PlotterMessages.h"

namespace {

// A resource standing for a chart window or canvas.
tResourceID NewResource() {
  tResourceID id;
  tResourceServer::Attach(tRef<tResourceObject>::New(), id);
  return id;
}

class PlotterFrameTrackerTest : public ReplyCacheTest {
protected:
  void SetUp() override {
    ReplyCacheTest::SetUp();
    Tracker().AddClient();
    // The plotter draws a frame's one layer by asking the test's peer, which
    // never answers: the frame stays outstanding until the test answers for
    // the plotter. Its frames are the process's: a case starts and leaves
    // the plotter of a new process (no plotter task runs here), or the next
    // case's first frame would queue behind the frames left outstanding.
    Plotter().ResetForTest();
    Plotter().RegisterLayerKind(kLayer, plotter->Address());
  }
  void TearDown() override {
    Plotter().ResetForTest();
    ReplyCacheTest::TearDown();
  }
  static constexpr int16_t kLayer = 100;
  static tPlotterFrameTracker& Tracker() { return Generator().FrameTracker; }
  uint16_t Request(const tResourceID& window) {
    uint16_t frame = 0;
    const int32_t values[3] = {};
    tRef<tViewport> view = tRef<tViewport>::New();
    view->origin = {100, kMercatorHalfCircumference + 10};
    view->farCorner = {2100, kMercatorHalfCircumference + 1010};
    Tracker().RequestFrame(1, window, canvas, view, tRect{}, values, frame);
    return frame;
  }
  void Done(uint16_t frame, uint8_t byte = 0) {
    Deliver(tMessageRef(tRef<tMsgPLFrameDone>::New(int16_t(frame), int16_t(1), byte, int16_t(7))));
  }
  void Updated(uint16_t frame) {
    Deliver(tMessageRef(tRef<tMsgPLFrameUpdated>::New(int16_t(frame), int16_t(2), uint8_t(3), int16_t(4))));
  }

  tResourceID canvas = NewResource();
};

TEST_F(PlotterFrameTrackerTest, ARequestIsNumberedAndHandedToThePlotterWithTheOriginMadeAbsolute) {
  const tResourceID window = NewResource();
  EXPECT_EQ(Request(window), 0);
  EXPECT_EQ(Request(NewResource()), 1);  // waits behind the first at the plotter
  std::vector<tMessageRef> sent = Requests<tMsgPLDrawLayer>(*plotter, kMsgPLDrawLayer);
  ASSERT_EQ(sent.size(), 1u);
  const auto& first = As<tMsgPLDrawLayer>(sent[0]);
  EXPECT_EQ(first.layerKind, kLayer);
  EXPECT_EQ(first.viewSlot, 1);
  EXPECT_TRUE(first.firstCanvas.RefersTo(window));
  EXPECT_EQ(first.view.origin.x, -kMercatorHalfCircumference + 10);
  EXPECT_EQ(first.view.extent.x, 1000);
  EXPECT_EQ(Plotter().FrameCount(), 2);

  // The plotter's answer comes back through the event generator's mailbox.
  Plotter().OnLayerDone(first.jobId, kLayer, 5);
  DrainOwn();
  EXPECT_EQ(Events(), std::vector<int32_t>{17});
  EXPECT_EQ(Tracker().SlotByte(1), 5);
  EXPECT_EQ(Tracker().SlotValue(1), 2);                                        // one layer: two steps
  EXPECT_EQ(Requests<tMsgPLDrawLayer>(*plotter, kMsgPLDrawLayer).size(), 1u);  // the second frame's
}

TEST_F(PlotterFrameTrackerTest, ASecondRequestOfAWindowReplacesItsFirst) {
  const tResourceID window = NewResource();
  const uint16_t first = Request(window);
  const uint16_t second = Request(window);
  EXPECT_EQ(Tracker().PendingCount(), 1);
  Done(first);  // finds nothing, and the second is still pending
  EXPECT_TRUE(Events().empty());
  Done(second, 9);
  EXPECT_EQ(Events(), (std::vector<int32_t>{17, 18}));
  EXPECT_TRUE(Tracker().Settled());
  EXPECT_EQ(Tracker().SlotByte(1), 9);
  EXPECT_EQ(Tracker().SlotValue(1), 7);
}

TEST_F(PlotterFrameTrackerTest, OnlyTheLastFiveDoneFramesArePending) {
  std::vector<uint16_t> frames;
  for (int i = 0; i < 6; ++i) {
    frames.push_back(Request(NewResource()));
    Done(frames.back());
  }
  EXPECT_FALSE(Tracker().IsPending(int16_t(frames[0])));
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(Tracker().IsPending(int16_t(frames[i]))) << i;
}

TEST_F(PlotterFrameTrackerTest, UpdatesAreListedUntilCancelledAndSilentWhileUnsettled) {
  const uint16_t frame = Request(NewResource());
  Updated(frame);
  EXPECT_EQ(Events(), std::vector<int32_t>{16});
  EXPECT_TRUE(Tracker().CancelFrames(int16_t(frame)));
  EXPECT_FALSE(Tracker().CancelFrames(int16_t(frame)));

  // The last client leaves with frames outstanding: unsettled.
  const uint16_t other = Request(NewResource());
  Tracker().RemoveClient();
  EXPECT_FALSE(Tracker().Settled());
  Tracker().AddClient();
  const uint16_t next = Request(NewResource());
  Updated(next);
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Tracker().SlotByte(2), 3);
  EXPECT_EQ(Tracker().UpdatedCount(), 0);
  (void)other;
}

TEST_F(PlotterFrameTrackerTest, TheLastClientLeavingEmptiesTheListsAndALateReplySettles) {
  const uint16_t a = Request(NewResource());
  Request(NewResource());
  Tracker().RemoveClient();
  EXPECT_FALSE(Tracker().Settled());
  EXPECT_EQ(Tracker().PendingCount(), 0);
  Deliver(tMessageRef(tRef<tMsgPLFrameAborted>::New(int16_t(a))));
  EXPECT_EQ(Events(), std::vector<int32_t>{18});
  EXPECT_TRUE(Tracker().Settled());
}

TEST_F(PlotterFrameTrackerTest, AnAbortedLastFrameSettlesWithoutADoneEvent) {
  const uint16_t a = Request(NewResource());
  const uint16_t b = Request(NewResource());
  Deliver(tMessageRef(tRef<tMsgPLFrameAborted>::New(int16_t(a))));
  EXPECT_TRUE(Events().empty());
  Deliver(tMessageRef(tRef<tMsgPLFrameAborted>::New(int16_t(b))));
  EXPECT_EQ(Events(), std::vector<int32_t>{18});
  EXPECT_FALSE(Tracker().IsPending(int16_t(b)));
}

}  // namespace
