// Frames through the real "Plotter" and "PlotterDrawing" tasks, with the
// chart database's kinds drawn by a layer owner of the test: restarts,
// frames in turn, progressive updates, the base canvas, aborts,
// registrations during a frame and owners that are gone.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "PlotterRig.h"
#include "kernel/MessagingFixture.h"

namespace {

using namespace plotter_rig;

// The database owner's transcript of one whole frame.
std::vector<std::string> DatabasePass(std::initializer_list<int16_t> extra = {}) {
  std::vector<int16_t> kinds(std::begin(kDatabaseKinds), std::end(kDatabaseKinds));
  kinds.insert(kinds.end(), extra);
  // Kinds are drawn in ascending order, so an extra kind belongs inside the pass and not at its
  // end: 500 lands between 400 and 900, and 1200 between 902 and 1400.
  std::sort(kinds.begin(), kinds.end());
  std::vector<std::string> pass;
  for (int16_t kind : kinds) pass.push_back("draw " + std::to_string(kind));
  return pass;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Declared ahead because the two types need each other: a case's function takes the fixture, and
// the fixture is parameterised on the case.
class PlotterFramesTest;
struct tFrameCase {
  const char* name;
  std::function<void(PlotterFramesTest&)> run;
};
// GoogleTest finds this by argument lookup and prints the case's name in its messages; without it
// a failure would show the struct as raw bytes.
void PrintTo(const tFrameCase& c, std::ostream* out) { *out << c.name; }

// The members are public because the cases are lambdas outside the class that drive the fixture
// through a reference.
class PlotterFramesTest : public ::testing::TestWithParam<tFrameCase> {
public:
  void SetUp() override {
    StartPlotterTasks();
    requester = tMailboxRef::New();
    database.Own({-1, 277, 278, 398, 399, 400, 900, 901, 902, 1400});
  }
  // Reverse order of SetUp: the layer owner stops while the plotter tasks still run, and the tasks
  // stop last.
  void TearDown() override {
    database.Stop();
    StopPlotterTasks();
  }

  // Two requests with the same canvas compete, the later one restarting the frame; requests for
  // different canvases wait for each other. A default second canvas means the frame has just one.
  void Request(const tResourceID& canvas, int16_t key, bool progressive = false,
               const tResourceID& second = tResourceID()) {
    tFrameRequest request;
    request.frameKey = key;
    request.viewSlot = 1;
    request.firstCanvas = canvas;
    request.secondCanvas = second;
    request.viewRect = {6000000, 1000000, 6000000 + 480, 1000000 + 640};
    request.backgroundColour = kBackground;
    request.progressive = progressive ? 1 : 0;
    request.replyAddress = requester->Address();
    tPackagePlotter().RequestFrame(request);
  }
  // The requester's next answer (waits for it).
  std::string Next() { return Describe(Take(*requester)); }
  // Nothing more is waiting for the requester.
  bool Quiet() const { return MailboxTable.QueueLength(requester->Address()) == 0; }

  // Declared first, so it is destroyed last and covers the other members too. The cases wait for
  // answers and for held layers, which would hang if a message went missing.
  tWatchdog watchdog{60};
  tTestOwner database;
  tMailboxRef requester;
  tResourceID a = NewCanvas(64, 48), b = NewCanvas(64, 48);
};

TEST_P(PlotterFramesTest, Case) { GetParam().run(*this); }

const tFrameCase kCases[] = {
    {"RestartWhileLayer1200Runs",
     [](PlotterFramesTest& t) {
       // The frame restarts from the first kind with the new request and
       // ends once, with no aborted frame.
       t.database.Own({1200});
       // The hold is set before the request, or the layer could pass unheld. It catches one draw:
       // the second pass goes through 1200 freely. Nothing calls Release here, as the abort sent
       // by the restart lets the owner answer.
       t.database.Hold(1200);
       t.Request(t.a, 1);
       t.database.WaitUntilHolding();
       t.Request(t.a, 2);
       // The numbers are frame key, collected layer flags and a layer count. Taking over 1200
       // leaves the count at 18, because a kind has one owner and the new one replaces the old; a
       // new kind such as 500 makes it 19.
       EXPECT_EQ(t.Next(), "done 2 0 18");
       EXPECT_TRUE(t.Quiet());
       std::vector<std::string> first = DatabasePass();
       first.pop_back();  // the first pass stops at 1200, before 1400
       first.insert(first.end(), {"draw 1200", "abort 1200"});
       EXPECT_EQ(t.database.Transcript(), Join({first, DatabasePass({1200})}));
     }},
    {"TwoCanvasesInTurn",
     [](PlotterFramesTest& t) {
       t.database.Hold(278);
       t.Request(t.a, 1);
       t.database.WaitUntilHolding();
       t.Request(t.b, 2);
       // The second canvas gets a frame of its own, which waits while the first is held at 278.
       EXPECT_EQ(Plotter().FrameCount(), 2);
       t.database.Release();
       EXPECT_EQ(t.Next(), "done 1 0 18");
       EXPECT_EQ(t.Next(), "done 2 0 18");
       // Two whole passes one after the other: no layer of frame 2 is drawn between those of frame
       // 1.
       EXPECT_EQ(t.database.Transcript(), Join({DatabasePass(), DatabasePass()}));
     }},
    {"UpdatesAfter278And399OnlyWhenProgressive",
     [](PlotterFramesTest& t) {
       // The flags are or-ed together as layers answer: 2 from 277 is known after 278, 2 | 1 = 3
       // after 398 and 399, and 3 | 4 = 7 once 1400 is done. Without progressive only the final 7
       // is reported.
       t.database.SetFlags({{277, 2}, {398, 1}, {1400, 4}});
       t.Request(t.a, 1, true);
       EXPECT_EQ(t.Next(), "updated 1 2 5");
       EXPECT_EQ(t.Next(), "updated 1 3 7");
       EXPECT_EQ(t.Next(), "done 1 7 18");
       t.Request(t.b, 2, false);
       EXPECT_EQ(t.Next(), "done 2 7 18");
     }},
    {"TheSecondCanvasHasNoTrails",
     [](PlotterFramesTest& t) {
       t.database.Own({2100});
       const tResourceID second = NewCanvas(64, 48);
       t.Request(t.a, 1, false, second);
       EXPECT_EQ(t.Next(), "done 1 0 18");
       const uint16_t background = GraphicsState.ResolveColourIndex(kBackground);
       // The test owner marks a kind's own column in the top row with that kind's colour, so one
       // pixel tells whether a layer reached a canvas. Here 2100 is on the first canvas, while the
       // second still shows background.
       EXPECT_EQ(PixelOf(t.a, MarkColumn(2100), 0), MarkColour(2100));
       EXPECT_EQ(PixelOf(second, MarkColumn(2100), 0), background);
       for (const tResourceID* canvas : {static_cast<const tResourceID*>(&t.a), &second}) {
         EXPECT_EQ(PixelOf(*canvas, MarkColumn(1400), 0), MarkColour(1400));
         EXPECT_EQ(PixelOf(*canvas, MarkColumn(-1), 0), MarkColour(-1));
         EXPECT_EQ(PixelOf(*canvas, 30, 30), background);  // cleared
       }
     }},
    {"AnEmptyRegistryFinishesAtOnce",
     [](PlotterFramesTest& t) {
       for (const auto& node : Plotter().Registry())
         tPackagePlotter().UnregisterLayerKind(node.kind, node.owner);
       ASSERT_TRUE(Plotter().Registry().empty());
       t.Request(t.a, 1);
       // Even without kinds the count is 1, not 0, and the canvas is still cleared to the
       // background.
       EXPECT_EQ(t.Next(), "done 1 0 1");
       EXPECT_EQ(PixelOf(t.a, 10, 10), GraphicsState.ResolveColourIndex(kBackground));
     }},
    {"AnAbortLeavesAWaitingFrameToBeDrawn",
     [](PlotterFramesTest& t) {
       t.database.Hold(278);
       t.Request(t.a, 1);
       t.database.WaitUntilHolding();
       t.Request(t.b, 2);
       // Sent while frame 1 is held, so frame 2 is certainly still waiting; an abort acts on the
       // frame being drawn.
       tPackagePlotter().AbortFrame(2, t.b);
       t.database.Release();
       EXPECT_EQ(t.Next(), "done 1 0 18");
       EXPECT_EQ(t.Next(), "done 2 0 18");
     }},
    {"AnAbortEndsADrawingFrameAfterItsLayer",
     [](PlotterFramesTest& t) {
       t.database.Hold(278);
       t.Request(t.a, 1);
       t.database.WaitUntilHolding();
       tPackagePlotter().AbortFrame(9, t.a);  // another key: nothing
       tPackagePlotter().AbortFrame(1, t.b);  // another canvas: nothing
       tPackagePlotter().AbortFrame(1, t.a);
       EXPECT_EQ(t.Next(), "aborted 1");
       std::vector<std::string> expected = DatabasePass();
       // Keeps -1, 277 and 278, the kinds sent before the abort. The single "abort 278" also shows
       // that the two mismatched aborts never reached the owner.
       expected.resize(3);
       expected.push_back("abort 278");
       EXPECT_EQ(t.database.Transcript(), expected);
       t.Request(t.a, 3);
       EXPECT_EQ(t.Next(), "done 3 0 18");
     }},
    {"AKindRegisteredDuringAFrameJoinsTheNextOne",
     [](PlotterFramesTest& t) {
       t.database.Hold(278);
       t.Request(t.a, 1);
       t.database.WaitUntilHolding();
       // 500 lies above the held 278, so this frame would still come to it if it read the live
       // registry. The count of 18 shows that a frame keeps the kinds it started with.
       t.database.Own({500});
       t.database.Release();
       EXPECT_EQ(t.Next(), "done 1 0 18");
       t.Request(t.a, 2);
       EXPECT_EQ(t.Next(), "done 2 0 19");
       EXPECT_EQ(t.database.Transcript(), Join({DatabasePass(), DatabasePass({500})}));
     }},
    {"ADeadOwnerDoesNotStopTheFrames",
     [](PlotterFramesTest& t) {
       tMailboxRef gone = tMailboxRef::New();
       tPackagePlotter().RegisterLayerKind(500, gone->Address());
       // Dropping the mailbox leaves its address registered. The draw message cannot be delivered,
       // and the plotter goes on instead of waiting for an answer; the kind stays registered, so
       // the next frame counts 19 as well.
       gone = nullptr;
       t.Request(t.a, 1);
       EXPECT_EQ(t.Next(), "done 1 0 19");  // 500 counted, answered with flags 0
       EXPECT_TRUE(Traced("layer 500 of frame 1 not delivered"));
       t.Request(t.b, 2);
       EXPECT_EQ(t.Next(), "done 2 0 19");
     }},
    {"AnOwnerGoneWithItsLayerIsAbandonedAtTheRestart",
     [](PlotterFramesTest& t) {
       // The owner took the job and went without answering: the next
       // request's abort cannot reach it, which stands for its answer.
       tMailboxRef taken = tMailboxRef::New();
       tPackagePlotter().RegisterLayerKind(500, taken->Address());
       t.Request(t.a, 1);
       while (MailboxTable.QueueLength(taken->Address()) == 0) std::this_thread::yield();
       // Dropped only after the job has arrived, so the plotter is truly waiting for an answer.
       // Dropped earlier, the draw itself would fail and this would repeat the case above.
       taken = nullptr;
       t.Request(t.a, 2);
       EXPECT_EQ(t.Next(), "done 2 0 19");
       EXPECT_TRUE(Traced("abort of layer 500 not delivered"));
       EXPECT_TRUE(t.Quiet());
     }},
};

// The case name becomes the suffix of the test name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Plotter, PlotterFramesTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The plotter's own kinds are answered by its worker, which also takes a
// queued job's abort.
TEST(PlotterWorkerTest, QueuedJobsAreAnsweredInOrderAbortedOrNot) {
  tWatchdog watchdog(60);
  tStopPlotterTasksAtEnd stopTasks;
  tMailboxRef reply = tMailboxRef::New();
  tPlotter& plotter = Plotter();
  // The jobs are queued before the worker task exists, so the abort below is sure to find job 1
  // still in the queue.
  for (int16_t job = 0; job < 3; ++job) {
    tMsgPLDrawLayer message;
    message.jobId = job;
    message.layerKind = int16_t(1000 + job);
    message.replyAddress = reply->Address();
    plotter.QueueDrawJob(message);
  }
  plotter.AbortDrawJob(1, 1001);
  // An abort does not take the job out: it keeps its place and is answered in turn, so a requester
  // counting answers still gets all three.
  EXPECT_EQ(plotter.QueuedJobCount(), 3);
  ThreadsStarted = 1;
  static char stack[1];
  RigPlotterDrawingTask = new tTask(6, &tPlotter::DrawingTask, stack, 10240, "PlotterDrawing");
  for (int16_t job = 0; job < 3; ++job) {
    const tMessageRef answer = Take(*reply);
    ASSERT_EQ(answer->number, kMsgPLLayerDone);
    EXPECT_EQ(MessageAs<tMsgPLLayerDone>(answer)->jobId, job);
    EXPECT_EQ(MessageAs<tMsgPLLayerDone>(answer)->layerKind, 1000 + job);
    EXPECT_EQ(MessageAs<tMsgPLLayerDone>(answer)->layerFlags, 0);
  }
  EXPECT_EQ(plotter.QueuedJobCount(), 0);
}

TEST(PlotterRegistryTest, OneOwnerPerKindInAscendingOrder) {
  tPlotter& plotter = Plotter();
  const tMailAddress first{3, 1}, second{4, 1};
  // The exact list expected below needs a registry that is empty at this point. The repeated 400
  // must not make a second entry, and the later registration by the second owner replaces the
  // first.
  for (int16_t kind : {400, -1, 2100, 400, 271}) plotter.RegisterLayerKind(kind, first);
  plotter.RegisterLayerKind(400, second);
  plotter.UnregisterLayerKind(271, second);  // not its owner: stays
  plotter.UnregisterLayerKind(2100, first);
  std::vector<int16_t> kinds;
  for (const auto& node : plotter.Registry()) kinds.push_back(node.kind);
  EXPECT_EQ(kinds, (std::vector<int16_t>{-1, 271, 400}));
  EXPECT_EQ(plotter.Registry()[2].owner, second);
}

// No plotter task is started here, so the answer has to be posted by RequestFrame itself. Its
// count is 0, unlike the 1 of a canvas with an empty registry.
TEST(PlotterRequestTest, AFrameForNoCanvasIsDoneAtOnce) {
  tMailboxRef reply = tMailboxRef::New();
  tFrameRequest request;
  request.frameKey = 7;
  request.viewSlot = 2;
  request.replyAddress = reply->Address();
  tPackagePlotter().RequestFrame(request);
  tMessageRef answer;
  ASSERT_EQ(reply->Receive(&answer), kMailOk);
  EXPECT_EQ(Describe(answer), "done 7 0 0");
  EXPECT_EQ(MessageAs<tMsgPLFrameDone>(answer)->viewSlot, 2);
  EXPECT_EQ(Plotter().FrameCount(), 0);
}

TEST(PlotterRequestTest, HighlightedWaypointsAreSharedNotCopied) {
  tHighlightedWaypoints list;
  list.count = 2;
  ASSERT_TRUE(list.slots.Create(2));
  list.slots[0] = 17;
  list.slots[1] = 4;
  tPackagePlotter().SetHighlightedWaypoints(list);
  tHighlightedWaypoints back;
  tPackagePlotter().GetHighlightedWaypoints(back);
  EXPECT_EQ(back.count, 2);
  // Equal pointers mean one array behind both lists: writing to the slots after handing them over
  // would change what other holders read.
  EXPECT_EQ(back.slots.Get(), list.slots.Get());
  EXPECT_EQ(back.slots[1], 4);
}

}  // namespace
