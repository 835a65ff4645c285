#pragma once
// The sonar log replay: one frame of a log a step, turned into a column of
// a chart slot, with the frame's depth, temperatures, water speed and
// position handed on; or, without a log, the synthetic demo picture.
//
// Logs: an oldest-kind header (a block size above 100 and a wavelet cell
// count), formats 0 and 1 (format, version, block size, wavelet cell count)
// with flag-coded frame headers in fixed blocks, or format 2 (format,
// version, block size, second word) with 144-byte frame headers
// (events/Sl2Format.h) and frames of their own lengths. The frame starts of
// a format-2 log are indexed, so steps backwards land on frames; a frame
// length below the header's ends the log there. The index is built a
// bounded number of frames at a time (at the open, then with every step),
// since all of it runs under the package lock the sonar pages draw under,
// and it is built once: a log that loops keeps it while the file is the one
// indexed. Until it is whole, the frame count is that of the frames found
// so far.
//
// Values a file carries that are not finite or lie beyond what a sounder
// could measure count as not carried: limits as absent, a depth as not
// valid, temperatures and speeds as not refreshed.
//
// Threads: the Sonar task, under the sonar package lock, which its owner
// (tSonar) holds around every call. What must not run under that lock (the
// GPS package, record 8) is collected and taken by the owner afterwards.

#include <cstdint>
#include <memory>
#include <vector>

#include "events/Sl2Format.h"
#include "gps/CourseLine.h"
#include "kernel/LatLon.h"
#include "kernel/Maths.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/String.h"
#include "sonar/log/SyntheticDemo.h"
#include "storage/flash/FileRead.h"

// What a step hands on.
class tSonarReplaySink {
public:
  virtual ~tSonarReplaySink() = default;
  // The column into the chart (tSonar::StoreReplayColumn).
  virtual void StoreColumn(int32_t slot, int32_t channel, float upper, float lower, const uint8_t* cells,
                           int32_t n) = 0;
  // A format-2 frame's per-slot chart word (the slot's automatic
  // sensitivity).
  virtual void SetSlotWord(int32_t slot, int16_t value) = 0;
  // To the Sonar task's own mailbox; true when posted.
  virtual bool Post(tMessageRef message) = 0;
  virtual void PublishPosition(const tLatLon& position, float course, float speed) = 0;
  // The replay drives the GPS position (the package's simulation flag).
  virtual bool DrivesGps() = 0;
  // The GPS simulator's switch-off count, taken with each position before
  // the drive flag is read.
  virtual uint32_t GpsSwitchOffs() { return 0; }
  // The product's second brand shows no mid-water layer in the demo.
  virtual bool SecondBrand() { return false; }
};

// Work for after the package lock.
struct tSonarReplayAfterLock {
  struct tGpsStore {
    tLatLon Position;
    uint8_t Valid = 0;
    float Course = 0.0f;
    float Speed = 0.0f;
    float Value = 0.0f;
    uint8_t Flag = 0;
    uint32_t SwitchOffs = 0;  // of the GPS simulator when the position was taken
    // The vessel starts again elsewhere (the track moved): no jump from
    // the last fix, and handed on at once.
    bool Moved = false;
  };
  std::vector<tGpsStore> GpsStores;
  // The log became unusable: record 8 goes off (when it was chosen) and the
  // group manager is told.
  bool SwitchOff = false;
  bool WriteRecord = false;
  // The replay went off: a GPS simulator it drove stops.
  bool StopGpsSimulator = false;
  // A replay that had handed on depths, temperatures and speeds ended:
  // they are published as not valid, not left as if still measured.
  bool ValuesEnded = false;
  uint32_t FileId = 0xFFFFFFFFu;
};

// A value with its age in replayed frames.
struct tReplayValue {
  int32_t Age = 30;
  float Value = 0.0f;
};

enum eReplayHeaderKind : int32_t {
  kReplayFlagCoded = 0,
  kReplayFrameHeaders = 1,
  kReplayNotOpened = 3,
};

class tSonarLogReplay {
public:
  static constexpr int32_t kValidAge = 29;  // a value older than this is not sent as valid
  static constexpr int32_t kOldestKindAbove = 100;
  static constexpr int32_t kDemoLogPositionLimit = 19970326;
  // Frame starts of a format-2 log found at the open and with each step.
  static constexpr int32_t kIndexFramesPerStep = 256;

  tSonarLogReplay();
  ~tSonarLogReplay();
  tSonarLogReplay(const tSonarLogReplay&) = delete;
  tSonarLogReplay& operator=(const tSonarLogReplay&) = delete;

  // Record 8's choice: on with a file id (-1: the synthetic demo), or off.
  // The log already playing (the unit's own demo log, opened by its name,
  // chosen when the demonstration starts) plays on from where it is: opened
  // again, its first stretch would follow the columns it already gave.
  void SelectSource(bool on, int32_t fileId);
  // (Re)opens the file id and reads its header; false when it is not a
  // usable log (then closed, and a chosen one switched off after the lock).
  bool OpenLog();
  // The named file of a flash device; false when there is none.
  bool OpenByName(int32_t device, const tString& name);
  // An open host file (tests, fuzzing); the replay closes it.
  bool OpenHandle(int32_t hostHandle, const tString& name);
  void Close();

  // One step for the chart slot and channel; true when a column went to the
  // chart and the scroll message was posted.
  bool Step(int32_t slot, int32_t channel, tSonarReplaySink& sink);
  void SetDirection(bool forward, int32_t n);
  bool IsForward() const { return !backwards_ || restartPending_; }
  // Nothing to replay: no usable log and no synthetic demo.
  bool IsStopped() const { return !synthetic_ && !IsOpen(); }
  bool IsOpen() const { return headerKind_ != kReplayNotOpened && frameCount_ > 0; }

  // The slots 2 and 3 object, made by OpenSecondByName.
  tSonarLogReplay* Secondary() { return secondary_.get(); }
  bool OpenSecondByName(int32_t device, const tString& name);

  tSonarReplayAfterLock TakeAfterLock();
  // The last replayed position and when it was replayed (milliseconds).
  bool LastPosition(tMercatorPoint& position, uint32_t& at) const;
  // Moved, the positions the replay hands out are the log's moved so that
  // the track goes on from the place, its shape kept (the demonstration's
  // steps at another chart); not moved, the log's own. Either change starts
  // the course and speed afresh: no line is drawn across the jump. Once the
  // log has given a position, the vessel's new one goes to the GPS with
  // the change (a moved store, for after the lock), at rest.
  void MoveTrack(bool moved, const tMercatorPoint& place, tSonarReplaySink& sink);
  bool IsTrackMoved() const { return trackMoved_; }

  // State for the owner and the tests.
  int32_t FileId() const { return fileId_; }
  bool Chosen() const { return chosen_ != 0; }
  bool Synthetic() const { return synthetic_ != 0; }
  int32_t Format() const { return format_; }
  int32_t HeaderKind() const { return headerKind_; }
  int32_t BlockSize() const { return blockSize_; }
  uint32_t WaveletCells() const { return waveletCells_; }
  int32_t FrameCount() const { return frameCount_; }
  int32_t NextFrame() const { return nextFrame_; }
  int32_t FramesRead() const { return framesRead_; }
  // How often the frame index was begun from the first frame, and whether
  // it reaches the log's end.
  int32_t IndexBuilds() const { return indexBuilds_; }
  bool IndexComplete() const { return indexDone_; }
  bool IsDemoLog() const { return demoLog_ != 0; }
  const tReplayValue& Value(int32_t index) const { return values_[index]; }
  const tString& Name() const { return name_; }
  void SetRestartPendingForTest(bool pending) { restartPending_ = pending ? 1 : 0; }

private:
  // The file of the id is the open log.
  bool IsPlaying(int32_t fileId) const;
  // The moved track's offset: the log's position atLog goes to its place.
  void PlaceTrack(const tMercatorPoint& atLog);
  // The log's position on the track handed out (moved or not), kept as the
  // last replayed position.
  tMercatorPoint KeepPosition(const tMercatorPoint& atLog);
  // Frame starts in blocks of a bounded size: a long log's index grows
  // without copying all it holds (megabytes, under the lock) as it grows.
  class tFrameStarts {
  public:
    static constexpr int32_t kBlock = 1 << 15;
    void Clear() {
      blocks_.clear();
      blocks_.shrink_to_fit();
      size_ = 0;
    }
    void Add(int32_t start) {
      if (size_ % kBlock == 0) blocks_.emplace_back();
      blocks_.back().push_back(start);
      ++size_;
    }
    int32_t operator[](int32_t i) const { return blocks_[size_t(i / kBlock)][size_t(i % kBlock)]; }
    int32_t Size() const { return size_; }

  private:
    std::vector<std::vector<int32_t>> blocks_;
    int32_t size_ = 0;
  };

  // One frame as the step uses it.
  struct tFrame {
    int32_t Start = 0;
    int32_t Length = 0;
    uint32_t Flags = 0;
    int32_t Slot = 0, Channel = 0;
    float Upper = 0.0f, Lower = 0.0f, Depth = 0.0f;
    bool DepthValid = false;
    bool HasPosition = false;
    tMercatorPoint Position;
    bool HasCourse = false;
    float Course = 0.0f, ValueA = 0.0f, ValueB = 0.0f;
    uint8_t ValueFlag = 0;
    int16_t SlotWord = 0;
    bool Usable = true;
  };

  void ResetForOpen();
  // again: the same file read from its start once more, whose index is
  // kept when its size and header are those indexed.
  bool ReadHeader(bool again = false);
  void StartIndex();
  void IndexFrames(int32_t most);
  void Unusable();
  int32_t FrameStart(int32_t frame) const;
  int32_t ReadFlagCoded(tFrame& frame);
  int32_t ReadFrameHeader(tFrame& frame);
  int32_t ReadCells(const tFrame& frame, int32_t headerBytes, float& lower);
  bool PositionInRange(const tMercatorPoint& p) const;
  void AgeValues();
  void SendValues(const tFrame& frame, int32_t channel, tSonarReplaySink& sink);
  void HandlePosition(const tFrame& frame, tSonarReplaySink& sink);
  bool SyntheticStep(int32_t slot, int32_t channel, tSonarReplaySink& sink);
  // At the log's end: again from the first frame, or off for a one-frame log.
  void AtEnd();
  // The log's file is no longer listed (its card went, or it was erased).
  bool FileGone() const;
  // The values handed on end with the source that gave them.
  void EndValues();

  tReplayValue values_[4];  // temperatures 1..3, water speed
  tFileRead stream_;
  tString name_;
  uint16_t secondWord_ = 0;
  uint32_t waveletCells_ = 0;
  int32_t blockSize_ = 0;
  int32_t previousLength_ = 0;
  int32_t format_ = 0;
  int32_t version_ = 0;
  int32_t fileId_ = -1;
  int32_t headerKind_ = kReplayNotOpened;
  int32_t firstFrame_ = 0;
  int32_t frameCount_ = 0;
  int32_t fileSize_ = 0;
  tFrameStarts frameStarts_;  // format 2
  int64_t indexedTo_ = 0;     // where the next frame start is looked for
  bool indexDone_ = true;
  int32_t indexBuilds_ = 0;
  int32_t nextFrame_ = 0;
  uint8_t chosen_ = 0;
  uint8_t restartPending_ = 0;
  uint8_t backwards_ = 0;
  uint8_t hostFile_ = 0;
  tLatLon previous_;
  bool havePosition_ = false;
  float lineCourse_ = 0.0f;  // of the last great-circle line, radians
  tMovingAverage speedAverage_;
  uint8_t synthetic_ = 0;
  std::unique_ptr<tSonarLogReplay> secondary_;
  uint8_t frameHeader_[kSl2FrameHeaderSize] = {};
  int32_t lastFrameIndex_[kSl2ChannelSlots] = {};
  int32_t framesRead_ = 0;
  uint8_t demoLog_ = 0;
  bool valuesSent_ = false;  // depths, temperatures or speeds went out since the source began
  std::unique_ptr<tSyntheticDemo> demo_;
  std::vector<uint8_t> cells_;  // the frame's column, the one held
  tSonarReplayAfterLock afterLock_;
  tMercatorPoint lastPosition_;
  uint32_t lastPositionAt_ = 0;
  bool haveLastPosition_ = false;
  bool trackMoved_ = false;
  tMercatorPoint trackPlace_;
  tMercatorPoint trackOffset_;  // added to the log's positions while moved
  bool trackOffsetKnown_ = true;
  tMercatorPoint logPosition_;  // the log's own last position
  bool haveLogPosition_ = false;
};
