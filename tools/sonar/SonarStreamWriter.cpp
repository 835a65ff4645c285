/*
 * Turns a scene into framed settings and ping messages, then saves the bytes on request.
 * WriteSonarStream walks the pings in order; both payloads begin with the same head, and a ping
 * adds three cell columns and a run of raw samples that all take the bottom from SceneBottomDepth.
 * SonarFrame wraps each payload in an eight-byte header. No state outlives a call, since the noise
 * is seeded from the scene and the ping number, so a single ping can be built alone with the same
 * result.
 */
#include "SonarStreamWriter.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace {

constexpr double kTwoPiWriter = 6.283185307179586;

// Payload offsets of the module's messages.
constexpr size_t kHeadSize = 124;
// The parts lie end to end from kCellsAt: 126 + 1920 = 2046, + 2000 = 4046, + 256 samples of 2
// bytes = 4558, + 1920 = 6478. A change to one size moves every later offset and this total.
constexpr size_t kPingSize = 6478;
constexpr size_t kCellsAt = 126;
constexpr size_t kCells = 1920;
constexpr size_t kDepthCellsAt = 2046;
constexpr size_t kDepthCells = 2000;
constexpr size_t kRawAt = 4046;
constexpr size_t kRawSamples = 256;
constexpr size_t kImagingAt = 4558;

// Stores the low size bytes of value, lowest first. The buffer must already reach at + size, as
// nothing here grows it.
void Put(tSonarBytes& b, size_t at, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) b[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Rounds to the nearest tenth rather than cutting off, so a float just under a whole tenth doesn't
// lose one.
int32_t Tenths(float feet) { return int32_t(std::lround(feet * 10.0f)); }

void PutChannelBlock(tSonarBytes& b, size_t at, const tSonarScene& s, uint8_t frequency) {
  Put(b, at + 0, uint32_t(Tenths(s.UpperLimit)), 4);
  Put(b, at + 4, uint32_t(Tenths(s.LowerLimit)), 4);
  Put(b, at + 8, uint32_t(Tenths(s.RangeExtent)), 4);
  Put(b, at + 12, 0, 4);       // offset
  Put(b, at + 16, 100, 2);     // ping rate
  Put(b, at + 18, 500, 2);     // burst length
  Put(b, at + 20, 1200, 2);    // gain code
  Put(b, at + 22, 8, 2);       // pulse code
  Put(b, at + 24, 0xFFFF, 2);  // spare code
  b[at + 26] = frequency;
}

// A small generator of our own, so the recording is the same on every host.
class tNoise {
public:
  // A zero seed becomes 1, so seeds 0 and 1 give the same sequence.
  explicit tNoise(uint32_t seed) : state_(seed ? seed : 1) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so the lowest eight are
    // dropped.
    return state_ >> 8;
  }
  // Both ends are included; high must not be below low.
  uint8_t Level(int low, int high) { return uint8_t(low + int(Next() % uint32_t(high - low + 1))); }

private:
  uint32_t state_;
};

// One column of cells spanning top..bottom feet: surface clutter, water
// noise, fish, then the bottom's echo fading into the ground.
void DrawColumn(uint8_t* cells, size_t count, float top, float bottom, const tSonarScene& s, int32_t ping,
                tNoise& noise) {
  const float feetPerCell = (bottom - top) / float(count);
  const float depth = SceneBottomDepth(s, ping);
  for (size_t i = 0; i < count; ++i) {
    const float at = top + feetPerCell * float(i);
    int level = noise.Level(4, 22);
    if (at < 1.5f) level = 230 - int(at * 80.0f);  // the transmit pulse and the surface
    for (const tSonarSceneFish& fish : s.Fish) {
      if (ping < fish.FirstPing || ping >= fish.FirstPing + fish.Pings) continue;
      const float half = float(fish.Pings) / 2.0f;
      // x runs from -1 on the first ping through 0 halfway. A fish at 9 feet with FirstPing 20 and
      // Pings 30 is drawn at 10.2 feet on ping 20 and at 9 feet on ping 35.
      const float x = (float(ping - fish.FirstPing) - half) / half;
      const float fishDepth = fish.Depth + 1.2f * x * x;  // the arc of a target crossing the beam
      if (std::fabs(at - fishDepth) < 0.35f)
        level = std::max(level, int(float(fish.Strength) * (1.0f - 0.5f * x * x)));
    }
    // Comes last so that the ground replaces any fish or surface level at the same depth.
    if (at >= depth) {
      const float below = at - depth;
      // The noise belongs to the second branch only: the first 0.6 feet are a flat 235. One foot
      // down gives 185 plus 0 to 10, and the fade stops at 70.
      level = below < 0.6f ? 235 : std::max(70, 210 - int(below * 25.0f)) + noise.Level(0, 10);
    }
    cells[i] = uint8_t(std::min(level, 255));
  }
}

void DrawRawSamples(tSonarBytes& b, const tSonarScene& s, int32_t ping) {
  // The echo's burst sits where the bottom is within the depth finder's extent.
  const float where = SceneBottomDepth(s, ping) / s.RangeExtent * float(kRawSamples);
  for (size_t i = 0; i < kRawSamples; ++i) {
    const float d = float(i) - where;
    const float envelope = std::exp(-d * d / 200.0f);
    const int sample = int(9000.0f * envelope * std::sin(float(i) * 0.9f));
    Put(b, kRawAt + 2 * i, uint32_t(uint16_t(int16_t(sample))), 2);
  }
}

}  // namespace

uint16_t SonarStreamCrc(const uint8_t* bytes, size_t length) {
  uint16_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc = uint16_t(crc ^ (uint16_t(bytes[i]) << 8));
    for (int bit = 0; bit < 8; ++bit) crc = uint16_t((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

tSonarBytes SonarFrame(uint8_t type, const tSonarBytes& payload, uint16_t crcFlip) {
  // The length field has 16 bits, so a payload must stay under 65536 bytes.
  const uint16_t length = uint16_t(payload.size());
  const uint16_t crc = SonarStreamCrc(payload.data(), payload.size()) ^ crcFlip;
  tSonarBytes frame = {
      0xA5, 0x5A, type, 0, uint8_t(length), uint8_t(length >> 8), uint8_t(crc), uint8_t(crc >> 8)};
  uint32_t sum = 0;
  // Byte 3 holds the sum itself and is left out. The CRC bytes are included, so the sum has to
  // follow any flip.
  for (size_t i = 0; i < frame.size(); ++i) sum += i == 3 ? 0 : frame[i];
  frame[3] = uint8_t(sum);
  frame.reserve(frame.size() + payload.size());
  for (uint8_t byte : payload) frame.push_back(byte);
  return frame;
}

float SceneBottomDepth(const tSonarScene& s, int32_t ping) {
  // Keeps a zero or negative period from dividing by zero or reversing the swing.
  const int32_t period = s.Period > 0 ? s.Period : 1;
  return s.Depth + s.Swing * float(std::sin(kTwoPiWriter * double(ping) / double(period)));
}

tSonarBytes SonarMessageHead(const tSonarScene& s) {
  tSonarBytes b(kHeadSize, 0);
  PutChannelBlock(b, 0, s, s.PrimaryFrequency);
  // A block fills 27 bytes; the four up to the second block stay zero.
  PutChannelBlock(b, 31, s, s.SecondaryFrequency);
  Put(b, 62, 0x0001, 2);  // module status
  b[70] = 50;             // gain level
  b[71] = 0x01;           // manual gain; transmitting, hold flag 1
  b[72] = s.PrimaryActive ? 1 : 0;
  Put(b, 76, uint32_t(Tenths(s.ImagingRange)), 4);
  Put(b, 80, 0, 4);
  Put(b, 84, 25, 2);                                       // imaging burst
  Put(b, 86, 4000, 2);                                     // imaging gain
  const uint16_t words[7] = {4, 3, 25, 4000, 4000, 4, 4};  // cycles A .. frequency B
  for (size_t i = 0; i < 7; ++i) Put(b, 88 + 2 * i, words[i], 2);
  for (size_t i = 0; i < 3; ++i) b[110 + i] = s.Version[i];
  for (size_t i = 0; i < 6; ++i) b[113 + i] = uint8_t(s.Name[i]);
  b[119] = s.TemperatureStatus;
  Put(b, 120, s.Thermistor, 2);
  Put(b, 122, s.SpeedHundredths, 2);
  return b;
}

tSonarBytes SonarSettingsPayload(const tSonarScene& s) { return SonarMessageHead(s); }

tSonarBytes SonarPingPayload(const tSonarScene& s, int32_t ping) {
  tSonarBytes b = SonarMessageHead(s);
  // Keeps the head and zeroes the rest, including the two bytes between the head and the first
  // cells.
  b.resize(kPingSize, 0);
  // The three columns draw from this one generator in turn, so reordering them changes their
  // noise.
  tNoise noise(s.Seed * 7919u + uint32_t(ping));
  DrawColumn(&b[kCellsAt], kCells, s.UpperLimit, s.LowerLimit, s, ping, noise);
  DrawColumn(&b[kDepthCellsAt], kDepthCells, 0.0f, s.RangeExtent, s, ping, noise);
  DrawRawSamples(b, s, ping);
  DrawColumn(&b[kImagingAt], kCells, 0.0f, s.ImagingRange, s, ping, noise);
  return b;
}

tSonarBytes WriteSonarStream(const tSonarScene& s) {
  tSonarBytes stream;
  for (int32_t ping = 0; ping < s.Pings; ++ping) {
    // Ping 0 always qualifies when SettingsEvery is positive, so settings lead the stream; zero or
    // less leaves them out.
    if (s.SettingsEvery > 0 && ping % s.SettingsEvery == 0) {
      for (uint8_t byte : SonarFrame(4, SonarSettingsPayload(s))) stream.push_back(byte);
    }
    for (uint8_t byte : SonarFrame(1, SonarPingPayload(s, ping))) stream.push_back(byte);
  }
  return stream;
}

bool WriteSonarFile(const std::string& path, const tSonarBytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose is called first so the file is closed even after a short write, and its result catches
  // buffered bytes that fail to reach the disk.
  return std::fclose(file) == 0 && written;
}
