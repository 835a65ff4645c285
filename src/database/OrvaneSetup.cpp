// The Orvane chart objects made or dropped for the chart source stored, and
// the card's chart sets opened into them after each trigger.

#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavChartCache.h"
#include "chartlib/NavChartDataSet.h"
#include "chartlib/NavDraw.h"
#include "chartlib/NavException.h"
#include "chartlib/NavSettings.h"
#include "database/Database.h"
#include "database/OrvaneCardKind.h"
#include "database/OrvaneHelpers.h"
#include "database/OrvanePort.h"
#include "events/PackageEventGenerator.h"
#include "gps/PackageGPS.h"
#include "kernel/Serialize.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "plotter/PackagePlotter.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"

namespace {

// Builds the chart library's data set and drawing context for the stored chart source, and later
// fills the data set with the card's chart files. LoadChartOptions takes the Orvane claim,
// replaces the objects, publishes them under DrawingLock, frees the claim and triggers the scan.
// After its delay the scan runs SetupMaps, which takes the claim itself, opens the files the
// source allows and then frees the claim or carries out a close that was put off meanwhile. The
// claim guards use of the objects; the lock guards the pointers, the busy mark and the claim
// value.
constexpr int32_t kLocalOffsetRecord = 22;
constexpr int32_t kOpenFileLimit = 2;
constexpr uint32_t kBackgroundComponents = 127;
constexpr uint32_t kChartComponents = 105;
constexpr int32_t kBackgroundRank = 4;
constexpr int32_t kChartRank = 0;
constexpr int32_t kRedrawEvent = 50;
constexpr int16_t kNv3Source = 8;

bool IsCardSource(int32_t source) { return source >= 4 && source <= 8; }

// The stored UTC offset of a hand-set clock, in minutes, to the library.
void HandOverUtcOffset() {
  uint8_t manual = 0;
  tPackageGPS().GetManualClockFlag(manual);
  if (!manual) return;
  tPackedOptions record;
  int32_t id = kLocalOffsetRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) return;
  int32_t offset = 0;
  record.ReadInt32(offset);
  // The record holds minutes and the library is given the quotient by 60, so a stored 120 arrives
  // as 2.
  GetOrvaneSettings().SetUtcOffset(offset / 60);
}

// The chart source the card allows: a mixed card takes the first mixed
// choice for a plain card source, a normal card the plain one for a mixed
// choice.
int16_t AdjustedSource(int16_t source, bool mixed) {
  // On a mixed card 4 and 8 become 5, while 5 to 7 stay. On a normal card 6 becomes 4, while 8
  // stays. A second pass changes nothing more.
  if (mixed && (source == 4 || source == 8)) return 5;
  if (!mixed && source >= 5 && source <= 7) return 4;
  return source;
}

struct tDemoFile {
  std::string Path;
  int32_t FileId;
  int32_t Device;
};

}  // namespace

// A refused claim waits for OrvaneFree and asks again, so the options are applied late rather than
// lost; shutdown ends the wait with nothing changed.
void tDatabase::LoadChartOptions() {
  while (!RequestOrvaneState(kOrvaneOptions, 0, 1)) {
    if (IsShuttingDown()) return;
    OrvaneFree.WaitAndReset();
  }
  // The old objects go before the source is looked at, so a change to a source outside 4 to 8
  // leaves no chart objects behind.
  DeleteOrvaneObjects();
  tPlotterOptions32 options;
  tPackagePlotter().ReadOptions32(0, options);
  if (!IsCardSource(options.chartOption3)) {
    tLockScope lock(DrawingLock);
    // A claim in any other state is left to its holder.
    if (OrvaneClaim == kOrvaneClosed || OrvaneClaim == kOrvaneFree || OrvaneClaim == kOrvaneOptions)
      OrvaneClaim = kOrvaneClosed;
    return;
  }
  HandOverUtcOffset();
  SetOrvanePalette();
  InstallChartRasterHooks();
  // Made aside and published under the drawing lock: frames and queries
  // look at the two pointers under it before they claim the objects.
  auto set =
      std::make_unique<Orvane::NavChartDataSet>(Orvane::kRasterWidth, Orvane::kRasterHeight, kOpenFileLimit);
  std::unique_ptr<Orvane::NavDraw> draw;
  try {
    draw = std::make_unique<Orvane::NavDraw>(set.get(), 0, 0, 20, 1);
    draw->SetIntOption(3);
    draw->SetDataSetOption(options.chartOption3 == kNv3Source ? 1 : 0);
  } catch (const Orvane::NavException&) {
    // A failed context does not stop the set-up: the data set is still published, with OrvaneDraw
    // null beside it.
    DebugPrint("Orvane: the drawing context could not be set up\n");
    draw.reset();
  }
  {
    tLockScope lock(DrawingLock);
    // Ownership passes to plain pointers here, and the assignment frees nothing, which is why
    // DeleteOrvaneObjects has to come first.
    OrvaneDataSet = set.release();
    OrvaneDraw = draw.release();
  }
  // Freed before the trigger, because SetupMaps requests a claim of its own and gives up when it
  // is refused.
  RequestOrvaneState(kOrvaneFree, 0, 1);
  TriggerOrvaneFileScan();
}

bool tDatabase::SetupMaps() {
  if (!RequestOrvaneState(kOrvaneOutlinesOrSetUp, 0, 1)) return false;
  Orvane::NavChartDataSet* set = nullptr;
  {
    tLockScope lock(DrawingLock);
    set = OrvaneDataSet;
  }
  tInterfaceFlash flash;
  int16_t count = 0;
  if (flash.GetFileCount(&count) != 0) count = 0;
  tPlotterOptions32 options;
  tPackagePlotter plotter;
  plotter.ReadOptions32(0, options);
  const bool mixed = ReportOrvaneCardKind(flash, count);
  const uint32_t start = GetMilliseconds();
  const int16_t source = AdjustedSource(options.chartOption3, mixed);
  // Written back so that the stored choice matches what is opened; the next run then finds nothing
  // to adjust and skips the write.
  if (source != options.chartOption3) {
    options.chartOption3 = source;
    plotter.WriteOptions32(0, options);
  }

  int32_t opened = 0;
  std::vector<tDemoFile> demos;
  Orvane::NavChartCache& cache = Orvane::NavChartCache::Instance();
  auto deferred = [this] {
    tLockScope lock(DrawingLock);
    return DeferredClose != 0;
  };
  // Frames and closes read the busy mark under the drawing lock, whatever
  // the claim: it changes under the lock too.
  auto markBusy = [this, set](uint8_t busy) {
    tLockScope lock(DrawingLock);
    set->Busy = busy;
  };
  if (set) {
    markBusy(1);
    // The put-off close is looked up again before each file, so a close requested during a long
    // scan takes effect after the file in hand.
    for (int32_t position = 0; position < count && !deferred(); ++position) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(position, info) != 0) continue;
      const tOrvaneFileName name = OrvaneFileNameOf(info.Name);
      if (!name.IsChart()) continue;
      const std::string path = info.Name.ToUtf8().Get();
      // Demo charts are set aside, since whether they are wanted is known only after the card's
      // other charts have been tried.
      if (name.Demo) {
        demos.push_back({path, int32_t(info.FileId), info.DeviceIndex});
        continue;
      }
      if (info.Busy || info.FileKind != kFileKindOrvaneChart) continue;
      if (!OrvaneSourceOpens(source, name.Base(), name.Background)) continue;
      const int32_t chart = name.Background
                                ? cache.AddChart(*set, path, int32_t(info.FileId), info.DeviceIndex,
                                                 kBackgroundComponents, kBackgroundRank)
                                : cache.AddChart(*set, path, int32_t(info.FileId), info.DeviceIndex,
                                                 kChartComponents, kChartRank);
      if (chart == -1) continue;
      if (name.Background) OrvaneBackgroundChart.store(1);
      ++opened;
    }
  }
  DebugPrint("Setup Maps time=%ldms %i\n", long(GetMilliseconds() - start), int(opened));
  // One opened chart with the background flag set is treated like an empty card, so the demo
  // charts join it. Two opened charts keep them out.
  if (set && (opened == 0 || (opened == 1 && OrvaneBackgroundChart.load()))) {
    for (const tDemoFile& demo : demos)
      if (cache.AddChart(*set, demo.Path, demo.FileId, demo.Device, kChartComponents, kChartRank) != -1) {
        ++opened;
        OrvaneDemoChartFlag.store(1);
      }
  }
  if (set) markBusy(0);

  bool withEvent = false;
  {
    tLockScope lock(DrawingLock);
    const int32_t state = OrvaneClaim;
    // Decided under the lock in one step with the claim change, so a close cannot slip in between.
    // A closed claim stays closed, a put-off close is carried out now, and otherwise the claim is
    // freed and the waiters on OrvaneFree are woken.
    if (state == kOrvaneClosed) {
      withEvent = false;
    } else if ((state == kOrvaneOutlinesOrSetUp || state == kOrvaneMapDrawing) && DeferredClose) {
      ApplyOrvaneClaim(kOrvaneFree);  // closes the objects
      withEvent = false;
    } else {
      OrvaneClaim = kOrvaneFree;
      OrvaneFree.Set();
      withEvent = true;
    }
  }
  // An ordinary run that opened nothing posts no redraw. A closed or closing run does post one,
  // yet still returns false.
  if (withEvent && opened == 0) return false;
  if (opened > 0 || !withEvent) tPackageEventGenerator().PostRedrawEvent(kRedrawEvent);
  return withEvent;
}
