// The outlines of the loaded libraries (layers 278 and 399).
// LEAST VERSION: they draw nothing yet.

#include "database/Database.h"
#include "plotter/da5/MapDrawJob.h"

void tDatabase::DrawLibraryOutlines(tMapDrawJob&) {}
