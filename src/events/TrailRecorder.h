#pragma once
// The trail recorder: the vessel's track into the active trail of data
// storage. Points are taken per fix (automatically where the course turns,
// by time or by distance, settings record 43) and collect in a batch of at
// most 50; while a chart frame is being drawn they wait there, so that the
// new piece of trail goes onto that frame when the plotter finishes it.
//
// A member of the navigation state (tGPSKV); every operation takes the
// event generator's lock (recursive).

#include <cstdint>

#include "events/SettingsRecords.h"
#include "kernel/MercatorPoint.h"
#include "kernel/ResourceID.h"
#include "storage/datastorage/UserDataRecords.h"

struct tNavRecord;
struct tViewport;

inline constexpr int32_t kTrailBatchSize = 50;
inline constexpr int16_t kReopenActiveTrail = -2;
inline constexpr int32_t kNewTrailPointLimit = 10000;

class tTrailRecorder {
public:
  tTrailRecorder();

  // One navigation fix; continuous when the previous fix had a valid
  // position and the same simulated state.
  void RecordFix(bool continuous, const tNavRecord& record);
  // Settings record 33: the trail slot being recorded (-1 none,
  // kReopenActiveTrail the current one again).
  void SetActiveTrail(int16_t slot);
  // Settings record 43.
  void SetOptions(const tTrailRecordingSettings& options);
  void AddPoint(const tMercatorPoint& point, double course, bool connected);
  // The candidate if it was not taken, then the batch (shutdown).
  void Flush();
  // A new trail made the recorded one; its slot, or -1 when none is free.
  int16_t StartNewTrail();
  // Start-up and factory reset: the recorded trail from settings record 33,
  // empty default-named trails removed, a trail to record into.
  void Initialise();
  void Reset() { Initialise(); }
  // A chart frame was requested: points wait for it.
  void MarkRedraw();
  // The frame is finished (viewport and window empty when it was aborted):
  // the waiting points are stored.
  void DrawOnFrame(const tViewport* viewport, const tResourceID& window);

  int16_t GetActiveTrail() const;
  // The end of what is stored and drawn, and whether the track continues.
  void GetState(tMercatorPoint& lastDrawn, bool& connected, bool& lastDrawnPresent) const;
  const tTrailRecordingSettings& Options() const { return options_; }
  int32_t BatchCount() const { return batch_.GetCount(); }

private:
  void StoreBatch();
  void TakeCandidate(double course);

  int16_t active_ = -1;
  tTrailRecordingSettings options_;
  tMercatorPoint candidate_;
  bool candidateTaken_ = true;
  double lastCourse_ = 0.0;
  tMercatorPoint lastRecorded_;
  uint32_t lastRecordedClock_ = 0;
  int16_t restart_ = 0;
  bool connected_ = false;
  bool redrawPending_ = false;
  tTrailPoints batch_;
  bool lastDrawnPresent_ = false;
  tMercatorPoint lastDrawn_;
  tResourceID window_;
  const tViewport* viewport_ = nullptr;
};
