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
  tResourceID(const tResourceID& other) : Object(other.Object), Clients(other.Clients) { AddClient(); }
  tResourceID& operator=(const tResourceID& other) {
    if (this == &other) return *this;
    tResourceID keep(other);
    ReleaseClient();
    Object = keep.Object;
    Clients = keep.Clients;
    AddClient();
    return *this;
  }
  ~tResourceID() { ReleaseClient(); }

  // Makes the id refer to the object with a fresh client counter of 1;
  // non-zero when the counter cannot be made (the id is then empty).
  int32_t Attach(const tRef<tResourceObject>& object) {
    ReleaseClient();
    Object = nullptr;
    Clients = nullptr;
    if (!object) return 1;
    tRef<int16_t> counter;
    if (!counter.Create(1)) return 1;
    *counter = 1;
    Object = object;
    Clients = counter;
    return 0;
  }
  // The object behind the id, or none.
  tRef<tResourceObject> GetObject() const { return Object; }
  // True when the id is empty or names another object.
  bool DiffersFrom(const tResourceID& other) const { return !Object || Object.Get() != other.Object.Get(); }
  bool IsSet() const { return Object.Get() != nullptr; }

private:
  void AddClient() {
    if (!Clients) return;
    tKernelLockScope lock;
    ++*Clients;
  }
  void ReleaseClient() {
    if (!Clients) return;
    bool last = false;
    {
      tKernelLockScope lock;
      last = --*Clients == 0;
    }
    if (last && Object) Object->OnLastClient();
    Clients = nullptr;
    Object = nullptr;
  }

  tRef<tResourceObject> Object;
  tRef<int16_t> Clients;
};
