#pragma once
// The chart renderer's test rig: chart files written by the chart writer
// into the device folders, loaded into the database as its libraries (with
// their layer kinds), views at a ground scale around a point, and a whole
// chart drawn into a test canvas as the database's drawing task would: the
// view prepared (layer -1), then every chart layer kind in ascending order.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "database/ChartSymbols.h"
#include "database/Database.h"
#include "database/da5/DA5TestSupport.h"
#include "database/da5/LibraryIcons.h"
#include "graphics/CanvasFixture.h"
#include "graphics/PackageGraphics.h"
#include "plotter/Plotter.h"
#include "plotter/PlotterOptions.h"
#include "plotter/da5/MapDrawJob.h"

namespace chart_rig {

// The demo harbour, where the simulated boat starts.
inline constexpr int32_t kHarbourE = -10633420, kHarbourN = 4306726;

// A view of width x height pixels centred on (e, n) at groundScale metres
// per pixel of ground, turned by rotation degrees about its centre.
inline tViewport ViewAt(int32_t e, int32_t n, double groundScale, int16_t rotation = 0, int32_t width = 800,
                        int32_t height = 480, bool perspective = false) {
  const double latitude = 2 * std::atan(std::exp(n / 6356752.3142)) - 1.5707963267948966;
  const double metres = groundScale / std::cos(latitude);
  const auto halfX = int32_t(metres * width / 2), halfY = int32_t(metres * height / 2);
  return tViewport(n - halfY, e - halfX, n + halfY, e + halfX, uint32_t(width) | uint32_t(height) << 16,
                   rotation, n, e, 1.0f, perspective, {int16_t(width), int16_t(height)});
}

class tChartTest : public tChartFilesTest {
protected:
  void SetUp() override {
    tChartFilesTest::SetUp();
    ClearLibraryIcons();
    StoreChartSymbols();
  }
  void TearDown() override {
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    for (int32_t slot = 0; slot < kViewSlotCount; ++slot) {
      database.VisibleRegions[slot].Clear();
      database.VisibleRegionCount[slot] = 0;
      database.Labels[slot].Clear();
      // What the views' drawing found: the next case's views are new.
      tViewFlags& flags = database.ViewFlags[slot];
      for (std::atomic<uint8_t>* flag : {&flags.ZoomedPastDetail, &flags.OptionalSectionListed,
                                         &flags.RegionsCover, &flags.OrvaneInUse, &flags.ViewPrepared})
        flag->store(0);
    }
    database.Libraries = {};
    // And the libraries' category states (which a case may set by hand).
    database.CategoryStates.Release();
    // The layer kinds Install registered with the plotter go with the
    // libraries: a later case's frames would wait for their owner.
    database.LayerKinds = {};
    Plotter().ResetForTest();
  }

  // Writes the files, then loads them as the database's libraries 0, 1, ...
  // (A test that installs more than once names its files apart: the
  // device keeps what it read of a name.)
  void Install(const std::vector<std::vector<uint8_t>>& files, const std::string& prefix = "chart") {
    for (size_t i = 0; i < files.size(); ++i) Write(prefix + std::to_string(i) + ".da5", files[i]);
    tEventLockExclusive libraries(LibraryLock());
    tDatabase& database = GetDatabase();
    ASSERT_TRUE(AllocateDA5LibraryList(database.Libraries, int32_t(files.size())));
    SetDA5SharingList(&database.Libraries);
    for (size_t i = 0; i < files.size(); ++i) {
      ASSERT_TRUE(AllocateDA5Library(database.Libraries.Libraries[int32_t(i)], 1));
      tDA5Library& library = *database.Libraries.Libraries[int32_t(i)];
      library.LibraryNumber = int16_t(i);
      Load(library, prefix + std::to_string(i) + ".da5");
      ASSERT_TRUE(library.IsUsable()) << i;
    }
    database.RegisterLayerKinds();
  }

  // A job of a kind for a view, drawing into canvas.
  static tRef<tMapDrawJob> JobFor(int16_t kind, const tViewport& view, tTestCanvas& canvas,
                                  int16_t slot = 0) {
    tRef<tMapDrawJob> job = tRef<tMapDrawJob>::New();
    job->LayerKind = kind;
    job->ViewSlot = slot;
    job->Viewport = view;
    job->PerspectiveFlag = view.perspective;
    job->Graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&*canvas));
    return job;
  }

  // The view prepared, then each chart kind drawn (the base map from 300,
  // the charts from 400); with outlines, the libraries' outline layer in
  // its place between them, as a frame draws it.
  static void DrawChart(const tViewport& view, tTestCanvas& canvas, int16_t slot = 0, bool outlines = false) {
    tDatabase& database = GetDatabase();
    {
      tLockScope lock(database.ViewSlotLocks[slot]);
      database.Labels[slot].Clear();
      JobFor(-1, view, canvas, slot)->PrepareView();
    }
    bool outlined = !outlines;
    const auto outline = [&] {
      tLockScope lock(database.ViewSlotLocks[slot]);
      database.DrawLibraryOutlines(*JobFor(kLibraryOutlineLayer2, view, canvas, slot));
      outlined = true;
    };
    for (int16_t kind : ChartKinds()) {
      if (!outlined && kind > kLibraryOutlineLayer2) outline();
      tLockScope lock(database.ViewSlotLocks[slot]);
      JobFor(kind, view, canvas, slot)->DrawPasses();
    }
    if (!outlined) outline();
  }

  static std::vector<int16_t> ChartKinds() {
    std::vector<int16_t> kinds;
    const tDatabase& database = GetDatabase();
    for (int32_t i = 0; i < database.LayerKinds.Count; ++i) {
      const int32_t kind = database.LayerKinds.Entries[i].LayerKind;
      if (kind >= 300 && kind < 900) kinds.push_back(int16_t(kind));
    }
    return kinds;
  }

  static void SetOptions(int16_t slot, const tPlotterOptions32& options) {
    ASSERT_EQ(WritePlotterOptions32(slot, options), 0);
  }
};

}  // namespace chart_rig
