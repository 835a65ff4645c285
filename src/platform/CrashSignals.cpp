#include "platform/CrashSignals.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

// g++ names the sanitizers with macros, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define FW_SANITIZER_SYMBOLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define FW_SANITIZER_SYMBOLS 1
#endif
#endif
#if defined(FW_SANITIZER_SYMBOLS)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

constexpr int kMaxFrames = 64;
constexpr size_t kPathSize = 4096;

char ReportPath[kPathSize];

// The threads' handler stacks, kept reachable so leak checkers do not count
// them.
constexpr int kMaxAltStacks = 256;
void* AltStacks[kMaxAltStacks];
std::atomic<int> AltStacksUsed{0};
char ReportTempPath[kPathSize + 8];

struct tSignalName {
  int number;
  const char* name;
};

constexpr tSignalName kFatalSignals[] = {
    {SIGSEGV, "Segmentation fault"},  {SIGBUS, "Bus error"}, {SIGILL, "Illegal instruction"},
    {SIGFPE, "Arithmetic exception"}, {SIGABRT, "Aborted"},
};

// The handler may only use async-signal-safe calls: no stdio, no malloc.
void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    ssize_t n = ::write(fd, text, length);
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, std::strlen(text)); }

void WriteNumber(int fd, long value) {
  char digits[24];
  int n = 0;
  bool negative = value < 0;
  unsigned long magnitude =
      negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[n++] = '-';
  char text[24];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  WriteAll(fd, text, static_cast<size_t>(n));
}

void OnFatalSignal(int number, siginfo_t*, void*) {
  const char* name = "Unknown signal";
  for (const tSignalName& s : kFatalSignals) {
    if (s.number == number) name = s.name;
  }
  int fd = ::open(ReportTempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    WriteText(fd, "Fatal signal ");
    WriteNumber(fd, number);
    WriteText(fd, " (");
    WriteText(fd, name);
    WriteText(fd, ")\n");
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
    ::rename(ReportTempPath, ReportPath);
  }
  // SA_RESETHAND has restored the default action: raised again, the signal
  // ends the process once this handler returns, with the usual status.
  ::raise(number);
}

}  // namespace

namespace {

// One frame as "module!symbol [address]", or "module+offset [address]"
// without a symbol (addr2line finds the line from the offset).
int FormatFrameByModule(void* frame, char* out, size_t size) {
  Dl_info info{};
  const char* module = "?";
  const char* symbol = nullptr;
  char* demangled = nullptr;
  if (dladdr(frame, &info) != 0) {
    if (info.dli_fname != nullptr) {
      const char* slash = std::strrchr(info.dli_fname, '/');
      module = slash != nullptr ? slash + 1 : info.dli_fname;
    }
    if (info.dli_sname != nullptr) {
      int status = 0;
      demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
      symbol = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    }
  }
  const uintptr_t offset = reinterpret_cast<uintptr_t>(frame) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  int n = symbol != nullptr ? std::snprintf(out, size, "%s!%s [%p]\n", module, symbol, frame)
                            : std::snprintf(out, size, "%s+0x%lx [%p]\n", module,
                                            static_cast<unsigned long>(offset), frame);
  std::free(demangled);
  return n;
}

// The sanitizers carry a symboliser that knows functions, files and lines
// even where the program exports no symbols.
int FormatFrame(void* frame, char* out, size_t size) {
#if defined(FW_SANITIZER_SYMBOLS)
  char line[512];
  __sanitizer_symbolize_pc(frame, "%F %L", line, sizeof line);
  if (line[0] != '\0') return std::snprintf(out, size, "  %s [%p]\n", line, frame);
#endif
  return FormatFrameByModule(frame, out, size);
}

size_t FormatFrames(void* const* frames, int count, char* out, size_t size,
                    int (*format)(void*, char*, size_t)) {
  if (out == nullptr || size == 0) return 0;
  size_t used = 0;
  for (int i = 0; i < count && used + 1 < size; ++i) {
    int n = format(frames[i], out + used, size - used);
    if (n < 0) break;
    used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - used - 1;
  }
  out[used] = '\0';
  return used;
}

}  // namespace

size_t CaptureStackText(char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  void* frames[kMaxFrames];
  int count = backtrace(frames, kMaxFrames);
  // Frame 0 is this function; the caller's frame comes first in the text.
  return FormatFrames(frames + 1, count - 1, out, size, &FormatFrameByModule);
}

int CaptureStackFrames(void** frames, int max) {
  if (frames == nullptr || max <= 0) return 0;
  void* all[kMaxFrames + 1];
  const int count = backtrace(all, max + 1 < kMaxFrames + 1 ? max + 1 : kMaxFrames + 1);
  for (int i = 1; i < count; ++i) frames[i - 1] = all[i];
  return count > 0 ? count - 1 : 0;
}

size_t FormatStackFrames(void* const* frames, int count, char* out, size_t size) {
  return FormatFrames(frames, count, out, size, &FormatFrame);
}

void PrepareThreadForFatalSignalReport() {
  // One stack per thread for the thread's life; a thread ends with the
  // process here, so it is never given back.
  constexpr size_t kStackSize = 64 * 1024;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 &&
      current.ss_sp != nullptr) {
    return;  // the thread has one already
  }
  const int slot = AltStacksUsed.fetch_add(1);
  if (slot >= kMaxAltStacks) return;
  void* memory = std::malloc(kStackSize);
  if (memory == nullptr) return;
  AltStacks[slot] = memory;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = kStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    AltStacks[slot] = nullptr;
    std::free(memory);
  }
}

bool InstallFatalSignalReport(const char* reportPath) {
  if (reportPath == nullptr) return false;
  size_t length = std::strlen(reportPath);
  if (length == 0 || length >= kPathSize) return false;
  std::memcpy(ReportPath, reportPath, length + 1);
  std::memcpy(ReportTempPath, reportPath, length);
  std::memcpy(ReportTempPath + length, ".tmp", 5);
  // backtrace() loads its unwinder on first use, which allocates; do that
  // now rather than inside a handler.
  void* warm[2];
  backtrace(warm, 2);
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const tSignalName& s : kFatalSignals) {
    if (sigaction(s.number, &action, nullptr) != 0) return false;
  }
  PrepareThreadForFatalSignalReport();
  return true;
}

bool GetExecutableDirectory(char* out, size_t size) {
  if (out == nullptr || size == 0) return false;
  char path[kPathSize];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash == nullptr) return false;
  size_t length = static_cast<size_t>(slash - path) + 1;
  if (length + 1 > size) return false;
  std::memcpy(out, path, length);
  out[length] = '\0';
  return true;
}
