#include "events/SonarLogger.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/DataLookup.h"
#include "format/UnitRecords.h"
#include "gps/Positions.h"
#include "graphics/GlyphSets.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/HostFile.h"
#include "kernel/Phrase.h"
#include "kernel/Time.h"
#include "kernel/Trace.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"
#include "sonar/PackageSonar.h"
#include "sonar/SonarMessages.h"
#include "storage/flash/Device.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PackageFlash.h"
#include "storage/values/DataValue.h"

namespace {

constexpr int32_t kTimeOfDayItem = 25;
constexpr int32_t kDateItem = 139;
constexpr int64_t kDaysFrom1970To2000 = 10957;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int32_t kStandardFrequency = 200000;
constexpr int32_t kSonarLogFileKind = 50;
constexpr uint8_t kSetupKindDefault = 1;
constexpr uint8_t kSetupKindFlagClear = 3;
// The first word of a new log's name ("Chart"), in the unit's language.
constexpr int32_t kLogNameWordPhrase = 2407;

bool DateTimeFromDataItems(uint32_t& seconds) {
  const tDeviceIdent own;
  const tDataValue time = GetDataValue(tDeviceDataIdent(own, tDataIdent{kTimeOfDayItem}), false);
  const tDataValue date = GetDataValue(tDeviceDataIdent(own, tDataIdent{kDateItem}), false);
  if (!time.IsValid() || !date.IsValid()) return false;
  seconds = uint32_t((int64_t(date.Value) + kDaysFrom1970To2000) * kSecondsPerDay + int64_t(time.Value));
  return true;
}

tSonarLogClock& Clock() {
  static tSonarLogClock clock{&GetMilliseconds, &DateTimeFromDataItems};
  return clock;
}

struct tCardSpace {
  bool Known = false;
  bool Ready = false;
  bool Writable = false;
  int64_t Capacity = 0;
  int64_t Used = 0;
};

tCardSpace QueryCard(int32_t device) {
  tCardSpace card;
  int32_t kind = 0, unitSize = 0;
  uint8_t ready = 0, mounted = 0;
  int16_t maxFiles = 0;
  card.Known = tInterfaceFlash().GetDeviceInfo(device, &kind, &ready, &mounted, &card.Capacity, &card.Used,
                                               &unitSize, &maxFiles) == 0;
  card.Ready = card.Known && ready != 0;
  card.Writable = card.Known && mounted != 0;
  return card;
}

bool NameExists(const tString& name) {
  tSonarLogSettings probe;
  probe.FileName = name;
  return probe.FileExists();
}

// A text of the unit's language as part of a file name on the card: in its
// own letters (a Greek text is held in its glyph set's code, which the card
// would keep as other letters), and within the card's folder whatever a
// translation holds: a separator or a control character becomes "_".
tString AsCardNamePart(const tString& text) {
  tString storage;
  tString part = WithFontSwitchesResolved(text, storage);
  for (int32_t i = 0; i < part.Length(); ++i) {
    const uint16_t code = part.CodeAt(i);
    if (code == '/' || code == '\\' || code < 0x20) *part.UnitAt(i) = MakeUnit('_');
  }
  return part;
}

// The unit's date and time, "/" made "_", and a space.
tString FormatLogDateTime(const tDateTime& when) {
  int32_t style = 0, order = 0;
  LoadDateTimeOptions(style, order);
  const tString text =
      when.FormatDate(order, true) + tString(" ") + when.FormatTimeOfDay(style, MakeUnit('0'), true);
  return AsCardNamePart(text) + tString(" ");
}

// The first word of a new log's name in the unit's language; an empty word
// is the English one.
tString LogNameWord() {
  tString phrase(GetPhrase(kLogNameWordPhrase, CurrentLanguageIndex()));
  if (phrase.IsEmpty()) phrase = tString(GetPhrase(kLogNameWordPhrase, 0));
  if (phrase.IsEmpty()) phrase = tString("Chart");
  return AsCardNamePart(phrase);
}

// stem + n + "].sl2" for the first n whose file does not exist.
tString FirstFreeName(const tString& stem) {
  for (int32_t n = 0;; ++n) {
    tString name = stem;
    name.AppendNumber(n);
    name += tString("].sl2");
    if (!NameExists(name)) return name;
  }
}

// The name up to and including its last "["; else up to its last "." with
// "[" after it; else "[" alone.
tString RolloverStem(const tString& name) {
  const int32_t bracket = name.FindLastChar('[');
  if (bracket >= 0) return name.SubString(0, bracket);
  const int32_t dot = name.FindLastChar('.');
  if (dot >= 0) return name.SubString(0, dot - 1) + tString("[");
  return tString("[");
}

// The name of a file within its device's folder.
tString NameOnDevice(const tString& name) {
  const int32_t cut = std::max(name.FindLastChar('\\'), name.FindLastChar('/'));
  return cut < 0 ? name : name.SubString(cut + 1, name.Length() - 1);
}

// A log name climbs out of its folder with a ".." component; such a name
// (from a stored record or a page) is refused like a file that cannot open.
bool ClimbsOut(const tString& name) {
  const tCharRef text = name.ToUtf8();
  const char* p = text.Get();
  const char* start = p;
  for (;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      if (p - start == 2 && start[0] == '.' && start[1] == '.') return true;
      if (*p == 0) return false;
      start = p + 1;
    }
  }
}

// The card device lists the log at the size it was created with; once the
// log is closed it takes the size the frames gave it.
void TellCardDevice(const tSonarLogSettings& settings, int32_t closedHandle) {
  constexpr int32_t kSonarLogNoteFlag = 1;
  tRef<tDevice> card = GetFlashStore().GetDevice(settings.GetCardDevice());
  if (!card) return;
  card->NoteHostFile(NameOnDevice(settings.FileName), closedHandle, kSonarLogNoteFlag);
  card->NoteHostFileDone(closedHandle);
}

int32_t GpsStamp() {
  tEventGenerator& generator = EventGenerator();
  tLockScope lock(generator.Lock);
  return generator.Navigation.ClockKnown ? generator.Navigation.CurrentDate.ToSeconds() : 0;
}

}  // namespace

tSonarLogger::tSonarLogger() = default;

tSonarLogger::~tSonarLogger() {
  if (file_ >= 0) PosixClose(file_);
}

void tSonarLogger::SetClock(const tSonarLogClock& clock) {
  tSonarLogClock& target = Clock();
  target.Milliseconds = clock.Milliseconds != nullptr ? clock.Milliseconds : &GetMilliseconds;
  target.SecondsSince1970 =
      clock.SecondsSince1970 != nullptr ? clock.SecondsSince1970 : &DateTimeFromDataItems;
}

void tSonarLogger::Start(const tSonarLogSettings& settings) {
  tLockScope lock(EventGenerator().Lock);
  firstFrame_ = true;
  // The old file is finished before the new one opens, so that nothing
  // buffered for it lands in the new file; the caller's record, which
  // names the new file, stays the stored one.
  if (settings_.LoggingOn) Finish(true, false);
  settings_ = settings;
  if (!settings_.LoggingOn) return;
  bytesWritten_ = 0;
  bytesBuffered_ = 0;
  OpenFile();
}

void tSonarLogger::OpenFile() {
  const tCharRef name = settings_.FileName.ToUtf8();
  if (ClimbsOut(settings_.FileName)) {
    TellUser("Failed to open sonar log file to save to: %s", name.Get());
    StopNow(true);
    return;
  }
  // A card the unit no longer has (taken out, not yet mounted) would take
  // frames nobody can list or replay: there is nothing to record to.
  const tCardSpace card = QueryCard(settings_.GetCardDevice());
  if (!card.Ready || !card.Writable) {
    TellUser("Failed to open sonar log file to save to: %s", name.Get());
    StopNow(true);
    return;
  }
  if (!settings_.FileExists()) {
    // Created through the flash package first, so that the card's file list
    // knows it.
    tFileWrite entry;
    entry.Open(settings_.GetCardDevice(), NameOnDevice(settings_.FileName), GpsStamp(), 0, kSonarLogFileKind,
               0, nullptr);
    entry.Close();
  }
  // A reused name starts empty: frames of an older log must not follow the
  // new ones. Only a regular file is written, and its open never waits: a
  // named pipe under the name would hold the event generator until some
  // reader came.
  file_ =
      HostOpenRegularFile(TranslateHostPath(name.Get()).c_str(), nullptr, eHostRegularOpen::kWriteEmptied);
  if (file_ < 0) {
    TellUser("Failed to open sonar log file to save to: %s", name.Get());
    StopNow(true);
    return;
  }
  DebugPrint("Opening sonar log file to save to: %s", name.Get());
  tSl2FileHeader header;
  header.FrameSize = uint16_t(settings_.FrameSize);
  uint8_t bytes[kSl2FileHeaderSize];
  header.Store(bytes);
  Buffer(bytes, kSl2FileHeaderSize);
}

void tSonarLogger::StopLogging(bool flush) {
  tLockScope lock(EventGenerator().Lock);
  if (!stopPending_ && file_ >= 0) {
    stopPending_ = true;
    return;
  }
  Finish(flush, true);
}

void tSonarLogger::StopNow(bool flush) { Finish(flush, true); }

void tSonarLogger::Finish(bool flush, bool store) {
  tLockScope lock(EventGenerator().Lock);
  stopPending_ = false;
  if (file_ >= 0) {
    if (flush && bytesBuffered_ > 0) {
      bytesWritten_ += bytesBuffered_;
      WriteChunk(buffer_.Get(), bytesBuffered_);
    }
    bytesBuffered_ = 0;
    buffer_ = tRef<uint8_t>();
    const int32_t closed = file_;
    PosixClose(file_);
    file_ = -1;
    TellCardDevice(settings_, closed);
    // A failed final write asked for a stop of its own; this is it.
    stopPending_ = false;
  }
  if (!settings_.LoggingOn) return;
  settings_.LoggingOn = false;
  if (!store) return;
  const tSonarLogSettings stored = settings_;
  tPackageEventGenerator().SaveSonarLogging(stored);
  tInterfaceGroupManager().OptionsChanged();
}

void tSonarLogger::OnDeviceRemoved(int32_t deviceIndex) {
  tLockScope lock(EventGenerator().Lock);
  if (!settings_.LoggingOn || deviceIndex != settings_.GetCardDevice()) return;
  DebugPrint("Sonar log card removed: %s", settings_.FileName.ToUtf8().Get());
  StopNow(true);
}

void tSonarLogger::FillHeader(const tRangeCellColumn& column, uint32_t now) {
  tSl2FrameHeader& h = header_;
  h.UpperLimit = column.UpperLimit;
  h.LowerLimit = column.LowerLimit;
  const int32_t channel = column.Channel;
  h.FrequencySlot = uint8_t(channel <= 1 || channel >= 6 ? FrequencyToSlot(kStandardFrequency) : 0);
  h.Time = now;
  h.Depth = (flags_ & kSl2DepthValid) != 0 ? depth_ : 0.0f;
  h.KeelOffset = EventGenerator().SonarData.Installation.KeelOffset;
  h.Speed = speed_;
  h.WaterTemperature = temperature_;
  h.Easting = position_.x;
  h.Northing = position_.y;
  h.SpeedAgain = speed_;
  h.Course = course_;
  h.Altitude = altitude_;
  h.Flags = flags_;
  h.SetupKind = ReadSetting5FlagClear() ? kSetupKindFlagClear : kSetupKindDefault;
  h.ModuleState = GetModuleStateByte();
  h.Setting7Step = ReadSetting7Step();
  h.Setting6First = ReadSetting6First();
  h.ColumnTime = now;
}

void tSonarLogger::LogPing(const tRangeCellColumn& column) {
  EventGenerator().Lock.Enter();
  if (settings_.LoggingOn && column.LowerLimit > 0.0f) {
    const uint32_t now = Clock().Milliseconds();
    const int32_t cells =
        std::clamp<int32_t>(std::min<int32_t>(column.CellCount, column.Cells.Length), 0, 0xFFFF);
    const int32_t length = Sl2FrameLength(cells);
    bool logged = true;
    if (file_ >= 0 && !stopPending_ && bytesWritten_ + bytesBuffered_ + length > sizeLimit_)
      logged = RollOver();
    if (logged && settings_.LoggingOn) {
      if (depthValid_) flags_ |= kSl2DepthValid;
      header_.PreviousLength = header_.FrameLength;
      header_.CellCount = uint16_t(cells);
      header_.FrameLength = uint16_t(length);
      // Frames are filed by chart slot: the replay puts each frame back
      // into the slot it came from.
      const int32_t slot = column.Slot;
      header_.Channel = uint16_t(slot);
      const uint32_t offset = uint32_t(bytesWritten_ + bytesBuffered_);
      if (slot >= 0 && slot < kSl2ChannelSlots) {
        lastChannel_ = slot;
        header_.FrameNumber = frameCounters_[slot]++;
        header_.ChannelOffsets[slot] = offset;
      } else {
        header_.FrameNumber = frameCounters_[lastChannel_];
      }
      FillHeader(column, now);
      if (firstFrame_ || stopPending_) {
        firstFrame_ = false;
        uint32_t stamp = kSl2NoDateTime;
        header_.Time = Clock().SecondsSince1970(stamp) ? stamp : kSl2NoDateTime;
      }
      header_.Level = uint8_t(GetChannelLevel(slot) & 0xFF);
      flags_ = 0;
      header_.FrameOffset = offset;

      frame_.resize(size_t(length));
      uint8_t headerBytes[kSl2FrameHeaderSize];
      header_.Store(headerBytes);
      std::memcpy(frame_.data(), headerBytes, kSl2FrameHeaderSize);
      if (cells > 0) std::memcpy(frame_.data() + kSl2FrameHeaderSize, column.Cells.Bytes(), size_t(cells));
      std::fill(frame_.begin() + kSl2FrameHeaderSize + cells, frame_.end(), kSl2PaddingByte);
      Buffer(frame_.data(), length);
    }
  }
  const bool pending = stopPending_;
  EventGenerator().Lock.Leave();
  if (pending) StopLogging(true);
}

bool tSonarLogger::RollOver() {
  const tCardSpace card = QueryCard(settings_.GetCardDevice());
  if (!card.Known || card.Used >= card.Capacity) {
    // The card is full: logging ends with this file.
    StopNow(true);
    return false;
  }
  tSonarLogSettings next = settings_;
  next.FileName = FirstFreeName(RolloverStem(settings_.FileName));
  next.LoggingOn = true;
  DebugPrint("Opening new log file: %s\n", next.FileName.ToUtf8().Get());
  // Closes this file and opens the next through the record's hook.
  tPackageEventGenerator().SaveSonarLogging(next);
  return file_ >= 0;
}

void tSonarLogger::Buffer(const uint8_t* bytes, int32_t count) {
  tLockScope lock(EventGenerator().Lock);
  if (!buffer_ && !buffer_.Allocate(kSonarLogBufferSize)) return;
  int32_t consumed = 0;
  if (bytesBuffered_ > 0 && count >= kSonarLogBufferSize - bytesBuffered_) {
    consumed = kSonarLogBufferSize - bytesBuffered_;
    std::memcpy(buffer_.Get() + bytesBuffered_, bytes, size_t(consumed));
    bytesWritten_ += kSonarLogBufferSize;
    bytesBuffered_ = 0;
    WriteChunk(buffer_.Get(), kSonarLogBufferSize);
  }
  if (consumed == count || file_ < 0) return;
  const int32_t rest = count - consumed;
  const int32_t tail = rest % kSonarLogBufferSize;
  if (rest >= kSonarLogBufferSize) {
    bytesWritten_ += rest - tail;
    WriteChunk(bytes + consumed, rest - tail);
  }
  if (!buffer_) return;
  std::memcpy(buffer_.Get() + bytesBuffered_, bytes + consumed + (rest - tail), size_t(tail));
  bytesBuffered_ += tail;
}

void tSonarLogger::WriteChunk(const uint8_t* bytes, int32_t count) {
  tLockScope lock(EventGenerator().Lock);
  if (file_ < 0) return;
  if (bytesWritten_ <= sizeLimit_ && PosixWrite(file_, bytes, count) == count) return;
  // Card full or removed: the stop completes after the frame at hand.
  if (!stopPending_) StopLogging(false);
}

void tSonarLogger::CommitFile() {
  tLockScope lock(EventGenerator().Lock);
  if (settings_.LoggingOn && bytesWritten_ > 0 && file_ >= 0) PosixCommit(file_);
}

tSonarLogPace CurrentSonarLogPace() {
  tPackageSonar sonar;
  tSonarLogPace pace;
  pace.PingInterval = sonar.GetChannelState().PingInterval;
  int32_t setup = 0;
  sonar.ReadSetting108(setup);
  tSonarChartSettings chart;
  sonar.ReadSetting7(setup, chart);
  pace.ChartSpeed = chart.Checked().ChartSpeed;
  sonar.GetDualChannelMode(pace.DualChannel);
  return pace;
}

int64_t SonarLogSecondsLeft(int64_t freeBytes, int32_t frameSize, const tSonarLogPace& pace) {
  constexpr int64_t kMillisecondsPerSecond = 1000;
  constexpr int64_t kSpeedSteps = 9;
  const int64_t frame = frameSize > 0 ? frameSize : kDefaultSonarFrameSize;
  const int64_t every =
      int64_t(pace.PingInterval) * (pace.DualChannel ? 2 : 1) * (kSpeedSteps - int64_t(pace.ChartSpeed));
  const int64_t rate = every > 0
                           ? std::clamp<int64_t>(frame * kMillisecondsPerSecond / every, 1, kSonarLogRateCap)
                           : kSonarLogRateCap;
  return std::max<int64_t>(freeBytes, 0) / rate;
}

int32_t tSonarLogger::GetTimeLeft() {
  tLockScope lock(EventGenerator().Lock);
  if (!settings_.LoggingOn) return kUnlimitedTimeLeft;
  const tCardSpace card = QueryCard(settings_.GetCardDevice());
  // The card counts its used bytes when its files are listed or made; the
  // open log has grown past that count since.
  const int64_t seconds = SonarLogSecondsLeft(card.Capacity - card.Used - bytesWritten_, settings_.FrameSize,
                                              CurrentSonarLogPace());
  return int32_t(std::min<int64_t>(seconds, kUnlimitedTimeLeft));
}

void tSonarLogger::SetDepth(float depth, bool valid) {
  tLockScope lock(EventGenerator().Lock);
  depth_ = depth;
  depthValid_ = valid;
}

void tSonarLogger::SetTemperature(float temperature, bool valid) {
  tLockScope lock(EventGenerator().Lock);
  temperature_ = temperature;
  if (valid) flags_ |= kSl2TemperatureValid;
}

void tSonarLogger::SetPosition(const tMercatorPoint& position, float speed, float course, bool altitudeValid,
                               float altitude) {
  tLockScope lock(EventGenerator().Lock);
  position_ = position;
  positionLatLon_ = MercatorToLatLon(position);
  speed_ = speed;
  course_ = course;
  altitude_ = altitude;
  flags_ |= kSl2PositionValid | kSl2CourseSpeedUpdated;
  if (altitudeValid) flags_ |= kSl2AltitudeValid;
}

void MakeSonarLogFileName(tSonarLogSettings& settings) {
  const tCardSpace card = QueryCard(settings.GetCardDevice());
  if (!card.Ready || !card.Writable || card.Used > card.Capacity) {
    settings.FileName = tString();
    return;
  }
  tString date;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    if (generator.Navigation.ClockKnown) date = FormatLogDateTime(generator.Navigation.CurrentDate);
  }
  const tString stem =
      tString(kCardDriveLetter) + tString(":\\") + LogNameWord() + tString(" ") + date + tString("[");
  settings.FileName = FirstFreeName(stem);
}
