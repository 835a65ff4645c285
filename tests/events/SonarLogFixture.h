#pragma once
// The event generator on a fresh store with a card folder in a temporary
// tree (its drive mapped, fresh flash devices mounted on it) and clocks the
// test sets, for the sonar log and the sonar data tests.

#include <cstring>
#include <string>
#include <vector>

#include "EventGeneratorFixture.h"
#include "events/SonarLogger.h"
#include "kernel/Time.h"
#include "sonar/SonarMessages.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/flash/PackageFlash.h"

inline uint32_t& TestMilliseconds() {
  static uint32_t now = 1000;
  return now;
}
// The unit's date and time; 0 means not known.
inline uint32_t& TestDateTime() {
  static uint32_t seconds = 0;
  return seconds;
}

class SonarLogTest : public EventGeneratorTest {
protected:
  void SetUp() override {
    EventGeneratorTest::SetUp();
    card_ = folder_.Root + "/card/";
    tFlashTestFolder::SetDeviceSlots(folder_.Folder("demo"), folder_.Folder("maps"), folder_.Folder("orvane"),
                                     card_);
    folder_.Folder("card");
    MapCardDrive();
    // Devices of this case's folders, listing only their files.
    GetFlashStore().ResetForTest();
    GetFlashStore().Start();
    TestMilliseconds() = 1000;
    TestDateTime() = 0;
    tSonarLogger::SetClock({[] { return TestMilliseconds(); },
                            [](uint32_t& seconds) {
                              seconds = TestDateTime();
                              return seconds != 0;
                            }});
  }
  void TearDown() override {
    tSonarLogger::SetClock({});
    EventGeneratorTest::TearDown();
    GetFlashStore().ResetForTest();
  }

  static tSonarLogger& Logger() { return EventGenerator().SonarData.Logger; }

  static tSonarLogSettings On(const char* name) {
    tSonarLogSettings settings;
    settings.LoggingOn = true;
    settings.FileName = tString(name);
    return settings;
  }

  // A column of cells whose bytes count up from seed.
  static tRangeCellColumn Column(int32_t cells, int32_t channel, float lower = 100.0f, uint8_t seed = 7) {
    tRangeCellColumn column;
    column.UpperLimit = 0.0f;
    column.LowerLimit = lower;
    column.CellCount = int16_t(cells);
    column.Cells.Resize(cells);
    for (int32_t i = 0; i < cells; ++i) column.Cells.Data[i] = uint8_t(seed + i);
    column.Slot = channel;
    column.Channel = channel;
    return column;
  }

  std::string Card(const std::string& name) const { return tFlashTestFolder::ReadFile(card_ + name); }

  // What the card's file list says of a file name, entry by entry.
  static std::vector<tFlashFileInfo> Listed(const std::string& name) {
    std::vector<tFlashFileInfo> found;
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    const std::string tail = "/" + name;
    for (int16_t i = 0; i < count; ++i) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(i, info) != 0 || info.DeviceIndex != kCardDevice) continue;
      const std::string listed(info.Name.ToUtf8().Get());
      if (listed.size() >= tail.size() && listed.compare(listed.size() - tail.size(), tail.size(), tail) == 0)
        found.push_back(info);
    }
    return found;
  }
  static std::vector<int32_t> ListedSizes(const std::string& name) {
    std::vector<int32_t> sizes;
    for (const tFlashFileInfo& info : Listed(name)) sizes.push_back(info.Size);
    return sizes;
  }

  static constexpr int16_t kCardDevice = 3;

  tFlashTestFolder folder_;
  std::string card_;
};
