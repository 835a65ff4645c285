// The chart library scan: the DA5 libraries of the flash package's file
// list that the chart source allows, each checked by its preamble and
// loaded (header first from its ".hdr" companion), only the newest edition
// of the edition-dated ones, in order; on the way the render settings, the
// 3D base map and the 3D texture marker; at the end the libraries' notices,
// shown once per run.

#include <algorithm>
#include <string>
#include <vector>

#include "alarms/RaiseAlarm.h"
#include "database/Database.h"
#include "database/RegionFlag.h"
#include "database/da5/LibraryIcons.h"
#include "database/da5/RasterTiles.h"
#include "diagnostics/PackageTests.h"
#include "events/PackageEventGenerator.h"
#include "kernel/DateTime.h"
#include "kernel/Trace.h"
#include "plotter/PackagePlotter.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"

namespace {

// The chart options record of the unit's chart instance.
constexpr int16_t kChartInstance = 0;
constexpr int32_t kNoticeAlarm = 33;
constexpr int32_t kBuiltInDevice = 1;

constexpr int32_t kKindLibrary = 10;  // "da5", "lcm"
constexpr int32_t kKindBt5 = 1;
constexpr int32_t kKindDt5 = 41;
// "bt5" files of these sizes are the demo charts.
constexpr int32_t kDemoBt5Sizes[] = {765630, 525600};

// Above this edition the undated libraries leave the data search and the
// built-in folder's libraries lose some definitions.
constexpr int32_t kStreetEditionLimit = 1001;
constexpr int16_t kRetiredDefinitions[] = {16, 19, 20, 21, 24, 26, 33, 34, 40, 51, 52, 53};

// A render settings file larger than this is not read.
constexpr int32_t kLargestRenderSettings = 1 << 20;

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Whether the chart source lets a file of this kind load.
bool IsCandidate(const tFlashFileInfo& info, int32_t source, bool demo) {
  if (info.Busy) return false;
  const bool builtInSources = source == 0 || (source >= 4 && source <= 8);
  switch (info.FileKind) {
    case kKindLibrary: return true;
    case kKindBt5:
      if (!builtInSources) return false;
      for (int32_t size : kDemoBt5Sizes)
        if (info.Size == size) return demo;
      return true;
    case kKindDt5: return !builtInSources && demo;
    default: return false;
  }
}

// The preamble's checks before a load.
bool AcceptPreamble(tFileRead& stream, int32_t fileSize, bool builtIn) {
  if (fileSize <= 0) return false;
  tAtlasPreambleHeader preamble;
  ReadDA5Preamble(stream, preamble);
  if (preamble.Magic != kDA5Magic || preamble.Kind != kDA5Kind || preamble.Version < kDA5OldestVersion ||
      preamble.Version > kDA5NewestVersion)
    return false;
  const int64_t end = int64_t{preamble.Version < 6 ? kDA5ShortPreamble : kDA5LongPreamble} +
                      int64_t{preamble.SizeA} + int64_t{preamble.SizeB};
  return builtIn || end == fileSize;
}

// The date of an edition-dated library's third header text
// "edition~month~day~year": the edition, and 00:00 of that day.
struct tEdition {
  int32_t Number = 0;
  int32_t Date = 0;
};
tEdition ReadEdition(tString text) {
  tEdition edition;
  edition.Number = SplitNumberPrefix(text);
  const int32_t month = SplitNumberPrefix(text);
  const int32_t day = SplitNumberPrefix(text);
  const int32_t year = SplitNumberPrefix(text);
  tDateTime date;
  date.Month = static_cast<int16_t>(month >= 1 && month <= 12 ? month : 1);
  date.Day = static_cast<int16_t>(day >= 1 && day <= 31 ? day : 1);
  date.Year = static_cast<int16_t>(year >= 2000 && year <= 2065 ? year : 2000);
  edition.Date = date.ToSeconds();
  return edition;
}

bool IsBackgroundMap(const tDA5Library& library) {
  return library.BackgroundMap != 0 || library.RomBackgroundMap != 0;
}

// Gives every listed library its index as number; definitions shared from
// a library follow it to its new number.
void Renumber(std::vector<tListedLibrary>& listed) {
  std::vector<int16_t> newNumber;
  for (size_t i = 0; i < listed.size(); ++i) {
    const int16_t old = listed[i].Library->LibraryNumber;
    if (old >= 0) {
      if (newNumber.size() <= size_t(old)) newNumber.resize(size_t(old) + 1, -1);
      newNumber[size_t(old)] = static_cast<int16_t>(i);
    }
  }
  for (size_t i = 0; i < listed.size(); ++i) {
    tDA5Library& library = *listed[i].Library;
    for (int32_t d = 0; d < library.Definitions.Count; ++d) {
      int16_t& owner = library.Definitions.Elements[d].Owner;
      // A definition whose library was dropped keeps its bytes; this library
      // holds them now.
      owner = owner >= 0 && size_t(owner) < newNumber.size() && newNumber[size_t(owner)] >= 0
                  ? newNumber[size_t(owner)]
                  : static_cast<int16_t>(i);
    }
  }
  for (size_t i = 0; i < listed.size(); ++i) listed[i].Library->LibraryNumber = static_cast<int16_t>(i);
}

// Puts the listed libraries into the database's list (which the loads of
// later libraries read for definitions to share).
void Publish(const std::vector<tListedLibrary>& listed, tDA5LibraryList& list) {
  for (size_t i = 0; i < listed.size(); ++i) list.Libraries[int32_t(i)] = listed[i].Library;
  for (int32_t i = int32_t(listed.size()); i < list.Count; ++i) list.Libraries[i].Clear();
}

// The whole file's bytes; false when it cannot be read whole.
bool ReadWholeFile(const tFlashFileInfo& info, std::vector<char>& bytes) {
  if (info.Size <= 0 || info.Size > kLargestRenderSettings) return false;
  tFileRead stream;
  if (!stream.Open(int32_t(info.FileId), true)) return false;
  bytes.resize(size_t(info.Size));
  const int32_t got = stream.ReadBytes(bytes.data(), info.Size);
  stream.Close();
  return got == info.Size;
}

}  // namespace

void tDatabase::ScanChartLibraries() {
  RenderSettings.Clear();
  NewestEdition = 0;
  NewestChartDate = -1;
  BaseMap = tBaseMapFile{};
  RegionFlag.store(0);
  OtherRegion = 0;
  IndexedTextLibrary = BuiltInLibrary = 0;
  NoticeListPresent = 0;
  ResetRasterScaleLimits();

  tPackagePlotter plotter;
  tPlotterOptions32 options;
  plotter.ReadOptions32(kChartInstance, options);
  ClearLibraryIcons();
  tInterfaceFlash flash;
  int16_t fileCount = 0;
  flash.GetFileCount(&fileCount);
  if (!AllocateDA5LibraryList(Libraries, fileCount > 0 ? fileCount : 0)) Libraries = tDA5LibraryList{};
  SetDA5SharingList(&Libraries);
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  options.chartOption9 = false;  // no 3D texture until one is listed
  plotter.WriteOptions32(kChartInstance, options);

  std::vector<tListedLibrary> listed;
  for (int32_t position = 0; position < fileCount; ++position) {
    tFlashFileInfo info;
    if (flash.GetFileInfo(position, info) != 0) continue;
    const std::string name(info.Name.ToUtf8().Get());
    if (Contains(name, "_3DTexture_")) {
      options.chartOption8 = options.chartOption9 = true;
      plotter.WriteOptions32(kChartInstance, options);
    }
    if (IsCandidate(info, options.chartOption3, demo)) LoadChartLibrary(info, listed);
    if (Contains(name, "da5.xml")) ReadRenderSettingsFile(info);
    if (Contains(name, ".bin")) ReadBaseMapFile(info);
  }
  if (RegionFlag.load() == 0) OtherRegion = 1;

  if (NewestEdition > kStreetEditionLimit) RetireUndatedLibraries(listed);
  if (!listed.empty()) {
    for (tListedLibrary& entry : listed) {
      entry.Library->AtlasHeader.Name.Clear();
      entry.Library->AtlasHeader.SecondName.Clear();
    }
    // The built-in folder's libraries first, then by their order value.
    std::stable_sort(listed.begin(), listed.end(), [](const tListedLibrary& a, const tListedLibrary& b) {
      if (a.Library->IsSimpleDevice != b.Library->IsSimpleDevice) return a.Library->IsSimpleDevice != 0;
      return uint32_t(a.Library->AtlasHeader.LibraryOrder) < uint32_t(b.Library->AtlasHeader.LibraryOrder);
    });
    Renumber(listed);
    AllocateDA5LibraryList(Libraries, int32_t(listed.size()));
    Publish(listed, Libraries);
  } else {
    Libraries = tDA5LibraryList{};
    ClearLibraryIcons();
  }
  ShowChartNotices();
}

void tDatabase::LoadChartLibrary(const tFlashFileInfo& info, std::vector<tListedLibrary>& listed) {
  {
    tFileRead stream;
    if (!stream.Open(int32_t(info.FileId), true) ||
        !AcceptPreamble(stream, info.Size, info.DeviceIndex == kBuiltInDevice))
      return;
  }
  txDA5Library library;
  if (!AllocateDA5Library(library, 1) || !library) return;
  library->LibraryNumber = static_cast<int16_t>(listed.size());
  tString companion = info.Name;
  const int32_t length = companion.Length();
  int32_t companionId = -1;
  if (length > 3) {
    companion.Delete(length - 3, length - 1);
    companion.Append(tString("hdr"));
    if (!tFileRead::FindFileIdByName(info.DeviceIndex, companion, &companionId) ||
        companionId == int32_t(info.FileId))
      companionId = -1;
  }
  if (companionId >= 0) {
    library->Load(companionId, info.Name, false, true);
    library->Load(int32_t(info.FileId), info.Name, true, false);
  } else {
    library->Load(int32_t(info.FileId), info.Name, false, false);
  }

  tListedLibrary entry{library, false, 0};
  if (library->EditionDated && library->IsUsable()) {
    const tEdition edition = ReadEdition(library->AtlasHeader.ThirdName);
    entry.Dated = true;
    entry.Edition = edition.Number;
    if (edition.Number < NewestEdition) return;
    if (edition.Number > NewestEdition) {
      NewestEdition = edition.Number;
      NewestChartDate = edition.Date;
      // A newer edition replaces the older dated libraries, whichever came
      // first; undated libraries stay.
      std::erase_if(listed, [&](const tListedLibrary& l) { return l.Dated && l.Edition < edition.Number; });
    }
  }
  library->AtlasHeader.ThirdName.Clear();
  if (!library->IsUsable()) return;
  listed.push_back(entry);
  Renumber(listed);
  Publish(listed, Libraries);
  if (library->AtlasPreambleHeader.Version >= 6 && library->AtlasHeader.NoticeOffset > 0)
    NoticeListPresent = 1;
  if (!IsBackgroundMap(*library) && library->AtlasHeader.SecondTextForm > 1) IndexedTextLibrary = 1;
  if (library->IsSimpleDevice && !IsBackgroundMap(*library)) BuiltInLibrary = 1;
}

void tDatabase::RetireUndatedLibraries(std::vector<tListedLibrary>& listed) {
  for (tListedLibrary& entry : listed) {
    tDA5Library& library = *entry.Library;
    if (!entry.Dated) {
      library.AtlasHeader.StreetIndexCount = 0;
      library.NamedRecordCount = 0;
    }
    if (!library.IsSimpleDevice) continue;
    for (int16_t d : kRetiredDefinitions)
      if (d < library.Definitions.Count) library.Definitions.Elements[d].Raw.Release();
  }
}

void tDatabase::ReadRenderSettingsFile(const tFlashFileInfo& info) {
  std::vector<char> bytes;
  if (!ReadWholeFile(info, bytes)) {
    DebugPrint("Render settings %s not read whole", info.Name.ToUtf8().Get());
    return;
  }
  tLayerList& working = GetLayerList();
  working.Clear();
  if (ParseRenderSettings(bytes.data(), int32_t(bytes.size()), working)) RenderSettings = working;
  tString version;
  if (FindVersionString(bytes.data(), int32_t(bytes.size()), version)) {
    RenderVersionText = version;
    tPackageEventGenerator().SetVersionText(version);
  }
}

void tDatabase::ReadBaseMapFile(const tFlashFileInfo& info) {
  tFileRead stream;
  if (!stream.Open(int32_t(info.FileId), true)) return;
  tBaseMapFile file;
  if (!ReadBaseMapHeader(stream, info.Size, file)) return;
  stream.Seek(int32_t(file.DataOffset));
  stream.ReadUInt32(file.Value);
  file.FileId = int32_t(info.FileId);
  BaseMap = file;
  if (file.Europe)
    RegionFlag.store(1);
  else
    OtherRegion = 1;
}

void tDatabase::ShowChartNotices() {
  std::vector<tChartNotice> notices;
  for (int32_t i = 0; i < Libraries.Count && notices.size() < kMostChartNotices; ++i) {
    const txDA5Library library = Libraries.At(i);
    if (!library || library->AtlasPreambleHeader.Version < 6 || library->AtlasHeader.NoticeOffset <= 0)
      continue;
    tFileRead stream;
    if (!stream.Open(library->FileIndex, true)) continue;
    stream.Version = library->AtlasPreambleHeader.Version;
    stream.Seek(library->AtlasHeader.NoticeOffset);
    ReadChartNotices(stream, notices, kMostChartNotices);
  }
  if (NoticesShown) return;
  const tString text = JoinChartNotices(std::move(notices));
  if (text.IsEmpty()) return;
  NoticesShown = 1;
  uint8_t burnIn = 0;
  tPackageTests::ReadBurnInMode(burnIn);
  if (burnIn == 0) RaiseAlarmEx(kNoticeAlarm, text);
}
