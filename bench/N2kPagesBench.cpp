// The NMEA 2000 pages at their largest: the device list page with 253 rows
// redrawn at 800 x 480 (and its rows rebuilt from the node's list), a
// device's 30 values rebuilt into the data rows, and ENTER's details page
// built, filled and drawn. The node is the program's, on the in-process
// bus, with its devices entered straight into its list and data sources.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "PageBenchSupport.h"
#include "device/ModelTable.h"
#include "kernel/Time.h"
#include "n2k/Vekt2k.h"
#include "n2k/Vekt2kHost.h"
#include "n2k/Vekt2kSignals.h"
#include "n2k/pages/WndDeviceConfigGPS.h"
#include "n2k/pages/WndNMEA2000DeviceData.h"
#include "n2k/pages/WndNMEA2000DeviceDetails.h"
#include "n2k/pages/WndNMEA2000Management.h"
#include "n2k/stack/InProcessBus.h"
#include "n2k/stack/N2kStack.h"
#include "storage/values/DataValue.h"
#include "windows/ListView.h"

namespace {

uint32_t Now = 100000;
uint32_t Clock() { return Now; }

tVekt2kName DeviceName(uint32_t n) { return {n | 140u << 21, 0xC0A09600}; }

// Data types of the values a busy device supplies (a mix of positions,
// angles, speeds, temperatures, times and plain numbers).
constexpr int32_t kValueTypes[30] = {2,  3,  5,  9,  13, 14, 23, 30, 31, 33, 35,  36,  49,  52,  54,
                                     58, 59, 72, 76, 77, 78, 79, 81, 83, 99, 126, 140, 141, 151, 154};

struct tPagesBench {
  tPagesBench() : screen("/tmp/n2kpagesbenchXXXXXX") {
    SetProductName("/opt/units/Quillonex7");
    SetMillisecondSourceForTest(&Clock);
    tInProcessBus::Get().Reset();
    peer = tInProcessBus::Get().OpenNode();
    tInProcessBus::Attach(tN2kStack::Process());
    GetVekt2kHost().Start();
    node = GetNmea2000Node();
    for (int i = 0; i < 252; ++i) {
      CanFrame frame;
      frame.Identifier =
          N2kMakeIdentifier(6, N2kPgnTo(kPgnAddressClaim, 255), static_cast<uint8_t>(1 + i % 251));
      frame.Length = 8;
      N2kNameBytes(DeviceName(static_cast<uint32_t>(i + 1)).Value(), frame.Data);
      tInProcessBus::Get().Send(peer, frame);
      for (int s = 0; s < 7; ++s) {
        Now += 5;
        node->Step();
      }
    }
    tNmea2000HostScope host;
    auto& list = const_cast<tVekt2kDeviceList&>(node->DeviceList());
    for (int i = 0; i < 252; ++i) {
      N2kProductInfo product;
      std::snprintf(product.ModelId, sizeof product.ModelId, "Sensor %03d of the bench", (i * 37) % 252);
      std::snprintf(product.SerialCode, sizeof product.SerialCode, "%06d", i);
      // Device 2 is a GPS receiver with a compass part: the largest page.
      if (i == 1) product.ProductCode = 12060;
      list.SetProductInfo(DeviceName(static_cast<uint32_t>(i + 1)), product);
    }
    // Device 1 supplies thirty values.
    tDeviceIdent device(kVekt2kDeviceClass);
    device.DeviceType = kVekt2kDeviceType;
    device.Name = tDeviceName{DeviceName(1).Low, DeviceName(1).High};
    int32_t index = 0;
    if (node->DataSources().FindIndex(device, index) == tDataSourceTable::kFound)
      for (int32_t type : kValueTypes) {
        tDataIdent ident;
        ident.DataType = type;
        node->DataSources().At(index).Readings.Update(tDataValue(ident, true, 0.25 * type));
      }
    parent = tRef<tWindow>::New(screen.Record(tInt32Pair{0, 1}));
  }
  tBenchPageScreen screen;
  CanHandle peer = -1;
  tVekt2k* node = nullptr;
  tRef<tWindow> parent;
};

tPagesBench& Bench() {
  static tPagesBench bench;
  return bench;
}

void BM_N2kDeviceListRedraw253(benchmark::State& state) {
  tPagesBench& bench = Bench();
  tRef<tWndNMEA2000Management> page = tRef<tWndNMEA2000Management>::New(bench.parent.Get());
  page->HandleCommand(kCommandOpen, 0, 0);
  page->PaintFlags[0] = 1;
  for (auto _ : state) page->Draw();
  state.counters["rows"] = page->DeviceList()->GetRowCount();
}
BENCHMARK(BM_N2kDeviceListRedraw253)->Unit(benchmark::kMillisecond);

void BM_N2kDeviceListRebuild253(benchmark::State& state) {
  tPagesBench& bench = Bench();
  tRef<tWndNMEA2000Management> page = tRef<tWndNMEA2000Management>::New(bench.parent.Get());
  page->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) page->OnEvent(kDeviceProductInfoEvent);
  state.counters["rows"] = page->RowCount();
}
BENCHMARK(BM_N2kDeviceListRebuild253)->Unit(benchmark::kMillisecond);

void BM_N2kDeviceDataRebuild30(benchmark::State& state) {
  tPagesBench& bench = Bench();
  tRef<tWndNMEA2000DeviceData> page = tRef<tWndNMEA2000DeviceData>::New(
      bench.parent.Get(), DeviceName(1), 134, 80, 533, 320, tRef<tListView>(), false, false);
  page->HandleCommand(kCommandOpen, 0, 0);
  for (auto _ : state) page->RebuildRows();
  state.counters["values"] = double(page->Rows().size());
}
BENCHMARK(BM_N2kDeviceDataRebuild30)->Unit(benchmark::kMicrosecond);

void BM_N2kEnterToDetails(benchmark::State& state) {
  tPagesBench& bench = Bench();
  for (auto _ : state) {
    tRef<tWndNMEA2000DeviceDetails> details =
        tRef<tWndNMEA2000DeviceDetails>::New(bench.parent.Get(), DeviceName(1));
    details->HandleCommand(kCommandOpen, 0, 0);
    details->PaintFlags[0] = 1;
    details->Draw();
    details->Deactivate();
  }
}
BENCHMARK(BM_N2kEnterToDetails)->Unit(benchmark::kMillisecond);

// Configure on the details page of the GPS receiver to its page drawn.
void BM_N2kConfigureToPage(benchmark::State& state) {
  tPagesBench& bench = Bench();
  tRef<tWndNMEA2000DeviceDetails> details =
      tRef<tWndNMEA2000DeviceDetails>::New(bench.parent.Get(), DeviceName(2));
  details->HandleCommand(kCommandOpen, 0, 0);
  int32_t controls = 0;
  for (auto _ : state) {
    tRef<tWindow> page = details->OpenConfiguration();
    page->HandleCommand(kCommandOpen, 0, 0);
    page->PaintFlags[0] = 1;
    page->Draw();
    controls = page->ControlCount;
    page->Deactivate();
  }
  state.counters["controls"] = controls;
}
BENCHMARK(BM_N2kConfigureToPage)->Unit(benchmark::kMillisecond);

// A parameter answer from the node's task to the page drawn with it.
void BM_N2kSignalToPageRedrawn(benchmark::State& state) {
  tPagesBench& bench = Bench();
  tRef<tWndDeviceConfigGPSMFD> page =
      tRef<tWndDeviceConfigGPSMFD>::New(bench.parent.Get(), DeviceName(2), uint16_t(12060));
  page->HandleCommand(kCommandOpen, 0, 0);
  const tDeviceName sender{DeviceName(2).Low, DeviceName(2).High};
  int16_t value = 0;
  for (auto _ : state) {
    value = int16_t(value + 1);
    GetNmea2000Signals()->Emit(5, &sender, &value, sizeof value);
    page->PaintFlags[0] = 1;
    page->Draw();
  }
  state.counters["angle"] = page->AngleValue;
}
BENCHMARK(BM_N2kSignalToPageRedrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
