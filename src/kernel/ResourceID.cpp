#include "kernel/ResourceID.h"

#include <utility>

void tResourceID::CountDown() {
  bool last = false;
  {
    tKernelLockScope lock;
    if (clients_) last = --*clients_ == 0;
  }
  // Outside the kernel lock: a window's deactivation takes the window locks.
  // This id still holds the object, so it cannot go during the call.
  if (last && object_) object_->OnLastClient();
}

void tResourceID::AddClient() {
  if (!clients_) return;
  tKernelLockScope lock;
  ++*clients_;
}

tResourceID& tResourceID::operator=(const tResourceID& other) {
  // Ids of one attachment (or two empty ids): no count changes.
  if (clients_.Get() == other.clients_.Get()) return *this;
  // other may live inside this id's object (an id a resource keeps), so its
  // handles are taken before anything of this id is released.
  tRef<int16_t> clients = other.clients_;
  tRef<tResourceObject> object = other.object_;
  CountDown();
  // Each exchange releases the old handle after leaving the kernel lock, so
  // an object destroyed here is destroyed outside it.
  clients_ = std::move(clients);
  object_ = std::move(object);
  AddClient();
  return *this;
}

tResourceID::~tResourceID() {
  CountDown();
  clients_.Clear();
  object_.Clear();
}

int32_t tResourceServer::Attach(const tRef<tResourceObject>& object, tResourceID& id) {
  tRef<tResourceObject> keep = object;
  id.CountDown();
  tRef<int16_t> counter;
  if (keep && counter.Create(1)) *counter = 1;
  if (!counter) keep.Clear();
  id.clients_ = std::move(counter);
  id.object_ = std::move(keep);
  return 0;
}

int32_t tResourceServer::GetObject(tRef<tResourceObject>& object, const tResourceID& id) {
  object = id.object_;
  return 0;
}
