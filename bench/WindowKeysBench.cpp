// The window keys' costs: an arrow press that moves the focus of a dialog,
// then the dialog's paint and the present of the screen (key to screen; the
// budget is 10 ms, the aim 2 ms), and a pop-up box's layout and drawing.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "device/ScreenPresent.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "storage/values/DataIdent.h"
#include "windows/Button.h"
#include "windows/Window.h"
#include "windows/WindowCatalogue.h"
#include "windows/WindowFactory.h"
#include "windows/WindowKey.h"
#include "windows/WndPopupBox.h"

namespace {

std::string SourceFolder() { return FwSourceDir(); }

// Eight check boxes in a column, each one's neighbours above and below.
class tCheckList : public tWindow {
public:
  explicit tCheckList(const tWindowCreationRecord& record) : tWindow(record) {
    Title = tString("Options");
    Focusable = 1;
  }
  void CreateControls() override {
    for (int32_t i = 0; i < kCount; ++i) {
      tRef<tCheckBox> box =
          tRef<tCheckBox>::New(PackPoint(X + 20, Y + 30 + i * 34), PackPoint(300, 30), Graphics);
      box->SetCaption(tString("Option"), false);
      controls_[i] = tRef<tControl>(box);
      table_[i][0] = int16_t(i > 0 ? i - 1 : -1);
      table_[i][1] = int16_t(i + 1 < kCount ? i + 1 : -1);
      table_[i][2] = table_[i][3] = -1;
    }
    Controls = controls_;
    ControlCount = kCount;
    Navigation = table_;
  }

private:
  static constexpr int32_t kCount = 8;
  tRef<tControl> controls_[kCount];
  int16_t table_[kCount][4] = {};
};

void UseDemoFonts() {
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
}

void BM_ArrowPressToScreen(benchmark::State& state) {
  UseDemoFonts();
  RegisterWindowClass("tWndDisplayTest", [](const tWindowCreationRecord& record, const tDeviceDataIdent&) {
    return tRef<tWindow>(tRef<tCheckList>::New(record));
  });
  CreateScreenBuffer();
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen);
  tWindowFactory& factory = tWindowFactory::Global();
  factory.RegisterWindowImages();
  const tInt32Pair id{1, 13};
  tWindowKey key;
  uint8_t focusable = 0, second = 0, covers = 0;
  factory.CreateWindow(screen, &id, {200, 60}, {400, 330}, 0, tDeviceDataIdent(kNoDataType, 0, true), key,
                       focusable, second, covers, nullptr);
  factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
  bool down = true;
  int32_t steps = 0;
  for (auto _ : state) {
    // Down to the last box, then up to the first, and again.
    const int32_t press = down ? kCommandDownPress : kCommandUpPress;
    factory.CallWindowMethod(key.Window, press, 0, 0);
    factory.CallWindowMethod(key.Window, press + 1, 0, 0);
    factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(screen);
    if (++steps == 7) {
      steps = 0;
      down = !down;
    }
  }
}
BENCHMARK(BM_ArrowPressToScreen)->Unit(benchmark::kMicrosecond);

// A question box with three answers opened over a page: built, laid out
// and drawn.
void BM_PopupBoxLayoutAndDraw(benchmark::State& state) {
  UseDemoFonts();
  tResourceID screen;
  int32_t mode = kCanvasOwnPixels;
  tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, screen);
  tWindowFactory::Global().RegisterWindowImages();
  const tInt32Pair pageId{0, 1};
  tWindowCreationRecord record;
  record.ResourceId = &pageId;
  record.Width = 800;
  record.Height = 480;
  record.Graphics = tRef<tPackageGraphics>::New();
  record.Graphics->SetTarget(screen);
  record.Graphics->SelectImageSet(0);
  tRef<tWindow> page = tRef<tWindow>::New(record);
  const tString buttons[kPopupButtonSlots] = {tString("Yes"), tString("No"), tString("Cancel"), tString()};
  const tString helps[kPopupButtonSlots];
  for (auto _ : state) {
    tRef<tWndPopupBox> box = tRef<tWndPopupBox>::New(
        page.Get(), tString("Delete waypoint"),
        tString("The waypoint is used by two routes. Delete it and take it out of the routes?"), 74, 0, true,
        int16_t(2), buttons, false, false, helps);
    box->CreateControls();
    box->Draw();
    benchmark::DoNotOptimize(box->Width);
  }
}
BENCHMARK(BM_PopupBoxLayoutAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
