/*
 * Answers from two atomic per-view flags; a slot outside 0 to 3 counts as uncovered.
 */
#include "database/ChartCoverage.h"

#include "database/Database.h"

bool NoChartCoversView(int32_t instance) {
  if (!IsViewSlot(instance)) return true;
  const tViewFlags& flags = GetDatabase().ViewFlags[instance];
  return flags.OrvaneInUse.load() == 0 && flags.RegionsCover.load() == 0;
}
