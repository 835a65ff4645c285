#pragma once
// A temporary folder tree for the flash device tests, wired into the folder
// slots of paths.ini and removed at the end.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/PathsConfig.h"

class tFlashTestFolder {
public:
  tFlashTestFolder() {
    char pattern[] = "/tmp/flashtest-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    Root = made != nullptr ? made : "/tmp/flashtest-failed";
  }
  ~tFlashTestFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
  }

  // Makes the folder (below the root) and returns its path with a trailing
  // separator, as paths.ini values are written.
  std::string Folder(const std::string& relative) const {
    const std::string path = Root + "/" + relative;
    std::filesystem::create_directories(path);
    return path + "/";
  }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    return names;
  }

  // Slot numbers of paths.ini.
  static constexpr int kTembraSlot = 4;
  static constexpr int kOrvaneSlot = 5;
  static constexpr int kSimulatorSlot = 6;
  static constexpr int kCardSlot = 8;
  static void SetSlot(int slot, const std::string& value) {
    std::strncpy(GlobalPathsConfig.Slots[slot], value.c_str(), kPathsSlotSize - 1);
    GlobalPathsConfig.Slots[slot][kPathsSlotSize - 1] = 0;
  }
  // Points the four device slots at their folders.
  static void SetDeviceSlots(const std::string& demo, const std::string& maps, const std::string& orvane,
                             const std::string& card) {
    SetSlot(kSimulatorSlot, demo);
    SetSlot(kTembraSlot, maps);
    SetSlot(kOrvaneSlot, orvane);
    SetSlot(kCardSlot, card);
  }

  // Bytes 0, 1, 2 ... 255, 0, 1 ... so every offset is recognisable.
  static std::string Pattern(size_t n, int seed = 0) {
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i + static_cast<size_t>(seed) * 7) % 251);
    return bytes;
  }

  std::string Root;
};
