#pragma once
// The street tests' rig: a ".bin" street index and road libraries written by
// the chart writer, installed as the database's base map and libraries, and
// the test's own mailbox for the replies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "da5/DA5StreetWriter.h"
#include "database/Database.h"
#include "database/EventLock.h"
#include "kernel/Mailbox.h"
#include "plotter/da5/ChartRig.h"
#include "search/DataSearchMessages.h"

namespace street_rig {

class tStreetTest : public chart_rig::tChartTest {
protected:
  void SetUp() override {
    tChartTest::SetUp();
    inbox = tMailboxRef::New();
    ASSERT_TRUE(inbox);
  }
  void TearDown() override {
    {
      tEventLockExclusive libraries(LibraryLock());
      GetDatabase().BaseMap = tBaseMapFile();
    }
    tChartTest::TearDown();
  }

  // The index file and the libraries, then the base map pointed at the
  // index (after the libraries: the devices start once every file is there).
  void InstallStreets(const std::vector<tDA5StreetState>& states,
                      const std::vector<std::vector<uint8_t>>& libraries = {}) {
    Write("streets.bin", WriteStreetIndexFile(states));
    if (!libraries.empty()) Install(libraries);
    const int32_t id = IdOf("streets.bin");
    tEventLockExclusive hold(LibraryLock());
    GetDatabase().BaseMap.FileId = id;
    GetDatabase().BaseMap.DataOffset = uint32_t(StreetIndexTableOffset());
  }
  void InstallRoads(const std::vector<tDA5RoadLibraryContents>& roadLibraries) {
    std::vector<std::vector<uint8_t>> files;
    for (const tDA5RoadLibraryContents& contents : roadLibraries) files.push_back(WriteRoadLibrary(contents));
    Install(files);
  }

  std::vector<tMessageRef> Replies() {
    std::vector<tMessageRef> replies;
    while (inbox->QueueCount() > 0) {
      tMessageRef message;
      inbox->Receive(&message);
      replies.push_back(message);
    }
    return replies;
  }
  // The one reply of a type; fails the test when there is not exactly one.
  template <class tReply>
  tRef<tReply> OnlyReply() {
    std::vector<tMessageRef> replies = Replies();
    if (replies.size() != 1) {
      ADD_FAILURE() << replies.size() << " replies";
      return {};
    }
    tReply* reply = MessageAs<tReply>(replies[0]);
    EXPECT_NE(reply, nullptr);
    return tRef<tReply>(reply);
  }

  tMailboxRef inbox;
};

inline std::string Utf8(const tString& text) { return text.ToUtf8().Get(); }

}  // namespace street_rig
