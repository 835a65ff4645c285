#pragma once
// Shared resources: every object that several parts of the firmware name and
// share (windows, canvases, phrase tables, chart features, sonar views)
// derives from tResourceObject and is held through reference handles.
//
// tResourceID is the handle by which resources are named: a counted
// reference to the object and a shared client counter. Ids are copied by the
// tasks that hold them; the counter changes under the kernel lock.
// (tResourceServer grows here beside them.)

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
  tResourceID(const tResourceID& other) : object_(other.object_), clients_(other.clients_) { AddClient(); }
  tResourceID& operator=(const tResourceID& other) {
    if (this == &other) return *this;
    tResourceID keep(other);
    ReleaseClient();
    object_ = keep.object_;
    clients_ = keep.clients_;
    AddClient();
    return *this;
  }
  ~tResourceID() { ReleaseClient(); }

  // Makes the id refer to the object with a fresh client counter of 1;
  // non-zero when the counter cannot be made (the id is then empty).
  int32_t Attach(const tRef<tResourceObject>& object) {
    ReleaseClient();
    object_ = nullptr;
    clients_ = nullptr;
    if (!object) return 1;
    tRef<int16_t> counter;
    if (!counter.Create(1)) return 1;
    *counter = 1;
    object_ = object;
    clients_ = counter;
    return 0;
  }
  // The object behind the id, or none.
  tRef<tResourceObject> GetObject() const { return object_; }
  // True when the id is empty or names another object.
  bool DiffersFrom(const tResourceID& other) const {
    return !object_ || object_.Get() != other.object_.Get();
  }
  bool IsSet() const { return object_.Get() != nullptr; }

private:
  void AddClient() {
    if (!clients_) return;
    tKernelLockScope lock;
    ++*clients_;
  }
  void ReleaseClient() {
    if (!clients_) return;
    bool last = false;
    {
      tKernelLockScope lock;
      last = --*clients_ == 0;
    }
    if (last && object_) object_->OnLastClient();
    clients_ = nullptr;
    object_ = nullptr;
  }

  tRef<tResourceObject> object_;
  tRef<int16_t> clients_;
};
