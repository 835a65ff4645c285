#pragma once
// Settings record 11, the sonar log: whether logging is on and the file it
// goes to. The name keeps the unit's form, the card's drive letter, a colon
// and a backslash before the folders and the file name; the host path
// translation maps that drive to the card folder (Card0Directory).
//
// A plain value; the sonar log recorder's copy is guarded by the event
// generator's lock.

#include <cstdint>

#include "kernel/String.h"

// The card slot is the fourth storage device, so its drive is "D:".
inline constexpr char kCardDriveLetter = 'D';
inline constexpr int16_t kDefaultSonarFrameSize = 1970;

struct tSonarLogSettings {
  bool LoggingOn = false;
  tString FileName{"D:\\"};
  int32_t StartTime = 0;  // seconds since 2000-01-01; 0 when the clock was not valid
  int16_t FrameSize = kDefaultSonarFrameSize;

  void SetFileName(const tString& name) { FileName = name; }
  tString GetFileName() const { return FileName; }
  // The name up to its last backslash or slash, whichever comes later.
  tString GetFolderName() const;
  // Something (a file, a folder, a pipe) holds the name. Judged by its
  // status, never by opening it: the open of a named pipe waits for a
  // writer for ever.
  bool FileExists() const;
  // The storage device of the name's drive letter; 0 for a name without
  // one.
  int32_t GetCardDevice() const;
};

// Maps the card drive to the card folder; the program's start calls it
// once, before the tasks run.
void MapCardDrive();
