#include "plotter/da5/MapDrawJob.h"

#include "database/Database.h"

void tMapDrawJob::PrepareView() {
  tDatabase& database = GetDatabase();
  if (!IsViewSlot(ViewSlot)) return;
  tViewFlags& flags = database.ViewFlags[ViewSlot];
  flags.ZoomedPastDetail.store(0);
  flags.OptionalSectionListed.store(0);
  if (Aborted) return;
  flags.OrvaneInUse.store(database.UseOrvaneCharts(*this, ViewSlot));
}

void tMapDrawJob::DrawPasses() {}

void tMapDrawJob::DrawMapObject(const tResourceID&, tScreenPoint, int32_t) {}
