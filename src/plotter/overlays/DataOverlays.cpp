// The views' boxes in record 84, the unit's default boxes, the drawing
// context, the flags every view shares, the array the chart data options
// window edits, and the rebinding of the boxes to their sources.

#include "plotter/overlays/DataOverlays.h"

#include <atomic>

#include "device/ModelTable.h"
#include "format/DataCatalogue.h"
#include "format/DataFormat.h"
#include "format/DataLookup.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/Serialize.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "windows/PackageWindowFactory.h"

namespace {

// The default boxes: the depth (with the water temperature unless the
// sonar's setup is the last one) on a unit with a sonar, the speed on one
// with a chart.
constexpr int32_t kDepthType = 33;
constexpr int32_t kWaterTemperatureType = 31;
constexpr int32_t kSpeedType = 30;
constexpr int32_t kSetupWithoutTemperature = 8;
// Items of data groups 0..4 leave the boxes while record 26's second flag
// (the unit starts on the sonar) is set.
constexpr int32_t kLastNavigationGroup = 4;
// RefreshDataOverlaySources lets this much time pass between two passes over the boxes, except on
// the pass where DrawCount is 1.
constexpr uint32_t kSourceRefreshMs = 5000;

std::atomic<uint8_t> ShownFlag{1};
std::atomic<uint8_t> ReformatFlag{1};
std::atomic<uint8_t> EditingFlag{0};

struct tEditedArray {
  tCriticalSection Lock{4705, "ComponentServer"};
  tRef<tDataBoxOptionsArray> Array;
};
// The object is built on first use and never destroyed, so its lock still exists for a task that
// calls in while the process is ending.
tEditedArray& Edited() {
  static tEditedArray* edited = new tEditedArray;  // lives to the end of the process
  return *edited;
}

tDataBoxOptions DefaultBox(int32_t dataType, int32_t size) {
  tDataBoxOptions box;
  box.SetDefaults(tDeviceDataIdent(dataType, 0, true), size, 0, false, false, true);
  return box;
}

}  // namespace

void SetDataOverlaysShown(bool shown) { ShownFlag.store(shown ? 1 : 0); }
bool DataOverlaysShown() { return ShownFlag.load() != 0; }
bool DataOverlaysReformat() { return ReformatFlag.load() != 0; }
void SetDataOverlaysReformat(bool on) { ReformatFlag.store(on ? 1 : 0); }
void SetDataOverlaysEditing(bool editing) { EditingFlag.store(editing ? 1 : 0); }
bool DataOverlaysEditing() { return EditingFlag.load() != 0; }

int32_t GetDataOverlaySetIndex() { return 0; }

tDataOverlay::tDataOverlay() {
  ResetPositionFormatContext(Position);
  Position.GridIndex = 0;
}

tDataOverlay::~tDataOverlay() = default;

void AppendDefaultDataBoxes(tDataBoxOptionsArray& array) {
  if (ProductHasSonar() != 0) {
    array.Append(DefaultBox(kDepthType, 3));
    int32_t setup = 0;
    // The setup starts at 0, so if the read leaves it untouched the temperature box is still
    // added.
    tPackageSonar().ReadSetting108(setup);
    if (setup != kSetupWithoutTemperature) array.Append(DefaultBox(kWaterTemperatureType, 1));
  }
  if (ProductHasChart() != 0) array.Append(DefaultBox(kSpeedType, 1));
}

void LoadDataOverlays(tDataBoxOptionsArray& array, int32_t setIndex) {
  array.Reset();
  tInterfaceDataStorage storage;
  tPackedOptions record;
  int32_t id = kDataOverlaysRecord;
  const eDataBoxRead read = storage.ReadObject(id, setIndex, record) == 0
                                ? ReadDataBoxOptionsArray(record, array)
                                : kDataBoxesNoCount;
  // A record that could not be read and one that yields no count both end here with the default
  // boxes. A short or capped record keeps the boxes that were read and is only reported.
  if (read == kDataBoxesNoCount) AppendDefaultDataBoxes(array);
  if (read == kDataBoxesShort || read == kDataBoxesCapped)
    DebugPrint("DataOverlays: record 84/%d holds %d whole boxes of its count\n", int(setIndex),
               int(array.Count));

  tWindowFactorySettings factory;
  tPackageWindowFactory::LoadSettings(factory);
  if (factory.SonarFirst != 0) {
    // The last box fills the gap of a removed one, so the index stays put and the moved box is
    // tested too. Groups 2, 7, 1 become 1, 7, then 7 alone. The order of the boxes is not kept,
    // and a negative group stays.
    for (int32_t i = 0; i < array.Count;) {
      const int32_t group = GetDataGroup(array[i].Ident);
      if (group >= 0 && group <= kLastNavigationGroup) {
        array[i] = array[array.Count - 1];
        --array.Count;
      } else {
        ++i;
      }
    }
  }
  // RefreshDataOverlaySources later saves to the slot kept here, so it must be the one the boxes
  // were loaded for.
  array.SetIndex = setIndex;
  array.RefreshTime = GetMilliseconds();
  SetDataOverlaysReformat(true);
}

int32_t SaveDataOverlays(int32_t setIndex, const tDataBoxOptionsArray& array) {
  tPackedOptions record;
  WriteDataBoxOptionsArray(record, array);
  int32_t id = kDataOverlaysRecord;
  return tInterfaceDataStorage().WriteObject(id, setIndex, record);
}

void SetDataOverlayContext(tDataOverlay& context, int32_t phraseSelector,
                           const tRef<tPackageGraphics>& graphics) {
  context.Graphics = graphics;
  context.PhraseSelector = phraseSelector;
  context.PhraseSelectorCopy = phraseSelector;
  LoadUnitOptions(context.Units);
  LoadDateTimeOptions(context.TimeStyle, context.DateOrder);
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  // The units must be loaded before this, because the position format is derived from them as well
  // as from its own settings.
  context.Position = PositionFormatFrom(settings, context.Units, phraseSelector);
}

void RefreshDataOverlaySources(tDataBoxOptionsArray& array) {
  const uint32_t now = GetMilliseconds();
  // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
  // 0x00000100 it gives 512.
  if (now - array.RefreshTime <= kSourceRefreshMs && array.DrawCount != 1) return;
  array.RefreshTime = now;
  tDeviceIdent gps;
  tPackageGPS().GetSourceSettings(gps);
  for (int32_t i = 0; i < array.Count; ++i) {
    tDataBoxOptions& box = array[i];
    const bool valid = GetDataValue(box.Ident, false).IsValid();
    box.Flags = valid ? uint16_t(box.Flags | kBoxValueValid) : uint16_t(box.Flags & ~kBoxValueValid);
    // A water temperature box that has lost its value is opened to any source, which lets the
    // search below find another one. The flag is not cleared again here and is saved with the box.
    if (!valid && box.Ident.Data.DataType == kWaterTemperatureType && box.Ident.Data.Modifier == 0)
      box.Ident.Data.Flags |= kDataAnySource;
    bool rebound = false;
    if (box.Ident.Device.DeviceType == 0 && box.Ident.Device.Name != gps.Name) {
      box.Ident.Device = gps;
      rebound = true;
    }
    // A box just rebound to the GPS is left out, since its validity was worked out for the old
    // device. The next refresh judges the new one.
    if (!valid && !rebound && (box.Ident.Data.Flags & kDataAnySource) != 0) {
      tDeviceDataIdent found;
      if (FindDataSource(box.Ident.Data, found)) box.Ident.Device = found.Device;
    }
  }
  SaveDataOverlays(array.SetIndex, array);
}

void PublishEditedDataOverlays(const tRef<tDataBoxOptionsArray>& array) {
  // The replaced handle outlives the inner scope, so if it holds the last reference the array is
  // destroyed after the lock is released.
  tRef<tDataBoxOptionsArray> old;
  {
    tLockScope lock(Edited().Lock);
    old = std::move(Edited().Array);
    Edited().Array = array;
  }
}

void WithdrawEditedDataOverlays(const tDataBoxOptionsArray* array) {
  tRef<tDataBoxOptionsArray> old;
  {
    tLockScope lock(Edited().Lock);
    // A view that closes after another has published must not take away the newer array, hence the
    // comparison under the lock.
    if (Edited().Array.Get() != array) return;
    old = std::move(Edited().Array);
  }
}

tRef<tDataBoxOptionsArray> GetEditedDataOverlays() {
  // The returned handle is copied before the lock is released, so the caller's reference counts
  // even if the array is withdrawn right after.
  tLockScope lock(Edited().Lock);
  return Edited().Array;
}
