#pragma once
// A store file in a fresh temporary folder, and a fresh store and
// data-storage object for each test. The cases of a suite share a process:
// a case that shut the unit down leaves the flag for the next, so it is
// cleared first.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <string>

#include "kernel/StartupFlags.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/store/Persistant.h"
#include "storage/store/StoreTrace.h"

class StoreTest : public ::testing::Test {
public:
  void SetUp() override {
    char folder[] = "/tmp/storetestXXXXXX";
    ShuttingDown = 0;
    ASSERT_NE(mkdtemp(folder), nullptr);
    Folder = folder;
    Path = Folder + "/unit.dat";
    tPersistant::SetFileName(Path.c_str());
    PersistantStore.ResetForTest();
    DataStorage.ResetForTest();
    StoreTraceListen(&Trace);
  }
  void TearDown() override {
    StoreTraceListen(nullptr);
    PersistantStore.ResetForTest();
    unlink(Path.c_str());
    rmdir(Folder.c_str());
  }
  // A new run of the program on the same file.
  void Restart(int32_t size = 0) {
    PersistantStore.ResetForTest();
    if (size) PersistantStore.SetStoreSize(size);
    DataStorage.ResetForTest();
    DataStorage.Start();
  }
  bool Traced(const std::string& line) const {
    for (const std::string& l : Trace)
      if (l == line) return true;
    return false;
  }
  int CountTraced(const std::string& line) const {
    int n = 0;
    for (const std::string& l : Trace) n += l == line;
    return n;
  }

  std::string Folder;
  std::string Path;
  std::vector<std::string> Trace;
};

// The same with the kernel lock live, as in the running unit. A test whose
// code starts threads of the unit's own (the serial server's port threads,
// which a first page or a factory reset opens) uses it: until the threads
// are marked started the kernel lock is inert and orders nothing between
// them and the test's thread.
class RunningStoreTest : public StoreTest {
public:
  void SetUp() override {
    StoreTest::SetUp();
    ThreadsStarted = 1;
  }
};
