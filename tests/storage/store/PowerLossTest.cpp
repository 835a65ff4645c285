// The store is killed (SIGKILL) at many moments while it appends and
// compacts; every commit that had answered success must be found again,
// intact, and nothing else may be corrupted.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "StoreTestSupport.h"
#include "kernel/Serialize.h"
#include "storage/datastorage/DataStorage.h"

namespace {

constexpr int32_t kSmallStore = 16 * kStoreBlockSize;  // collection every few hundred commits
constexpr int32_t kKeys = 40;
// Reported by the writer just before a compaction pass that will reclaim a
// block.
constexpr uint32_t kCompactionStarts = 0xFFFFFFFFu;

// Most commits rewrite one of a few hot keys; every twentieth rewrites one of
// the cold keys, whose records stay long enough to be moved by compaction.
int32_t KeyOf(uint32_t sequence) {
  return sequence % 20 == 0 ? 100 + static_cast<int32_t>(sequence / 20 % kKeys)
                            : static_cast<int32_t>(sequence % kKeys);
}

std::vector<uint8_t> Pattern(uint32_t sequence, int32_t key) {
  std::vector<uint8_t> bytes(static_cast<size_t>(1500 + sequence % 500));
  memcpy(bytes.data(), &sequence, 4);
  bytes[4] = static_cast<uint8_t>(key);
  for (size_t j = 5; j < bytes.size(); ++j) bytes[j] = static_cast<uint8_t>(sequence * 31 + j);
  return bytes;
}

using PowerLossTest = StoreTest;

[[noreturn]] void RunWriter(int reportFd, uint32_t firstSequence) {
  DataStorage.Start();
  for (uint32_t i = 0; i < 100000; ++i) {
    const uint32_t sequence = firstSequence + i;
    const int32_t key = KeyOf(sequence);
    const std::vector<uint8_t> bytes = Pattern(sequence, key);
    tPackedOptions options;
    for (uint8_t b : bytes) options.WriteUInt8(b);
    if (DataStorage.WriteObject(key, 0, options) != 0 || DataStorage.CommitObject(key, 0) != 0) _exit(3);
    if (write(reportFd, &sequence, sizeof sequence) != sizeof sequence) _exit(4);
    if (static_cast<int64_t>(NuNumDeletedObjectsAreas) * kStoreUnit >= kSmallStore / 4 &&
        write(reportFd, &kCompactionStarts, sizeof kCompactionStarts) != sizeof kCompactionStarts)
      _exit(4);
    DataStorage.CompactNow(false);
  }
  _exit(0);
}

// Kills the writer after a random number of commits, or (duringCompaction)
// a random moment after a compaction pass began, and checks the store.
void KillAndCheck(StoreTest& test, bool duringCompaction) {
  std::mt19937 random(duringCompaction ? 777 : 12345);
  std::map<int32_t, uint32_t> acknowledged;
  uint32_t nextSequence = 1;
  int compactions = 0;
  for (int round = 0; round < 12; ++round) {
    PersistantStore.ResetForTest();
    PersistantStore.SetStoreSize(kSmallStore);
    DataStorage.ResetForTest();
    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipes[0]);
      RunWriter(pipes[1], nextSequence);
    }
    close(pipes[1]);
    const uint32_t stopAfter = 50 + random() % 600;
    uint32_t sequence = 0, reports = 0;
    while (read(pipes[0], &sequence, sizeof sequence) == sizeof sequence) {
      if (sequence == kCompactionStarts) {
        if (duringCompaction) break;
        continue;
      }
      acknowledged[KeyOf(sequence)] = sequence;
      nextSequence = sequence + 1;
      if (++reports >= stopAfter && !duringCompaction) break;
    }
    usleep(random() % (duringCompaction ? 40000 : 3000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Reports that were still in the pipe were acknowledged too.
    while (read(pipes[0], &sequence, sizeof sequence) == sizeof sequence) {
      if (sequence == kCompactionStarts) continue;
      acknowledged[KeyOf(sequence)] = sequence;
      nextSequence = sequence + 1;
    }
    close(pipes[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << status;
    nextSequence += 1000;  // a commit may have landed without its report

    test.Trace.clear();
    test.Restart(kSmallStore);
    for (const auto& [key, last] : acknowledged) {
      tPackedOptions options;
      ASSERT_EQ(DataStorage.ReadObject(key, 0, options), 0) << "round " << round << " key " << key;
      ASSERT_GE(options.Size(), 5);
      uint32_t stored = 0;
      memcpy(&stored, options.Bytes(), 4);
      EXPECT_GE(stored, last) << "round " << round << " key " << key;
      const std::vector<uint8_t> expected = Pattern(stored, key);
      EXPECT_EQ(std::vector<uint8_t>(options.Bytes(), options.Bytes() + options.Size()), expected)
          << "round " << round << " key " << key;
    }
    EXPECT_LE(DataStorage.SettingsObjectCount, 2 * kKeys);
    compactions += PersistantStore.StartDataAdd != 0;
  }
  EXPECT_GT(compactions, 0) << "no round reached a compaction";
}

TEST_F(PowerLossTest, AcknowledgedCommitsSurviveKillsDuringAppends) { KillAndCheck(*this, false); }

TEST_F(PowerLossTest, AcknowledgedCommitsSurviveKillsDuringCompaction) { KillAndCheck(*this, true); }

}  // namespace
