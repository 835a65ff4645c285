#pragma once
// What the dialog benchmarks share: the Quillonex7 model with the demo fonts
// and English texts, a fresh store, the presented 800 x 480 screen canvas,
// dialogs built by the window factory on it, and the menu line window an
// opener hands to the dialogs it builds itself.

#include <cstdio>

#include "PageBenchSupport.h"
#include "device/ModelTable.h"
#include "device/ScreenPresent.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowKey.h"

struct tDialogBenchScreen {
  // storeTemplate names the store's folder for mkdtemp; registerWindows
  // registers the dialogs' rows with the factory (may be null).
  tDialogBenchScreen(const char* storeTemplate, void (*registerWindows)()) {
    SetProductName("Quillonex7");
    const std::string root = BenchSourceFolder();
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", root.c_str());
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/", root.c_str());
    SetLanguage(0);
    FreshBenchStore(MakeBenchStorePath(storeTemplate));
    if (registerWindows) registerWindows();
    CreateScreenBuffer();
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    tWindowFactory::Global().RegisterWindowImages();
    tWindowCreationRecord record;
    record.ResourceId = &lineId_;
    record.Width = 800;
    record.Height = 480;
    record.Graphics = tRef<tPackageGraphics>::New();
    record.Graphics->SetTarget(Screen);
    record.Graphics->SelectImageSet(0);
    Line = tRef<tWindow>::New(record);
  }

  // A window of id built by the factory over the whole screen.
  tWindowKey Create(const tInt32Pair& id) {
    tWindowKey key;
    uint8_t focusable = 0, second = 0, covers = 0;
    tWindowFactory::Global().CreateWindow(Screen, &id, {0, 0}, {800, 480}, 0,
                                          tDeviceDataIdent(kNoDataType, 0, true), key, focusable, second,
                                          covers, nullptr);
    return key;
  }

  // One build, open, paint and present of the factory's dialog of id per
  // iteration.
  void OpenToPresent(benchmark::State& state, const tInt32Pair& id) {
    tWindowFactory& factory = tWindowFactory::Global();
    for (auto _ : state) {
      tWindowKey key = Create(id);
      factory.CallWindowMethod(key.Window, kCommandOpen, 0, 0);
      factory.CallWindowMethod(key.Window, kCommandPaintFocused, 0, 0);
      tInterfaceGraphics().Present(Screen);
    }
    if (!Create(id).Window.IsSet()) state.SkipWithError("the factory built no dialog");
  }

  // Opens, paints and presents a window its opener built.
  void OpenPaintPresent(tWindow& window) {
    window.HandleCommand(kCommandOpen, 0, 0);
    window.HandleCommand(kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(Screen);
  }

  tResourceID Screen;
  tRef<tWindow> Line;

private:
  tInt32Pair lineId_{kGroupDialogs, 1};
};
