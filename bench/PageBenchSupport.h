#pragma once
// What the page benchmarks share: a fresh store, the demo fonts (and, when
// asked for, the English texts), the window images, and the 800 x 480 canvas
// with the window lock the pages draw under.

#include <cstdio>
#include <string>

#include "StoreBenchSupport.h"
#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "windows/Window.h"
#include "windows/WindowFactory.h"

// The source tree's root.
inline std::string BenchSourceFolder() { return FwSourceDir(); }

struct tBenchPageScreen {
  // storeTemplate names the store's folder for mkdtemp; one per program.
  explicit tBenchPageScreen(const char* storeTemplate, bool texts = true)
      : canvas(PackSize(800, 480), 0, 0, 0) {
    static const std::string store = MakeBenchStorePath(storeTemplate);
    FreshBenchStore(store);
    const std::string root = BenchSourceFolder();
    std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", root.c_str());
    if (texts) {
      std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/", root.c_str());
      SetLanguage(0);
    }
    tWindowFactory::Global().RegisterWindowImages();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&canvas));
    graphics->SelectImageSet(0);
  }

  // The creation record of a window of id on the canvas.
  tWindowCreationRecord Record(const tInt32Pair& id, int16_t width = 800, int16_t height = 480) {
    id_ = id;
    tWindowCreationRecord record;
    record.ResourceId = &id_;
    record.Width = width;
    record.Height = height;
    record.WindowLock = &lock;
    record.Graphics = graphics;
    return record;
  }

  tCanvas canvas;
  tRef<tPackageGraphics> graphics;
  tCriticalSection lock{4702, "ComponentServer"};

private:
  tInt32Pair id_;
};
