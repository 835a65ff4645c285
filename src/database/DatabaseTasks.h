#pragma once
// Entries of the chart database's tasks in the task table.
//
// Where the package lives: the tasks here and in LayerDrawing.cpp; the
// rescan in Reload.cpp and its steps: the library scan (LibraryScan.cpp,
// with RenderSettings.h and the notices of ChartNotices.h), the overlay
// categories (OverlayCategories.cpp), the POI files (PoiFiles.h) and the
// layer kinds registered with the plotter (LayerKinds.cpp); the Orvane claim
// and views in OrvaneCharts.cpp, the card set-up in OrvaneSetup.cpp, its
// three chart layers in OrvaneLayers.cpp. Database.h holds the state and the
// lock order, PackageDatabase.h the proxy.

// "Database": package 4. Builds its mailbox, subscribes to the plotter,
// flash and graphics packages, registers, then serves package 4, the
// plotter's layer jobs, the flash package's file notices and the
// registrations it follows, one message at a time.
void DatabaseTask(void* argument);
// "DatabaseDrawing": draws the queued layer jobs (tDatabase::DrawingTask).
void DatabaseDrawingTask(void* argument);
// "OrvaneFileScan": the Orvane chart card scan (OrvanePort.h).
void OrvaneFileScanTask(void* argument);
