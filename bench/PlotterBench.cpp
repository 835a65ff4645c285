// The plotter: a whole frame of 18 layers on an 800 x 480 canvas through the
// real "Plotter" and "PlotterDrawing" tasks with owners that answer at once;
// the perspective renderer over a full screen, smooth and not; the world to
// screen mapping of one point.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "plotter/PackagePlotter.h"
#include "plotter/PlotterTasks.h"

namespace {

constexpr int32_t kStopPackage = 99;

tMessageRef Take(tMailbox& mailbox) {
  tMessageRef message;
  while (mailbox.Wait() != 0 || mailbox.Receive(&message) != kMailOk || !message) {}
  return message;
}

// Answers every layer at once, drawing nothing.
class tAnsweringOwner {
public:
  tAnsweringOwner() : mailbox_(tMailboxRef::New()) {
    thread_ = std::thread([this] {
      for (;;) {
        const tMessageRef m = Take(*mailbox_);
        if (m->packageId == kStopPackage) return;
        if (m->number != kMsgPLDrawLayer) continue;
        const auto* job = MessageAs<tMsgPLDrawLayer>(m);
        MailboxTable.Send(job->replyAddress,
                          tRef<tMsgPLLayerDone>::New(job->jobId, job->layerKind, uint8_t(0)), 0);
      }
    });
  }
  ~tAnsweringOwner() {
    MailboxTable.Send(mailbox_->Address(), tRef<tMessage>::New(kStopPackage, int16_t(1)), 0);
    thread_.join();
  }
  tMailAddress Address() const { return mailbox_->Address(); }

private:
  tMailboxRef mailbox_;
  std::thread thread_;
};

void StartPlotterTasks() {
  static bool started = false;
  if (started) return;
  started = true;
  ThreadsStarted = 1;
  static char stack[1];
  new tTask(26, &PlotterTask, stack, 5120, "Plotter");  // lives as long as the process
  new tTask(6, &tPlotter::DrawingTask, stack, 10240, "PlotterDrawing");
  AllTasksCreatedEvent.Set();
  while (ComponentServer.PeekPrimaryAddress(kPlotterPackageId).IsNone()) std::this_thread::yield();
}

tResourceID NewCanvas(int16_t width, int16_t height) {
  tResourceID id;
  int32_t mode = kCanvasOwnPixels;
  tInterfaceGraphics().CreateCanvas({width, height}, 0, mode, 0, id);
  return id;
}

// The plotter's 7 kinds, the database's 10 and one chart library's, on a
// canvas of the argument's width (and 3/5 of it high): 800 is the screen,
// 80 leaves mostly the layer round trips.
void BM_FrameOf18Layers(benchmark::State& state) {
  StartPlotterTasks();
  tAnsweringOwner database;
  for (int16_t kind : {-1, 277, 278, 398, 399, 400, 500, 900, 901, 902, 1400})
    tPackagePlotter().RegisterLayerKind(kind, database.Address());
  tMailboxRef requester = tMailboxRef::New();
  const int16_t width = int16_t(state.range(0));
  const tResourceID canvas = NewCanvas(width, int16_t(width * 3 / 5));
  tFrameRequest request;
  request.firstCanvas = canvas;
  request.viewRect = {6000000, 1000000, 6000000 + 4800, 1000000 + 8000};
  request.backgroundColour = 38;
  request.replyAddress = requester->Address();
  int16_t posted = 0;
  for (auto _ : state) {
    tPackagePlotter().RequestFrame(request);
    posted = MessageAs<tMsgPLFrameDone>(Take(*requester))->layersPosted;
  }
  state.counters["layers"] = posted - 1;
  for (int16_t kind : {-1, 277, 278, 398, 399, 400, 500, 900, 901, 902, 1400})
    tPackagePlotter().UnregisterLayerKind(kind, database.Address());
}
BENCHMARK(BM_FrameOf18Layers)->Arg(800)->Arg(80)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawPerspective(benchmark::State& state) {
  const bool smooth = state.range(0) != 0;
  const tResourceID source = NewCanvas(800, 480), target = NewCanvas(800, 480);
  tPackageGraphics graphics;
  graphics.SetTarget(source);
  uint16_t* pixels = graphics.GetCanvas()->GetPixels().Pixels16();
  for (int32_t i = 0; i < 800 * 480; ++i)
    pixels[i] = uint16_t(((i % 800) / 16 + (i / 800) / 16) % 2 ? 0x4210 : 0x6318);
  graphics.SetTarget(target);
  const tViewport view(0, 0, 4800, 8000, 800u | 480u << 16, 0, 0, 0, 1.0f, true, {800, 480});
  for (auto _ : state) {
    view.DrawPerspective(graphics, {0, 0}, {0, 0}, source, smooth);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawPerspective)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WorldToScreen(benchmark::State& state) {
  const tViewport view(6000000, 1000000, 6004800, 1008000, 800u | 480u << 16, int16_t(state.range(0)),
                       6002400, 1004000, 1.0f, false, {800, 480});
  int32_t i = 0;
  for (auto _ : state) {
    const tMercatorPoint world{6000000 + (i * 37) % 4800, 1000000 + (i * 53) % 8000};
    benchmark::DoNotOptimize(view.WorldToScreen(world));
    ++i;
  }
}
BENCHMARK(BM_WorldToScreen)->Arg(0)->Arg(37);

}  // namespace
