/*
 * Builds sonar logs as bytes, in two families: flag-coded logs, whose frames open with a flag word
 * and fill one fixed block each, and SL2 logs, whose frames have a full header giving their own
 * file offset and the length of the frame before. Both append frame after frame to one vector. The
 * demo log takes the second path: the synthetic bottom is pressed to the log's depths, a column is
 * drawn for each channel due at a step, the frames are placed along a loop, and the SL2 writer
 * chains them.
 */
#include "SonarLogWriter.h"

#include "DemoSonarChannels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "gps/Positions.h"
#include "kernel/LatLon.h"
#include "kernel/Maths.h"
#include "kernel/Serialize.h"
#include "sonar/log/SyntheticDemo.h"
#include "sonar/log/WaveletCodec.h"

namespace {

// Low byte first; bits above the lowest 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Copies the bit pattern, so NaN and infinities reach the log unchanged.
void PutFloat(std::vector<uint8_t>& out, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  Put32(out, v);
}

// A growing byte stream for the encoder.
class tVectorStream : public tSerialize {
public:
  explicit tVectorStream(std::vector<uint8_t>& out) : out_(out) { SetBuffer(chunk_, sizeof chunk_); }
  // What is left in the chunk reaches the vector only here or in an earlier Flush, so the stream
  // must be gone before the vector's size is used.
  ~tVectorStream() override { Flush(); }
  bool Refill(uint8_t*) override { return false; }
  bool Flush() override {
    out_.insert(out_.end(), chunk_, chunk_ + WritePos);
    SetBuffer(chunk_, sizeof chunk_);
    return true;
  }

private:
  std::vector<uint8_t>& out_;
  uint8_t chunk_[256] = {};
};

// Stretches a column of whatever length to the log's fixed cell count and appends it coded.
// Without cells, a column of zeros is coded.
void WaveletCells(std::vector<uint8_t>& out, const std::vector<uint8_t>& cells, uint32_t waveletCells,
                  int32_t budget) {
  // The low half of the header's word is the cell count.
  const int32_t n = int32_t(waveletCells & 0xFFFF);
  // Rounded up to whole blocks: one cell more than a block gives two blocks. A count of 0 gives 0,
  // hence the minimum of one block for the buffer below.
  const int32_t padded = (n + kWaveletBlock - 1) / kWaveletBlock * kWaveletBlock;
  std::vector<int32_t> values(size_t(std::max(padded, kWaveletBlock)), 0);
  if (!cells.empty()) {
    StretchCellsToFixed(int32_t(cells.size()), cells.data(), n, values.data());
    // The padding repeats the last cell, so the last block has no edge.
    for (int32_t i = n; i < int32_t(values.size()); ++i)
      values[size_t(i)] = values[size_t(std::max(n - 1, 0))];
  }
  tVectorStream stream(out);
  EncodeSonarColumn(values.data(), int32_t(values.size()), budget, stream);
}

}  // namespace

// RawFlags wins over everything, so a frame can carry a flag word that disagrees with its fields.
// Otherwise bits 3 to 14 tell which fields are present and the low three bits count the values of
// the further group, the kept word as one and the course as three.
uint16_t FlagCodedFlags(const tFlagCodedFrame& f) {
  if (f.RawFlags) return *f.RawFlags;
  uint32_t flags = 0;
  if (f.Upper) flags |= 0x8;
  for (int32_t k = 0; k < 3; ++k)
    if (f.Temperatures[k]) flags |= 0x10u << k;
  if (f.WaterSpeed) flags |= 0x80;
  if (f.Position) flags |= 0x100;
  if (f.DepthNotValid) flags |= 0x200;
  if (f.KeptA) flags |= 0x400;
  if (f.KeptB) flags |= 0x800;
  if (f.KeptFlag) flags |= 0x1000;
  if (f.KeptWord) flags |= 0x2000;
  if (f.Course) flags |= 0x4000;
  // Further 2 with a word and a course gives 2 + 1 + 3 = 6. Sums above 7 are held at 7, as the
  // field has three bits.
  const int32_t count = f.Further + (f.KeptWord ? 1 : 0) + (f.Course ? 3 : 0);
  return uint16_t(flags | uint32_t(std::clamp(count, 0, 7)));
}

std::vector<uint8_t> WriteFlagCodedLog(eFlagCodedForm form, uint16_t blockSize, uint32_t waveletCells,
                                       const std::vector<tFlagCodedFrame>& frames) {
  std::vector<uint8_t> out;
  if (form == eFlagCodedForm::kOldest) {
    // The oldest form has no format and version words: its header is 6 bytes against 10 for the
    // others.
    Put16(out, blockSize);
  } else {
    Put16(out, form == eFlagCodedForm::kFormat0 ? 0 : 1);
    Put16(out, 1);  // version
    Put16(out, blockSize);
  }
  Put32(out, waveletCells);
  for (const tFlagCodedFrame& f : frames) {
    const size_t start = out.size();
    const uint16_t flags = FlagCodedFlags(f);
    Put16(out, flags);
    PutFloat(out, f.Lower);
    PutFloat(out, f.Depth);
    // Taken back out of the flag word rather than from Further, so that the values written match a
    // clamped or raw count. Raw flags 0x6003 give 3 - 1 - 3 = -1, and then the frame carries none
    // of the optional fields, only the limits and its cells.
    const int32_t further = int32_t(flags & 7) - ((flags & 0x2000) ? 1 : 0) - ((flags & 0x4000) ? 3 : 0);
    if (further >= 0) {
      if (f.Upper) PutFloat(out, *f.Upper);
      for (const auto& t : f.Temperatures)
        if (t) PutFloat(out, *t);
      if (f.WaterSpeed) PutFloat(out, *f.WaterSpeed);
      if (f.Position) {
        // Northing goes before easting.
        Put32(out, uint32_t(f.Position->y));
        Put32(out, uint32_t(f.Position->x));
      }
      if (f.KeptA) PutFloat(out, *f.KeptA);
      if (f.KeptB) PutFloat(out, *f.KeptB);
      for (int32_t k = 0; k < further; ++k) PutFloat(out, float(k));
      if (f.KeptWord) Put32(out, *f.KeptWord);
      if (f.Course)
        for (float v : *f.Course) PutFloat(out, v);
    }
    const int32_t used = int32_t(out.size() - start);
    if (waveletCells != 0) {
      // The column may take what the fields leave of the block: with upper limit, one temperature,
      // speed, position and course the fields take 42 bytes, so a block of 400 leaves 358.
      WaveletCells(out, f.Cells, waveletCells, std::max(0, blockSize - used));
    } else {
      Put16(out, uint32_t(f.Cells.size()));
      out.insert(out.end(), f.Cells.begin(), f.Cells.end());
    }
    // Padding up to the block; a frame longer than its block is cut.
    out.resize(start + blockSize, 0);
  }
  return out;
}

namespace {

std::vector<uint8_t> Sl2FileHeader(uint16_t blockSize) {
  tSl2FileHeader file;
  file.FrameSize = blockSize;
  uint8_t bytes[kSl2FileHeaderSize];
  file.Store(bytes);
  return std::vector<uint8_t>(bytes, bytes + kSl2FileHeaderSize);
}

// One frame at file offset `offset` after a frame of length `previous`;
// the frame's length.
uint16_t AppendSl2Frame(std::vector<uint8_t>& out, const tSl2Frame& f, uint32_t offset, uint16_t previous) {
  tSl2FrameHeader h = f.Header;
  // Zero in either field means "work it out from the cells"; a value set by the caller stands, so
  // a frame can announce more cells than it carries. The previous length and the offset are always
  // overwritten.
  if (h.CellCount == 0) h.CellCount = uint16_t(f.Cells.size());
  if (h.FrameLength == 0) h.FrameLength = uint16_t(Sl2FrameLength(int32_t(f.Cells.size())));
  h.PreviousLength = previous;
  h.FrameOffset = offset;
  uint8_t bytes[kSl2FrameHeaderSize];
  h.Store(bytes);
  const size_t start = out.size();
  out.insert(out.end(), bytes, bytes + kSl2FrameHeaderSize);
  out.insert(out.end(), f.Cells.begin(), f.Cells.end());
  // Padding up to the frame length; a shorter length cuts the cells.
  if (h.FrameLength >= kSl2FrameHeaderSize) out.resize(start + h.FrameLength, kSl2PaddingByte);
  return h.FrameLength;
}

}  // namespace

std::vector<uint8_t> WriteSl2Log(const std::vector<tSl2Frame>& frames, uint16_t blockSize) {
  std::vector<uint8_t> out = Sl2FileHeader(blockSize);
  uint16_t previous = 0;
  // The size is read before the call appends anything, so it is the offset at which this frame
  // starts; the first follows the file header and has a previous length of 0.
  for (const tSl2Frame& f : frames) previous = AppendSl2Frame(out, f, uint32_t(out.size()), previous);
  return out;
}

// Repeats the frames in turn until the log holds at least the asked bytes. Frames stay whole, so
// it may run past that size; with no frames just the file header is written.
bool WriteLargeSl2Log(const std::string& path, const std::vector<tSl2Frame>& frames, uint16_t blockSize,
                      int64_t bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  std::vector<uint8_t> out = Sl2FileHeader(blockSize);
  int64_t written = 0;
  uint16_t previous = 0;
  for (size_t i = 0; !frames.empty() && written + int64_t(out.size()) < bytes; i = (i + 1) % frames.size()) {
    // The offset counts the chunks already on disk as well as the bytes still in memory, so it
    // stays right after the vector is cleared.
    previous = AppendSl2Frame(out, frames[i], uint32_t(written + int64_t(out.size())), previous);
    // Written a chunk at a time: the log is larger than the memory it takes.
    if (out.size() >= (1u << 20)) {
      file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
      written += int64_t(out.size());
      out.clear();
    }
  }
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  // Closed before the test, since buffered bytes may fail to reach the disk only now. An earlier
  // failure sticks in the stream, so one test covers opening, writing and closing.
  file.close();
  return bool(file);
}

// Maps the profile linearly onto the log's own depth range, in place: a cell of 525 lies halfway
// (f = 0.5) and lands halfway between the new limits. Cells outside the old range go to the nearer
// limit. A second call would press the result again.
void PressDemoLogBottom(tSyntheticDemo& demo) {
  // The synthetic profile runs from 225 to 825 cells (15 to 55 ft).
  constexpr double kFromShallow = 225.0, kFromDeep = 825.0;
  const double shallow = kDemoLogShallowestFeet * kSyntheticCells / kSyntheticLower;
  const double deep = kDemoLogDeepestFeet * kSyntheticCells / kSyntheticLower;
  for (int16_t& cell : demo.Profile) {
    const double f = std::clamp((cell - kFromShallow) / (kFromDeep - kFromShallow), 0.0, 1.0);
    cell = int16_t(std::lround(shallow + f * (deep - shallow)));
  }
}

std::vector<tSl2Frame> DemoSonarFrames() {
  // The loop round which the boat goes in one pass of the demo, near the
  // simulated boat's start. The replay takes frames as a second apart, so
  // the loop grows with the frames a step records to keep about five knots.
  constexpr double kCentreLatitude = 36.1495 * kRadiansPerDegree;
  constexpr double kCentreLongitude = -95.8430 * kRadiansPerDegree;
  constexpr double kRadiusNmPerFrame = 0.13 / kSyntheticSteps;
  constexpr double kNmRadians = kRadiansPerDegree / 60.0;
  tSyntheticDemo demo;
  demo.Reset();
  // Comes before any column is drawn, because the drawn channels and the depth in the headers both
  // read this profile.
  PressDemoLogBottom(demo);
  // The synthetic scene's columns, made in its own order: each step's noise
  // follows from the steps before it.
  std::vector<std::vector<uint8_t>> scene(kSyntheticSteps);
  uint8_t synthetic[kSyntheticCells];
  for (std::vector<uint8_t>& column : scene) {
    demo.Next(synthetic, false);
    column.assign(synthetic, synthetic + kSyntheticCells);
  }
  // Each step records the channels whose turn it is, in their order, from
  // the round's first recorded step on.
  std::vector<std::pair<int32_t, const tDemoChannel*>> takes;
  for (int32_t s = 0; s < kSyntheticSteps; ++s) {
    // Starts at the log's first step and wraps, so every step comes once; t, not s, indexes the
    // scene and the profile.
    const int32_t t = (kDemoLogFirstStep + s) % kSyntheticSteps;
    for (const tDemoChannel& channel : kDemoChannels)
      if (t % channel.Every == channel.Phase) takes.emplace_back(t, &channel);
  }
  // Even steps record three frames and odd ones two, about 2.5 a step, which makes the radius
  // about 0.325 nautical miles.
  const double radiusNm = kRadiusNmPerFrame * double(takes.size());
  std::vector<tSl2Frame> frames;
  frames.reserve(takes.size());
  uint32_t frameNumbers[kSl2ChannelSlots] = {};
  for (size_t k = 0; k < takes.size(); ++k) {
    const auto [t, channel] = takes[k];
    tSl2Frame f;
    if (channel->Slot == kDemo200kHz.Slot) {
      f.Cells = scene[size_t(t)];
    } else {
      DrawDemoChannelColumn(*channel, demo, t, f.Cells);
    }
    tSl2FrameHeader& h = f.Header;
    h.Channel = channel->Slot;
    h.FrequencySlot = channel->Frequency;
    // Numbered per channel slot, so each channel counts from 0 without gaps.
    h.FrameNumber = frameNumbers[channel->Slot]++;
    h.UpperLimit = 0.0f;
    h.LowerLimit = kSyntheticLower;
    h.Depth = tSyntheticDemo::DepthAt(demo.Profile[t]);
    h.WaterTemperature = tSyntheticDemo::TemperatureAt(t);
    h.Level = 100;
    // The last frame stops one part short of the full turn, so a repeated log goes on from there
    // to its first position without a doubled point.
    const double angle = kTwoPi * double(k) / double(takes.size());
    // At angle 0 this is exactly the two constants, so they are the starting point and the loop's
    // middle lies one radius east. Dividing by the cosine of the latitude widens the longitude
    // steps, as meridians draw together away from the equator; without it the loop would be a
    // narrow oval.
    const tLatLon position{
        kCentreLatitude + radiusNm * kNmRadians * std::sin(angle),
        kCentreLongitude + radiusNm * kNmRadians * (1.0 - std::cos(angle)) / std::cos(kCentreLatitude)};
    const tMercatorPoint point = LatLonToMercator(position);
    h.Easting = point.x;
    h.Northing = point.y;
    // Counts frames, not steps: the channels of one step follow each other 1000 apart.
    h.Time = uint32_t(k) * 1000u;
    h.ColumnTime = h.Time;
    h.Flags = kSl2DepthValid | kSl2TemperatureValid | kSl2PositionValid;
    frames.push_back(std::move(f));
  }
  return frames;
}

std::vector<uint8_t> WriteDemoSonarLog() {
  // The block size is the frame length of a full column; the 480-cell frames take their own length
  // from their cells.
  return WriteSl2Log(DemoSonarFrames(), uint16_t(Sl2FrameLength(kSyntheticCells)));
}
