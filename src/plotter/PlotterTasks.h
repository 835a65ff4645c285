#pragma once
// Entries of the plotter's tasks in the task table, until the plotter is
// built here.

class tPlotter {
public:
  // "PlotterDrawing": draws the plotter's own layer kinds.
  static void DrawingTask(void* argument);
};

// "Plotter": package 15.
void PlotterTask(void* argument);
// "Overlay Data": loads and saves the overlay file.
void OverlayDataTask(void* argument);
