/*
 * Passes numbered notices from the node to its subscribers through one registered table of
 * callback lists. CreateNmea2000Signals makes the table and Reset fills in its ids; both must come
 * before Subscribe, which takes effect once per object. Emit calls the subscribers on the emitting
 * thread while it holds the host lock. An inbox copies each signal into a ring under a lock of its
 * own, and Take hands them out to another task.
 */
#include "n2k/Vekt2kSignals.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "n2k/Vekt2k.h"

namespace {
std::atomic<tVekt2kSignals*> Register{nullptr};

}  // namespace

// The register.

tVekt2kSignals::~tVekt2kSignals() {
  tNmea2000HostScope lock;
  entries_.clear();
  tVekt2kSignals* self = this;
  // Clears the pointer only while it still names this object; a register created later has
  // replaced it and stays.
  Register.compare_exchange_strong(self, nullptr);
}

void tVekt2kSignals::Reset() {
  tNmea2000HostScope lock;
  entries_.clear();
  for (int32_t id = 0; id < kVekt2kSignalCount; ++id) entries_.push_back(tEntry{id, {}});
}

bool tVekt2kSignals::IsGoodId(int32_t id) const {
  return id >= 0 && id < kVekt2kSignalCount && id < static_cast<int32_t>(entries_.size()) &&
         entries_[static_cast<size_t>(id)].Id == id;
}

bool tVekt2kSignals::Connect(int32_t id, tVekt2kSignalCallback* callback) {
  tNmea2000HostScope lock;
  if (callback == nullptr || !IsGoodId(id)) return false;
  entries_[static_cast<size_t>(id)].Callbacks.push_back(callback);
  return true;
}

bool tVekt2kSignals::Disconnect(int32_t id, tVekt2kSignalCallback* callback) {
  tNmea2000HostScope lock;
  if (callback == nullptr || !IsGoodId(id)) return false;
  auto& callbacks = entries_[static_cast<size_t>(id)].Callbacks;
  const auto kept = std::remove(callbacks.begin(), callbacks.end(), callback);
  const bool found = kept != callbacks.end();
  callbacks.erase(kept, callbacks.end());
  return found;
}

void tVekt2kSignals::Emit(int32_t id, const tDeviceName* sender, const void* data, size_t size) {
  tNmea2000HostScope lock;
  if (sender == nullptr || !IsGoodId(id)) return;
  // A copy, so that a subscriber leaving from inside its OnSignal does not
  // pull the list from under the walk.
  const std::vector<tVekt2kSignalCallback*> callbacks = entries_[static_cast<size_t>(id)].Callbacks;
  for (tVekt2kSignalCallback* callback : callbacks) callback->OnSignal(id, sender, data, size);
}

int32_t tVekt2kSignals::EntryCount() const {
  tNmea2000HostScope lock;
  return static_cast<int32_t>(entries_.size());
}

std::vector<tVekt2kSignalCallback*> tVekt2kSignals::Callbacks(int32_t id) const {
  tNmea2000HostScope lock;
  if (!IsGoodId(id)) return {};
  return entries_[static_cast<size_t>(id)].Callbacks;
}

tVekt2kSignals* CreateNmea2000Signals() {
  auto* signals = new tVekt2kSignals;
  // The release pairs with the acquire in GetNmea2000Signals, so a thread that sees the pointer
  // also sees the constructed object. Its entries stay empty until Reset, and Connect returns
  // false until then.
  Register.store(signals, std::memory_order_release);
  return signals;
}

tVekt2kSignals* GetNmea2000Signals() { return Register.load(std::memory_order_acquire); }

// The subscriber's side.

tVekt2kSignalCallback::~tVekt2kSignalCallback() { Unsubscribe(); }

void tVekt2kSignalCallback::Subscribe(const int32_t* ids, int16_t count) {
  if (ids == nullptr || count < 1 || subscriptions_ != nullptr) return;
  tNmea2000HostScope lock;
  // Set before the register is looked up, and a table once set turns later calls away, so the
  // register must exist by now for the ids to be connected.
  subscriptions_ = ids;
  subscriptionCount_ = count;
  connected_ = true;
  tVekt2kSignals* signals = GetNmea2000Signals();
  if (signals == nullptr) return;
  // Connect takes the host lock again inside this scope, which needs a re-entrant lock. A negative
  // id passes the test here and is refused by IsGoodId.
  for (int16_t i = 0; i < count; ++i)
    if (ids[i] < kVekt2kSignalCount) signals->Connect(ids[i], this);
}

void tVekt2kSignalCallback::Unsubscribe() {
  tNmea2000HostScope lock;
  if (!connected_) return;
  connected_ = false;
  tVekt2kSignals* signals = GetNmea2000Signals();
  if (signals == nullptr) return;
  for (int16_t i = 0; i < subscriptionCount_; ++i)
    if (subscriptions_[i] < kVekt2kSignalCount) signals->Disconnect(subscriptions_[i], this);
}

// The inbox.

tVekt2kSignalInbox::~tVekt2kSignalInbox() { Unsubscribe(); }

void tVekt2kSignalInbox::OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) {
  tVekt2kSignalMessage message;
  message.Id = id;
  message.Sender = *sender;
  message.Size = static_cast<uint16_t>(std::min(size, tVekt2kSignalMessage::kDataCapacity));
  if (data != nullptr && message.Size != 0) std::memcpy(message.Data, data, message.Size);
  tLockScope lock(lock_);
  // When full, the oldest gives up its slot to the newest: with first_ 3 and count_ 16, first_
  // becomes 4 and count_ 15, and the write goes to (4 + 15) % 16 = 3.
  if (count_ == kCapacity) {
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
  waiting_[(first_ + count_) % kCapacity] = message;
  ++count_;
}

bool tVekt2kSignalInbox::Take(tVekt2kSignalMessage& message) {
  tLockScope lock(lock_);
  if (count_ == 0) return false;
  message = waiting_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return true;
}
