// The GPS package's clock and time zone: UTC advanced by the tick, set and
// slewed by fixes, the local offset set by hand or learned, daylight saving.

#include <cstdlib>

#include "chartlib/NavSettings.h"
#include "format/UnitRecords.h"
#include "gps/GPSState.h"
#include "kernel/KernelLock.h"
#include "kernel/MailboxTable.h"
#include "kernel/Random.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kLocalOffsetRecord = 22;
constexpr int32_t kSlewMs = 50;
constexpr int32_t kLargestSlewedDifference = 2;  // seconds; beyond it the clock jumps
// A tick that carries the clock over more seconds than this (a stalled
// host) posts only the newest one.
constexpr int32_t kLargestCatchUp = 10;
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kLargestOffset = 54000;  // 15 hours
constexpr int32_t kOffsetStep = 900;       // a quarter of an hour
// A slew is made for a receiver's fix a second; the tick's own time allows
// one a second however many fixes arrive, or a flood of them would run the
// clock, and every job its seconds pace, as fast as they come.
constexpr uint32_t kSlewIntervalMs = 1000;

}  // namespace

void tGPSState::PostNewSecondsLocked() {
  const int32_t seconds = clock_.GetSeconds();
  if (seconds <= lastPostedSecond_) return;  // a slew back never repeats a second
  int32_t next = seconds - lastPostedSecond_ <= kLargestCatchUp ? lastPostedSecond_ + 1 : seconds;
  for (; next <= seconds; ++next) MailboxTable.Send(address_, tMessageRef(tRef<tMsgGPNewUTCTime>::New(next)));
  lastPostedSecond_ = seconds;
}

void tGPSState::ClockTick(int32_t elapsedMs) {
  tKernelLockScope kernel;
  clock_.AddMilliseconds(elapsedMs);
  if (elapsedMs > 0) tickMs_ += static_cast<uint32_t>(elapsedMs);
  PostNewSecondsLocked();
}

void tGPSState::SlewClock(int32_t ms) {
  tKernelLockScope kernel;
  if (slewed_ && tickMs_ - lastSlewTickMs_ < kSlewIntervalMs) return;
  slewed_ = true;
  lastSlewTickMs_ = tickMs_;
  clock_.AddMilliseconds(ms);
  PostNewSecondsLocked();
}

// The running second keeps its milliseconds and nothing is posted: the
// tick's next whole second carries the new time. Were the fix's second
// posted at once, as the first setting does, every sentence of a stream
// whose times disagree would start a second of its own, and with it the
// fix time-out, the timers and the NMEA output that the seconds pace.
void tGPSState::RelabelClock(int32_t seconds) {
  tKernelLockScope kernel;
  const int32_t ms = clock_.GetMilliseconds();
  clock_.Set(seconds);
  clock_.AddMilliseconds(ms);
  lastPostedSecond_ = seconds;
}

int32_t tGPSState::ClockSeconds() const { return clock_.GetSeconds(); }

int32_t tGPSState::ClockMilliseconds() const { return clock_.GetMilliseconds(); }

void tGPSState::JumpClock(int32_t seconds) {
  tKernelLockScope kernel;
  clock_.Set(seconds);
  lastPostedSecond_ = seconds - 1;
  PostNewSecondsLocked();
}

void tGPSState::SyncClockToFix(const tDateTime& fixTime, uint8_t positionValid, uint8_t flag) {
  tLockScope lock(lock_);
  // Without a date (a year of 2001 or earlier) the receiver's time of day
  // alone would throw the clock back to 2000, so such a fix neither sets nor
  // slews it.
  const bool dated = fixTime.Year > 2001;
  const int32_t fixSeconds = fixTime.ToSeconds();
  if (!clockFromFix_ && dated && positionValid) {
    JumpClock(fixSeconds);
    clockFromFix_ = 1;
  }
  if (learnOffset_ && positionValid) LearnOffset();
  if (positionValid && flag == 0 && dated) {
    // In 64 bits: a fix decades from the clock is a difference past 32.
    const int64_t difference = int64_t(fixSeconds) - clock_.GetSeconds();
    if (difference > kLargestSlewedDifference || difference < -kLargestSlewedDifference)
      RelabelClock(fixSeconds);
    else if (difference < 0)
      SlewClock(-kSlewMs);
    else if (difference > 0)
      SlewClock(kSlewMs);
  }
}

int32_t tGPSState::LearnedOffset(int32_t raw) const {
  int32_t offset = raw > 0 ? raw + kOffsetStep / 2 : raw - kOffsetStep / 2;
  offset -= offset % kOffsetStep;
  offset %= kSecondsPerDay;
  if (offset > kLargestOffset) offset -= kSecondsPerDay;
  if (offset < -kLargestOffset) offset += kSecondsPerDay;
  return offset;
}

void tGPSState::LearnOffset() {
  utcOffset_ = LearnedOffset(localTime_.ToSeconds() - dstOffset_ - clock_.GetSeconds());
  learnOffset_ = 0;
  WriteOption22(utcOffset_, false);
  GetOrvaneSettings().SetUtcOffset(utcOffset_ / 60);
  SeedRandom(SharedRandom(), clock_.GetSeconds());
}

void tGPSState::WriteOption22(int32_t offset, bool learn) {
  tPackedOptions record;
  record.WriteInt32(offset).WriteBool(learn);
  tInterfaceDataStorage storage;
  int32_t id = kLocalOffsetRecord;
  storage.WriteObject(id, 0, record);
  storage.CommitObject(id, 0);
}

void tGPSState::UpdateDstOffset() {
  tLockScope lock(lock_);
  const int32_t clock = clock_.GetSeconds();
  tDateTime standard;
  standard.FromSeconds(clock + utcOffset_);
  tDateTime utc;
  utc.FromSeconds(clock);
  const tDstRule* rule = DstRuleForRegion(dstRegion_, utc.Year, dstRule_);
  dstOffset_ = rule ? standard.GetDstOffset(*rule) : 0;
}

void tGPSState::RefreshClock() {
  tLockScope lock(lock_);
  LoadOptionRecord88(dstRegion_, dstRule_);
  UpdateDstOffset();
}

void tGPSState::LoadClockSettings() {
  tLockScope lock(lock_);
  tPackedOptions record;
  tInterfaceDataStorage storage;
  int32_t id = kLocalOffsetRecord;
  if (storage.ReadObject(id, 0, record) == 0) {
    int32_t offset = utcOffset_;
    bool learn = false;
    record.ReadInt32(offset).ReadBool(learn);
    manualClock_ = 1;
    utcOffset_ = offset;
    learnOffset_ = learn ? 1 : 0;
  }
  RefreshClock();
}

void tGPSState::SetClock(const tDateTime& local) {
  tLockScope lock(lock_);
  localTime_ = local;
  manualClock_ = 1;
  utcOffset_ = local.ToSeconds() - dstOffset_ - clock_.GetSeconds();
  learnOffset_ = 1;
  WriteOption22(utcOffset_, true);
  GetOrvaneSettings().SetUtcOffset(utcOffset_ / 60);
  if (clockFromFix_) {
    tDateTime now;
    now.FromSeconds(clock_.GetSeconds());
    SyncClockToFix(now, 1, 0);
  }
}

uint8_t tGPSState::GetManualClockFlag() {
  tLockScope lock(lock_);
  tPackedOptions record;
  int32_t id = kLocalOffsetRecord;
  if (tInterfaceDataStorage().ReadObject(id, 0, record) != 0) manualClock_ = 0;
  return manualClock_;
}

int32_t tGPSState::GetTimeSeconds() {
  tLockScope lock(lock_);
  return localTime_.ToSeconds();
}

tDateTime tGPSState::GetLocalDateTime() {
  tLockScope lock(lock_);
  return localTime_;
}

int32_t tGPSState::GetUtcOffset() {
  tLockScope lock(lock_);
  return utcOffset_;
}

int32_t tGPSState::GetDstOffset() {
  tLockScope lock(lock_);
  return dstOffset_;
}
