// Writes the unit's demo sonar log into a folder (the demo file directory
// data/demo/simulator/): sonardemo <folder>. `sonardemo --seeds fuzz/corpus`
// writes the seeds of the log replay and column decoder fuzz targets.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "SonarLogWriter.h"

namespace {

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> Prefixed(uint8_t control, const std::vector<uint8_t>& log) {
  std::vector<uint8_t> bytes{control};
  bytes.insert(bytes.end(), log.begin(), log.end());
  return bytes;
}

int WriteSeeds(const std::string& root) {
  const std::string replay = root + "/SonarLogReplayFuzz/";
  const std::string decode = root + "/SonarColumnDecodeFuzz/";
  std::filesystem::create_directories(replay);
  std::filesystem::create_directories(decode);
  tFlagCodedFrame f;
  f.Lower = 60.0f;
  f.Depth = 30.0f;
  f.Upper = 2.0f;
  f.Temperatures[0] = 14.0f;
  f.WaterSpeed = 3.0f;
  f.Position = tMercatorPoint{4300000, -10600000};
  f.Course = std::array<float, 3>{1.0f, 0.5f, 2.0f};
  f.Cells.assign(200, 0);
  for (size_t i = 0; i < f.Cells.size(); ++i) f.Cells[i] = uint8_t(i < 20 ? 200 : i > 150 ? 230 : 0);
  tFlagCodedFrame early = f;
  early.RawFlags = 0x6003;
  const std::vector<tFlagCodedFrame> frames{f, early, f};
  Save(replay + "oldest", Prefixed(0x12, WriteFlagCodedLog(eFlagCodedForm::kOldest, 300, 0, frames)));
  Save(replay + "format0", Prefixed(0x34, WriteFlagCodedLog(eFlagCodedForm::kFormat0, 300, 0, frames)));
  Save(replay + "format1-wavelet",
       Prefixed(0x56, WriteFlagCodedLog(eFlagCodedForm::kFormat1, 400, 1024, frames)));
  Save(replay + "oldest-wavelet",
       Prefixed(0x9A, WriteFlagCodedLog(eFlagCodedForm::kOldest, 400, 960, frames)));
  std::vector<tSl2Frame> sl2(3);
  for (size_t i = 0; i < sl2.size(); ++i) {
    sl2[i].Header.Channel = uint16_t(i);
    sl2[i].Header.LowerLimit = 40.0f;
    sl2[i].Header.Depth = 20.0f;
    sl2[i].Header.Northing = 4300000;
    sl2[i].Header.Easting = -10600000;
    sl2[i].Header.Flags = kSl2DepthValid | kSl2PositionValid | kSl2TemperatureValid;
    sl2[i].Cells.assign(100 + 50 * i, uint8_t(60 * i));
  }
  sl2[1].Header.FrameLength = 200;  // cut cells
  Save(replay + "format2", Prefixed(0x01, WriteSl2Log(sl2, 400)));
  // Cells announced and none carried: the column is cut to its upper limit.
  std::vector<tSl2Frame> bare = sl2;
  bare[0].Header.FrameLength = kSl2FrameHeaderSize;
  Save(replay + "format2-no-cells", Prefixed(0x01, WriteSl2Log(bare, 400)));
  // Numbers no sounder gives: not finite, or far past any depth.
  tFlagCodedFrame poisoned = f;
  poisoned.Lower = std::numeric_limits<float>::quiet_NaN();
  poisoned.Depth = 1e30f;
  poisoned.Temperatures[0] = -std::numeric_limits<float>::infinity();
  tFlagCodedFrame huge = f;
  huge.Lower = 1e30f;
  huge.Upper = -1e16f;
  Save(replay + "format0-no-numbers",
       Prefixed(0x34, WriteFlagCodedLog(eFlagCodedForm::kFormat0, 300, 0, {poisoned, huge, f})));
  std::vector<uint8_t> demo = WriteDemoSonarLog();
  demo.resize(8 + 6 * 1104);
  Save(replay + "demo-head", Prefixed(0xE0, demo));
  // Decoder seeds: a coded column of the encoder and a short one.
  std::vector<uint8_t> log = WriteFlagCodedLog(eFlagCodedForm::kFormat1, 400, 1024, {f});
  std::vector<uint8_t> column{0x00, 0x04};
  // File header 10 bytes; frame header: flags, limits and depth 10, upper,
  // temperature and speed 12, position 8, course 12.
  constexpr size_t kColumnStart = 10 + 10 + 12 + 8 + 12;
  column.insert(column.end(), log.begin() + kColumnStart, log.begin() + 10 + 400);
  Save(decode + "encoded-1024", column);
  Save(decode + "runs", {0x80, 0x07, 0x10, 0x27, 0, 0, 127, 255, 0, 64, 200, 1});
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--seeds") return WriteSeeds(argv[2]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: sonardemo <folder>\n");
    return 2;
  }
  const std::vector<uint8_t> bytes = WriteDemoSonarLog();
  const std::string path = std::string(argv[1]) + "/" + kDemoSonarLogName;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
  return 0;
}
