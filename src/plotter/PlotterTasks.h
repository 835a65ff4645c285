#pragma once
// Entries of the plotter's tasks in the task table. The drawing worker's
// entry is tPlotter::DrawingTask (Plotter.h).

#include "plotter/Plotter.h"

// "Plotter": package 15. Registers the plotter's own layer kinds and the
// package, then takes the layer jobs, their aborts and the layer owners'
// answers.
void PlotterTask(void* argument);
