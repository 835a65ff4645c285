// The database's layer jobs through its real tasks: every DrawLayer gets
// one LayerDone, in the order the jobs were queued; aborts, rescans and
// DrawView meet the view-slot locks as the unit's tasks do; a real frame of
// the plotter walks every layer the database registered for its libraries.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DatabaseRig.h"
#include "da5/DA5Writer.h"
#include "database/MapFeatures.h"
#include "database/PackageDatabase.h"
#include "database/da5/DA5TestSupport.h"

namespace {

using namespace database_rig;

// Each case runs against the real tasks, with one inbox receiving both the LayerDone answers and
// the rescan's notices. The cases fix the order of events by holding a draw inside its slot lock
// and by polling locks and queues, not by sleeping for a guessed time.
class LayerJobsTest : public tChartFilesTest {
protected:
  void SetUp() override {
    tChartFilesTest::SetUp();
    StartDatabaseTasks();
    // The inbox takes the places of the group manager and the event generator, so it has to be
    // registered before a case asks for a rescan, or the notices would not reach it.
    inbox = NewInbox();
  }
  void TearDown() override {
    // Settle comes first: its request is answered only after the messages sent before it, so a
    // rescan still waiting in the mailbox ends before the tasks are told to stop.
    Settle();
    StopDatabaseTasks();
  }

  // Polls until the condition holds (the watchdog ends a test that waits
  // for ever).
  template <class tCondition>
  static void Await(tCondition condition) {
    while (!condition()) std::this_thread::yield();
  }
  // Counts the waiting jobs only. The job being drawn has already left the list: with job 1 held
  // and jobs 2, 3 and 4 sent, this gives 3.
  static int32_t QueuedJobs() {
    tLockScope lock(GetDatabase().DrawingLock);
    return GetDatabase().Jobs.Count;
  }

  tWatchdog watchdog{60};
  tMailboxRef inbox;
};

TEST_F(LayerJobsTest, EveryDrawLayerIsAnsweredOnceInQueueOrder) {
  const int16_t kinds[] = {-1, 277, 278, 398, 399, 400, 900, 901, 902, 1400, 450};
  // Set before the first send, because the drawing task may take the job at once. While job 1 is
  // held, the others pile up behind it, which makes the queue order matter.
  Hold(-1);
  for (int16_t i = 0; i < int16_t(std::size(kinds)); ++i)
    SendDrawLayer(inbox->Address(), int16_t(i + 1), kinds[i]);
  // A view slot outside 0..3 is answered without drawing.
  SendDrawLayer(inbox->Address(), 20, 400, 7);
  // LayerDone's flag: the first coverage flag set and the second clear.
  GetDatabase().ViewFlags[2].ZoomedPastDetail.store(1);
  // The flag belongs to slot 2, so only this job answers 1; the jobs before it used slot 1 or the
  // invalid slot 7.
  SendDrawLayer(inbox->Address(), 21, 400, 2);
  WaitUntilHolding();
  Release();

  std::vector<std::string> expected, drawn;
  for (int16_t i = 0; i < int16_t(std::size(kinds)); ++i) {
    expected.push_back("done " + std::to_string(i + 1) + " " + std::to_string(kinds[i]) + " 0");
    drawn.push_back(std::to_string(kinds[i]) + " 1");
  }
  expected.insert(expected.end(), {"done 20 400 0", "done 21 400 1"});
  drawn.push_back("400 2");
  // Job 20 is among the answers but not among the draws: its slot 7 is refused before the hook,
  // yet the answer still keeps its place in the queue.
  for (const std::string& line : expected) EXPECT_EQ(Next(*inbox), line);
  EXPECT_EQ(Drawn(), drawn);

  GetDatabase().ViewFlags[2].OptionalSectionListed.store(1);
  SendDrawLayer(inbox->Address(), 22, 400, 2);
  EXPECT_EQ(Next(*inbox), "done 22 400 0");
  // Once the last answer is in, the job counter must be back at 0. The lock goes at the end of the
  // body, before TearDown, which takes the same lock.
  tLockScope lock(GetDatabase().DrawingLock);
  EXPECT_EQ(GetDatabase().QueuedJobs, 0);
}

// An abort has to match both job number and kind, and it marks the queued job without removing it.
// The job still reaches the drawing in its turn, flagged as aborted, and gets its LayerDone there.
TEST_F(LayerJobsTest, AnAbortedQueuedJobDrawsNothingAndIsStillAnswered) {
  Hold(400);
  SendDrawLayer(inbox->Address(), 1, 400, 0);
  WaitUntilHolding();
  SendDrawLayer(inbox->Address(), 2, 450, 1);
  SendDrawLayer(inbox->Address(), 3, 460, 1);
  SendAbortLayer(2, 450);
  SendAbortLayer(9, 999);  // matches no job
  SendDrawLayer(inbox->Address(), 4, 900, 1);
  // Messages are handled in order, so three waiting jobs prove that both aborts were processed.
  // Releasing earlier could let job 2 be drawn before its abort arrived.
  Await([] { return QueuedJobs() == 3; });  // the aborts came before job 4
  Release();
  for (const char* line : {"done 1 400 0", "done 2 450 0", "done 3 460 0", "done 4 900 0"})
    EXPECT_EQ(Next(*inbox), line);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"400 0", "450 1 aborted", "460 1", "900 1"}));
}

TEST_F(LayerJobsTest, ARescanAbortsTheQueuedJobsAndStillAnswersThem) {
  Hold(400);
  SendDrawLayer(inbox->Address(), 1, 400, 1);
  WaitUntilHolding();
  SendDrawLayer(inbox->Address(), 2, 450, 2);
  ASSERT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  // The rescan waits for the slot the drawing holds.
  Await([] { return GetDatabase().ViewSlotLocks[1].EntryCount() == 2; });
  // The second entry on slot 1's lock is the rescan, which has marked job 2 as aborted by then.
  // Only now may the drawing go on to it.
  Release();
  // The LayerDones come from the drawing task and the notices from the database task, so their
  // relative order is not fixed. A multiset checks that each arrives exactly once.
  std::multiset<std::string> answers;
  for (int i = 0; i < 4; ++i) answers.insert(Next(*inbox));
  EXPECT_EQ(answers, (std::multiset<std::string>{"done 1 400 0", "done 2 450 0", "rescanned", "redraw 50"}));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"400 1", "450 2 aborted"}));
}

// The test's own shared hold on the library lock stops the rescan halfway, since the rescan needs
// that lock exclusively.
TEST_F(LayerJobsTest, ADrawLayerDuringARescanWaitsUntilTheRescanEnds) {
  LibraryLock().AcquireShared();
  ASSERT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  // With every view-slot lock taken, the rescan waits for this reader.
  Await([] { return GetDatabase().ViewSlotLocks[3].Owner() != 0; });
  SendDrawLayer(inbox->Address(), 1, 400, 0);
  // The "Database" task is busy inside the rescan, so the message stays in its mailbox. That is
  // why the notices must come before job 1's answer.
  EXPECT_EQ(MailboxTable.QueueLength(DatabaseAddress()), 1);
  LibraryLock().ReleaseShared();
  EXPECT_EQ(Next(*inbox), "rescanned");
  EXPECT_EQ(Next(*inbox), "redraw 50");
  EXPECT_EQ(Next(*inbox), "done 1 400 0");
}

TEST_F(LayerJobsTest, EachScanFilesIsARescanOfItsOwn) {
  // The counter is shared by the whole process and keeps what earlier cases added, so only the
  // difference counts.
  const int32_t before = tPackageDatabase::ScanRequestCount();
  ASSERT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  ASSERT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  for (const char* line : {"rescanned", "redraw 50", "rescanned", "redraw 50"}) EXPECT_EQ(Next(*inbox), line);
  EXPECT_EQ(tPackageDatabase::ScanRequestCount(), before + 2);
}

// DrawView runs on the caller's thread and takes its slot's lock. With slot 1 held by the drawing,
// slot 0 is drawn at once, slot 7 is refused with 1, and a second thread asking for slot 1 has to
// wait.
TEST_F(LayerJobsTest, DrawViewWaitsForItsOwnViewSlotOnly) {
  Hold(400);
  SendDrawLayer(inbox->Address(), 1, 400, 1);
  WaitUntilHolding();
  tPackageDatabase database;
  EXPECT_EQ(database.DrawView(0, tResourceID(), {}, tViewport(), tResourceID(), 0), 0);
  EXPECT_EQ(database.DrawView(7, tResourceID(), {}, tViewport(), tResourceID(), 0), 1);
  std::atomic<bool> drawn{false};
  std::thread page([&] {
    tPackageDatabase().DrawView(1, tResourceID(), {}, tViewport(), tResourceID(), 0);
    drawn = true;
  });
  Await([] { return GetDatabase().ViewSlotLocks[1].EntryCount() == 2; });
  EXPECT_FALSE(drawn);
  Release();
  page.join();
  EXPECT_EQ(Next(*inbox), "done 1 400 0");
  // A DrawView shows up as kind 0. The refused slot 7 leaves no line, and "0 1" comes last because
  // it waited for the release.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"400 1", "0 0", "0 1"}));
}

// Without the chart library both requests answer 1, but the outputs are not simply left alone:
// position, section count, entries and entry count are reset, while the name keeps the caller's
// text.
TEST_F(LayerJobsTest, OrvaneInformationWithoutTheChartLibraryAnswersOne) {
  tRef<tDBMapFeature> port(tRef<tDBOrvanePortFeature>::New());
  tResourceID id;
  ASSERT_EQ(AttachMapFeature(id, port), 0);
  tOrvanePortInformation information;
  information.Name = tString("kept");
  information.Position = {5, 6};
  information.SectionCount = 3;
  EXPECT_EQ(tPackageDatabase().GetOrvanePortInformation(id, information), 1);
  EXPECT_EQ(information.Position, (tMercatorPoint{0, 0}));
  EXPECT_EQ(information.SectionCount, 0);
  EXPECT_TRUE(information.Name == tString("kept"));

  tRef<tOrvanePointInformation> entries;
  ASSERT_TRUE(entries.Create(2));
  int32_t count = 2;
  EXPECT_EQ(tPackageDatabase().GetOrvanePointInformation(id, entries, count), 1);
  EXPECT_TRUE(entries.IsEmpty());
  EXPECT_EQ(count, 0);
}

TEST_F(LayerJobsTest, ARealFrameDrawsEveryLayerTheLibrariesList) {
  // A library whose blocks list 450 and 470, and a block that draws first.
  tDA5FileSpec spec = MakeSmallLibrary(12);
  tDA5BlockSpec block;
  block.Name = "Lake";
  block.West = spec.West, block.South = spec.South, block.East = spec.East, block.North = spec.North;
  block.Points = {{spec.West, spec.South}, {spec.East, spec.North}};
  block.Parts.resize(2);
  block.Parts[1].LayerKinds = {{470, 2}, {450, 3}};
  tDA5BlockSpec first = block;
  first.Flags = 16;
  first.Parts[1].LayerKinds = {{600, 1}};
  spec.Sections[kBlocks] = WriteBlockTable(12, {block, first});
  Write("lake.da5", WriteDA5File(spec));
  {
    // The list is filled under the exclusive lock, in a scope of its own: the rescan below needs
    // the same lock and would wait for ever if it were still held here.
    tEventLockExclusive libraries(LibraryLock());
    tDA5LibraryList& list = GetDatabase().Libraries;
    ASSERT_TRUE(AllocateDA5LibraryList(list, 1));
    ASSERT_TRUE(AllocateDA5Library(list.Libraries[0], 1));
    Load(*list.Libraries[0], "lake.da5");
    ASSERT_TRUE(list.Libraries[0]->IsUsable());
  }
  ASSERT_EQ(tPackageDatabase().ScanFiles(), kMailOk);
  // Waiting for this notice makes sure that the library's kinds are registered before the plotter
  // is asked for a frame.
  EXPECT_EQ(Next(*inbox), "rescanned");

  // A separate inbox for the frame's answer, because "redraw 50" may still be waiting in the first
  // one.
  tMailboxRef requester = tMailboxRef::New();
  tFrameRequest request;
  request.frameKey = 5;
  request.viewSlot = 1;
  request.firstCanvas = plotter_rig::NewCanvas(64, 48);
  request.viewRect = {6000000, 1000000, 6000000 + 480, 1000000 + 640};
  request.replyAddress = requester->Address();
  tPackagePlotter().RequestFrame(request);
  const tMessageRef done = plotter_rig::Take(*requester);
  ASSERT_EQ(done->number, kMsgPLFrameDone);

  std::vector<std::string> expected;
  // The plotter walks the kinds in ascending order. 449, 450 and 470 come from the library and the
  // others need none; the 600 written in the file appears nowhere, as 449 has replaced it.
  for (int16_t kind : {-1, 277, 278, 398, 399, 400, 449, 450, 470, 900, 901, 902, 1400})
    expected.push_back(std::to_string(kind) + " 1");
  EXPECT_EQ(Drawn(), expected);
  // The block drawn first takes the kind below the lowest listed.
  EXPECT_EQ(GetDatabase().Libraries.At(0)->Blocks.Elements[1].LayerKinds.Elements[0].LayerKind, 449);
}

}  // namespace
