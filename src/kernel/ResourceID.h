#pragma once
// Shared resources: every object that several parts of the firmware name and
// share (windows, canvases, phrase tables, chart features, sonar views)
// derives from tResourceObject and is named by a tResourceID.
//
// An id holds two counted handles: the object, and a signed 16-bit client
// counter shared by every id made from one attachment (tResourceServer::
// Attach). When the last id of an attachment goes, the object's OnLastClient
// runs once, outside the kernel lock, while that id still holds the object.
//
// Any thread: counters and handle exchanges change under the kernel lock
// (recursive, so ids may be copied or dropped by code that holds it). One id
// object must not be changed by two threads at once.

#include <cstdint>

#include "kernel/KernelLock.h"
#include "kernel/Ref.h"

class tResourceObject {
public:
  tResourceObject() = default;
  virtual ~tResourceObject() = default;
  tResourceObject(const tResourceObject&) = delete;
  tResourceObject& operator=(const tResourceObject&) = delete;

  // Runs once per attachment when its last tResourceID goes; nothing for most
  // resources.
  virtual void OnLastClient() {}
};

class tResourceID {
public:
  tResourceID() = default;
  // One kernel-lock entry: both handles and the counter change inside it.
  tResourceID(const tResourceID& other) {
    tKernelLockScope lock;
    object_ = other.object_;
    clients_ = other.clients_;
    if (clients_) ++*clients_;
  }
  tResourceID& operator=(const tResourceID& other);
  ~tResourceID();

  // True when this id is not empty and names the other's object.
  bool RefersTo(const tResourceID& other) const { return object_ && object_.Get() == other.object_.Get(); }
  // True when this id is empty or names another object than the other.
  bool DiffersFrom(const tResourceID& other) const { return !RefersTo(other); }
  bool IsSet() const { return object_.Get() != nullptr; }
  // The object's address without a handle (comparisons, lookups).
  tResourceObject* Object() const { return object_.Get(); }

private:
  friend class tResourceServer;

  // Subtracts this id from its attachment; the last one runs OnLastClient.
  void CountDown();
  void AddClient();

  tRef<tResourceObject> object_;
  tRef<int16_t> clients_;
};

// Binds ids to objects and fetches the object behind an id. No data; the
// operations run on the caller's thread and always answer 0.
class tResourceServer {
public:
  // A new attachment: the id gets a fresh counter of 1 and holds the object.
  // An attachment the id held before is counted down first, so its
  // OnLastClient still runs when this was its last id. With no room for the
  // counter the id is left empty.
  static int32_t Attach(const tRef<tResourceObject>& object, tResourceID& id);
  // The id's object as a shared handle; null for an empty id.
  static int32_t GetObject(tRef<tResourceObject>& object, const tResourceID& id);
};
