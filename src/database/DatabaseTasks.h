#pragma once
// Entries of the chart database's tasks in the task table, until the
// database is built here.

void DatabaseTask(void* argument);         // "Database": package 4
void DatabaseDrawingTask(void* argument);  // "DatabaseDrawing"
void OrvaneFileScanTask(void* argument);   // "OrvaneFileScan": woken by an event
