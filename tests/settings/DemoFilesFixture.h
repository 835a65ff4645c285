#pragma once
// The flash store's folders for the simulator and demonstration tests. The
// store and its devices live for the whole test program and keep the
// folders they were first given, so every test uses the same folders,
// emptied, and has them listed afresh.

#include <filesystem>
#include <string>

#include "TreePaths.h"
#include "events/SonarLogSettings.h"
#include "storage/flash/Device.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"

class tDemoFiles {
public:
  tDemoFiles() {
    static tFlashTestFolder folder;
    static bool started = false;
    Demo = folder.Root + "/demo";
    if (!started) {
      tFlashTestFolder::SetDeviceSlots(folder.Folder("demo"), folder.Folder("maps"), folder.Folder("orvane"),
                                       folder.Root + "/card/");
      folder.Folder("card");
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Demo, ignored))
      std::filesystem::remove(entry.path(), ignored);
    started = true;
  }
  void Write(const std::string& name, const std::string& bytes) {
    tFlashTestFolder::WriteFile(Demo + "/" + name, bytes);
  }
  // A sonar log the replay opens.
  void WriteLog(const std::string& name) {
    std::filesystem::copy_file(FwSourceDir() + "/data/demo/simulator/DemoChart.sl2", Demo + "/" + name);
  }
  static void List() {
    MapCardDrive();
    GetFlashStore().Start();
    int16_t devices = 0;
    GetFlashStore().GetDeviceCount(&devices);
    for (int16_t d = 0; d < devices; ++d) {
      tRef<tDevice> device = GetFlashStore().GetDevice(d);
      if (!device) continue;
      device->Reset();
      GetFlashStore().ForgetDeviceFiles(d, false);
      device->ReadyFlag = 0;
      device->MountedFlag = 0;
    }
    GetFlashStore().PingDevices();
  }

  std::string Demo;
};
