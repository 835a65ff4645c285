#pragma once
// What the user-data page benchmarks share: the demo fonts and English
// texts, and an 800 x 480 canvas of its own pixels with the creation record
// of the windows drawn on it and a parent line window.

#include <cstdio>
#include <string>

#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/ResourceID.h"
#include "windows/Window.h"

// The demo fonts and the English texts of the source tree at root.
inline void UseBenchFontsAndTexts(const std::string& root) {
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", root.c_str());
  std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s/data/demo/translations/", root.c_str());
  SetLanguage(0);
}

struct tBenchWindowScreen {
  // The canvas, the record and the line window; after the store is made.
  void MakeScreen() {
    int32_t mode = kCanvasOwnPixels;
    tInterfaceGraphics().CreateCanvas({800, 480}, 0, mode, 0, Screen);
    record.ResourceId = &lineId;
    record.Width = 800;
    record.Height = 480;
    record.WindowLock = &Lock;
    record.Graphics = tRef<tPackageGraphics>::New();
    record.Graphics->SetTarget(Screen);
    record.Graphics->SelectImageSet(0);
    Line = tRef<tWindow>::New(record);
  }

  tResourceID Screen;
  tInt32Pair lineId{kGroupDialogs, 1};
  tCriticalSection Lock{4702, "ComponentServer"};
  tWindowCreationRecord record;
  tRef<tWindow> Line;
};
