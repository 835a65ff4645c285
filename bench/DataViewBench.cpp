// The data item picker's costs on the presented screen canvas: a rebuild of
// the tree over the 26 calculated items and 100 NMEA 2000 sources (aim
// under 2 ms), and ENTER on an item (a data box added, then removed) with
// the window painted and presented (aim under 1 ms).

#include <benchmark/benchmark.h>

#include <vector>

#include "DialogBenchSupport.h"
#include "format/DataLookup.h"
#include "settings/WndDataView.h"
#include "storage/values/DataRowArray.h"
#include "windows/TreeView.h"

namespace {

// The picker over a fixed list: the calculated items, then 100 network
// sources (four devices of 25 items each).
class tBenchDataView : public tWndDataView {
public:
  using tWndDataView::tWndDataView;

protected:
  void CollectSources(tDataRowArray& rows) override {
    for (const tCalculatedItem& item : CalculatedItems) {
      tDeviceDataIdent ident;
      ident.Data.DataType = item.DataType;
      ident.Data.Modifier = item.Modifier;
      ident.Data.Instance = item.Instance;
      rows.Append(ident);
    }
    for (int32_t i = 0; i < 100; ++i) {
      tDeviceDataIdent ident;
      ident.Device = tDeviceIdent(4);
      ident.Device.Name = tDeviceName{0x00200000u + uint32_t(i / 25), 0x80000000u};
      ident.Data.DataType = 36 + i % 25;
      rows.Append(ident);
    }
  }
};

void NoCallback(const tRef<tWindow>&, const tDataBoxOptions&) {}

struct tDataViewBench : tDialogBenchScreen {
  tDataViewBench() : tDialogBenchScreen("/tmp/dataviewbenchXXXXXX", nullptr) {
    tWindowCreationRecord record;
    record.ResourceId = &openerId_;
    record.Width = 800;
    record.Height = 480;
    record.Graphics = Line->Graphics;
    Opener = tRef<tWindow>::New(record);
  }
  tRef<tBenchDataView> Picker() {
    tDataBoxCallbacks callbacks;
    callbacks.Add = {&NoCallback, Opener};
    callbacks.Remove = {&NoCallback, Opener};
    return tRef<tBenchDataView>::New(Opener.Get(), callbacks);
  }

  tRef<tWindow> Opener;

private:
  tInt32Pair openerId_{kGroupDialogs, 22};
};

void Press(tWindow& window, int32_t press) {
  window.HandleCommand(press, 0, 0);
  window.HandleCommand(press + 1, 0, 0);
}

void BM_DataViewRebuild(benchmark::State& state) {
  static tDataViewBench bench;
  tRef<tBenchDataView> picker = bench.Picker();
  picker->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) {
    picker->Rebuild();
    benchmark::DoNotOptimize(picker->Entries.data());
  }
  state.counters["items"] = double(picker->Entries.size());
  if (picker->Entries.size() < 100) state.SkipWithError("the network sources were not listed");
}
BENCHMARK(BM_DataViewRebuild)->Unit(benchmark::kMicrosecond);

// ENTER on an item of group 8, painted and presented: a box is added on one
// iteration and removed on the next, so every pair does the same.
void BM_DataViewEnterToScreen(benchmark::State& state) {
  static tDataViewBench bench;
  tRef<tBenchDataView> picker = bench.Picker();
  bench.OpenPaintPresent(*picker);
  int32_t id = -1;
  for (size_t i = 0; i < picker->Entries.size() && id < 0; ++i)
    if (picker->Entries[i].Ident.Device.DeviceClass == 4) id = int32_t(i);
  if (id < 0) {
    state.SkipWithError("no network item");
    return;
  }
  picker->Tree()->SelectItem(id, false);
  for (auto _ : state) {
    Press(*picker, kCommandEnterPress);
    picker->HandleCommand(kCommandPaintFocused, 0, 0);
    tInterfaceGraphics().Present(bench.Screen);
  }
}
BENCHMARK(BM_DataViewEnterToScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
