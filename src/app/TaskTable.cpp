/*
 * Lists the unit's tasks as constant data, which the start-up code walks from the first row to the
 * last. The third column decides how a row starts: non-null gives the entry a thread of its own
 * with the row's priority, stack size and name, while null has the entry called at once with a
 * registration record to fill. The order of the rows, not their priority, is the order of
 * starting.
 */
#include "app/TaskTable.h"

#include "alarms/AlarmsTask.h"
#include "alarms/AudioTask.h"
#include "app/Startup.h"
#include "database/DatabaseTasks.h"
#include "diagnostics/TestsTask.h"
#include "events/EventGenerator.h"
#include "gps/GPSTasks.h"
#include "graphics/GraphicsTask.h"
#include "groups/GroupManagerTask.h"
#include "groups/KeyServer.h"
#include "kernel/ComponentServer.h"
#include "n2k/Vekt2kTask.h"
#include "plotter/PlotterTasks.h"
#include "plotter/overlays/OverlayDataTask.h"
#include "search/DataSearchTask.h"
#include "sonar/Sonar.h"
#include "storage/datastorage/DataStorageTask.h"
#include "storage/flash/FlashProgrammer.h"
#include "storage/flash/FlashTask.h"
#include "storage/store/StoreLoader.h"
#include "tides/SunMoonTask.h"
#include "windows/WindowCalculationTask.h"

namespace {
// Marks a threaded row; its memory is never used.
char TaskStackMarker[1];
// Its one address serves every threaded row, since only its being non-null counts.
void* const kStack = TaskStackMarker;
}  // namespace

// The row count is fixed in the header and must change with the rows. One row too many does not
// compile, but one too few leaves a zeroed last row, whose null entry would be called as a
// callback package. The walk does not read the priority, size and name of a row with a null stack.
const tTaskRow TaskTable[kTaskTableRowCount] = {
    {0, &IdleTask, kStack, 3000, "Idle"},
    {255, &ComponentServerTask, kStack, 800, "ComponentServer"},
    {48, &AudioTask, kStack, 8192, "Audio"},
    {46, &KeyServerTask, nullptr, 0, "KeyServer"},
    {42, &tSonar::SonarTask, kStack, 10280, "Sonar"},
    {41, &SonarMasterTask, kStack, 10240, "SonarMaster"},
    {41, &SonarSPITask, kStack, 10240, "SonarSPI"},
    {40, &GraphicsTaskMain, nullptr, 0, "Graphics"},
    {38, &DataStorageTaskEntry, kStack, 4608, "DataStorage"},
    {36, &MenuServerTask, nullptr, 0, "MenuServer"},
    {36, &ModeServerTask, nullptr, 0, "ModeServer"},
    {34, &FlashTaskEntry, kStack, 4096, "Flash"},
    {32, &EventGeneratorTask, kStack, 12000, "EventGenerator"},
    {30, &Vekt2kTaskEntry, kStack, 10240, "Vekt2k"},
    {28, &AlarmsTask, nullptr, 0, "Alarms"},
    {26, &PlotterTask, kStack, 5120, "Plotter"},
    {24, &GroupManagerTask, kStack, 12000, "GroupManager"},
    {24, &SerialServerTask, nullptr, 0, "SerialServer"},
    {24, &GPSTask, nullptr, 0, "GPS"},
    {24, &NavigationTask, nullptr, 0, "Navigation"},
    {22, &FlashProgrammerTaskEntry, kStack, 4096, "FlashProgrammer"},
    {18, &TestsTask, nullptr, 0, "Tests"},
    {16, &WindowCalculationTask, kStack, 10240, "WindowCalculation"},
    {14, &SunMoonTask, nullptr, 0, "SunMoon"},
    {12, &DatabaseTask, kStack, 20240, "Database"},
    {10, &tOverlayData::OverlayDataTask, kStack, 4096, "Overlay Data"},
    {6, &OrvaneFileScanTask, kStack, 22000, "OrvaneFileScan"},
    {6, &tPlotter::DrawingTask, kStack, 10240, "PlotterDrawing"},
    {6, &DatabaseDrawingTask, kStack, 33000, "DatabaseDrawing"},
    {6, &DataSearchTask, kStack, 45000, "DataSearch"},
    {6, &CompactionTaskEntry, kStack, 4096, "Compaction"},
};
