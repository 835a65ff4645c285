/*
 * Finds the program's path from argv0 when that contains a slash, otherwise, or when the working
 * folder cannot be read, from the kernel's link.
 */
#include "platform/ExecutablePath.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {
std::string ReadLink(const char* link) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink(link, buffer.data(), buffer.size());
    if (length < 0) return std::string();
    // A completely filled buffer may hold a cut path: 256 bytes in a buffer of 256 means another
    // try with 512.
    if (static_cast<size_t>(length) < buffer.size())
      return std::string(buffer.data(), static_cast<size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string WorkingFolder() {
  std::vector<char> buffer(256);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return std::string(buffer.data());
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}
}  // namespace

std::string ExecutablePathFromArgv0(const char* argv0) {
  if (argv0 && std::strchr(argv0, '/')) {
    if (argv0[0] == '/') return argv0;
    std::string folder = WorkingFolder();
    if (!folder.empty()) {
      const char* relative = argv0;
      while (relative[0] == '.' && relative[1] == '/') relative += 2;
      // Started in /opt, "./bin/app" gives "/opt/bin/app"; the root folder already ends in a slash
      // and gets no second one.
      return folder + (folder.back() == '/' ? "" : "/") + relative;
    }
  }
  return ReadLink("/proc/self/exe");
}
