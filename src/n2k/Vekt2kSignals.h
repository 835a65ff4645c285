#pragma once
// The node's signals: numbered notices of what a device on the bus answered
// (0 an address claim with the address, 1 the acknowledgement of a NAME
// command, 2 the fields of a 65293, 3..5, 7 and 9..13 parameter values, 6
// a received event 2, 8 a 128267 depth), each with the sender's NAME and a
// data record. Windows that configure a device subscribe to the ids they
// want; the register (tVekt2kSignals) belongs to the node.
//
// Threads: Emit runs on the "Vekt2k" task inside the node's receive
// handling; Connect, Disconnect and Emit all take the NMEA 2000 host lock,
// so once Disconnect has returned no OnSignal runs for that callback. A
// subscriber's OnSignal runs on the node's task: windows keep a
// tVekt2kSignalInbox, which copies each signal for the window's own task.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/CriticalSection.h"
#include "storage/values/DataIdent.h"

inline constexpr int32_t kVekt2kSignalCount = 14;  // ids 0..13

// The interface a subscriber implements. The most derived class must call
// Unsubscribe in its destructor when its OnSignal touches its own members:
// the base's destructor runs after they are gone.
class tVekt2kSignalCallback {
public:
  tVekt2kSignalCallback() = default;
  tVekt2kSignalCallback(const tVekt2kSignalCallback&) = delete;
  tVekt2kSignalCallback& operator=(const tVekt2kSignalCallback&) = delete;
  virtual ~tVekt2kSignalCallback();

  // The data is valid for the call only; size is its length in bytes.
  virtual void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) = 0;

  // Once per object: the ids (a table that outlives the object) are kept
  // and each present one connected. Later calls change nothing.
  void Subscribe(const int32_t* ids, int16_t count);
  // Disconnects from every subscribed id; safe to call more than once.
  void Unsubscribe();
  int16_t SubscriptionCount() const { return subscriptionCount_; }

private:
  const int32_t* subscriptions_ = nullptr;
  int16_t subscriptionCount_ = 0;
  bool connected_ = false;
};

class tVekt2kSignals {
public:
  tVekt2kSignals() = default;
  virtual ~tVekt2kSignals();
  tVekt2kSignals(const tVekt2kSignals&) = delete;
  tVekt2kSignals& operator=(const tVekt2kSignals&) = delete;

  // Fourteen entries, ids 0..13, none connected.
  void Reset();
  // False for a null callback or an id without its entry; the same callback
  // connected twice is called twice.
  bool Connect(int32_t id, tVekt2kSignalCallback* callback);
  // Removes every occurrence; false when none was there (or a bad id).
  bool Disconnect(int32_t id, tVekt2kSignalCallback* callback);
  // Calls each callback of the id in connection order; nothing for a null
  // sender or a bad id.
  void Emit(int32_t id, const tDeviceName* sender, const void* data, size_t size);

  int32_t EntryCount() const;
  // The callbacks of an id in order (empty for a bad id).
  std::vector<tVekt2kSignalCallback*> Callbacks(int32_t id) const;

private:
  struct tEntry {
    int32_t Id = kVekt2kSignalCount;
    std::vector<tVekt2kSignalCallback*> Callbacks;
  };
  bool IsGoodId(int32_t id) const;

  std::vector<tEntry> entries_;
};

// Creates the register (empty) and makes it the one GetNmea2000Signals
// answers; the node does it at its construction.
tVekt2kSignals* CreateNmea2000Signals();
// The register, or null before the node made it.
tVekt2kSignals* GetNmea2000Signals();

// A copy of one signal for a window's own task.
struct tVekt2kSignalMessage {
  static constexpr size_t kDataCapacity = 232;  // the largest record, a group function
  int32_t Id = kVekt2kSignalCount;
  tDeviceName Sender;
  uint16_t Size = 0;  // bytes kept in Data
  uint8_t Data[kDataCapacity] = {};
};

// The subscriber a window holds: OnSignal copies each signal into a queue,
// which the window empties on its own task (Take, from its Draw or its
// events). Final, so that its destructor disconnects before anything of it
// is gone.
class tVekt2kSignalInbox final : public tVekt2kSignalCallback {
public:
  // At most this many signals wait; older ones are dropped first. A ring
  // of its own, so that the inbox lives wholly inside its window.
  static constexpr size_t kCapacity = 16;

  ~tVekt2kSignalInbox() override;
  void OnSignal(int32_t id, const tDeviceName* sender, const void* data, size_t size) override;
  // The oldest waiting signal; false when none waits.
  bool Take(tVekt2kSignalMessage& message);

private:
  mutable tCriticalSection lock_{0, "Vekt2kSignalInbox"};
  tVekt2kSignalMessage waiting_[kCapacity];
  size_t first_ = 0;
  size_t count_ = 0;
};
