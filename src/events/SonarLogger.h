#pragma once
// The sonar log recorder (".sl2" files on the card). Only the operations the
// tick and the shutdown call exist so far; no log is ever open, so there is
// nothing to commit and the recording time left is unlimited.
//
// Guarded by the event generator's lock.

#include <cstdint>
#include <limits>

class tSonarLogger {
public:
  // Writes the open log file through to the card.
  void CommitFile() {}
  // Seconds of recording the card still has room for.
  int32_t GetTimeLeft() const { return std::numeric_limits<int32_t>::max(); }
  // Ends logging; final writes out what is buffered and closes the file.
  void StopLogging(bool final) {}
};
