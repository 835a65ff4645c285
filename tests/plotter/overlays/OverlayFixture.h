#pragma once
// Shared set-up of the data overlay tests: a fresh store, the shipped
// English phrases, the demo fonts, a clock the test moves, default unit
// options, and helpers that put readings where the boxes look them up and
// read records back. Each case leaves no network source behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "graphics/FontTestSupport.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/Time.h"
#include "kernel/UnitOptions.h"
#include "n2k/Vekt2kHost.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/store/StoreTestSupport.h"
#include "storage/values/DataSourceTable.h"
#include "windows/AngleFormat.h"
#include "windows/WindowFactory.h"

inline uint32_t OverlayClockNow = 0;
inline uint32_t OverlayClock() { return OverlayClockNow; }

class OverlayTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    fonttest::UseDemoFonts();
    OverlayClockNow = 0;
    SetMillisecondSourceForTest(&OverlayClock);
    GetMilliseconds();  // the first reading is the clock's base
    OverlayClockNow = 1000;
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    ResetPhrasesForTest();
    SetLanguage(0);
    SetUnitOptions(GetDefaultUnitOptions(false));
    AngleMode = 0;
    tWindowFactory::Global().ResetForTest();
    SetDataOverlaysShown(true);
    SetDataOverlaysEditing(false);
    SetDataOverlaysReformat(true);
    // The network sources an earlier case added, with their readings.
    GetVekt2kHost().ResetForTest();
  }
  void TearDown() override {
    GetVekt2kHost().ResetForTest();
    SetMillisecondSourceForTest(nullptr);
    ResetPhrasesForTest();
    StoreTest::TearDown();
  }

  static std::string Text(const tString& text) { return text.ToUtf8().Get(); }
  static std::string Phrase(int32_t id) { return GetPhrase(id, 0).Get(); }

  // A box of the item from any source, at a size.
  static tDataBoxOptions Box(int32_t type, int32_t size = 1, uint8_t modifier = 0) {
    tDataBoxOptions box;
    box.SetDefaults(tDeviceDataIdent(type, modifier, true), size, 0, false, false, true);
    return box;
  }
  // A laid-out box of that size in pixels, visible.
  static tDataBoxOptions Sized(int16_t width, int16_t height, uint16_t flags = 0, int32_t style = 0) {
    tDataBoxOptions box;
    box.Width = width;
    box.Height = height;
    box.Flags = uint16_t(kBoxVisible | flags);
    box.Style = style;
    return box;
  }

  // A network device with a NAME of its own that holds the readings.
  static tDeviceIdent NetworkDevice(uint32_t low) {
    tDeviceIdent device(4);
    device.Name.Low = low;
    device.Name.High = 0x12345678;
    return device;
  }
  static void AddNetworkSource(const tDeviceIdent& device, std::initializer_list<tDataValue> readings) {
    tVekt2kHost& node = GetVekt2kHost();
    node.SetStartedForTest(true);
    tDataSourceEntry entry(device);
    for (const tDataValue& reading : readings) entry.Readings.Add(reading);
    tNmea2000HostScope lock;
    node.GetDataSourceTable().UpdateEntry(entry);
  }
  static tDataValue Reading(int32_t type, double value, bool valid = true) {
    tDataIdent ident;
    ident.DataType = type;
    return tDataValue(ident, valid, value);
  }
  template <class F>
  static void WithNavigation(F change) {
    tLockScope lock(EventGenerator().Lock);
    change(EventGenerator().Navigation);
  }
  // The unit's own fix, where the boxes of the fix read it: its ground
  // speed (knots) as the navigation state publishes it, or, lost, that
  // speed kept as its last value.
  static void UnitFix(double knots, bool valid = true) {
    WithNavigation([&](tGPSKV& nav) {
      const tDataValue speed = Reading(30, knots);
      tDataValue* held = nav.PositionSource.Readings.FindStored(speed.Ident);
      if (held == nullptr) {
        nav.PositionSource.Readings.Add(speed);
        held = nav.PositionSource.Readings.FindStored(speed.Ident);
      }
      held->Value = knots;
      held->SetValid(valid);
      nav.Current.Fix.PositionValid = valid ? 1 : 0;
    });
  }

  static std::vector<uint8_t> StoredRecord(int32_t record, int32_t slot) {
    tPackedOptions options;
    int32_t id = record;
    if (tInterfaceDataStorage().ReadObject(id, slot, options) != 0) return {};
    return std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Capacity);
  }
  static void StoreRecord(int32_t record, int32_t slot, const std::vector<uint8_t>& bytes) {
    tPackedOptions options;
    for (uint8_t b : bytes) options.WriteUInt8(b);
    int32_t id = record;
    ASSERT_EQ(tInterfaceDataStorage().WriteObject(id, slot, options), 0);
  }
  static void StoreBoxes(const std::vector<tDataBoxOptions>& boxes, int32_t slot = 0) {
    tDataBoxOptionsArray array;
    for (const tDataBoxOptions& box : boxes) array.Append(box);
    ASSERT_EQ(SaveDataOverlays(slot, array), 0);
  }
  static std::vector<int32_t> Types(const tDataBoxOptionsArray& array) {
    std::vector<int32_t> types;
    for (int32_t i = 0; i < array.Count; ++i) types.push_back(array[i].Ident.Data.DataType);
    return types;
  }
};
