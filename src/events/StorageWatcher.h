#pragma once
// The storage card watcher: follows the flash package's notices (files
// changed, a device ready or removed, copy progress) and turns them into
// alarms 27 and 28, the unknown-format window (1, 21), events 40 and 41
// for the pages and a fresh choice of the sonar's chart source. It reads
// the sonar configuration file once it is found.
//
// A member of the event generator's state object, guarded by its lock; the
// handlers take the lock themselves and raise events after leaving it.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/String.h"

// Opens a window on the overlay stack ({group, window id}); installed by
// the program with the group manager's open.
using tOpenWindowHook = void (*)(int32_t group, int32_t window);

class tStorageWatcher {
public:
  // Keeps address and subscribes it to the flash package's three notice
  // lists.
  void Start(tMailAddress address);
  // One flash notice (package 7), by number.
  void OnFlashNotice(int16_t number, const tMessageRef& message);
  void OnFilesChanged();
  void OnDeviceReady(int32_t deviceIndex);
  // A sonar log recording to the device stops.
  void OnDeviceRemoved(int32_t deviceIndex);
  void OnCopyProgress(int32_t fileId, int32_t done, int32_t total);

  static void SetOpenWindowHook(tOpenWindowHook hook);

  int32_t CopyProgress[3] = {};
  bool ConfigurationRead = false;

private:
  tMailAddress address_;
};

// The sonar configuration file's values.
struct tSonarConfig {
  tString Version{"0.0"};  // "sp0version"
  int32_t Conventional = 60;
  int32_t Plumbeam = 60;
};

inline constexpr int32_t kSonarConfigReadLimit = 127;

// Lines of key=value, ended by CR, LF or any run of them; the later of two
// equal keys wins; a line without "=" or with an empty side is skipped.
// Every line used is traced. Only the first kSonarConfigReadLimit bytes
// count.
void ParseSonarConfig(const char* text, int32_t length, tSonarConfig& config);

// Reads the first file of kind 48 on the storage devices: both results
// default to 60, and the version goes to the event generator. True when
// the file was found.
bool ReadSonarConfigFile(int32_t& conventional, int32_t& plumbeam);
