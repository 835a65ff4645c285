// The window framework's costs: a full-screen window of 30 controls created
// by the factory, opened, painted and presented (the budget is 4 ms), and the
// factory's start-up work (window images, settings record 26, the default
// menus and pages written to a fresh store) against the first page's 300 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "TreePaths.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"
#include "storage/values/DataIdent.h"
#include "windows/Control.h"
#include "windows/Window.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"

namespace {

std::string SourceFolder() { return FwSourceDir(); }

// A caption in a framed box, as the common controls draw.
class tBoxLabel : public tSelectableControl {
public:
  tBoxLabel(int32_t x, int32_t y, const tRef<tPackageGraphics>& graphics)
      : tSelectableControl(PackPoint(x, y), PackPoint(150, 60), graphics) {
    SetCaption(tString("Depth 12.5 m"), false);
  }
  int32_t GetKind() const override { return kControlLabel; }
  void Draw(bool focused) override {
    tPackageGraphics& g = *Graphics;
    g.SetColour(5, Focused && focused ? 6 : 199);
    g.DrawBox(X1, Y1, X2, Y2, 8);
    g.SelectFont(FontId);
    g.SetColour(1, 7);
    g.DrawText(X1 + 6, (Y1 + Y2) / 2, Caption, 2, 0);
  }
};

class tThirtyControls : public tWindow {
public:
  explicit tThirtyControls(const tWindowCreationRecord& record) : tWindow(record) {
    Title = tString("Thirty controls");
    Focusable = 1;
  }
  void CreateControls() override {
    for (int32_t i = 0; i < kCount; ++i)
      controls_[i] = tRef<tControl>(tRef<tBoxLabel>::New(10 + (i % 5) * 158, 30 + (i / 5) * 72, Graphics));
    Controls = controls_;
    ControlCount = kCount;
  }

private:
  static constexpr int32_t kCount = 30;
  tRef<tControl> controls_[kCount];
};

void BM_FullScreenWindowCreateOpenPaintPresent(benchmark::State& state) {
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
  RegisterWindowClass("tWndTestPage", [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
    return tRef<tWindow>(tRef<tThirtyControls>::New(record));
  });
  // The shell's screen bitmap, which the present copies the frame into.
  CreateScreenBuffer();
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen);
  tWindowFactory& factory = tWindowFactory::Global();
  const tInt32Pair id{0, 1};
  for (auto _ : state) {
    tWindowKey key;
    uint8_t focusable = 0, second = 0, covers = 0;
    factory.CreateWindow(screen, &id, {0, 0}, {800, 480}, 0, tDeviceDataIdent(kNoDataType, 0, true), key,
                         focusable, second, covers, nullptr);
    factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(screen);
  }
  // The frame reached the screen: the title bar's text is in it.
  const uint16_t* frame = GetFrameBufferPixels(nullptr);
  int32_t inked = 0;
  for (int32_t x = 0; frame && x < 200; ++x) inked += frame[12 * 800 + x] != frame[12 * 800 + 799];
  if (inked == 0) state.SkipWithError("nothing was presented");
}
BENCHMARK(BM_FullScreenWindowCreateOpenPaintPresent)->Unit(benchmark::kMillisecond);

// The work between the three package notices and the post of the first
// page, on a store file that holds nothing yet.
void BM_FactoryStartUpOnAFreshStore(benchmark::State& state) {
  SetProductName("Quillonex7");
  const std::string path = "/tmp/window-factory-bench-" + std::to_string(getpid()) + ".dat";
  tPersistant::SetFileName(path.c_str());
  tWindowFactory& factory = tWindowFactory::Global();
  for (auto _ : state) {
    state.PauseTiming();
    unlink(path.c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    factory.ResetForTest();
    state.ResumeTiming();
    factory.OnPackageEvent(9, {});
    factory.OnPackageEvent(6, {});
    factory.OnPackageEvent(10, {});
  }
  unlink(path.c_str());
}
BENCHMARK(BM_FactoryStartUpOnAFreshStore)->Unit(benchmark::kMillisecond);

// The same work on the next start: the menus are there, the pages are
// written again.
void BM_FactoryStartUpOnAFilledStore(benchmark::State& state) {
  SetProductName("Quillonex7");
  const std::string path = "/tmp/window-factory-bench-filled-" + std::to_string(getpid()) + ".dat";
  tPersistant::SetFileName(path.c_str());
  unlink(path.c_str());
  PersistantStore.ResetForTest();
  DataStorage.ResetForTest();
  DataStorage.Start();
  tWindowFactory& factory = tWindowFactory::Global();
  for (auto _ : state) {
    factory.ResetForTest();
    factory.OnPackageEvent(9, {});
    factory.OnPackageEvent(6, {});
    factory.OnPackageEvent(10, {});
  }
  unlink(path.c_str());
}
BENCHMARK(BM_FactoryStartUpOnAFilledStore)->Unit(benchmark::kMillisecond);

}  // namespace
