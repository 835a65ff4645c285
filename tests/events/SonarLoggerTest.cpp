// The sonar log: ".sl2" files checked byte by byte with a reader written
// from the format's field table, the 8192-byte writes, the pending stop,
// the rollover to the next name and the time left on the card.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include "SonarLogFixture.h"
#include "events/PackageEventGenerator.h"
#include "events/StorageWatcher.h"
#include "platform/DebugOutput.h"
#include "sonar/PackageSonar.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/PackageFlash.h"

namespace {

// Little-endian fields of a file, by offset.
struct tBytes {
  const std::string& data;
  size_t base;
  uint32_t U8(size_t at) const { return uint8_t(data.at(base + at)); }
  uint32_t U16(size_t at) const { return U8(at) | (U8(at + 1) << 8); }
  uint32_t U32(size_t at) const { return U16(at) | (U16(at + 2) << 16); }
  float F32(size_t at) const {
    const uint32_t bits = U32(at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
  }
};

// The frames of a file: their starts, found by walking frame lengths from
// the 8-byte file header.
std::vector<size_t> FrameStarts(const std::string& file) {
  std::vector<size_t> starts;
  size_t at = 8;
  while (at + 144 <= file.size()) {
    starts.push_back(at);
    const size_t length = tBytes{file, at}.U16(28);
    if (length == 0) break;
    at += length;
  }
  return starts;
}

using SonarLoggerTest = SonarLogTest;

TEST_F(SonarLoggerTest, FramesFollowTheFieldTable) {
  tPackageEventGenerator proxy;
  tSonarInstallationSettings installation;
  installation.KeelOffset = 1.5f;
  proxy.SaveSonarInstallation(installation);
  SetChannelLevel(0, 0x1234);
  TestDateTime() = 1700000000;

  Logger().Start(On("D:\\log.sl2"));
  TestMilliseconds() = 5000;
  Logger().LogPing(Column(1000, 0));
  TestMilliseconds() = 6000;
  Logger().SetDepth(12.5f, true);
  Logger().SetPosition(tMercatorPoint{-200, 300}, 4.5f, 1.25f, true, 33.0f);
  Logger().LogPing(Column(1001, 1));
  TestMilliseconds() = 7000;
  Logger().LogPing(Column(1000, 0));
  Logger().StopLogging(true);
  EXPECT_EQ(Card("log.sl2").size(), 0u) << "switching off writes nothing at once";
  TestMilliseconds() = 8000;
  TestDateTime() = 1700000100;
  Logger().LogPing(Column(7, 7));
  EXPECT_FALSE(Logger().IsLogging());
  EXPECT_FALSE(Logger().IsFileOpen());

  const std::string file = Card("log.sl2");
  const tBytes head{file, 0};
  EXPECT_EQ(head.U16(0), 2u);
  EXPECT_EQ(head.U16(2), 1u);
  EXPECT_EQ(head.U16(4), 1970u);
  EXPECT_EQ(head.U16(6), 0u);
  ASSERT_EQ(file.size(), 8u + 1144 + 1148 + 1144 + 152) << "the file is the header and its frames";
  const std::vector<size_t> starts = FrameStarts(file);
  ASSERT_EQ(starts, (std::vector<size_t>{8, 1152, 2300, 3444}));

  struct tExpected {
    uint32_t length, previous, channel, cells, number, time, flags;
    float depth;
    uint32_t offsetOf0, offsetOf1;
  };
  const tExpected expected[] = {
      {1144, 0, 0, 1000, 0, 1700000000, 0, 0.0f, 8, 0},
      {1148, 1144, 1, 1001, 0, 6000, 0x8 | 0x10 | 0x2 | 0x200, 12.5f, 8, 1152},
      {1144, 1148, 0, 1000, 1, 7000, 0x8, 12.5f, 2300, 1152},
      {152, 1144, 7, 7, 2, 1700000100, 0x8, 12.5f, 2300, 1152},
  };
  for (size_t i = 0; i < starts.size(); ++i) {
    const tBytes f{file, starts[i]};
    const tExpected& e = expected[i];
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(f.U32(0), starts[i]);
    EXPECT_EQ(f.U32(4), e.offsetOf0);
    EXPECT_EQ(f.U32(8), e.offsetOf1);
    for (size_t k = 2; k < 6; ++k) EXPECT_EQ(f.U32(4 + 4 * k), 0u);
    EXPECT_EQ(f.U16(28), e.length);
    EXPECT_EQ(f.U16(30), e.previous);
    EXPECT_EQ(f.U16(32), e.channel);
    EXPECT_EQ(f.U16(34), e.cells);
    EXPECT_EQ(f.U32(36), e.number);
    EXPECT_EQ(f.F32(40), 0.0f);
    EXPECT_EQ(f.F32(44), 100.0f);
    for (size_t at : {48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59}) EXPECT_EQ(f.U8(at), 0u) << at;
    EXPECT_EQ(f.U32(60), e.time);
    EXPECT_EQ(f.F32(64), e.depth);
    EXPECT_EQ(f.F32(68), 1.5f);
    // The low byte of the slot's automatic sensitivity: set for slot 0, the
    // default 100 for the other chart slots, none beyond them.
    EXPECT_EQ(f.U8(72), e.channel == 0 ? 0x34u : e.channel < 4 ? 100u : 0u);
    for (size_t at = 73; at < 80; ++at) EXPECT_EQ(f.U8(at), 0u) << at;
    for (size_t at = 80; at < 96; at += 4) EXPECT_EQ(f.F32(at), -1.0f) << at;
    for (size_t at = 96; at < 100; ++at) EXPECT_EQ(f.U8(at), 0u) << at;
    const bool moved = i >= 1;
    EXPECT_EQ(f.F32(100), moved ? 4.5f : 0.0f);
    EXPECT_EQ(f.F32(116), moved ? 4.5f : 0.0f);
    EXPECT_EQ(int32_t(f.U32(108)), moved ? 300 : 0);
    EXPECT_EQ(int32_t(f.U32(112)), moved ? -200 : 0);
    EXPECT_EQ(f.F32(120), moved ? 1.25f : 0.0f);
    EXPECT_EQ(f.F32(124), moved ? 33.0f : 0.0f);
    EXPECT_EQ(f.F32(128), 0.0f);
    EXPECT_EQ(f.U32(132), e.flags);
    EXPECT_EQ(f.U8(136), 1u);
    EXPECT_EQ(f.U8(138), 20u) << "round(10 x 1.0 + 10)";
    EXPECT_EQ(f.U32(140), i == 0 ? 5000u : i == 3 ? 8000u : e.time);
    for (size_t c = 0; c < e.cells; ++c) ASSERT_EQ(f.U8(144 + c), uint8_t(7 + c)) << "cell " << c;
    for (size_t p = 144 + e.cells; p < e.length; ++p) EXPECT_EQ(f.U8(p), 1u) << "padding " << p;
  }
}

TEST_F(SonarLoggerTest, AFirstFrameWithoutADateCarriesAllOnes) {
  Logger().Start(On("D:\\nodate.sl2"));
  Logger().LogPing(Column(16, 0));
  Logger().StopNow(true);
  const std::string file = Card("nodate.sl2");
  ASSERT_EQ(file.size(), 8u + 160);
  EXPECT_EQ((tBytes{file, 8}.U32(60)), 0xFFFFFFFFu);
}

// Byte 137 carries the sonar settings cache's mode word, which the kind of
// the current page mode chooses (refreshed at every read of record 5).
TEST_F(SonarLoggerTest, EachFrameCarriesTheSonarModeWord) {
  const struct {
    int32_t Mode;
    uint8_t Word;
  } cases[] = {{3, 0}, {4, 1}, {9, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Mode);
    int32_t mode = c.Mode;
    tInterfaceDataStorage().SetCurrentMode(mode);
    tSonarChannelSelection channels;
    tPackageSonar().ReadSetting5(0, channels);
    const std::string name = "mode" + std::to_string(c.Mode) + ".sl2";
    Logger().Start(On(("D:\\" + name).c_str()));
    Logger().LogPing(Column(16, 0));
    Logger().StopNow(true);
    const std::string file = Card(name);
    ASSERT_EQ(file.size(), 8u + 160);
    EXPECT_EQ((tBytes{file, 8}.U8(137)), c.Word);
  }
}

TEST_F(SonarLoggerTest, ColumnsWithoutALowerLimitOrWhileOffAreNotLogged) {
  Logger().LogPing(Column(100, 0));
  EXPECT_FALSE(std::filesystem::exists(card_ + "skip.sl2"));
  Logger().Start(On("D:\\skip.sl2"));
  Logger().LogPing(Column(100, 0, 0.0f));
  Logger().LogPing(Column(100, 0, -3.0f));
  Logger().StopNow(true);
  EXPECT_EQ(Card("skip.sl2").size(), 8u);
}

TEST_F(SonarLoggerTest, ANameThatClimbsOutOfItsFolderIsRefused) {
  Logger().Start(On("D:\\..\\escape.sl2"));
  EXPECT_FALSE(Logger().IsLogging());
  EXPECT_FALSE(std::filesystem::exists(folder_.Root + "/escape.sl2"));
  tSonarLogSettings stored;
  tPackageEventGenerator().LoadSonarLogging(stored);
  EXPECT_FALSE(stored.LoggingOn);
}

// A named pipe under the log's name: opening it for writing would wait for
// a reader, and probing it for reading for a writer, with the event
// generator's lock held. It is refused at once and stays a pipe.
TEST_F(SonarLoggerTest, APipeNamedLikeTheLogIsRefusedWithoutWaiting) {
  const std::string pipe = card_ + "pipe.sl2";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  auto start = std::async(std::launch::async, [] { Logger().Start(On("D:\\pipe.sl2")); });
  const bool ended = start.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  int ends[2] = {-1, -1};
  if (!ended) {
    // Both ends played, so that a waiting open comes back and the test
    // reports instead of hanging.
    ends[0] = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ends[1] = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    start.wait();
  }
  EXPECT_TRUE(ended) << "the logger waited on the named pipe";
  EXPECT_FALSE(Logger().IsLogging());
  Logger().StopNow(true);
  for (const int end : ends)
    if (end >= 0) ::close(end);
  tSonarLogSettings stored;
  tPackageEventGenerator().LoadSonarLogging(stored);
  EXPECT_FALSE(stored.LoggingOn);
  struct stat status {};
  ASSERT_EQ(::lstat(pipe.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(SonarLoggerTest, TheCardReceivesWhole8192ByteWrites) {
  Logger().Start(On("D:\\buffer.sl2"));
  std::vector<uint8_t> bytes(20000, 0xAB);
  Logger().Buffer(bytes.data(), 7992);
  EXPECT_EQ(Logger().BytesBuffered(), 8000);
  Logger().Buffer(bytes.data(), 500);
  EXPECT_EQ(Logger().BytesWritten(), 8192);
  EXPECT_EQ(Logger().BytesBuffered(), 308);
  EXPECT_EQ(Card("buffer.sl2").size(), 8192u);
  // A block larger than the buffer: the buffer's rest, then whole blocks
  // straight through, the tail buffered.
  Logger().Buffer(bytes.data(), 20000);
  EXPECT_EQ(Card("buffer.sl2").size(), 3u * 8192);
  EXPECT_EQ(Logger().BytesBuffered(), (308 + 20000) % 8192);
  Logger().StopNow(true);
  EXPECT_EQ(Card("buffer.sl2").size(), 8u + 7992 + 500 + 20000);
}

TEST_F(SonarLoggerTest, StartingOverAnOldLogLeavesNoneOfItsFrames) {
  tFlashTestFolder::WriteFile(card_ + "reuse.sl2", std::string(10000, 'x'));
  Logger().Start(On("D:\\reuse.sl2"));
  Logger().LogPing(Column(1000, 0));
  Logger().StopNow(true);
  EXPECT_EQ(Card("reuse.sl2").size(), 8u + 1144);
}

TEST_F(SonarLoggerTest, ShutdownCompletesAPendingStop) {
  tPackageEventGenerator().SaveSonarLogging(On("D:\\shutdown.sl2"));
  Logger().LogPing(Column(1000, 0));
  Logger().StopLogging(true);
  EXPECT_TRUE(Logger().IsStopPending());
  Generator().SaveStateForShutdown();
  EXPECT_FALSE(Logger().IsFileOpen());
  EXPECT_EQ(Card("shutdown.sl2").size(), 8u + 1144);
  tSonarLogSettings stored;
  tPackageEventGenerator().LoadSonarLogging(stored);
  EXPECT_FALSE(stored.LoggingOn);
  EXPECT_EQ(stored.FileName, tString("D:\\shutdown.sl2"));
}

TEST_F(SonarLoggerTest, AFullFileGoesOnInTheNextFreeNameOfItsStem) {
  struct tCase {
    const char* name;
    const char* firstFree;
    const char* expected;
  };
  const tCase cases[] = {
      {"D:\\log[3].sl2", nullptr, "log[0].sl2"},
      {"D:\\run[1].sl2", "run[0].sl2", "run[2].sl2"},
      {"D:\\plain.sl2", nullptr, "plain[0].sl2"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.firstFree != nullptr) tFlashTestFolder::WriteFile(card_ + c.firstFree, "taken");
    tPackageEventGenerator().SaveSonarLogging(On(c.name));
    Logger().SetSizeLimit(3000);
    TestDateTime() = 1000;
    for (int i = 0; i < 3; ++i) Logger().LogPing(Column(1000, 0));
    ASSERT_TRUE(Logger().IsLogging());
    EXPECT_EQ(Logger().Settings().FileName, tString("D:\\") + tString(c.expected));
    tSonarLogSettings stored;
    tPackageEventGenerator().LoadSonarLogging(stored);
    EXPECT_TRUE(stored.LoggingOn) << "logging goes on";
    EXPECT_EQ(stored.FileName, Logger().Settings().FileName);
    Logger().StopNow(true);
    Logger().SetSizeLimit(kSonarLogSizeLimit);

    const std::string old = Card(std::string(c.name + 3));
    EXPECT_EQ(old.size(), 8u + 2 * 1144) << "two whole frames, then the file closed";
    EXPECT_EQ(FrameStarts(old).size(), 2u);
    const std::string next = Card(c.expected);
    ASSERT_EQ(next.size(), 8u + 1144);
    EXPECT_EQ((tBytes{next, 8}.U32(0)), 8u) << "frame offsets start again";
    EXPECT_EQ((tBytes{next, 8}.U32(60)), 1000u) << "the first frame of a file is stamped";
  }
}

// The card lists a log at the size its frames gave it once the log is
// closed, however it closed: stopped as the logging page stops it, recorded
// over with fewer frames, or full and gone on in the next name. Browsing
// and the replay both go by that size.
TEST_F(SonarLoggerTest, TheCardListsAClosedLogAtItsSize) {
  tPackageEventGenerator proxy;
  tSonarLogSettings off = On("D:\\listed.sl2");
  off.LoggingOn = false;
  for (const int frames : {3, 1}) {
    SCOPED_TRACE(frames);
    proxy.SaveSonarLogging(On("D:\\listed.sl2"));
    for (int i = 0; i < frames; ++i) Logger().LogPing(Column(1000, 0));
    proxy.SaveSonarLogging(off);
    ASSERT_EQ(Card("listed.sl2").size(), 8u + frames * 1144);
    EXPECT_EQ(ListedSizes("listed.sl2"), std::vector<int32_t>{8 + frames * 1144});
  }

  proxy.SaveSonarLogging(On("D:\\long.sl2"));
  Logger().SetSizeLimit(3000);
  for (int i = 0; i < 3; ++i) Logger().LogPing(Column(1000, 0));
  Logger().StopNow(true);
  Logger().SetSizeLimit(kSonarLogSizeLimit);
  EXPECT_EQ(ListedSizes("long.sl2"), std::vector<int32_t>{8 + 2 * 1144});
  EXPECT_EQ(ListedSizes("long[0].sl2"), std::vector<int32_t>{8 + 1144});
}

// Nothing recorded reaches a card the unit does not have: a recording
// stops when its card is taken out, and none starts while the unit sees no
// card, even where the drive's folder would still take files (a card
// folder that can no longer be listed). Settings record 11, which the
// pages show, says logging is off.
TEST_F(SonarLoggerTest, NoRecordingWithoutItsCard) {
  tPackageEventGenerator proxy;
  auto storedOn = [] {
    tSonarLogSettings stored;
    tPackageEventGenerator().LoadSonarLogging(stored);
    return stored.LoggingOn;
  };
  proxy.SaveSonarLogging(On("D:\\out.sl2"));
  Logger().LogPing(Column(1000, 0));
  tStorageWatcher& watcher = EventGenerator().StorageWatcher;
  watcher.OnFlashNotice(kMsgFLDeviceRemoved, tRef<tMsgFLDeviceRemoved>::New(int16_t(0), int16_t(0)));
  EXPECT_TRUE(Logger().IsLogging()) << "another device went";

  std::filesystem::remove_all(card_);
  GetFlashStore().PingDevices();
  watcher.OnFlashNotice(kMsgFLDeviceRemoved, tRef<tMsgFLDeviceRemoved>::New(int16_t(0), kCardDevice));
  EXPECT_FALSE(Logger().IsLogging());
  EXPECT_FALSE(Logger().IsFileOpen());
  EXPECT_FALSE(storedOn());

  // The unit looks for its card where there is none; the drive still
  // reaches the old folder.
  folder_.Folder("card");
  tFlashTestFolder::SetSlot(tFlashTestFolder::kCardSlot, folder_.Root + "/elsewhere/");
  GetFlashStore().PingDevices();
  proxy.SaveSonarLogging(On("D:\\never.sl2"));
  EXPECT_FALSE(Logger().IsLogging());
  EXPECT_FALSE(storedOn());
  EXPECT_FALSE(std::filesystem::exists(card_ + "never.sl2"));
}

TEST_F(SonarLoggerTest, TimeLeftOnTheCard) {
  EXPECT_EQ(Logger().GetTimeLeft(), kUnlimitedTimeLeft) << "logging off";
  Logger().Start(On("D:\\time.sl2"));
  int32_t kind = 0, unit = 0;
  uint8_t ready = 0, mounted = 0;
  int64_t capacity = 0, used = 0;
  int16_t files = 0;
  ASSERT_EQ(tInterfaceFlash().GetDeviceInfo(3, &kind, &ready, &mounted, &capacity, &used, &unit, &files), 0);
  // The sonar's ping interval, as its channel state keeps it.
  const int32_t period = tPackageSonar().GetChannelState().PingInterval;
  const int64_t expected = (capacity - used - 0) / 1970 * period / 1000 * (9 - 8);
  EXPECT_NEAR(Logger().GetTimeLeft(), double(std::min<int64_t>(expected, kUnlimitedTimeLeft)),
              double(std::max<int64_t>(expected / 100, 100)))
      << "free bytes / frame size x ping interval x (9 - chart speed)";

  // A stored speed outside 1..8 counts as 8, every column.
  const int32_t atFullSpeed = Logger().GetTimeLeft();
  tPackageSonar sonar;
  tSonarChartSettings chart;
  sonar.ReadSetting7(0, chart);
  for (int16_t speed : {int16_t(9), int16_t(0), int16_t(-3)}) {
    chart.ChartSpeed = speed;
    sonar.WriteSetting7(0, chart, false);
    EXPECT_EQ(Logger().GetTimeLeft(), atFullSpeed) << "speed " << speed;
  }
  chart.ChartSpeed = 8;
  sonar.WriteSetting7(0, chart, false);
  // A record without a frame size counts the nominal one. Closing the
  // first log has the card measure its free space again.
  tSonarLogSettings noFrames = On("D:\\time.sl2");
  noFrames.FrameSize = 0;
  Logger().Start(noFrames);
  ASSERT_EQ(tInterfaceFlash().GetDeviceInfo(3, &kind, &ready, &mounted, &capacity, &used, &unit, &files), 0);
  EXPECT_EQ(Logger().GetTimeLeft(), SonarLogSecondsLeft(capacity - used, 1970, CurrentSonarLogPace()))
      << "frame size 0";
  Logger().StopNow(true);
}

// The one count of the recording time left, which the recorder and the
// logging page both use: the card's free bytes at the byte rate of one
// frame per ping interval (per two in dual-channel mode) for every
// (9 - chart speed) pings, held to 1..60000 bytes a second.
TEST(SonarLogTimeLeftTest, FreeBytesAtTheSonarsPace) {
  constexpr int64_t kThousandFrames = 1970 * 1000;
  const struct {
    int64_t free;
    int32_t frame, interval, speed;
    bool dual;
    int64_t seconds;
  } cases[] = {
      {kThousandFrames, 1970, 100, 8, false, 100},             // 1000 frames, one every 0.1 s
      {kThousandFrames, 1970, 100, 8, true, 200},              // two channels take turns
      {kThousandFrames, 1970, 100, 4, false, 500},             // a column every fifth ping
      {kThousandFrames, 0, 100, 8, false, 100},                // no frame size: the nominal one
      {kThousandFrames, 1970, 0, 8, false, 32},                // no interval: at the rate cap
      {kThousandFrames, 1970, 100, 9, false, 32},              // no column kept: at the rate cap
      {kThousandFrames, 1970, 1, 8, false, 32},                // faster than the cap
      {kThousandFrames, 1970, 1000000, 0, true, 1970 * 1000},  // slower than a byte a second
      {int64_t(8) << 30, 1970, 100, 8, false, 436037},         // beyond 32 bits of free space
      {-5, 1970, 100, 8, false, 0},                            // a card fuller than full
      // A demonstration's log on a 64 MB card: 3 h 18 min.
      {int64_t(64) << 20, 1970, 70, 4, false, 11924},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.free << " bytes, " << c.interval << " ms, speed " << c.speed);
    EXPECT_EQ(SonarLogSecondsLeft(c.free, c.frame, {c.interval, c.speed, c.dual}), c.seconds);
  }
}

// Recording writes no line per frame: a log's start says where it goes,
// and that is all the terminal hears of it.
TEST_F(SonarLoggerTest, RecordingWritesNoLinePerFrame) {
  static std::string heard;
  heard.clear();
  const tDebugOutputSink before = SetDebugOutputSink([](const char* text) { heard += text; });
  Logger().Start(On("D:\\quiet.sl2"));
  for (int32_t i = 0; i < 50; ++i) Logger().LogPing(Column(1000, i % 2));
  Logger().StopNow(true);
  SetDebugOutputSink(before);
  EXPECT_EQ(FrameStarts(Card("quiet.sl2")).size(), 50u);
  std::vector<std::string> lines;
  std::istringstream text(heard);
  for (std::string line; std::getline(text, line);)
    if (!line.empty()) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u) << heard;
  EXPECT_EQ(lines[0], "Opening sonar log file to save to: D:\\quiet.sl2");
}

TEST_F(SonarLoggerTest, NewLogNamesCountUpOnAReadyCard) {
  tSonarLogSettings settings;
  MakeSonarLogFileName(settings);
  EXPECT_EQ(settings.FileName, tString("D:\\Chart [0].sl2"));
  tFlashTestFolder::WriteFile(card_ + "Chart [0].sl2", "");
  MakeSonarLogFileName(settings);
  EXPECT_EQ(settings.FileName, tString("D:\\Chart [1].sl2"));
  EXPECT_EQ(settings.GetFolderName(), tString("D:"));
  EXPECT_EQ(settings.GetCardDevice(), 3);
  settings.FileName = tString("/tmp/x.sl2");
  EXPECT_EQ(settings.GetCardDevice(), 0) << "a host path has no drive";

  std::filesystem::remove_all(card_);
  GetFlashStore().PingDevices();
  settings.FileName = tString("D:\\");
  MakeSonarLogFileName(settings);
  EXPECT_TRUE(settings.FileName.IsEmpty()) << "no card, no name";
}

}  // namespace
