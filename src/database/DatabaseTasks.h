#pragma once
// Entries of the chart database's tasks in the task table.

// "Database": package 4. Builds its mailbox, subscribes to the plotter,
// flash and graphics packages, registers, then serves package 4, the
// plotter's layer jobs, the flash package's file notices and the
// registrations it follows, one message at a time.
void DatabaseTask(void* argument);
// "DatabaseDrawing": draws the queued layer jobs (tDatabase::DrawingTask).
void DatabaseDrawingTask(void* argument);
// "OrvaneFileScan": the Orvane chart card scan; idle until the chart
// library is built here.
void OrvaneFileScanTask(void* argument);
