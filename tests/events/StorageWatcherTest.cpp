// The card watcher: card in and out, copy progress, the files-changed
// notice and the sonar configuration file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "SonarLogFixture.h"
#include "alarms/AlarmList.h"
#include "events/StorageWatcher.h"
#include "kernel/Trace.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FileKinds.h"

namespace {

// Counts the lines that contain the text, not its occurrences, so a common prefix such as "Config
// file lines" counts each line that starts with it.
int CountWatcherTrace(const std::string& text) {
  int n = 0;
  for (const auto& line : TraceRing.lines) n += std::strstr(line, text.c_str()) != nullptr;
  return n;
}

// The list is a function-local static so that the hook's lambda, which captures nothing, can reach
// it. It lives as long as the process and keeps its entries from one test to the next.
std::vector<std::pair<int32_t, int32_t>>& Opened() {
  static std::vector<std::pair<int32_t, int32_t>> windows;
  return windows;
}

class StorageWatcherTest : public SonarLogTest {
protected:
  void SetUp() override {
    SonarLogTest::SetUp();
    tAlarmList::Enable(true);
    // Cleared last of the trace users, so the counts in a test begin without the lines written by
    // the base set-up.
    ClearTraceLines();
    tStorageWatcher::SetOpenWindowHook([](int32_t group, int32_t id) { Opened().push_back({group, id}); });
  }
  void TearDown() override {
    // The hook is set through a static function and would outlast the fixture, so it comes off
    // before the base class tears down.
    tStorageWatcher::SetOpenWindowHook(nullptr);
    SonarLogTest::TearDown();
  }
  static tStorageWatcher& Watcher() { return EventGenerator().StorageWatcher; }
};

TEST_F(StorageWatcherTest, ConfigurationLines) {
  struct tCase {
    const char* what;
    std::string text;
    const char* version;
    int32_t conventional, plumbeam;
  };
  const std::string padding(120, '#');
  // Each row starts from a fresh tSonarConfig, so "0.0", 60 and 60 are the defaults of whatever
  // the text leaves unset. The padding and its newline take 121 bytes, which leaves 6 of the 127
  // for "plumbe", a line without '='. In the last row 116 + 1 + 9 bytes reach the '=', so byte 127
  // is the first 7 and the second is cut off.
  const tCase cases[] = {
      {"LF", "sp0version=1.2\nconventional=45\nplumbeam=70\n", "1.2", 45, 70},
      {"CR LF", "sp0version=1.2\r\nconventional=45\r\n\r\nplumbeam=70\r\n", "1.2", 45, 70},
      {"a key twice: the later wins", "conventional=45\nconventional=12\n", "0.0", 12, 60},
      {"no '=' and empty sides are skipped", "conventional\n=5\nplumbeam=\nother=3\n", "0.0", 60, 60},
      {"only the first 127 bytes", padding + "\nplumbeam=7\n", "0.0", 60, 60},
      {"a line cut at 127 bytes", std::string(116, '#') + "\nplumbeam=77", "0.0", 60, 7},
  };
  for (const tCase& c : cases) {
    tSonarConfig config;
    ParseSonarConfig(c.text.data(), int32_t(c.text.size()), config);
    EXPECT_EQ(config.Version, tString(c.version)) << c.what;
    EXPECT_EQ(config.Conventional, c.conventional) << c.what;
    EXPECT_EQ(config.Plumbeam, c.plumbeam) << c.what;
  }
  ClearTraceLines();
  tSonarConfig config;
  const std::string text = "conventional=45\nx=\n";
  ParseSonarConfig(text.data(), int32_t(text.size()), config);
  EXPECT_EQ(CountWatcherTrace("Config file lines [conventional] = [45]"), 1);
  // The shorter text would also match a line traced for "x=", so a count of 1 shows that a skipped
  // line leaves no trace.
  EXPECT_EQ(CountWatcherTrace("Config file lines"), 1);
}

TEST_F(StorageWatcherTest, TheConfigurationFileIsReadOnceFound) {
  EXPECT_EQ(GetFileKindOfEntry("sonar.scf"), 48);
  Watcher().OnFilesChanged();
  EXPECT_FALSE(Watcher().ConfigurationRead) << "no file yet: the next notice tries again";

  // The card comes out and back with the file on it.
  std::filesystem::remove_all(card_);
  // Pinged while the folder is gone, so that the store notices the missing card before it returns.
  GetFlashStore().PingDevices();
  folder_.Folder("card");
  tFlashTestFolder::WriteFile(card_ + "sonar.scf", "sp0version=2.5\r\nplumbeam=33\r\n");
  GetFlashStore().PingDevices();
  // Both start at 0, so the 60 below must have been written by the reader: the file has no
  // conventional line and the default is passed out.
  int32_t conventional = 0, plumbeam = 0;
  ASSERT_TRUE(ReadSonarConfigFile(conventional, plumbeam));
  EXPECT_EQ(conventional, 60);
  EXPECT_EQ(plumbeam, 33);
  EXPECT_EQ(EventGenerator().SonarConfigVersion, tString("2.5"));
  Watcher().OnFilesChanged();
  EXPECT_TRUE(Watcher().ConfigurationRead);
}

TEST_F(StorageWatcherTest, CardInAndOut) {
  Watcher().OnDeviceReady(3);
  EXPECT_EQ(CountWatcherTrace("Alarm 27:"), 1);
  // Device 3 is the card slot. Device 0 becoming ready must leave the count of alarm 27 at 1.
  Watcher().OnDeviceReady(0);
  EXPECT_EQ(CountWatcherTrace("Alarm 27:"), 1) << "only the card slot";
  EXPECT_TRUE(Opened().empty()) << "a readable card is not an unknown format";
  Watcher().OnDeviceRemoved(3);
  EXPECT_EQ(CountWatcherTrace("Alarm 28:"), 1);
  Watcher().OnCopyProgress(5, 100, 400);
  // The second and third arguments of the notice land in elements 1 and 2.
  EXPECT_EQ(Watcher().CopyProgress[1], 100);
  EXPECT_EQ(Watcher().CopyProgress[2], 400);
}

TEST_F(StorageWatcherTest, FilesChangedMakesTheSonarChooseItsSourceAgain) {
  int32_t id = 8;
  // Object 8 is deleted first, so the read at the end can return 0 only if it has been written
  // again since.
  tInterfaceDataStorage().DeleteObject(id);
  Watcher().OnFilesChanged();
  tSonarChartSource source;
  tPackageSonar().ReadSetting8(source);
  EXPECT_FALSE(source.Replay);
  tPackedOptions stored;
  ASSERT_EQ(tInterfaceDataStorage().ReadObject(id, 0, stored), 0) << "written back";
}

}  // namespace
