#pragma once
// The chart database's proxy (package 4), built on the caller's stack.
// Drawing a map object, the feature lookups and the selected features are
// direct calls into the database's state under its locks
// (database/Database.h); the Orvane port and point information travel as
// certified requests to the "Database" task and wait for its answer; a
// rescan is posted and not waited for.
//
// Any task; the certified requests block their caller until answered.

#include <cstdint>

#include "database/DatabaseMessages.h"
#include "kernel/Package.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "plotter/Viewport.h"

enum eFeatureInfoResult : int32_t { kFeatureFound = 0, kFeatureMissing = 1 };

class tPackageDatabase : public tPackage {
public:
  tPackageDatabase() : tPackage(kDatabasePackageId) {}

  // Draws a map object into the canvas at once (the chart page's selected
  // feature, a route point made from a feature); 1 for a view slot
  // outside 0..3.
  int32_t DrawView(int16_t viewSlot, const tResourceID& canvas, tScreenPoint offset,
                   const tViewport& viewport, const tResourceID& object, int32_t extra);
  // 0 and the object's kind; 1 and kind 0 when the id names no map object.
  int32_t GetObjectKind(const tResourceID& object, int32_t& kind);
  // kFeatureFound and the copy (see tMapFeatureInfo); kFeatureMissing when
  // the id names no map object: then no position, no name, category 0, no
  // symbol and the first four texts empty.
  int32_t GetFeatureInfo(const tResourceID& object, tMapFeatureInfo& info);
  // The features drawn as selected: count ids, shared.
  int32_t SetSelectedFeatures(int32_t count, const tRef<tResourceID>& features);
  // Certified requests: 0 filled; the kernel's code of a failed exchange;
  // 1 when the id is no longer such a feature or the chart library has no
  // data. A failed port request leaves no position and no sections (the
  // name as it was); a failed point request leaves no entries.
  int32_t GetOrvanePortInformation(const tResourceID& port, tOrvanePortInformation& information);
  int32_t GetOrvanePointInformation(const tResourceID& point, tRef<tOrvanePointInformation>& entries,
                                    int32_t& count);
  // The chart source changed: the Orvane chart objects are closed now, or
  // once the activity that claims them lets go (tDatabase::CloseOrvaneObjects).
  void CloseOrvaneObjects();
  // The Orvane data set's option byte, when the data set exists.
  void SetOrvaneDataSetOption(uint8_t option);
  // Asks for a full rescan of the chart files; does not wait. Requests
  // are handled in turn, each as a rescan of its own.
  int32_t ScanFiles();
  // The rescans asked for so far in this run.
  static int32_t ScanRequestCount();
};
