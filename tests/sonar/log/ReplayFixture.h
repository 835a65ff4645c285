/*
 * Log bytes go into a temporary host file, whose handle is passed to the replay with a chosen
 * name. A test then steps the replay with the sink, which appends what each callback brings to a
 * list, in call order. The lists grow from step to step until Clear empties them.
 */
#pragma once
// A replay object fed from log bytes in a host file, and a sink that keeps
// what each step handed on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/HostFile.h"
#include "sonar/SonarMessages.h"
#include "sonar/log/SonarLogReplay.h"

struct tKeptColumn {
  int32_t Slot = 0, Channel = 0;
  float Upper = 0.0f, Lower = 0.0f;
  std::vector<uint8_t> Cells;
};

struct tKeptPosition {
  tLatLon Position;
  float Course = 0.0f, Speed = 0.0f;
};

class tRecordingSink : public tSonarReplaySink {
public:
  void StoreColumn(int32_t slot, int32_t channel, float upper, float lower, const uint8_t* cells,
                   int32_t n) override {
    // The cells are copied, so a kept column outlives the caller's buffer; a negative n keeps an
    // empty column.
    Columns.push_back({slot, channel, upper, lower, std::vector<uint8_t>(cells, cells + std::max(n, 0))});
  }
  void SetSlotWord(int32_t slot, int16_t value) override { SlotWords.push_back({slot, value}); }
  bool Post(tMessageRef message) override {
    Posts.push_back(message);
    return true;
  }
  void PublishPosition(const tLatLon& position, float course, float speed) override {
    Published.push_back({position, course, speed});
  }
  bool DrivesGps() override { return Drives; }

  template <typename T>
  std::vector<const T*> PostsOf(int16_t number) const {
    std::vector<const T*> found;
    // The cast is unchecked, so number must be the one T's messages carry. The pointers are
    // borrowed from Posts: read them before Clear.
    for (const auto& m : Posts)
      if (m->number == number) found.push_back(static_cast<const T*>(m.Get()));
    return found;
  }
  // Drives is a setting, not a record, so it stays as set.
  void Clear() {
    Columns.clear();
    Posts.clear();
    Published.clear();
    SlotWords.clear();
  }

  std::vector<tKeptColumn> Columns;
  std::vector<tMessageRef> Posts;
  std::vector<tKeptPosition> Published;
  std::vector<std::pair<int32_t, int16_t>> SlotWords;
  bool Drives = false;
};

// Opens the bytes as a log named name; false when the replay refused it.
inline bool OpenLogBytes(tSonarLogReplay& replay, const std::vector<uint8_t>& bytes,
                         const char* name = "Test.sl2") {
  char path[] = "/tmp/sonarlog-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return false;
  if (!bytes.empty() && ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) return false;
  ::close(fd);
  // Opened before the unlink: the name goes at once, while the open handle still reads the bytes.
  const int32_t handle = PosixOpen(path, O_RDONLY);
  ::unlink(path);
  return replay.OpenHandle(handle, tString(name));
}
