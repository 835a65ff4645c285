/*
 * Writes the report of a failed assertion to a file and traces the same text. The report path is
 * guarded by its own lock and handed to InstallFatalSignalReport again when it is changed, so both
 * kinds of report go to one place. The assertion report is built in a temporary file that takes
 * the final name only after flush, sync and close have succeeded.
 */
#include "kernel/CrashReport.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "kernel/KernelLock.h"
#include "kernel/Trace.h"
#include "platform/CrashSignals.h"
#include "platform/HostFileIo.h"

namespace {

constexpr size_t kPathSize = 4096;

std::mutex PathLock;
char ReportPath[kPathSize];

void DefaultPathLocked() {
  if (ReportPath[0] != '\0') return;
  char folder[kPathSize];
  if (!GetExecutableDirectory(folder, sizeof folder)) folder[0] = '\0';
  static constexpr char kName[] = "Crash.txt";
  size_t length = std::strlen(folder);
  if (length + sizeof kName > sizeof ReportPath) length = 0;  // fall back to the current folder
  std::memcpy(ReportPath, folder, length);
  std::memcpy(ReportPath + length, kName, sizeof kName);
}

// The stack text keeps the frames up to the thread's start routine; the
// host frames below it tell nothing about the firmware.
void CutAfterThreadStart(char* text) {
  // The first match decides, and the rest of its line goes too; text without the name stays whole.
  char* start = std::strstr(text, "ThreadStart");
  if (start == nullptr) return;
  char* end = start + std::strlen("ThreadStart");
  *end = '\0';
}

}  // namespace

const char* GetCrashReportPath() {
  std::lock_guard<std::mutex> guard(PathLock);
  DefaultPathLocked();
  return ReportPath;
}

void SetCrashReportPath(const char* path) {
  {
    std::lock_guard<std::mutex> guard(PathLock);
    // Null or a path of 4096 characters or more restores the default, and so does an empty path,
    // because DefaultPathLocked fills in whenever the first character is zero.
    if (path == nullptr || std::strlen(path) >= kPathSize) {
      ReportPath[0] = '\0';
    } else {
      std::memcpy(ReportPath, path, std::strlen(path) + 1);
    }
    DefaultPathLocked();
  }
  // GetCrashReportPath takes PathLock itself and std::mutex is not recursive, so the scope above
  // must have ended by here.
  InstallFatalSignalReport(GetCrashReportPath());
}

bool InstallCrashReport() { return InstallFatalSignalReport(GetCrashReportPath()); }

int WriteCrashReport(const char* file, long line, const char* expression, const char* text) {
  const char* fileText = file != nullptr ? file : "";
  const char* expressionText = expression != nullptr ? expression : "";
  char path[kPathSize];
  std::snprintf(path, sizeof path, "%s", GetCrashReportPath());
  char tempPath[kPathSize + 8];
  std::snprintf(tempPath, sizeof tempPath, "%s.tmp", path);

  // A report that cannot be written is skipped; the trace line still goes out.
  if (FILE* out = std::fopen(tempPath, "w")) {
    if (text != nullptr) {
      std::fprintf(out, "Assert failed\nFile %s, Line %li\nassert(%s)\n%s\n", fileText, line, expressionText,
                   text);
    } else {
      std::fprintf(out, "Assert failed\nFile %s, Line %li\nassert(%s)\n", fileText, line, expressionText);
    }
    // One static buffer serves every call, so capture, cut and print stay together under the
    // kernel lock.
    static char stack[kCrashStackTextSize];
    EnterKernelLock();
    CaptureStackText(stack, sizeof stack);
    CutAfterThreadStart(stack);
    std::fprintf(out, "%s", stack);
    LeaveKernelLock();
    bool written = std::fflush(out) == 0 && HostSyncFile(fileno(out)) == 0;
    // fclose stands first in the condition so that the file is closed even after a failed flush or
    // sync.
    written = std::fclose(out) == 0 && written;
    if (written) {
      std::rename(tempPath, path);
    } else {
      std::remove(tempPath);
    }
  }

  if (text != nullptr) {
    return DebugPrint("Assert failed\nFile %s, Line %li\nassert(%s)\n%s", fileText, line, expressionText,
                      text);
  }
  return DebugPrint("Assert failed\nFile %s, Line %li\nassert(%s)", fileText, line, expressionText);
}
