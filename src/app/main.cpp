// The emulator's entry: the command line's test keywords, the file names
// beside the executable, the start-up of the firmware's threads, then the
// shell window on the main thread until the unit shuts down.

#include <string>

#include "app/SignalWatch.h"
#include "app/Startup.h"
#include "kernel/CrashReport.h"
#include "kernel/FileNames.h"
#include "kernel/Trace.h"
#include "platform/ExecutablePath.h"
#include "platform/HostWindow.h"
#include "shell/SkinWindow.h"

int main(int argc, char** argv) {
  InstallCrashReport();
  platform::tHostWindow::KeepOffAnAutolaunchedBus();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  ApplyTestKeywords(commandLine.c_str());
  if (!DeriveFileNames(ExecutablePathFromArgv0(argc > 0 ? argv[0] : nullptr)))
    TellUser("The program's path is unknown or too long: no .dat, .ini or .fl0 file");
  if (!StartSignalWatch()) TellUser("Ctrl+C and SIGTERM cannot be caught");
  InitApplication();

  tSkinWindowOptions options;
  options.PositionFile = IniFileName;
  options.WindowReady = &CheckUpwardHooks;
  RunEmulatorWindow(options);
}
