#pragma once
// One lock around every initialisation of the host media library's
// subsystems: video and events start on the main thread while the first
// tone may start audio on a task's thread, and the library's initialisation
// is not safe from two threads at once. Held only while a subsystem starts.

#include <mutex>

inline std::mutex& HostLibraryInitLock() {
  static std::mutex lock;
  return lock;
}
