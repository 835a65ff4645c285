// The renderer's layers of the chart database that are not passes: the
// highlighted features and the outlines of the loaded libraries.
// LEAST VERSION: both draw nothing yet.

#include "database/Database.h"
#include "plotter/da5/MapDrawJob.h"

void tDatabase::CollectHighlightedFeatures(tMapDrawJob&) {}

void tDatabase::DrawLibraryOutlines(tMapDrawJob&) {}
