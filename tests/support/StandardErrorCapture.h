#pragma once
// What a test's own process writes to standard error while a piece of code
// runs: the terminal a user of the emulator reads.

#include <unistd.h>

#include <cstdio>
#include <string>

// Runs write with standard error sent to a temporary file; that file's text.
template <class tWrite>
std::string StandardErrorOf(tWrite write) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "(no temporary file for standard error)";
  std::fflush(stderr);
  const int kept = dup(STDERR_FILENO);
  dup2(fileno(file), STDERR_FILENO);
  write();
  std::fflush(stderr);
  dup2(kept, STDERR_FILENO);
  close(kept);
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) text += char(c);
  std::fclose(file);
  return text;
}
