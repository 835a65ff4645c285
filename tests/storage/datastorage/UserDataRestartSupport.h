#pragma once
// Helpers of the user-data tests: a store that has no room for a while, a
// run of the program in a child process that ends without any clean-up, and
// the shipped English phrases for the default names.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <functional>

#include "TreePaths.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreTestSupport.h"

// While it lives the store reports no room for any record.
class tStoreFull {
public:
  tStoreFull() : saved_(PersistantStore.Remaining) { PersistantStore.Remaining = 0; }
  ~tStoreFull() { PersistantStore.Remaining = saved_; }
  tStoreFull(const tStoreFull&) = delete;
  tStoreFull& operator=(const tStoreFull&) = delete;

private:
  int32_t saved_;
};

// Runs body as a program run of its own on the test's store file: the child
// starts the store, runs body and ends at once, as a power cut would end it
// after the last write. Answers the child's exit status (0 when body
// returned).
inline int RunProgramInChild(const std::function<void()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    DataStorage.Start();
    body();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = -1;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// The English phrase table shipped with the program.
inline void UseShippedEnglishPhrases() {
  strncpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str(),
          kPathsSlotSize - 1);
  ResetPhrasesForTest();
  SetLanguage(0);
}

inline tString Text(const char* utf8) { return tString(utf8); }

inline std::string Utf8(const tString& text) { return text.ToUtf8().Get(); }
