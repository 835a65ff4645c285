// The group manager's screen: from a key press published by the shell to
// the presented frame (the window asks for its redraw as a real one does),
// and one composition of a 30-tile page under 15 overlays on the 800 x 480
// screen. The windows only fill their rectangles, so both measure the
// group manager's own work, plain fills and the present. Budgets: key to screen under
// 10 ms (median), a composition under 4 ms.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../tests/groups/FakeWindowFactory.h"
#include "StoreBenchSupport.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "groups/GroupManagerTask.h"
#include "groups/KeyServer.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

// A window answers a key by asking to be drawn again, and a paint command
// by filling its rectangle: a page tile its sixth of a row, an overlay a
// dialog-sized box.
class tRedrawingFactory : public tFakeWindowFactory {
public:
  void CallWindowMethod(const tResourceID& id, int32_t command, int32_t a, int32_t b) override {
    if (command >= 1 && command <= 30) tGroupManager::RequestRedraw(2);
    if (command < 41 || command > 48) return;
    const auto* window = dynamic_cast<tFakeWindow*>(id.Object());
    tPackageGraphics* graphics = tGroupManager::Global().DrawingInterface();
    if (!window || !graphics) return;
    const int32_t n = window->Pair.Second;
    graphics->SetColourDirect(0, n & 0xFF);
    if (window->Pair.First == 0) {
      const int32_t tile = n - 2000, x = tile % 6 * 133, y = tile / 6 * 96;
      graphics->DrawBox(x, y, x + 132, y + 95, 0);
    } else {
      const int32_t x = 100 + (n - 100) * 20, y = 100 + (n - 100) * 10;
      graphics->DrawBox(x, y, x + 299, y + 149, 0);
    }
  }
};

struct tBenchPage {
  explicit tBenchPage(int32_t overlays) {
    ThreadsStarted = 1;
    path = MakeBenchStorePath("/tmp/screenbenchXXXXXX");
    FreshBenchStore(path);
    tInterfaceDataStorage storage;
    int32_t mode = 2, entry = 0;
    for (int16_t i = 0; i < 30; ++i) {
      int16_t index = 0;
      storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 2000 + i},
                                 tShortPair{int16_t(i % 6 * 133), int16_t(i / 6 * 96)}, tShortPair{133, 96},
                                 tDeviceDataIdent(), index);
    }
    tGroupManager& manager = tGroupManager::Global();
    manager.ResetForTest();
    manager.SetAddress(mailbox.Address());
    manager.OpenGroupFromLayout(2, 0, 0);
    for (int32_t i = 0; i < overlays; ++i) manager.OpenOverlayDefault({1, 100 + i}, nullptr);
    ServeGroupManagerMailbox(mailbox);
  }
  ~tBenchPage() {
    tGroupManager::Global().ResetForTest();
    std::remove(path.c_str());
  }

  std::string path;
  tRedrawingFactory factory;
  tFakeFactoryScope scope{factory};
  tMailbox mailbox;
};

void BM_KeyToScreen(benchmark::State& state) {
  tBenchPage page(0);
  GetKeyServer().ResetForTest();
  GetKeyServer().Subscribe(0, page.mailbox.Address());
  for (auto _ : state) {
    GetKeyServer().PublishKeyDown(kKeyUpArrow);
    ServeGroupManagerMailbox(page.mailbox);  // the key, then the frame it asked for
    state.PauseTiming();
    GetKeyServer().PublishKeyUp(kKeyUpArrow);
    ServeGroupManagerMailbox(page.mailbox);
    page.factory.ClearRecords();
    state.ResumeTiming();
  }
  GetKeyServer().ResetForTest();
}
BENCHMARK(BM_KeyToScreen)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ComposeThirtyTilesUnderFifteenOverlays(benchmark::State& state) {
  tBenchPage page(15);
  tGroupManager& manager = tGroupManager::Global();
  state.counters["overlays"] = manager.OverlayCount();
  for (auto _ : state) {
    manager.OnRequestRedraw(2);  // every window dirty
    manager.IdleStep();
    state.PauseTiming();
    page.factory.ClearRecords();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ComposeThirtyTilesUnderFifteenOverlays)->Unit(benchmark::kMicrosecond);

}  // namespace
