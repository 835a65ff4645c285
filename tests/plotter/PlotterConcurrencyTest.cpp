// Requests, aborts and registrations on three threads at once while the
// layer owners answer on theirs: every frame asked for last is drawn, and
// nothing is left behind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>

#include "PlotterRig.h"
#include "kernel/MessagingFixture.h"

namespace {

using namespace plotter_rig;

constexpr int16_t kRounds = 300;

tFrameRequest RequestFor(const tResourceID& canvas, int16_t key, tMailAddress reply) {
  tFrameRequest request;
  request.frameKey = key;
  request.viewSlot = int16_t(key % 4);
  request.firstCanvas = canvas;
  request.viewRect = {6000000, 1000000, 6000000 + 240, 1000000 + 320};
  request.rotation = int16_t(key % 360);
  request.backgroundColour = kBackground;
  request.progressive = uint8_t(key % 2);
  request.replyAddress = reply;
  return request;
}

TEST(PlotterConcurrencyTest, RequestsAbortsAndRegistrationsOnThreeThreads) {
  tWatchdog watchdog(120);
  tStopPlotterTasksAtEnd stopTasks;  // after the owners have stopped
  StartPlotterTasks();
  tTestOwner database, other;
  database.Own({-1, 277, 278, 398, 399, 400, 900, 901, 902, 1400});
  tMailboxRef requester = tMailboxRef::New();
  const tResourceID canvases[2] = {NewCanvas(32, 24), NewCanvas(32, 24)};
  const tMailAddress reply = requester->Address();

  std::thread requests([&] {
    for (int16_t key = 0; key < kRounds; ++key)
      tPackagePlotter().RequestFrame(RequestFor(canvases[key % 2], key, reply));
  });
  std::thread aborts([&] {
    for (int16_t key = 0; key < kRounds; ++key) tPackagePlotter().AbortFrame(key, canvases[(key / 2) % 2]);
  });
  std::thread registrations([&] {
    for (int16_t round = 0; round < kRounds; ++round) {
      other.Own({500});
      tPackagePlotter().RegisterLayerKind(600, other.Address());
      tPackagePlotter().UnregisterLayerKind(500, other.Address());
      tHighlightedWaypoints list;
      list.count = round;
      tPackagePlotter().SetHighlightedWaypoints(list);
    }
  });
  requests.join();
  aborts.join();
  registrations.join();

  // The last frame of each canvas is drawn, whatever came before it.
  for (int16_t i = 0; i < 2; ++i)
    tPackagePlotter().RequestFrame(RequestFor(canvases[i], int16_t(1000 + i), reply));
  std::set<std::string> last;
  while (last.size() < 2) {
    const std::string answer = Describe(Take(*requester));
    for (const char* key : {"done 1000 ", "done 1001 "})
      if (answer.rfind(key, 0) == 0) last.insert(key);
  }
  database.Stop();
  other.Stop();
  EXPECT_EQ(Plotter().FrameCount(), 0);
  EXPECT_GT(database.Answered(), 0);
}

}  // namespace
