#pragma once
// The service pages' test harness: a fresh store, live locks, the demo fonts
// and English phrases, an 800 x 480 canvas the pages draw on and the group
// manager's mailbox their posts reach.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TreePaths.h"
#include "diagnostics/PackageTests.h"
#include "diagnostics/TestsData.h"
#include "graphics/CanvasFixture.h"
#include "graphics/FontTestSupport.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManagerMessages.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "windows/WindowFactory.h"
#include "windows/WindowTestSupport.h"

class ServicePageTest : public StoreTest {
public:
  void SetUp() override {
    StoreTest::SetUp();
    ThreadsStarted = 1;
    // The tests package keeps the burn-in run it counted from the store.
    TestsData().ResetForTest();
    Restart();
    fonttest::UseDemoFonts();
    const std::string folder = FwSourceDir() + "/data/demo/translations/";
    std::snprintf(GlobalPathsConfig.Slots[7], kPathsSlotSize, "%s", folder.c_str());
    SetLanguage(0);
    tWindowFactory::Global().RegisterWindowImages();
    Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*Canvas));
    Graphics->SelectImageSet(0);
    // The fonts load now: their trace lines come before anything a test
    // writes to the trace.
    tShortPair size;
    tInterfaceGraphics().GetTextWidth(15, tString("x"), false, size);
  }
  void TearDown() override {
    Inbox.Clear();
    TestsData().ResetForTest();
    StoreTest::TearDown();
  }

  tWindowCreationRecord Record(const tInt32Pair& id, int16_t width = 800, int16_t height = 480) {
    id_ = id;
    return PageWindowRecord(id_, WindowLock, Graphics, width, height);
  }

  // The RGB555 value a theme colour index has on the test canvas.
  uint16_t Colour(int32_t index) {
    Graphics->SaveState();
    Graphics->SetColour(kSlotDraw, index);
    const uint16_t value = Canvas->GetColour(kSlotDraw);
    Graphics->RestoreState();
    return value;
  }

  // A finished burn-in run in the history (object 122, its index's slot).
  static void StoreRun(const tBurnInRecord& run) {
    tPackedOptions options;
    options.WriteInt16(run.Index).WriteInt16(run.FixCycles).WriteInt16(run.Cycles).WriteInt16(run.RunCounter);
    int32_t id = kBurnInHistoryId;
    tInterfaceDataStorage().WriteObject(id, run.Index, options);
  }

  tTestCanvas Canvas{800, 480};
  tRef<tPackageGraphics> Graphics;
  tCriticalSection WindowLock{4702, "ComponentServer"};
  tGroupManagerInbox Inbox;

private:
  tInt32Pair id_;
};
