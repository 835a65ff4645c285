// The point query under the cursor over the dense chart of the cell-loop
// benchmark (one cell of 5000 objects) at the host's 1280 x 768, after the
// kind-1 drawing the chart page makes first: the busy middle of the cell,
// options 0 (the item lists, then points, lines and areas), limit 20.
// Aim: under 10 ms a query.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "OrvaneDenseDraw.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavFeatureInfo.h"
#include "chartlib/NavObjectDetails.h"

namespace {

class tDenseQuery {
public:
  tDenseQuery() {
    x_ = (dense_.Cell.X0 + dense_.Cell.X1) / 2;
    y_ = (dense_.Cell.Y0 + dense_.Cell.Y1) / 2;
    if (dense_.Draw->SetView(dense_.X1, dense_.Y1, dense_.X2, dense_.Y2, Orvane::kNavDrawPoints, 0) <= 0 ||
        !dense_.Draw->Draw(Orvane::kNavDrawPoints, 0, 0))
      std::abort();
  }

  // The features within radius metres of the cell's middle.
  size_t Query(int32_t radius) {
    Orvane::NavFeatureInfoList found;
    dense_.Draw->GetFeatureInfoAt(x_, y_, radius, found, Orvane::NavCodeMask(0));
    return found.size();
  }

private:
  tOrvaneDenseDraw dense_{"orvanequerybench"};
  int32_t x_ = 0, y_ = 0;
};

void BM_DenseFeatureInfoAt(benchmark::State& state) {
  static tDenseQuery query;
  size_t found = 0;
  for (auto _ : state) found = query.Query(int32_t(state.range(0)));
  state.counters["found"] = double(found);
}
BENCHMARK(BM_DenseFeatureInfoAt)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
