#include "plotter/PlotterTasks.h"

#include "kernel/PackageStandIn.h"

void PlotterTask(void*) { RunPackageTaskStandIn(15); }
void tPlotter::DrawingTask(void*) { RunPackageTaskStandIn(0); }
void OverlayDataTask(void*) { RunIdleTaskStandIn(); }
