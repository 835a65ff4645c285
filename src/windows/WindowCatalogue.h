#pragma once
// The window catalogue: which class the factory builds for a resource id
// {group, window id}. The table is fixed; the classes belong to the
// subsystems that build them, each of which registers the constructor of
// its classes at start-up. A listed id whose class has no constructor yet
// creates nothing (the factory answers 4 and traces the class name).
//
// Thread ownership: registration runs at start-up (and in tests) before any
// window is created; lookups run on any task. Each row's constructor is an
// atomic pointer.

#include <cstdint>

#include "kernel/Ref.h"

class tWindow;
struct tDeviceDataIdent;
struct tWindowCreationRecord;

// A row whose FirstId is kAnyWindowId takes every window id of its group.
inline constexpr int32_t kAnyWindowId = -1;

struct tWindowCatalogueRow {
  int32_t Group;
  int32_t FirstId;
  int32_t LastId;
  const char* ClassName;
};

inline constexpr tWindowCatalogueRow kWindowCatalogue[] = {
    {0, 0, 0, "tWndHatch"},
    {0, 1, 1, "tWndTestPage"},
    {0, 3, 3, "tWndEMITest"},
    {0, 4, 4, "tWndBurnInTest"},
    {0, 1000, 1004, "tWndConventionalSonar"},
    {0, 1005, 1006, "tWndSonarFlasher"},
    {0, 1007, 1007, "tWndSonarTemperatureGraph"},
    {0, 1008, 1010, "tWndPlumbeamSonar"},
    {0, 3000, 3001, "tWndGPSPosition"},  // the first and the second position format
    {0, 3002, 3003, "tWndGPSMap"},
    {0, 3004, 3004, "tWndGPSStatus"},
    {0, 3005, 3005, "tWndGPSSteerScreen"},
    {0, 3010, 3010, "tSteerDataPanel"},
    {1, 0, 0, "tWndMenu"},
    {1, 5, 5, "tWndInternalSystemInformation"},
    {1, 7, 7, "tWndBrowseFiles"},
    {1, 10, 10, "tWndLanguage"},
    {1, 13, 13, "tWndDisplayTest"},
    {1, 18, 18, "tWndCheckFreeStorage"},
    {1, 21, 21, "tWndUnknownFormat"},
    {1, 22, 22, "tWndChartDataOptions"},
    {1, 23, 23, "tWndDataView"},
    {1, 58, 58, "tWndPower"},
    {1, 59, 59, "tWndSimulatorOptions"},
    {1, 60, 60, "tWndStartupWizard"},
    {1, 61, 61, "tWndLoadFromCardProgress"},
    {1, 62, 62, "tWndSaveToCardProgress"},
    {1, 63, 63, "tWndCharacterMap"},
    {1, 78, 78, "tPageSelectorCarousel"},
    {1, 79, 79, "tWndAudio"},
    {1, 81, 81, "tWndSlideViewer"},
    {1, 1000, 1000, "tWndSonarLimits"},
    {1, 1003, 1003, "tWndLogSonar"},
    {1, 1004, 1004, "tWndSonarDebug"},
    {1, 1005, 1005, "tWndSonarTest"},
    {1, 1007, 1008, "tWndSonarAdjustSonar"},
    {1, 1009, 1009, "tWndSonarInstallation"},
    {1, 2014, 2014, "tWndGPSTripCalculator"},
    {1, 2017, 2017, "tWndGPSSatelliteList"},
    {1, 2018, 2018, "tWndGPSInitialize"},
    {1, 2024, 2024, "tWndGPSWaypoints"},  // the list of all waypoints
    {1, 2048, 2048, "tWndGPSStatus"},
    {1, 2055, 2055, "tWndTabbedWaypointsRoutesTrails"},
    {1, 2057, 2057, "tWndGPSTimeSettings"},
    {1, 2119, 2120, "tWndGPSWaypoints"},  // its second constructor
    {2, kAnyWindowId, kAnyWindowId, "tWndAlarm"},
    {3, 0, 0, "tWndGPSSimulatorKeys"},
    {4, kAnyWindowId, kAnyWindowId, "tWndMenuItem"},  // the window id is the menu item id
};
inline constexpr int32_t kWindowCatalogueSize =
    int32_t(sizeof(kWindowCatalogue) / sizeof(kWindowCatalogue[0]));

// A class's constructor: the creation record and the window's data source
// from the page layout; an empty handle when the window cannot be built.
// A class with several constructors chooses by the record's window id.
using tWindowConstructor = tRef<tWindow> (*)(const tWindowCreationRecord& record,
                                             const tDeviceDataIdent& dataSource);

// Makes constructor the one of every row naming className; false when no
// row names it.
bool RegisterWindowClass(const char* className, tWindowConstructor constructor);

// The row of {group, window id}, or null for an unlisted id.
const tWindowCatalogueRow* FindWindowCatalogueRow(int32_t group, int32_t windowId);
// The constructor registered for a row, or null.
tWindowConstructor WindowConstructorOf(const tWindowCatalogueRow& row);

// Forgets every registration (tests).
void ClearWindowClassesForTest();
