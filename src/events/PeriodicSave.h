#pragma once
// The saving thread of the event generator's periodic save. About every 25
// minutes the tick stores the core record and asks for everything unsaved
// to reach the store file; that save commits record after record with a
// file sync each, which would hold the event generator's task (and with it
// every pulse and callback) for much longer than a tick, so it runs here.
//
// Thread ownership: Request may be called from any thread and only wakes;
// the save runs on the "PeriodicSave" thread, which takes only the data
// storage's locks.

#include <cstdint>

class tPeriodicSave {
public:
  // Starts the saving thread once; false when the host refused it.
  static bool Start();
  // One save of everything unsaved; on the caller's thread while no saving
  // thread runs. Requests made while a save runs are served by one more.
  static void Request();
  // The save itself: SaveAll's result.
  static int32_t RunSave();
  // Saves finished so far.
  static uint32_t SavesRun();
};
