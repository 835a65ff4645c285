#include "tides/TidePrediction.h"

bool ComputeTideHeightAtTime(const tStationTables&, int32_t, double&, double&, double&) { return false; }

bool ComputeCurrentAtTime(const tStationTables&, int32_t, double&, double&, double&, double&) {
  return false;
}
