// NavDraw over the dense chart of the cell-loop benchmark (one cell of 5000
// objects) at the host's 1280 x 768: the three requests of one frame (kinds
// 3, 4 and 1, each after its SetView, as the chart page asks), and kind 1
// alone (five masked sweeps, outlines and the item lists). Every layer on.
// Aims: under 15 ms for the frame, under 8 ms for kind 1; the cell loop
// itself (OrvaneCellsBench) aims at 4 ms at 800 x 480.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "OrvaneDenseDraw.h"
#include "chartlib/NavDraw.h"

namespace {

class tDenseView {
public:
  static tDenseView& Get() {
    static tDenseView view;
    return view;
  }

  // One request of a frame: false when nothing was drawn.
  bool Request(int32_t kind) {
    Orvane::NavDraw& draw = *dense_.Draw;
    if (draw.SetView(dense_.X1, dense_.Y1, dense_.X2, dense_.Y2, kind, 0) <= 0) return false;
    draw.SetViewCentre(rotation_, (dense_.X1 + dense_.X2) / 2, (dense_.Y1 + dense_.Y2) / 2);
    return draw.Draw(kind, 0, kind == Orvane::kNavDrawSea ? 1 : 0);
  }
  void Turn(int32_t degrees) { rotation_ = degrees; }

private:
  tDenseView() { dense_.Draw->SetIntOption(3); }

  tOrvaneDenseDraw dense_{"orvanedrawbench"};
  int32_t rotation_ = 0;
};

void BM_DenseFrame(benchmark::State& state) {
  tDenseView& view = tDenseView::Get();
  view.Turn(int32_t(state.range(0)));
  for (auto _ : state)
    for (int32_t kind : {3, 4, 1})
      if (!view.Request(kind)) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DenseFrame)->Arg(0)->Arg(37)->Unit(benchmark::kMillisecond);

void BM_DensePoints(benchmark::State& state) {
  tDenseView& view = tDenseView::Get();
  view.Turn(int32_t(state.range(0)));
  for (auto _ : state)
    if (!view.Request(1)) state.SkipWithError("drawing failed");
}
BENCHMARK(BM_DensePoints)->Arg(0)->Arg(37)->Unit(benchmark::kMillisecond);

}  // namespace
