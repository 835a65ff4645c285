// The list controls' costs: sorted insertion of a full waypoint list (3,000
// natural-order names; aim under 50 ms), a full-screen list view drawn at
// the end of 3,000 rows (aim under 4 ms), and a held DOWN through to the
// redraw.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "kernel/PathsConfig.h"
#include "windows/ListBox.h"
#include "windows/ListView.h"
#include "windows/WindowFactory.h"

namespace {

// Measures the list controls with 3,000 rows, once for filling and twice for drawing. The
// insertion benchmark fills a bare list box without graphics from shuffled names. The two drawing
// benchmarks each build a tScreenList, whose list view draws through the package graphics onto an
// 800 x 480 canvas, and time only what happens after it is filled.
constexpr int32_t kRows = 3000;

std::string SourceFolder() { return FwSourceDir(); }

void UseDemoFonts() {
  std::snprintf(GlobalPathsConfig.Slots[3], kPathsSlotSize, "%s/data/demo/fonts/", SourceFolder().c_str());
}

// Waypoint names in a shuffled order, so that every insert searches.
std::vector<tString> Names() {
  std::vector<tString> names;
  for (int32_t i = 0; i < kRows; ++i) {
    // 7919 shares no factor with 3000, so each number from 0 to 2999 comes up exactly once: 0,
    // 1919, 838 and so on. The largest product, about 23.7 million, fits in int32_t.
    const int32_t n = (i * 7919) % kRows;
    names.push_back(tString(("Wpt " + std::to_string(n)).c_str()));
  }
  return names;
}

void BM_SortedInsertOfAWaypointList(benchmark::State& state) {
  UseDemoFonts();
  const std::vector<tString> names = Names();
  for (auto _ : state) {
    // A new box for each turn, so every run sorts into an empty list; building and destroying the
    // box is timed as well.
    tListBox box(PackPoint(0, 0), PackPoint(400, 480), tRef<tPackageGraphics>(), false, 26);
    for (const tString& name : names) box.AddItem(name, true, true);
    benchmark::DoNotOptimize(box.GetItemCount());
  }
}
BENCHMARK(BM_SortedInsertOfAWaypointList)->Unit(benchmark::kMillisecond);

struct tScreenList {
  tScreenList() : screen(PackSize(800, 480), 0, 0, 0) {
    // The font folder is set before the window images are registered and the graphics are made.
    UseDemoFonts();
    tWindowFactory::Global().RegisterWindowImages();
    graphics = tRef<tPackageGraphics>::New(tRef<tCanvas>(&screen));
    graphics->SelectImageSet(0);
    view = tRef<tListView>::New(PackPoint(0, 0), PackPoint(800, 480), graphics, false, 26);
    view->AddColumn(0, 0, 300, 0);
    view->AddColumn(0, 300, 500, 0);
    view->AddColumn(0, 500, 780, 0);
    view->SetColumnTitle(0, tString("Name"));
    for (int32_t i = 0; i < kRows; ++i) {
      view->AddCell(0, tString(("Wpt " + std::to_string(i)).c_str()), true, 0);
      view->AddCell(1, tString(std::to_string(i % 360).c_str()), true, 0);
      view->AddCell(2, tString("12.3 nm"), true, 0);
    }
    view->SetFocus(true);
    view->BeginEdit(true);
  }
  // Declared first and so destroyed last: the graphics refer to this canvas, and the view refers
  // to the graphics.
  tCanvas screen;
  tRef<tPackageGraphics> graphics;
  tRef<tListView> view;
};

void BM_FullScreenListViewAtTheEnd(benchmark::State& state) {
  tScreenList list;
  // Scrolling is done once outside the loop, so only the drawing is timed.
  list.view->ScrollToRow(kRows - 1, false);
  for (auto _ : state) list.view->Draw(true);
}
BENCHMARK(BM_FullScreenListViewAtTheEnd)->Unit(benchmark::kMillisecond);

void BM_HeldDownToTheRedraw(benchmark::State& state) {
  tScreenList list;
  for (auto _ : state) {
    // No release is sent between presses, which makes the key a held one. When a press returns
    // true, the key is released and the list goes back to row 0, so the run can go on for any
    // number of iterations.
    if (list.view->OnDownKey(true)) {
      list.view->OnDownKey(false);
      list.view->ScrollToRow(0, false);
    }
    list.view->Draw(true);
  }
}
BENCHMARK(BM_HeldDownToTheRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
