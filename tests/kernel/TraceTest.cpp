#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/DebugOutput.h"
#include "support/StandardErrorCapture.h"

namespace {

std::string Captured;
void Capture(const char* text) { Captured += text; }

class TraceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ThreadsStarted = 1;
    // Start from an empty ring whatever the start-up code traced.
    std::memset(&TraceRing, 0, sizeof TraceRing);
    Captured.clear();
    SetDebugOutputSink(Capture);
  }
  void TearDown() override { SetDebugOutputSink(nullptr); }
};

}  // namespace

// The terminal is the user's: trace lines reach it only while the trace
// switch is on, a line for the user always; the ring holds both.
TEST_F(TraceTest, TheTerminalShowsTraceLinesOnlyWithTheSwitchAndUserLinesAlways) {
  SetDebugOutputSink(nullptr);
  const bool switched = TraceOnTerminal();
  for (const bool on : {false, true}) {
    SetTraceOnTerminal(on);
    const std::string terminal = StandardErrorOf([] {
      DebugPrint("a trace line");
      TellUser("a line for the user");
    });
    EXPECT_EQ(terminal, on ? "a trace line\na line for the user\n" : "a line for the user\n");
  }
  SetTraceOnTerminal(switched);
  EXPECT_STREQ(TraceRing.lines[0], "a trace line");
  EXPECT_STREQ(TraceRing.lines[1], "a line for the user");
}

TEST_F(TraceTest, OverflowPushesTheReadIndexAlong) {
  for (int i = 1; i <= 250; ++i) DebugPrint("line %d", i);
  EXPECT_EQ(TraceRing.writeIndex, 50);
  EXPECT_EQ(TraceRing.readIndex, 51);
  // Every slot now holds one of lines 51..250, oldest at the write index.
  for (int k = 0; k < kTraceLineCount; ++k) {
    int slot = (TraceRing.writeIndex + k) % kTraceLineCount;
    EXPECT_EQ(std::string(TraceRing.lines[slot]), "line " + std::to_string(51 + k));
  }
}

TEST_F(TraceTest, LineAndNewlineGoToTheDebugger) {
  DebugPrint("value %d\n", 7);
  EXPECT_STREQ(TraceRing.lines[0], "value 7\n");
  EXPECT_EQ(Captured, "value 7\n\n");
}

TEST_F(TraceTest, LongTextIsCutToTheLine) {
  std::string longText(2000, 'x');
  // The neighbouring line must survive whatever the formatter produced.
  std::strcpy(TraceRing.lines[1], "neighbour");
  int stored = DebugPrint("%s", longText.c_str());
  EXPECT_EQ(stored, kTraceLineSize - 1);
  EXPECT_EQ(std::strlen(TraceRing.lines[0]), size_t(kTraceLineSize - 1));
  EXPECT_STREQ(TraceRing.lines[1], "neighbour");
}

TEST_F(TraceTest, ClearEmptiesLinesButKeepsIndexes) {
  DebugPrint("a");
  DebugPrint("b");
  ClearTraceLines();
  EXPECT_STREQ(TraceRing.lines[0], "");
  EXPECT_STREQ(TraceRing.lines[1], "");
  EXPECT_EQ(TraceRing.writeIndex, 2);
}
