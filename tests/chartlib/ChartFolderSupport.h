#pragma once
// Chart files for the chart library's tests: a fresh folder tree wired into
// paths.ini, whose Orvane map folder is an "Orvane/Charts" folder (it lists
// chart files alone, as on a unit), a card and a demo folder; the flash
// package lists what the test wrote when it calls List(). Each test starts
// from a new flash store whose devices read the test's own folders (those
// of the tests before it are no longer listed) and from an empty chart
// cache (no slot or chart set of the tests before it). Slots of the
// chart cache are opened over such files with the caches of a component
// kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavException.h"
#include "chartlib/port/NavFile.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"

class tChartFolderTest : public ::testing::Test {
protected:
  void SetUp() override {
    demo_ = folder_.Folder("demo");
    orvane_ = folder_.Folder("Orvane/Charts");
    card_ = folder_.Folder("card");
    tFlashTestFolder::SetDeviceSlots(demo_, folder_.Folder("maps"), orvane_, card_);
    GetFlashStore().ResetForTest();
    Orvane::NavChartCache::Instance().ResetForTest();
  }

  static void Write(const std::string& path, const std::string& bytes) {
    tFlashTestFolder::WriteFile(path, bytes);
  }
  // The flash package lists the device folders (once per test: a folder
  // written after it is listed is already known by its folder).
  static void List() { GetFlashStore().Start(); }

  // A chart cache slot over the file at path, with the caches of the kind.
  static int32_t OpenSlot(const std::string& path, int32_t kind) {
    Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
    const int32_t slot = cache.AcquireSlot();
    Orvane::NavFileSlot& s = *cache.SlotOrNull(slot);
    s.File = std::make_unique<Orvane::NavFile>();
    EXPECT_TRUE(s.File->Open(path, Orvane::NavFile::kModeRead)) << path;
    s.CreateCaches(kind);
    return slot;
  }

  tFlashTestFolder folder_;
  std::string demo_;
  std::string orvane_;
  std::string card_;
};

// Runs f and answers the line and kind of the chart library failure it
// raised; {-1, -1} when it raised none.
template <class tFunction>
std::pair<int32_t, int32_t> FailureOf(tFunction f) {
  try {
    f();
  } catch (const Orvane::NavException& e) {
    return {e.Line(), e.Kind()};
  }
  return {-1, -1};
}
