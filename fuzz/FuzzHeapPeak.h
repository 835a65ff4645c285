#pragma once
// The most heap the current thread held at once while a count lives, above
// what it held when the count began: for the chart targets, whose readers
// must cost a fixed amount of memory however large the file they read. The
// allocator's malloc and free hooks count (the fuzz programs always run
// under a sanitizer that has them), so a reader whose memory follows the
// file's size passes the target's budget and stops the run.

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>

// The budget of the chart targets: the largest cell list (0xFFFF cells, a
// date-line copy each: 6 MB of descriptors, twice that while they grow or
// are cut to size) and every page cache of a chart set's active slots fit
// in it; a file's bytes held whole do not, once the file is larger.
inline constexpr int64_t kChartFuzzHeapBudget = int64_t{24} << 20;

class tFuzzHeapPeak {
public:
  tFuzzHeapPeak() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)installed;
    State() = tState{true, 0, 0};
  }
  ~tFuzzHeapPeak() { State().Counting = false; }
  tFuzzHeapPeak(const tFuzzHeapPeak&) = delete;
  tFuzzHeapPeak& operator=(const tFuzzHeapPeak&) = delete;

  int64_t Bytes() const { return State().Peak; }

private:
  struct tState {
    bool Counting;
    int64_t Held;
    int64_t Peak;
  };
  static tState& State() {
    static thread_local tState state{false, 0, 0};
    return state;
  }
  static void OnMalloc(const volatile void*, size_t bytes) {
    tState& s = State();
    if (!s.Counting) return;
    s.Held += static_cast<int64_t>(bytes);
    if (s.Held > s.Peak) s.Peak = s.Held;
  }
  static void OnFree(const volatile void* memory) {
    tState& s = State();
    if (!s.Counting || memory == nullptr) return;
    s.Held -= static_cast<int64_t>(__sanitizer_get_allocated_size(memory));
  }
};
