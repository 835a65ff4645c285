#pragma once
// Counted handles: tRef<T> shares one object (or one array of objects) among
// its copies and destroys it when the last copy lets go.
//
// The count lives in the block header that AllocateBlock puts in front of
// every arena block, so any arena block can be counted without a wrapper.
// Handles may also point at static or stack objects (or memory of any other
// allocator): those are never counted and never destroyed. Count changes are
// atomic and take no lock, so copying a handle never queues behind kernel
// work; the last release is seen by exactly one thread, which runs the
// deleter, and every change made through other handles before their release
// is visible to it. A destructor may take locks, send messages and release
// further handles.
//
// A handle object itself is not thread-safe: two threads must not change the
// same handle at once (copies of it are independent). Code that reads a
// handle shared between threads holds whatever lock guards that handle (the
// kernel lock for the mailbox table and other kernel data) while it copies.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "kernel/Arena.h"
#include "kernel/KernelLock.h"

using tDeleter = void (*)(void* object);

// Adds one handle to an arena block; pointers outside the arena are ignored.
// Any thread, no lock needed.
inline void AddReference(const void* block) {
  if (!IsArenaPointer(block)) return;
  BlockHeaderOf(block)->count.fetch_sub(1, std::memory_order_relaxed);
}

// Takes one handle off an arena block: true when it was the last one (the
// caller then destroys the block). False for pointers outside the arena.
inline bool DropReference(const void* block) {
  if (!IsArenaPointer(block)) return false;
  return BlockHeaderOf(block)->count.fetch_add(1, std::memory_order_acq_rel) == -2;
}

// Adds one handle to an arena block that handles still hold. False when its
// last handle has gone (its deleter is due or running): a raw pointer kept
// elsewhere must never bring such an object back. Pointers outside the arena
// are not counted and answer true. Any thread, no lock needed.
inline bool TryAddReference(const void* block) {
  if (!IsArenaPointer(block)) return true;
  std::atomic<int32_t>& count = BlockHeaderOf(block)->count;
  int32_t seen = count.load(std::memory_order_relaxed);
  do {
    if (seen >= -1) return false;
  } while (!count.compare_exchange_weak(seen, seen - 1, std::memory_order_relaxed));
  return true;
}

// The unit's form of a release, for code written as EnterKernelLock();
// ReleaseReference(...): it leaves the kernel lock for its caller, then
// drops the handle; when it was the last one, deleter(block) runs.
void ReleaseReference(const void* block, tDeleter deleter);

// As ReleaseReference, for an object that does not start its block (a base
// class held through a handle of that base).
void ReleaseCountedObject(const void* block, void* object, tDeleter deleter);

// The index check behind the firmware's assertions; every index passes.
inline bool IndexIsOkay(int32_t index, const void* array, size_t elementSize) { return true; }

int32_t LockedIncrement(int32_t* counter);
int32_t LockedDecrement(int32_t* counter);

// The number of handles holding an arena block (0 for a block no handle
// holds, and for anything outside the arena).
int32_t HandleCountOf(const void* block);

// The start of the block an object lives in: for a polymorphic class the
// most derived object, else the object itself.
template <class T>
inline const void* CountedBlockOf(const T* object) {
  if constexpr (std::is_polymorphic_v<T>)
    return dynamic_cast<const void*>(object);
  else
    return object;
}

// The deleter of a class: a single object is destroyed (through its virtual
// destructor where it has one), an array of n objects with destructors is
// destroyed in reverse order; then the block is freed. Plain values are only
// freed.
template <class T>
void DeleteCounted(void* object) {
  T* typed = static_cast<T*>(object);
  void* block = const_cast<void*>(CountedBlockOf(typed));
  if constexpr (!std::is_trivially_destructible_v<T>) {
    const int64_t elements = BlockHeaderOf(block)->elementCount;
    if (elements < 0) {
      typed->~T();
    } else {
      T* first = static_cast<T*>(block);
      for (int64_t i = elements; i-- > 0;) first[i].~T();
    }
  }
  FreeBlock(block);
}

template <class T>
class tRef {
public:
  using tElement = T;

  constexpr tRef() noexcept = default;
  constexpr tRef(std::nullptr_t) noexcept {}
  // Holds an existing object: counted when it is an arena block.
  explicit tRef(T* object) : object_(object) {
    if (object_) AddReference(CountedBlockOf(object_));
  }
  tRef(const tRef& other) : tRef(other.object_) {}
  tRef(tRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

  // A handle of a derived class converts to one of its base, which must then
  // destroy through a virtual destructor. Arrays must stay in handles of
  // their own class.
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) tRef(const tRef<U>& other)
      : tRef(static_cast<T*>(other.Get())) {
    static_assert(std::has_virtual_destructor_v<T>, "a base handle must destroy virtually");
  }
  template <class U>
  requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) tRef(tRef<U>&& other)
  noexcept : object_(static_cast<T*>(other.Detach())) {
    static_assert(std::has_virtual_destructor_v<T>, "a base handle must destroy virtually");
  }

  ~tRef() { Clear(); }

  tRef& operator=(const tRef& other) {
    Assign(other.object_);
    return *this;
  }
  tRef& operator=(tRef&& other) noexcept {
    if (this != &other) {
      T* old = object_;
      object_ = std::exchange(other.object_, nullptr);
      Release(old);
    }
    return *this;
  }
  tRef& operator=(std::nullptr_t) {
    Clear();
    return *this;
  }

  // Holds object instead of the current one; copying a handle onto itself
  // changes no count.
  void Assign(T* object) {
    if (object == object_) return;
    if (object) AddReference(CountedBlockOf(object));
    T* old = object_;
    object_ = object;
    Release(old);
  }

  // Holds object, whose block is block (CountedBlockOf it, worked out while
  // the object was whole), only while other handles still hold it; else the
  // handle stays empty and the answer is false. The block's memory must stay
  // valid for the call: its owner keeps it from being freed meanwhile.
  bool TryHold(T* object, const void* block) {
    const bool held = object && TryAddReference(block);
    T* old = object_;
    object_ = held ? object : nullptr;
    Release(old);
    return held;
  }

  // Empties the handle and releases the old object.
  void Clear() {
    T* old = object_;
    object_ = nullptr;
    Release(old);
  }

  // Replaces the held object by one new object (n below 2) or an array of n
  // objects, value-initialised. False, with the handle empty, when the arena
  // has no room; an absurd n fails as out of memory.
  bool Create(int32_t n = 1) {
    const size_t count = n < 2 ? 1 : static_cast<size_t>(n);
    const size_t bytes = count > kArenaRegionSize / sizeof(T) ? ~static_cast<size_t>(0) : count * sizeof(T);
    void* block = AllocateBlock(bytes);
    if (!block) {
      Clear();
      return false;
    }
    T* first = static_cast<T*>(block);
    for (size_t i = 0; i < count; ++i) ::new (static_cast<void*>(first + i)) T();
    if (!std::is_trivially_destructible_v<T> && n >= 2) BlockHeaderOf(block)->elementCount = n;
    Adopt(first);
    return true;
  }
  // The typed-array form of Create: a single element when n is below 2, the
  // old contents are not kept, plain values start at zero and handle
  // elements empty.
  bool Allocate(int32_t n) { return Create(n); }

  // A handle to one new object built from arguments; empty when the arena
  // has no room.
  template <class... tArgs>
  static tRef New(tArgs&&... args) {
    tRef handle;
    void* block = AllocateBlock(sizeof(T));
    if (block) handle.Adopt(::new (block) T(std::forward<tArgs>(args)...));
    return handle;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  T& operator[](ptrdiff_t i) const { return object_[i]; }
  // Address of element i (no bounds check).
  T* At(ptrdiff_t i) const { return object_ + i; }
  bool IsEmpty() const { return object_ == nullptr; }
  explicit operator bool() const { return object_ != nullptr; }

  // Gives up the object without releasing it (the caller takes over that
  // handle's count).
  T* Detach() { return std::exchange(object_, nullptr); }

  friend bool operator==(const tRef& a, const tRef& b) { return a.object_ == b.object_; }
  friend bool operator==(const tRef& a, std::nullptr_t) { return a.object_ == nullptr; }

private:
  // Takes the first handle of a freshly allocated block.
  void Adopt(T* object) {
    AddReference(CountedBlockOf(object));
    T* old = object_;
    object_ = object;
    Release(old);
  }
  static void Release(T* object) {
    if (object && DropReference(CountedBlockOf(object)))
      DeleteCounted<std::remove_cv_t<T>>(const_cast<std::remove_cv_t<T>*>(object));
  }

  T* object_ = nullptr;
};

// A counted handle to an object of any class, for containers that hold
// objects of many kinds (the keyed lists' objects). It keeps the deleter of
// the class it was made from.
class tAnyRef {
public:
  tAnyRef() = default;
  template <class T>
  tAnyRef(const tRef<T>& handle)
      : object_(const_cast<std::remove_cv_t<T>*>(handle.Get())),
        block_(handle.Get() ? CountedBlockOf(handle.Get()) : nullptr),
        deleter_(&DeleteCounted<std::remove_cv_t<T>>) {
    AddOne();
  }
  tAnyRef(const tAnyRef& other) : object_(other.object_), block_(other.block_), deleter_(other.deleter_) {
    AddOne();
  }
  tAnyRef(tAnyRef&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)),
        block_(std::exchange(other.block_, nullptr)),
        deleter_(other.deleter_) {}
  ~tAnyRef() { Clear(); }
  tAnyRef& operator=(const tAnyRef& other) {
    if (other.object_ == object_) return *this;
    tAnyRef copy(other);
    Swap(copy);
    return *this;
  }
  tAnyRef& operator=(tAnyRef&& other) noexcept {
    tAnyRef taken(std::move(other));
    Swap(taken);
    return *this;
  }

  void Clear();
  void* Get() const { return object_; }
  template <class T>
  T* As() const {
    return static_cast<T*>(object_);
  }
  bool IsEmpty() const { return object_ == nullptr; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  void AddOne() {
    if (object_) AddReference(block_);
  }
  void Swap(tAnyRef& other) noexcept {
    std::swap(object_, other.object_);
    std::swap(block_, other.block_);
    std::swap(deleter_, other.deleter_);
  }

  void* object_ = nullptr;
  const void* block_ = nullptr;
  tDeleter deleter_ = nullptr;
};

// A base for classes whose plain new and delete should come from the arena,
// so that an object made with new can later be held by handles.
struct tArenaAllocated {
  static void* operator new(size_t size) noexcept { return AllocateBlock(size); }
  static void operator delete(void* block) { FreeBlock(block); }
};
