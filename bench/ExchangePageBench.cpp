// A full store exported to the card: through the export page (the request
// posted to the running data search task, the file written on the card
// device, the answer taken by the reply cache and shown by the page), and
// by the user-data file service alone on the same card. The difference is
// what the page and the task add to the service.
//
// Full: 3000 waypoints, 100 routes of 100 legs, and 100 trails of which
// one holds its limit of 10000 points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "PageBenchSupport.h"
#include "StoreBenchSupport.h"
#include "WindowBenchScreen.h"
#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "kernel/ComponentServer.h"
#include "kernel/CriticalSection.h"
#include "kernel/Mailbox.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/StartupFlags.h"
#include "kernel/Task.h"
#include "search/DataSearchMessages.h"
#include "search/DataSearchTask.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PackageFlash.h"
#include "userdata/UserDataFiles.h"
#include "userdata/UserDataFormat.h"
#include "userdata/pages/WndExchangeUserData.h"

namespace {

void SetFolderSlot(int slot, const std::string& value) {
  std::snprintf(GlobalPathsConfig.Slots[slot], kPathsSlotSize, "%s", value.c_str());
}

void FillFullStore() {
  for (int32_t n = 0; n < kMaxWaypointSlots; ++n) {
    tWaypointRecord record;
    char name[16];
    std::snprintf(name, sizeof name, "WPT%04d", n);
    record.Name = tString(name);
    record.Comment = tString("Anchorage~sand");
    record.Position = {n * 1000, -n * 700};
    record.Symbol = 10000;
    int16_t slot = 0;
    if (DataStorage.AddWaypoint(record, slot) != 0) std::abort();
  }
  for (int32_t r = 0; r < kMaxRouteSlots; ++r) {
    int16_t slot = 0;
    if (DataStorage.AddRoute(0, slot) != 0) std::abort();
    char name[16];
    std::snprintf(name, sizeof name, "Route %d", r + 1);
    DataStorage.SetRouteName(slot, tString(name));
    for (int32_t leg = 0; leg < kMaxRouteLegs; ++leg)
      DataStorage.InsertRouteLeg(slot, leg, static_cast<int16_t>((r * 31 + leg) % kMaxWaypointSlots));
  }
  for (int32_t t = 0; t < kMaxTrailSlots; ++t) {
    int16_t trail = 0;
    if (DataStorage.AddTrail(trail) != 0) std::abort();
    const int32_t count = t == 0 ? kMaxTrailPoints : 100;
    tTrailPoints points;
    points.SetCount(count);
    for (int32_t i = 0; i < count; ++i) {
      points.PointAt(i) = {i * 13 + t, i * 7 - 50000};
      points.SetConnected(i, i % 1000 != 0);
    }
    if (DataStorage.AddTrailPoints(trail, points) != 0) std::abort();
  }
  if (DataStorage.SaveAll() != 0) std::abort();
}

struct tExchangeBench : tBenchWindowScreen {
  tExchangeBench() {
    SetProductName("Quillonex7");
    const std::string source = BenchSourceFolder();
    SetFolderSlot(3, source + "/data/demo/fonts/");
    SetFolderSlot(7, source + "/data/demo/translations/");
    SetLanguage(0);
    const std::string store = MakeBenchStorePath("/tmp/exchangebenchXXXXXX");
    Root = store.substr(0, store.rfind('/'));
    for (const char* folder : {"demo", "maps", "orvane", "card"})
      std::filesystem::create_directories(Root + "/" + folder);
    SetFolderSlot(4, Root + "/maps/");
    SetFolderSlot(5, Root + "/orvane/");
    SetFolderSlot(6, Root + "/demo/");
    SetFolderSlot(8, Root + "/card/");
    FreshBenchStore(store);
    FillFullStore();

    GetFlashStore().Start();
    GetFlashStore().PingDevices();
    tInterfaceFlash flash;
    int16_t devices = 0;
    flash.GetDeviceCount(&devices);
    for (int16_t i = 0; i < devices && Card < 0; ++i) {
      tFlashDeviceInfo info;
      if (flash.GetDeviceInfoRecord(i, info) == 0 && IsCardDeviceKind(0, info.DeviceKind) && info.Ready)
        Card = i;
    }
    if (Card < 0) std::abort();

    // The data search task, as the unit runs it; its answers come to the
    // bench's mailbox and are handed to the reply cache.
    ThreadsStarted = 1;
    AllTasksCreatedEvent.Set();
    const tMailAddress before = ComponentServer.PeekPrimaryAddress(kDataSearchPackage);
    static char stack[1];
    new tTask(6, &DataSearchTask, stack, 45000, "DataSearch");  // lives as long as the process
    while (ComponentServer.PeekPrimaryAddress(kDataSearchPackage) == before) std::this_thread::yield();
    Replies = tMailboxRef::New();
    EventGenerator().ReplyCache.SetReplyAddress(Replies->Address());

    MakeScreen();
  }
  ~tExchangeBench() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }
  // Takes the data search's answers until the save is done; false when it
  // failed.
  bool AwaitSave(tWindow& page) {
    for (;;) {
      if (Replies->Wait() != 0) return false;
      tMessageRef reply;
      Replies->Receive(&reply);
      if (!reply) return false;
      ++Messages;
      const int16_t number = reply->number;
      EventGenerator().ReplyCache.OnReply(number, reply);
      if (number == kMsgDRSaveUserDataDone) {
        tWindow::NotifyEvent(&page, 45);
        tLockScope lock(EventGenerator().Lock);
        return EventGenerator().ReplyCache.SaveResult == 0;
      }
    }
  }

  std::string Root;
  int16_t Card = -1;
  int64_t Messages = 0;  // answers taken, progress notes included
  tMailboxRef Replies;
};

tExchangeBench& ExchangeBench() {
  static tExchangeBench bench;
  return bench;
}

int64_t FileBytes(const char* name) {
  std::error_code error;
  const auto size = std::filesystem::file_size(ExchangeBench().Root + "/card/" + name, error);
  return error ? 0 : int64_t(size);
}

// The page opened in export mode, its save button pressed (a second export
// is asked about and answered with "overwrite"), the task's answer shown.
void BM_ExportFullStoreThroughThePage(benchmark::State& state) {
  tExchangeBench& bench = ExchangeBench();
  bench.Messages = 0;
  for (auto _ : state) {
    auto page = tRef<tWndExchangeUserData>::New(bench.Line.Get(), false);
    page->HandleCommand(kCommandOpen, 0, 0);
    page->OnOptionsChanged();
    page->OnControlSelected(tWndExchangeUserData::kStart);
    if (page->Pending == tWndExchangeUserData::kOverwriteAsked) page->OnDialogResult(1);
    if (!page->Busy || !bench.AwaitSave(*page)) {
      state.SkipWithError("the export failed");
      break;
    }
    if (page->LastChild) page->LastChild->Deactivate();
    page->LastChild = nullptr;
    page->Deactivate();
  }
  state.counters["bytes"] = double(FileBytes("Data.usr"));
  state.counters["answers"] = double(bench.Messages) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_ExportFullStoreThroughThePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same store written to the same card by the file service on the
// caller's thread: no page, no task, no answer.
void BM_ExportFullStoreServiceAlone(benchmark::State& state) {
  tExchangeBench& bench = ExchangeBench();
  const tString name("Alone.usr");
  for (auto _ : state) {
    if (SaveUserDataFile(kAllSections, bench.Card, name, 0, 3, kNoMailAddress) != kUserDataDone) {
      state.SkipWithError("the save failed");
      break;
    }
  }
  state.counters["bytes"] = double(FileBytes("Alone.usr"));
}
BENCHMARK(BM_ExportFullStoreServiceAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
