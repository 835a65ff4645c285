#include "sonar/log/SonarLogReplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gps/Positions.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "sonar/SonarMessages.h"
#include "sonar/log/WaveletCodec.h"
#include "storage/flash/FlashStore.h"

namespace {

constexpr int32_t kFlagHeaderBytes = 10;  // flags, lower limit, depth
constexpr int32_t kCellCountBytes = 2;
constexpr int32_t kMaxAge = 1000;
constexpr int32_t kChannelSlotLimit = 3;  // frames of higher slots are dropped
constexpr float kShortDepth = 0.1f;
constexpr float kLowestLower = 5.0f;
constexpr double kFastSpeed = 10.0;  // knots: a jump this fast restarts the average
constexpr int32_t kWaveletLengthMask = 0xFFFF;
const char* const kSwappedPositionsLog = "Demo Chart.sl2";
// Depths and limits in feet, speeds in knots: five times the deepest chart
// range. A value beyond it (or no number at all) is not a sounding but a
// damaged or hostile file.
constexpr float kLargestLogValue = 100000.0f;
constexpr float kAbsoluteZero = -273.15f;  // degrees Celsius
constexpr int32_t kFrameLengthOffset = 28;

bool Carried(float v) { return std::fabs(v) <= kLargestLogValue; }
bool CarriedTemperature(float v) { return v >= kAbsoluteZero && v <= kLargestLogValue; }
float CarriedOrZero(float v) { return Carried(v) ? v : 0.0f; }

// Bits of a flag-coded frame header.
enum : uint32_t {
  kHasUpper = 0x8,
  kHasTemperature1 = 0x10,
  kHasSpeed = 0x80,
  kHasPosition = 0x100,
  kDepthNotValid = 0x200,
  kHasKeptFloatA = 0x400,
  kHasKeptFloatB = 0x800,
  kHasKeptWord = 0x2000,
  kHasCourse = 0x4000,
  kFurtherCount = 0x7,
};

tString LastPartOf(const tString& path) {
  int32_t start = 0;
  for (int32_t i = 0; i < path.Length(); ++i)
    if (path.CodeAt(i) == '/' || path.CodeAt(i) == '\\') start = i + 1;
  return start == 0 ? path : path.SubString(start, path.Length() - 1);
}

template <typename T>
tRef<T> NewMessage() {
  return tRef<T>::New();
}

}  // namespace

tSonarLogReplay::tSonarLogReplay() = default;

tSonarLogReplay::~tSonarLogReplay() = default;

void tSonarLogReplay::ResetForOpen() {
  framesRead_ = 0;
  havePosition_ = false;
  restartPending_ = 0;
  backwards_ = 0;
  nextFrame_ = 0;
}

void tSonarLogReplay::Close() {
  stream_.Close();
  headerKind_ = kReplayNotOpened;
  frameCount_ = 0;
  frameStarts_.Clear();
  indexDone_ = true;
  hostFile_ = 0;
}

void tSonarLogReplay::SelectSource(bool on, int32_t fileId) {
  if (!on) {
    chosen_ = 0;
    synthetic_ = 0;
    Close();
    afterLock_.StopGpsSimulator = true;
    EndValues();
    return;
  }
  chosen_ = 1;
  if (IsPlaying(fileId)) return;
  fileId_ = fileId;
  synthetic_ = fileId == -1 ? 1 : 0;
  OpenLog();
}

bool tSonarLogReplay::IsPlaying(int32_t fileId) const {
  if (fileId < 0 || fileId != fileId_ || synthetic_ || hostFile_ || !IsOpen()) return false;
  tFlashFileInfo info;
  return GetFlashStore().GetFileInfoById(fileId, info) == 0 && LastPartOf(info.Name).Equals(name_);
}

bool tSonarLogReplay::OpenLog() {
  ResetForOpen();
  if (synthetic_) {
    Close();
    // The bottom profile and the generator, made when the demo is chosen.
    if (!demo_) demo_ = std::make_unique<tSyntheticDemo>();
    demo_->Reset();
    return true;
  }
  Close();
  demoLog_ = 0;
  name_ = tString();
  tFlashFileInfo info;
  if (fileId_ >= 0 && GetFlashStore().GetFileInfoById(fileId_, info) == 0) name_ = LastPartOf(info.Name);
  demoLog_ = name_.Equals(tString(kSwappedPositionsLog)) ? 1 : 0;
  if (fileId_ < 0 || !stream_.Open(fileId_, true) || stream_.FileSize <= 0 || !ReadHeader()) {
    Unusable();
    return false;
  }
  return true;
}

bool tSonarLogReplay::OpenByName(int32_t device, const tString& name) {
  tFileRead finder;
  if (!finder.OpenByName(device, name, true)) return false;
  fileId_ = finder.FileId;
  finder.Close();
  synthetic_ = 0;
  chosen_ = 0;
  return OpenLog();
}

bool tSonarLogReplay::OpenSecondByName(int32_t device, const tString& name) {
  if (!secondary_) secondary_ = std::make_unique<tSonarLogReplay>();
  return secondary_->OpenByName(device, name);
}

bool tSonarLogReplay::OpenHandle(int32_t hostHandle, const tString& name) {
  Close();
  ResetForOpen();
  synthetic_ = 0;
  chosen_ = 0;
  fileId_ = -1;
  name_ = name;
  demoLog_ = name_.Equals(tString(kSwappedPositionsLog)) ? 1 : 0;
  stream_.OpenHandle(hostHandle);
  hostFile_ = 1;
  if (stream_.FileSize <= 0 || !ReadHeader()) {
    Unusable();
    return false;
  }
  return true;
}

bool tSonarLogReplay::ReadHeader(bool again) {
  // The index of the file read before, when it was whole.
  const bool indexed = again && headerKind_ == kReplayFrameHeaders && indexDone_ && frameStarts_.Size() > 0;
  const int32_t indexedSize = fileSize_, indexedFirst = firstFrame_, indexedFormat = format_;
  stream_.Seek(0);
  fileSize_ = stream_.FileSize;
  headerKind_ = kReplayNotOpened;
  frameCount_ = 0;
  uint16_t word = 0;
  stream_.ReadUInt16(word);
  int32_t position = 2;
  waveletCells_ = 0;
  secondWord_ = 0;
  version_ = 0;
  format_ = word;
  int32_t kind = kReplayFlagCoded;
  if (word > kOldestKindAbove) {
    blockSize_ = word;
    stream_.ReadUInt32(waveletCells_);
    position += 4;
  } else {
    uint16_t version = 0, block = 0;
    stream_.ReadUInt16(version).ReadUInt16(block);
    version_ = version;
    blockSize_ = block;
    position += 4;
    if (word <= 1) {
      stream_.ReadUInt32(waveletCells_);
      position += 4;
    } else if (word == kSl2Format) {
      stream_.ReadUInt16(secondWord_);
      position += 2;
      kind = kReplayFrameHeaders;
    } else {
      return false;
    }
  }
  // A wavelet count whose column length (its low 16 bits) is 0 decodes to
  // nothing.
  if (waveletCells_ != 0 && (waveletCells_ & kWaveletLengthMask) == 0) return false;
  if (blockSize_ <= 0) return false;
  firstFrame_ = position;
  headerKind_ = kind;
  if (kind != kReplayFrameHeaders) {
    frameStarts_.Clear();
    indexDone_ = true;
    frameCount_ = fileSize_ > firstFrame_ ? (fileSize_ - firstFrame_) / blockSize_ : 0;
  } else if (indexed && fileSize_ == indexedSize && firstFrame_ == indexedFirst && format_ == indexedFormat) {
    frameCount_ = frameStarts_.Size();
  } else {
    StartIndex();
  }
  if (frameCount_ < 1) {
    headerKind_ = kReplayNotOpened;
    return false;
  }
  nextFrame_ = 0;
  framesRead_ = 0;
  return true;
}

void tSonarLogReplay::StartIndex() {
  frameStarts_.Clear();
  indexedTo_ = firstFrame_;
  indexDone_ = false;
  ++indexBuilds_;
  IndexFrames(kIndexFramesPerStep);
}

void tSonarLogReplay::IndexFrames(int32_t most) {
  // Frames differ in length: their starts are walked, so that steps
  // backwards land on a frame. A length below the header's ends the log.
  int64_t offset = indexedTo_;
  for (int32_t k = 0; k < most && !indexDone_; ++k) {
    if (offset + kSl2FrameHeaderSize > fileSize_) {
      indexDone_ = true;
      break;
    }
    stream_.Seek(int32_t(offset + kFrameLengthOffset));
    uint16_t length = 0;
    stream_.ReadUInt16(length);
    if (length < kSl2FrameHeaderSize) {
      indexDone_ = true;
      break;
    }
    frameStarts_.Add(int32_t(offset));
    offset += length;
  }
  indexedTo_ = offset;
  frameCount_ = frameStarts_.Size();
}

void tSonarLogReplay::Unusable() {
  Close();
  EndValues();
  if (chosen_) {
    afterLock_.WriteRecord = true;
    afterLock_.FileId = uint32_t(fileId_);
  }
  if (chosen_ || fileId_ != -1) afterLock_.SwitchOff = true;
  fileId_ = -1;
  chosen_ = 0;
}

void tSonarLogReplay::EndValues() {
  if (valuesSent_) afterLock_.ValuesEnded = true;
  valuesSent_ = false;
}

bool tSonarLogReplay::FileGone() const {
  return !hostFile_ && fileId_ >= 0 && !GetFlashStore().FindFileById(fileId_, nullptr, nullptr);
}

int32_t tSonarLogReplay::FrameStart(int32_t frame) const {
  if (headerKind_ == kReplayFrameHeaders) return frameStarts_[frame];
  return int32_t(std::min<int64_t>(int64_t(firstFrame_) + int64_t(frame) * blockSize_, fileSize_));
}

bool tSonarLogReplay::PositionInRange(const tMercatorPoint& p) const {
  // Both coordinates: a log of the other order must not pass an easting
  // unchecked.
  return p.x > -kDemoLogPositionLimit && p.x < kDemoLogPositionLimit && p.y > -kDemoLogPositionLimit &&
         p.y < kDemoLogPositionLimit;
}

void tSonarLogReplay::AgeValues() {
  // Every replayed frame ages the values, so one not carried for 30 frames
  // is no longer sent as valid.
  for (tReplayValue& v : values_) v.Age = std::min(v.Age + 1, kMaxAge);
}

int32_t tSonarLogReplay::ReadFlagCoded(tFrame& f) {
  uint16_t flags = 0;
  stream_.ReadUInt16(flags).ReadFloat(f.Lower).ReadFloat(f.Depth);
  int32_t bytes = kFlagHeaderBytes;
  f.Flags = flags;
  // A limit that is no number of the chart is absent, as limits a frame
  // does not carry are: the column has no span and shows empty.
  f.Lower = CarriedOrZero(f.Lower);
  const bool depthCarried = Carried(f.Depth);
  if (!depthCarried) f.Depth = 0.0f;
  const int32_t further =
      int32_t(flags & kFurtherCount) - ((flags & kHasKeptWord) ? 1 : 0) - ((flags & kHasCourse) ? 3 : 0);
  if (further < 0) {
    f.Upper = f.Lower = 0.0f;
    f.DepthValid = false;
    return bytes;
  }
  float kept = 0.0f;
  if (flags & kHasUpper) {
    stream_.ReadFloat(f.Upper);
    f.Upper = CarriedOrZero(f.Upper);
    bytes += 4;
  }
  for (int32_t k = 0; k < 3; ++k) {
    if (flags & (kHasTemperature1 << k)) {
      float value = 0.0f;
      stream_.ReadFloat(value);
      if (CarriedTemperature(value)) values_[k] = {0, value};
      bytes += 4;
    }
  }
  if (flags & kHasSpeed) {
    float value = 0.0f;
    stream_.ReadFloat(value);
    if (Carried(value)) values_[3] = {0, value};
    bytes += 4;
  }
  if (flags & kHasPosition) {
    stream_.ReadInt32(f.Position.y).ReadInt32(f.Position.x);
    bytes += 8;
    // A position off the Mercator plane is not passed on.
    f.HasPosition = PositionInRange(f.Position);
  }
  for (uint32_t bit : {uint32_t(kHasKeptFloatA), uint32_t(kHasKeptFloatB)}) {
    if (flags & bit) {
      stream_.ReadFloat(kept);
      bytes += 4;
    }
  }
  for (int32_t k = 0; k < further; ++k) stream_.ReadFloat(kept);
  bytes += 4 * further;
  if (flags & kHasKeptWord) {
    uint32_t word = 0;
    stream_.ReadUInt32(word);
    bytes += 4;
  }
  if (flags & kHasCourse) {
    stream_.ReadFloat(f.ValueA).ReadFloat(f.Course).ReadFloat(f.ValueB);
    bytes += 12;
    f.ValueA = CarriedOrZero(f.ValueA);
    f.ValueB = CarriedOrZero(f.ValueB);
    f.HasCourse = std::isfinite(f.Course);
    f.ValueFlag = f.ValueB != 0.0f ? 1 : 0;
  }
  f.DepthValid = (flags & kDepthNotValid) == 0 && depthCarried;
  return bytes;
}

int32_t tSonarLogReplay::ReadFrameHeader(tFrame& f) {
  stream_.ReadBytes(frameHeader_, kSl2FrameHeaderSize);
  tSl2FrameHeader h;
  h.Load(frameHeader_);
  blockSize_ = previousLength_ = h.FrameLength;
  if (h.Channel < kSl2ChannelSlots) lastFrameIndex_[h.Channel] = int32_t(h.FrameNumber);
  f.Length = h.FrameLength;
  f.Slot = h.Channel;
  f.Channel = h.FrequencySlot;
  f.Upper = h.UpperLimit;
  f.Lower = h.LowerLimit;
  // A depth that is no sounding is not carried: the frame fails the depth
  // test below like a frame without one.
  f.Depth = CarriedOrZero(h.Depth);
  f.Flags = h.Flags;
  f.DepthValid = (h.Flags & kSl2DepthValid) != 0;
  f.SlotWord = int16_t(frameHeader_[72] | frameHeader_[73] << 8);
  if ((h.Flags & kSl2TemperatureValid) && CarriedTemperature(h.WaterTemperature))
    values_[0] = {0, h.WaterTemperature};
  const bool hasPosition = (h.Flags & kSl2PositionValid) != 0;
  if (hasPosition) {
    // The demo log of that name keeps its northing first.
    f.Position.y = demoLog_ ? h.Easting : h.Northing;
    f.Position.x = demoLog_ ? h.Northing : h.Easting;
    f.HasPosition = true;
  }
  if ((h.Flags & kSl2CourseSpeedUpdated) && std::isfinite(h.Course)) {
    f.HasCourse = true;
    f.Course = h.Course;
  }
  f.ValueA = CarriedOrZero(h.Speed);
  f.ValueB = CarriedOrZero(h.Altitude);
  f.ValueFlag = (h.Flags & kSl2AltitudeValid) != 0 && Carried(h.Altitude) ? 1 : 0;
  if (f.Depth <= kShortDepth)
    DebugPrint(
        "$$$$$$$$$$$$$$$$$$$$$$$$$ short column received that had to be tossed "
        "$$$$$$$$$$$$$$$$$$$$$$$$$$$");
  f.Usable = Carried(f.Upper) && Carried(f.Lower) && f.Upper < f.Lower && f.Lower > kLowestLower &&
             f.Depth > 0.0f && (!hasPosition || PositionInRange(f.Position));
  return kSl2FrameHeaderSize;
}

int32_t tSonarLogReplay::ReadCells(const tFrame& f, int32_t headerBytes, float& lower) {
  const int64_t left = std::max<int64_t>(0, int64_t(fileSize_) - stream_.GetPosition());
  int32_t bytes = int32_t(std::clamp<int64_t>(int64_t(f.Length) - headerBytes, 0, left));
  if (waveletCells_ != 0) {
    const int32_t n = int32_t(waveletCells_ & kWaveletLengthMask);
    DecodeSonarColumn(stream_, bytes, n, cells_);
    return n;
  }
  int32_t n = 0;
  if (headerKind_ == kReplayFrameHeaders) {
    n = frameHeader_[34] | frameHeader_[35] << 8;
  } else {
    uint16_t count = 0;
    stream_.ReadUInt16(count);
    n = count;
    bytes = std::max(0, bytes - kCellCountBytes);
  }
  if (bytes < n) {
    // The cells that are there cover the top of the column.
    if (n > 0) lower = std::max(f.Upper, lower - float(n - bytes) * (lower - f.Upper) / float(n));
    n = bytes;
  }
  cells_.resize(size_t(n));
  if (n > 0) stream_.ReadBytes(cells_.data(), n);
  return n;
}

void tSonarLogReplay::SendValues(const tFrame& f, int32_t channel, tSonarReplaySink& sink) {
  if (tRef<tMsgSNDepthUpdate> m = NewMessage<tMsgSNDepthUpdate>()) {
    m->Depth = f.Depth;
    m->Valid = f.DepthValid ? 1 : 0;
    m->Channel = channel;
    sink.Post(tMessageRef(std::move(m)));
  }
  if (tRef<tMsgSNTemperatureUpdate> m = NewMessage<tMsgSNTemperatureUpdate>()) {
    const int32_t count = headerKind_ == kReplayFrameHeaders ? 1 : 3;
    for (int32_t k = 0; k < count; ++k) {
      const bool valid = values_[k].Age <= kValidAge;
      m->Temperature[k] = valid ? values_[k].Value : 0.0f;
      m->Valid[k] = valid ? 1 : 0;
    }
    sink.Post(tMessageRef(std::move(m)));
  }
  if (tRef<tMsgSNSpeedUpdate> m = NewMessage<tMsgSNSpeedUpdate>()) {
    const bool valid = values_[3].Age <= kValidAge;
    m->Speed = valid ? values_[3].Value : 0.0f;
    m->Valid = valid ? 1 : 0;
    sink.Post(tMessageRef(std::move(m)));
  }
  if (headerKind_ == kReplayFrameHeaders) sink.SetSlotWord(f.Slot, f.SlotWord);
  valuesSent_ = true;
}

void tSonarLogReplay::MoveTrack(bool moved, const tMercatorPoint& place, tSonarReplaySink& sink) {
  if (moved == trackMoved_) return;
  trackMoved_ = moved;
  trackPlace_ = place;
  trackOffset_ = tMercatorPoint();
  // A log not yet heard from is moved at its first position.
  trackOffsetKnown_ = !moved;
  if (moved && haveLogPosition_) PlaceTrack(logPosition_);
  havePosition_ = false;
  if (!haveLogPosition_ || synthetic_ || !IsOpen()) return;
  // The vessel goes to where its track now is at once, not with the next
  // frame that carries a position, and the GPS takes it as a new start,
  // not as a jump from the old place.
  const tLatLon p = MercatorToLatLon(KeepPosition(logPosition_));
  previous_ = p;
  havePosition_ = true;
  tSonarReplayAfterLock::tGpsStore store{p, 1};
  store.SwitchOffs = sink.GpsSwitchOffs();
  store.Moved = true;
  afterLock_.GpsStores.push_back(store);
}

void tSonarLogReplay::PlaceTrack(const tMercatorPoint& atLog) {
  trackOffset_ = trackPlace_;
  trackOffset_.Subtract(atLog);
  trackOffsetKnown_ = true;
}

tMercatorPoint tSonarLogReplay::KeepPosition(const tMercatorPoint& atLog) {
  tMercatorPoint at = atLog;
  if (trackMoved_) {
    if (!trackOffsetKnown_) PlaceTrack(atLog);
    at.Add(trackOffset_);
  }
  lastPosition_ = at;
  lastPositionAt_ = GetMilliseconds();
  haveLastPosition_ = true;
  return at;
}

void tSonarLogReplay::HandlePosition(const tFrame& f, tSonarReplaySink& sink) {
  if (!f.HasPosition) return;
  logPosition_ = f.Position;
  haveLogPosition_ = true;
  const tLatLon p = MercatorToLatLon(KeepPosition(f.Position));
  // The count first: a switch-off that clears the drive flag after it was
  // read here comes after the count.
  const uint32_t switchOffs = sink.GpsSwitchOffs();
  const bool drives = sink.DrivesGps();
  if (!havePosition_) {
    previous_ = p;
    havePosition_ = true;
    if (drives) afterLock_.GpsStores.push_back({p, 1, 0.0f, 0.0f, 0.0f, 0, switchOffs});
    return;
  }
  if (f.HasCourse) {
    // Folded once into 0..2 pi: a log's course may be any float, and a huge
    // one stepped down by 2 pi at a time never got there.
    double course = std::fmod(double(f.Course) + (backwards_ ? kPi : 0.0), kTwoPi);
    if (!std::isfinite(course)) course = 0.0;
    if (course < 0.0) course += kTwoPi;
    if (drives)
      afterLock_.GpsStores.push_back({p, 1, float(course), f.ValueA, f.ValueB, f.ValueFlag, switchOffs});
  } else {
    tCourseLine line;
    line.Position = previous_;
    line.Set(p.latitude, p.longitude);
    line.Prepare();
    line.ComputeDistance();
    line.ComputeBearing();
    // Frames are taken as one second apart.
    const double speed = std::fabs(line.DistanceToGo * 3600.0);
    if (speed < kFastSpeed)
      speedAverage_.AddFloat(float(speed));
    else
      speedAverage_.ResetAndAddFloat(float(speed));
    lineCourse_ = float(line.BearingToDestination);
    previous_ = p;
    if (drives)
      afterLock_.GpsStores.push_back(
          {p, 1, lineCourse_, speedAverage_.GetAverageFloat(), 0.0f, 0, switchOffs});
  }
  sink.PublishPosition(p, lineCourse_, speedAverage_.GetAverageFloat());
}

bool tSonarLogReplay::SyntheticStep(int32_t slot, int32_t channel, tSonarReplaySink& sink) {
  uint8_t cells[kSyntheticCells];
  const int32_t t = demo_->Next(cells, sink.SecondBrand());
  sink.StoreColumn(slot, channel, 0.0f, kSyntheticLower, cells, kSyntheticCells);
  valuesSent_ = true;
  bool posted = false;
  if (tRef<tMsgSNDepthUpdate> m = NewMessage<tMsgSNDepthUpdate>()) {
    m->Depth = tSyntheticDemo::DepthAt(demo_->Profile[t]);
    m->Valid = 1;
    m->Channel = channel;
    posted = sink.Post(tMessageRef(std::move(m)));
  }
  if (tRef<tMsgSNTemperatureUpdate> m = NewMessage<tMsgSNTemperatureUpdate>()) {
    m->Temperature[0] = tSyntheticDemo::TemperatureAt(t);
    m->Valid[0] = 1;
    posted = sink.Post(tMessageRef(std::move(m)));
  }
  if (tRef<tMsgSNScrollChart> m = NewMessage<tMsgSNScrollChart>())
    posted = sink.Post(tMessageRef(std::move(m)));
  return posted;
}

void tSonarLogReplay::AtEnd() {
  if (frameCount_ <= 1) {
    Unusable();
    return;
  }
  // Again from the first frame, of the file opened afresh (it may have gone
  // or changed); the frame index stays while the file is the one indexed.
  ResetForOpen();
  const bool reopened = hostFile_ || (fileId_ >= 0 && stream_.Open(fileId_, true) && stream_.FileSize > 0);
  if (!reopened || !ReadHeader(true)) Unusable();
}

bool tSonarLogReplay::Step(int32_t slot, int32_t channel, tSonarReplaySink& sink) {
  if (slot > 1 && secondary_) return secondary_->Step(slot, channel, sink);
  if (slot > 1 && channel < 3) channel = 3;
  if (synthetic_) return SyntheticStep(slot, channel, sink);
  if (!IsOpen()) return false;
  // Its card went: the replay ends now, not after the frames left of a
  // file that reads as zeros.
  if (FileGone()) {
    Unusable();
    return false;
  }
  // Some more frame starts, while the index is not whole: it stays well
  // ahead of the frames read, as each step reads one.
  if (!indexDone_) IndexFrames(kIndexFramesPerStep);
  if (backwards_) {
    // The frame before the one just read, from the first frame on to the
    // last, unless a restart ends the run backwards.
    if (nextFrame_ >= 2)
      nextFrame_ -= 2;
    else if (restartPending_)
      restartPending_ = backwards_ = 0;
    else
      nextFrame_ = frameCount_ - 1;
  }
  if (nextFrame_ < 0 || nextFrame_ >= frameCount_) nextFrame_ = 0;
  tFrame f;
  f.Start = FrameStart(nextFrame_);
  f.Length = blockSize_;
  f.Slot = slot;
  f.Channel = channel;
  stream_.Seek(f.Start);
  AgeValues();
  const int32_t headerBytes = headerKind_ == kReplayFrameHeaders ? ReadFrameHeader(f) : ReadFlagCoded(f);
  ++framesRead_;
  ++nextFrame_;
  const bool last = nextFrame_ >= frameCount_ && !backwards_ && indexDone_;
  // One frame that is the whole log cannot loop: the replay ends.
  if (last && frameCount_ == 1) {
    Unusable();
    return false;
  }
  bool posted = false;
  if (f.Usable) {
    float lower = f.Lower;
    const int32_t n = ReadCells(f, headerBytes, lower);
    if (headerKind_ != kReplayFrameHeaders || f.Slot <= kChannelSlotLimit) {
      sink.StoreColumn(f.Slot, f.Channel, f.Upper, lower, cells_.data(), n);
      SendValues(f, channel, sink);
      if (tRef<tMsgSNScrollChart> m = NewMessage<tMsgSNScrollChart>())
        posted = sink.Post(tMessageRef(std::move(m)));
      HandlePosition(f, sink);
    }
  }
  if (last) AtEnd();
  return posted;
}

void tSonarLogReplay::SetDirection(bool forward, int32_t n) {
  if (frameCount_ > 0 && n >= 0) {
    if (forward && backwards_) {
      int64_t k = int64_t(nextFrame_) + n;
      while (k >= frameCount_) k -= frameCount_;
      if (k > 0) nextFrame_ = int32_t(k);
    } else if (!forward && !backwards_) {
      int64_t k = int64_t(nextFrame_) - n;
      while (k < 0) k += frameCount_;
      if (k < frameCount_) nextFrame_ = int32_t(k);
    }
  }
  restartPending_ = 0;
  backwards_ = forward ? 0 : 1;
}

tSonarReplayAfterLock tSonarLogReplay::TakeAfterLock() {
  tSonarReplayAfterLock taken = std::move(afterLock_);
  afterLock_ = tSonarReplayAfterLock();
  if (secondary_) {
    tSonarReplayAfterLock more = secondary_->TakeAfterLock();
    taken.GpsStores.insert(taken.GpsStores.end(), more.GpsStores.begin(), more.GpsStores.end());
  }
  return taken;
}

bool tSonarLogReplay::LastPosition(tMercatorPoint& position, uint32_t& at) const {
  if (!haveLastPosition_ || IsStopped()) return false;
  position = lastPosition_;
  at = lastPositionAt_;
  return true;
}
