#pragma once
// The shared mode word the renderer reads once per job (2 leaves view slots
// 2 and 3 without rasters). Its one source is the sonar, a floor above the
// renderer: the sonar installs its reader here when it starts, and a job
// with no reader installed reads 0.
//
// Header only, so the sonar installs it without linking the renderer. Any
// thread: the reader is kept in an atomic, and the reader installed must
// itself be safe from any thread.

#include <atomic>
#include <cstdint>

#include "kernel/UpwardHooks.h"

using tModeWordSource = int32_t (*)();

namespace mode_word_detail {
inline std::atomic<tModeWordSource> Source{nullptr};
inline bool SourceInstalled() { return Source.load() != nullptr; }
inline const tUpwardHook SourceEntry{"InstallModeWordSource", &SourceInstalled};
}  // namespace mode_word_detail

// Installs (or, with nullptr, removes) the mode word's reader.
inline void InstallModeWordSource(tModeWordSource source) {
  mode_word_detail::Source.store(source, std::memory_order_release);
}

inline int32_t CurrentModeWord() {
  const tModeWordSource source = mode_word_detail::Source.load(std::memory_order_acquire);
  return source != nullptr ? source() : 0;
}
