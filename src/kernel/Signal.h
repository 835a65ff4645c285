#pragma once
// Signals and slots for objects that are wired together once and then talk
// on one thread: emitting a signal calls every slot connected to it,
// synchronously on the emitting thread, in the order of connection. A slot is
// a member function of an object derived from tSlotHolder; a holder that is
// destroyed first disconnects itself from every signal it is connected to,
// and a signal that is destroyed first tells its holders.
//
// Each signal guards its list with a recursive lock of its own, held around
// the calls, so a connection made or dropped on another thread waits for an
// emission in progress. A slot may emit again, connect or disconnect (itself
// included) while it runs: a slot connected during an emission is first
// called by the next one, a slot dropped during it is not called any more.
// Connect and disconnect without holding a package lock that a slot takes.
// A holder that may be destroyed while another thread emits to it calls
// DisconnectAll first in its own destructor: the base's destructor runs
// only after the derived parts, whose slots may still be called, are gone.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "kernel/CriticalSection.h"

class tSlotHolder;

class tSignalBase {
public:
  virtual ~tSignalBase() = default;

private:
  friend class tSlotHolder;
  // Drops every connection to a holder that is going away, without telling it.
  virtual void ForgetHolder(const tSlotHolder* holder) = 0;
};

// The base of every object whose member functions are slots.
class tSlotHolder {
public:
  tSlotHolder() = default;
  tSlotHolder(const tSlotHolder&) = delete;
  tSlotHolder& operator=(const tSlotHolder&) = delete;
  virtual ~tSlotHolder() { DisconnectAll(); }

  // The signals' bookkeeping: a signal tells the holder when its first
  // connection to it is made and when the last one is dropped.
  virtual void SignalConnected(tSignalBase* signal) {
    tLockScope lock(lock_);
    for (tSignalBase* s : signals_)
      if (s == signal) return;
    signals_.push_back(signal);
  }
  virtual void SignalDisconnected(tSignalBase* signal) {
    tLockScope lock(lock_);
    for (size_t i = 0; i < signals_.size(); ++i) {
      if (signals_[i] == signal) {
        signals_.erase(signals_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  // Leaves every signal the holder is connected to.
  void DisconnectAll() {
    std::vector<tSignalBase*> signals;
    {
      tLockScope lock(lock_);
      signals.swap(signals_);
    }
    for (tSignalBase* signal : signals) signal->ForgetHolder(this);
  }

  int32_t ConnectedSignalCount() const {
    tLockScope lock(lock_);
    return static_cast<int32_t>(signals_.size());
  }

private:
  mutable tCriticalSection lock_{0, "SignalHolder"};
  std::vector<tSignalBase*> signals_;
};

template <class... tArgs>
class tSignal final : public tSignalBase {
  static_assert(sizeof...(tArgs) <= 8, "a signal carries at most eight arguments");

public:
  tSignal() = default;
  tSignal(const tSignal&) = delete;
  tSignal& operator=(const tSignal&) = delete;
  ~tSignal() override { DisconnectAll(); }

  // Connects object's method, a member of tClass (the object's class or one
  // of its bases); virtual methods dispatch as the object is when called.
  template <class tObject, class tClass>
  void Connect(tObject* object, void (tClass::*method)(tArgs...)) {
    static_assert(std::is_base_of_v<tSlotHolder, tObject>, "a slot's object is a tSlotHolder");
    static_assert(std::is_base_of_v<tClass, tObject>, "the method belongs to the object's class");
    if (object == nullptr || method == nullptr) return;
    tLockScope lock(lock_);
    connections_.push_back(
        std::make_unique<tMemberConnection<tClass>>(object, static_cast<tClass*>(object), method));
    object->SignalConnected(this);
  }

  // Drops every connection of the holder.
  void Disconnect(tSlotHolder* holder) {
    if (holder == nullptr) return;
    tLockScope lock(lock_);
    if (Drop(holder)) holder->SignalDisconnected(this);
  }

  void DisconnectAll() {
    tLockScope lock(lock_);
    std::vector<tSlotHolder*> told;
    for (auto& connection : connections_) {
      if (!connection) continue;
      tSlotHolder* holder = connection->holder;
      bool seen = false;
      for (tSlotHolder* h : told) seen = seen || h == holder;
      if (!seen) told.push_back(holder);
      Retire(connection);
    }
    Compact();
    for (tSlotHolder* holder : told) holder->SignalDisconnected(this);
  }

  void Emit(tArgs... args) {
    tLockScope lock(lock_);
    ++emitting_;
    const size_t count = connections_.size();
    for (size_t i = 0; i < count; ++i) {
      if (tConnection* connection = connections_[i].get()) connection->Call(args...);
    }
    --emitting_;
    Compact();
  }
  void operator()(tArgs... args) { Emit(args...); }

  int32_t ConnectionCount() const {
    tLockScope lock(lock_);
    int32_t n = 0;
    for (const auto& connection : connections_) n += connection ? 1 : 0;
    return n;
  }
  bool IsConnected(const tSlotHolder* holder) const {
    tLockScope lock(lock_);
    for (const auto& connection : connections_)
      if (connection && connection->holder == holder) return true;
    return false;
  }

private:
  struct tConnection {
    explicit tConnection(tSlotHolder* h) : holder(h) {}
    virtual ~tConnection() = default;
    virtual void Call(tArgs... args) = 0;
    tSlotHolder* holder;
  };
  template <class tClass>
  struct tMemberConnection final : tConnection {
    tMemberConnection(tSlotHolder* h, tClass* o, void (tClass::*m)(tArgs...))
        : tConnection(h), object(o), method(m) {}
    void Call(tArgs... args) override { (object->*method)(args...); }
    tClass* object;
    void (tClass::*method)(tArgs...);
  };

  void ForgetHolder(const tSlotHolder* holder) override {
    tLockScope lock(lock_);
    Drop(holder);
  }

  // Drops the holder's connections; true when it had any.
  bool Drop(const tSlotHolder* holder) {
    bool found = false;
    for (auto& connection : connections_) {
      if (connection && connection->holder == holder) {
        Retire(connection);
        found = true;
      }
    }
    Compact();
    return found;
  }
  // A connection whose slot may be running is kept until the outermost
  // emission ends.
  void Retire(std::unique_ptr<tConnection>& connection) {
    if (emitting_ > 0)
      retired_.push_back(std::move(connection));
    else
      connection.reset();
  }
  void Compact() {
    if (emitting_ > 0) return;
    retired_.clear();
    std::erase(connections_, nullptr);
  }

  mutable tCriticalSection lock_{0, "Signal"};
  std::vector<std::unique_ptr<tConnection>> connections_;
  std::vector<std::unique_ptr<tConnection>> retired_;
  int32_t emitting_ = 0;
};
