/*
 * Keeps alarm records sorted by priority and steers the tone and window from the front one. Adding
 * and removing go through Insert and RemoveFirstWhere, which report whether the front changed;
 * only then do their callers run Refresh, so changes further back disturb nothing. Refresh takes
 * the lock again under its callers, which works because the lock is recursive. A timed removal
 * goes out with the record's key and comes back through RemoveAlarmByKey.
 */
#include "alarms/AlarmList.h"

#include <utility>

#include "alarms/AlarmOutputs.h"

namespace {

bool HasId(const tAlarmRecord& record, int32_t id) { return record.Id == id; }
bool HasKey(const tAlarmRecord& record, int32_t key) { return record.Key == uint16_t(key); }

// Program and image are not compared, so an alarm raised again with only another tone counts as
// the same one.
bool SameAlarm(const tAlarmRecord& a, const tAlarmRecord& b) {
  return a.Priority == b.Priority && a.NoInterrupt == b.NoInterrupt && a.Text.Equals(b.Text);
}

}  // namespace

tAlarmList& AlarmList() {
  static tAlarmList list;
  return list;
}

tAlarmList::tAlarmList() : outputs_(&UnitAlarmOutputs()) {}

void tAlarmList::Enable(bool enabled) {
  tAlarmList& list = AlarmList();
  tLockScope lock(list.lock_);
  list.enabled_ = enabled;
}

bool tAlarmList::Enabled() {
  tAlarmList& list = AlarmList();
  tLockScope lock(list.lock_);
  return list.enabled_;
}

void tAlarmList::AddAlarm(int32_t id, int16_t priority, const tAudioSequenceRef& program, int32_t noInterrupt,
                          const tString& text, const tString& imageName, int32_t displayTime) {
  tLockScope lock(lock_);
  if (!enabled_) return;
  tAlarmRecordRef record = tAlarmRecordRef::New();
  if (!record) return;
  record->Id = id;
  record->Priority = priority;
  record->Program = program;
  record->NoInterrupt = noInterrupt;
  record->Text = text;
  if (imageName.Length() > 0) record->Image.Load(imageName, tString(), 0, false);
  // Wraps from 65535 to 0.
  const uint16_t key = sequence_++;
  record->Key = key;
  if (Insert(record)) Refresh();
  // The result is ignored on purpose: a Refresh on the emptied list would stop the tone just
  // started.
  if (displayTime == 0 || text.Length() == 0) RemoveFirstWhere(&HasId, id);
  if (displayTime > 0) {
    // Copied while still locked, since another task may change the field during the request.
    const tMailAddress requester = taskAddress_;
    lock_.Leave();
    outputs_->RequestDelayedCallback(displayTime * 1000, key, requester);
    lock_.Enter();
  }
}

// Keeps at most one record per id. An identical one stays in place and the new one is dropped; a
// differing one is replaced. Holding the old front in before keeps its address from being reused,
// so the final pointer comparison is reliable.
bool tAlarmList::Insert(const tAlarmRecordRef& record) {
  const tAlarmRecordRef before = Head();
  for (size_t i = 0; i < records_.size();) {
    const tAlarmRecord& listed = *records_[i];
    if (listed.Id != record->Id) {
      ++i;
    } else if (SameAlarm(listed, *record)) {
      return false;
    } else {
      records_.erase(records_.begin() + ptrdiff_t(i));
    }
  }
  // Passing equal priorities puts the newcomer behind them: with 25, 10, 10 listed, a 10 goes to
  // index 3 and a 12 to index 1.
  size_t at = 0;
  while (at < records_.size() && records_[at]->Priority >= record->Priority) ++at;
  records_.insert(records_.begin() + ptrdiff_t(at), record);
  return Head().Get() != before.Get();
}

// True only if the removed record was the front; a match further back and no match both give
// false.
bool tAlarmList::RemoveFirstWhere(bool (*match)(const tAlarmRecord&, int32_t), int32_t value) {
  for (size_t i = 0; i < records_.size(); ++i)
    if (match(*records_[i], value)) {
      records_.erase(records_.begin() + ptrdiff_t(i));
      return i == 0;
    }
  return false;
}

tAlarmRecordRef tAlarmList::Head() const { return records_.empty() ? tAlarmRecordRef() : records_.front(); }

void tAlarmList::ClearAlarm(int32_t id, bool quiet) {
  tLockScope lock(lock_);
  if (RemoveFirstWhere(&HasId, id)) Refresh();
  if (!quiet) outputs_->PostAcknowledged(id);
}

void tAlarmList::RemoveAlarmByKey(uint16_t key) {
  tLockScope lock(lock_);
  if (RemoveFirstWhere(&HasKey, key)) Refresh();
}

void tAlarmList::AcknowledgeFirstAlarm() {
  tLockScope lock(lock_);
  if (records_.empty()) return;
  // Read before the removal, which may free the record.
  const int32_t id = records_.front()->Id;
  if (RemoveFirstWhere(&HasId, id)) Refresh();
  outputs_->PostAcknowledged(id);
}

void tAlarmList::Refresh() {
  tLockScope lock(lock_);
  // Until then the records just wait in the list; a later Refresh presents the front one.
  if (!outputs_->FirstPageOpened()) return;
  if (records_.empty()) {
    outputs_->StopSequence(playId_);
    if (windowOpen_) {
      windowOpen_ = false;
      outputs_->CloseAlarmWindow();
    }
    return;
  }
  const tAlarmRecordRef first = records_.front();
  if (first->Program) outputs_->PlaySequence(first->Program, first->NoInterrupt, playId_);
  if (first->Text.Length() > 0) {
    windowOpen_ = true;
    outputs_->OpenAlarmWindow();
  } else {
    // A beep-only alarm never reaches the window; the alarm shown before it
    // stays shown without sounding again.
    records_.erase(records_.begin());
  }
}

void tAlarmList::Clear() {
  tLockScope lock(lock_);
  records_.clear();
}

void tAlarmList::ResetForTest() {
  tLockScope lock(lock_);
  records_.clear();
  taskAddress_ = tMailAddress();
  sequence_ = 0;
  windowOpen_ = false;
  enabled_ = true;
  playId_ = -1;
  outputs_ = &UnitAlarmOutputs();
}

tAlarmRecordRef tAlarmList::First() {
  tLockScope lock(lock_);
  return Head();
}

std::vector<int32_t> tAlarmList::Ids() {
  tLockScope lock(lock_);
  std::vector<int32_t> ids;
  for (const tAlarmRecordRef& record : records_) ids.push_back(record->Id);
  return ids;
}

int32_t tAlarmList::PlayId() {
  tLockScope lock(lock_);
  return playId_;
}

bool tAlarmList::WindowOpen() {
  tLockScope lock(lock_);
  return windowOpen_;
}

void tAlarmList::SetTaskAddress(tMailAddress address) {
  tLockScope lock(lock_);
  taskAddress_ = address;
}

tMailAddress tAlarmList::TaskAddress() {
  tLockScope lock(lock_);
  return taskAddress_;
}

void tAlarmList::SetOutputs(tAlarmOutputs* outputs) {
  tLockScope lock(lock_);
  // Null selects the unit's own outputs, so outputs_ can be used without a check.
  outputs_ = outputs ? outputs : &UnitAlarmOutputs();
}
