#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "kernel/CrashReport.h"
#include "kernel/StartupFlags.h"
#include "kernel/Trace.h"
#include "platform/DebugOutput.h"

#include <cstring>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempReportPath() {
  char folder[] = "/tmp/crashreportXXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  return std::string(folder) + "/Crash.txt";
}

void Quiet(const char*) {}

// The cases point the report elsewhere and quiet the debug output, both the
// process's: each leaves the default path and the output as it found them.
class CrashReport : public ::testing::Test {
protected:
  void SetUp() override { sink_ = SetDebugOutputSink(Quiet); }
  void TearDown() override {
    SetCrashReportPath(nullptr);
    SetDebugOutputSink(sink_);
  }

private:
  tDebugOutputSink sink_ = nullptr;
};

}  // namespace

TEST_F(CrashReport, DefaultsBesideTheExecutable) {
  std::string path = GetCrashReportPath();
  EXPECT_NE(path.find("/bin/Crash.txt"), std::string::npos) << path;
}

TEST_F(CrashReport, AssertionReportWithAndWithoutText) {
  ThreadsStarted = 1;
  std::memset(&TraceRing, 0, sizeof TraceRing);
  std::string path = TempReportPath();
  SetCrashReportPath(path.c_str());

  WriteCrashReport("Pages.cpp", 42, "count > 0", "no pages");
  std::string report = ReadFile(path);
  EXPECT_EQ(report.rfind("Assert failed\nFile Pages.cpp, Line 42\nassert(count > 0)\nno pages\n", 0), 0u)
      << report;
  EXPECT_LE(report.size(), 200u + kCrashStackTextSize);
  EXPECT_STREQ(TraceRing.lines[0], "Assert failed\nFile Pages.cpp, Line 42\nassert(count > 0)\nno pages");

  WriteCrashReport("Pages.cpp", 7, "p", nullptr);
  report = ReadFile(path);
  EXPECT_EQ(report.rfind("Assert failed\nFile Pages.cpp, Line 7\nassert(p)\n", 0), 0u) << report;
  EXPECT_STREQ(TraceRing.lines[1], "Assert failed\nFile Pages.cpp, Line 7\nassert(p)");
  // The report replaces the file whole; no temporary is left behind.
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
}

TEST_F(CrashReport, UnwritableReportStillTraces) {
  ThreadsStarted = 1;
  std::memset(&TraceRing, 0, sizeof TraceRing);
  SetCrashReportPath("/nonexistent-folder/Crash.txt");
  WriteCrashReport("a.cpp", 1, "x", nullptr);
  EXPECT_STREQ(TraceRing.lines[0], "Assert failed\nFile a.cpp, Line 1\nassert(x)");
}

TEST(CrashReportDeathTest, FatalSignalWritesReportWithStack) {
  std::string path = TempReportPath();
  EXPECT_EXIT(
      {
        SetCrashReportPath(path.c_str());
        std::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  std::string report = ReadFile(path);
  EXPECT_EQ(report.rfind("Fatal signal 11 (Segmentation fault)\n", 0), 0u) << report;
  // At least a few frames of call stack follow the heading.
  EXPECT_GE(std::count(report.begin(), report.end(), '\n'), 3) << report;
}

namespace {
// Deep enough to overflow any thread stack; the limit only keeps the
// compiler from calling the recursion endless.
int Recurse(long depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  if (depth > (1L << 40)) return frame[0];
  return Recurse(depth + 1) + frame[0];
}
}  // namespace

// ThreadSanitizer's own signal handling runs on the overflowed thread's
// shadow stack first and now and then dies before our handler writes; the
// other trees check the overflow.
#if defined(__SANITIZE_THREAD__)
#define FW_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FW_UNDER_TSAN 1
#endif
#endif

TEST(CrashReportDeathTest, StackOverflowStillLeavesAReport) {
#if defined(FW_UNDER_TSAN)
  GTEST_SKIP() << "not under ThreadSanitizer";
#endif
  std::string path = TempReportPath();
  EXPECT_EXIT(
      {
        SetCrashReportPath(path.c_str());
        Recurse(0);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  EXPECT_EQ(ReadFile(path).rfind("Fatal signal 11 (Segmentation fault)\n", 0), 0u);
}
