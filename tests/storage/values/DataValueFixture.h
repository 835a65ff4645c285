#pragma once
// Shared set-up of the data-value tests: the shipped English phrases, a
// clock the test moves, default unit options, and clean navigation and
// network state: a fresh event generator and a node that never started.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "TreePaths.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "kernel/Time.h"
#include "n2k/Vekt2kHost.h"
#include "storage/values/DataSourceTable.h"
#include "storage/values/DataValue.h"
#include "windows/AngleFormat.h"

inline uint32_t TestClockNow = 0;
inline uint32_t TestClock() { return TestClockNow; }

class DataValueTest : public ::testing::Test {
protected:
  void SetUp() override {
    tEventGenerator::ResetForTest();
    GetVekt2kHost().ResetForTest();
    TestClockNow = 0;
    SetMillisecondSourceForTest(&TestClock);
    GetMilliseconds();  // the first reading is the clock's base
    TestClockNow = 1000;
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    ResetPhrasesForTest();
    SetLanguage(0);
    tUnitOptions units = GetDefaultUnitOptions(false);  // statute miles, feet, mph, °F
    SetUnitOptions(units);
    AngleMode = 0;
  }
  void TearDown() override {
    SetMillisecondSourceForTest(nullptr);
    ResetPhrasesForTest();
  }

  static std::string Text(const tString& text) { return text.ToUtf8().Get(); }
  static std::string Phrase(int32_t id) { return GetPhrase(id, 0).Get(); }
  static tDataIdent Ident(int32_t type, uint8_t modifier = 0, uint8_t instance = 0, uint8_t flags = 0) {
    tDataIdent ident;
    ident.DataType = type;
    ident.Modifier = modifier;
    ident.Instance = instance;
    ident.Flags = flags;
    return ident;
  }
  static tDataValue Value(int32_t type, double value, bool valid = true, uint8_t modifier = 0,
                          uint8_t instance = 0) {
    return tDataValue(Ident(type, modifier, instance), valid, value);
  }
  // A network device with a NAME of its own.
  static tDeviceIdent NetworkDevice(uint32_t low) {
    tDeviceIdent device(4);
    device.Name.Low = low;
    device.Name.High = 0x12345678;
    return device;
  }
  // Starts the network node with one device holding readings.
  static void AddNetworkSource(const tDeviceIdent& device, std::initializer_list<tDataValue> readings) {
    tVekt2kHost& node = GetVekt2kHost();
    node.SetStartedForTest(true);
    tDataSourceEntry entry(device);
    for (const tDataValue& reading : readings) entry.Readings.Add(reading);
    node.Enter();
    node.GetDataSourceTable().UpdateEntry(entry);
    node.Leave();
  }
  template <class F>
  static void WithNavigation(F change) {
    EventGenerator().Lock.Enter();
    change(EventGenerator().Navigation);
    EventGenerator().Lock.Leave();
  }
  template <class F>
  static void WithCore(F change) {
    tLockScope lock(EventGenerator().Lock);
    change(EventGenerator().CoreRecord);
  }
};
