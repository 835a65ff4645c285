#pragma once
// The chart library scan on real device folders and a real store: chart
// files made by the DA5 writer are put in the demo-files folder (device 0),
// the built-in chart folder (device 1), the Orvane folder (device 2) or the
// card (device 3), the flash package lists them once, and the scan, the
// overlay categories and the POI readers run on the database object as the
// rescan runs them. Alarms raised on the way are recorded.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TreePaths.h"
#include "alarms/AlarmList.h"
#include "alarms/AlarmTestSupport.h"
#include "da5/DA5AttributeWriter.h"
#include "da5/DA5Writer.h"
#include "database/Database.h"
#include "database/EventLock.h"
#include "diagnostics/TestsData.h"
#include "events/PackageEventGenerator.h"
#include "kernel/PathsConfig.h"
#include "kernel/Phrase.h"
#include "plotter/PackagePlotter.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/FlashTestFolder.h"
#include "storage/store/StoreTestSupport.h"

namespace library_scan {

// One library to write.
struct tLibrary {
  uint16_t Version = 12;
  std::string Name = "Chart";
  int32_t Order = 0;
  int32_t Edition = -1;  // -1: not edition-dated
  std::string Date = "6~15~2024";
  std::vector<tDA5Definition> Definitions;
  std::vector<std::pair<uint16_t, std::string>> Notices;
  int32_t Size = 0;  // pads part B to this file size when above the natural size
};

inline tDA5Bytes NoticeList(const std::vector<std::pair<uint16_t, std::string>>& notices) {
  tDA5Bytes bytes;
  bytes.Compact(int32_t(notices.size()));
  for (const auto& [code, text] : notices) bytes.U16(code).ChartString(text);
  return bytes;
}

inline std::vector<uint8_t> Build(const tLibrary& library) {
  tDA5FileSpec spec = MakeSmallLibrary(library.Version, library.Definitions);
  spec.Name = library.Name;
  spec.LibraryOrder = library.Order;
  if (library.Edition >= 0) {
    spec.ThirdName = std::to_string(library.Edition) + "~" + library.Date;
    // A block flagged 8 dates the library.
    tDA5BlockSpec block;
    block.Flags = 1 | 8;
    block.West = spec.West;
    block.South = spec.South;
    block.East = spec.East;
    block.North = spec.North;
    block.Name = "Block";
    block.Points = {{spec.West, spec.South}, {spec.East, spec.North}};
    block.Parts.resize(2);
    block.Parts[1].LayerKinds = {{400, 3}};
    spec.Sections[kBlocks] = WriteBlockTable(library.Version, {block});
  }
  if (!library.Notices.empty()) spec.Sections[kNotices] = NoticeList(library.Notices);
  std::vector<uint8_t> bytes = WriteDA5File(spec);
  if (library.Size > int32_t(bytes.size())) {
    spec.PartB.Raw(std::string(size_t(library.Size) - bytes.size(), '\0'));
    bytes = WriteDA5File(spec);
  }
  return bytes;
}

// A definition of a category (and subcategory) with its two flag bytes.
inline tDA5Definition Category(const std::string& name, const std::string& subcategory = "",
                               uint8_t first = 0, uint8_t second = 0, uint16_t kind = 1) {
  tDA5Definition definition = MakePointDefinition(name, 10);
  definition.SecondName = subcategory;
  definition.Bytes[0] = first;
  definition.Bytes[1] = second;
  if (kind != 1) {
    definition.Kind = kind;
    definition.Attributes = tDA5Bytes();
  }
  return definition;
}

class tScanTest : public StoreTest {
protected:
  void SetUp() override {
    StoreTest::SetUp();
    Restart();
    for (int d = 0; d < 4; ++d) folders_[d] = folder_.Folder(kFolderNames[d]);
    tFlashTestFolder::SetDeviceSlots(folders_[0], folders_[1], folders_[2], folders_[3]);
    GetFlashStore().ResetForTest();
    {
      // A scan starts its results afresh but for the render settings'
      // version, which a later scan without a readable file leaves as it was,
      // and the notices, shown once per run: each case is a run of its own.
      tEventLockExclusive hold(LibraryLock());
      database.RenderVersionText = tString();
      database.NoticesShown = 0;
    }
    std::strcpy(GlobalPathsConfig.Slots[7], (FwSourceDir() + "/data/demo/translations/").c_str());
    SetLanguage(0);
  }
  void TearDown() override {
    // The settings a case stored (the chart source among them) go with its
    // store: a later case of another fixture reads those of a new process.
    DataStorage.ResetForTest();
    // Burn-in mode, which a case may switch on, is also kept beside the
    // store.
    TestsData().ResetForTest();
    StoreTest::TearDown();
  }

  void Write(const std::string& name, const std::vector<uint8_t>& bytes, int device = 3) {
    tFlashTestFolder::WriteFile(folders_[device] + name, std::string(bytes.begin(), bytes.end()));
  }
  void Write(const std::string& name, const std::string& text, int device = 3) {
    tFlashTestFolder::WriteFile(folders_[device] + name, text);
  }
  void Write(const std::string& name, const tLibrary& library, int device = 3) {
    Write(name, Build(library), device);
  }

  static void SetChartSource(int16_t source) {
    tPlotterOptions32 options;
    tPackagePlotter().ReadOptions32(0, options);
    options.chartOption3 = source;
    tPackagePlotter().WriteOptions32(0, options);
  }
  static void SetDemo(bool on) { tPackageEventGenerator().SaveDemoMode(on); }

  // Lists the files (once, after they are written) and scans.
  void Scan() {
    if (!started_) {
      GetFlashStore().Start();
      started_ = true;
    }
    tEventLockExclusive hold(LibraryLock());
    database.ScanChartLibraries();
  }
  void BuildCategories() {
    tEventLockExclusive hold(LibraryLock());
    database.BuildOverlayCategories();
  }

  static std::string BaseName(const tString& path) {
    const std::string text = path.ToUtf8().Get();
    return text.substr(text.find_last_of('/') + 1);
  }
  // The loaded libraries' file names, in list order.
  std::vector<std::string> Loaded() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < database.Libraries.Count; ++i) {
      const txDA5Library library = database.Libraries.At(i);
      names.push_back(library ? BaseName(library->FileName) : "(none)");
      EXPECT_EQ(library->LibraryNumber, i);
    }
    return names;
  }

  tDatabase& database = GetDatabase();
  tRecordingOutputs alarms_;
  tFlashTestFolder folder_;
  std::string folders_[4];

private:
  static constexpr const char* kFolderNames[4] = {"demo", "maps", "orvane", "card"};
  bool started_ = false;
};

}  // namespace library_scan
