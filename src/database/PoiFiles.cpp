// The user's POI files (see PoiFiles.h): the folder scan, the OV2 index and
// the CSV records.

#include "database/PoiFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "database/Database.h"
#include "database/da5/LayerNameKeys.h"
#include "gps/Positions.h"
#include "images/SkinImage.h"
#include "kernel/HostFile.h"
#include "kernel/LatLon.h"
#include "kernel/Maths.h"
#include "kernel/Trace.h"
#include "kernel/UnitFactors.h"
#include "platform/HostPath.h"
#include "search/PoiIcons.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kCsvKind = 33;
constexpr int32_t kOv2Kind = 34;
// Elevations beyond this many metres are not heights; they are held here.
constexpr double kHighestElevation = 100000.0;

struct tCameraWord {
  const char* Word;
  int32_t Symbol;
};
// Searched in this order; the first found gives the symbol.
constexpr tCameraWord kCameraWords[] = {
    {"REDLIGHT", 10017}, {"SPECS", 10070}, {"GATSO", 10016},
    {"MOBILE", 10016},   {"TEMP", 10016},  {"TRUVELO", 10016},
};

struct tColumnName {
  const char* Name;
  ePoiColumn Kind;
};
constexpr tColumnName kColumnNames[] = {
    {"longitude", kPoiLongitude}, {"latitude", kPoiLatitude}, {"name", kPoiName},
    {"comment", kPoiComment},     {"symbol", kPoiSymbol},     {"elevation", kPoiElevation},
    {"altitude", kPoiElevation},  {"roadname", kPoiRoad},     {"highway", kPoiRoad},
};
constexpr ePoiColumn kDefaultColumns[] = {kPoiLongitude, kPoiLatitude, kPoiName, kPoiComment,
                                          kPoiElevation, kPoiSymbol,   kPoiRoad};

// --- OV2

// The index walk's shared state: where the file ends and whether a
// malformed record ended the whole index.
struct tOv2Walk {
  tFileRead& Stream;
  int64_t Size = 0;
  bool Stopped = false;
};

struct tOv2Header {
  int64_t At = 0;  // the type byte's position
  uint8_t Type = 0;
  int32_t Length = 0;
  int64_t End() const { return At + Length; }
};

// The header at position at; false at the file's end or (ending the walk)
// when the record is shorter than its header.
bool ReadOv2Header(tOv2Walk& walk, int64_t at, tOv2Header& header) {
  if (walk.Stopped || at < 0 || at + kOv2HeaderSize > walk.Size) return false;
  walk.Stream.Seek(static_cast<int32_t>(at));
  header.At = at;
  walk.Stream.ReadUInt8(header.Type).ReadInt32(header.Length);
  if (header.Length < kOv2HeaderSize) {
    walk.Stopped = true;
    return false;
  }
  return true;
}

tMercatorPoint CornerOf(int32_t longitude, int32_t latitude) {
  tLatLon position;
  position.latitude = latitude / 100000.0 * kRadiansPerDegree;
  position.longitude = longitude / 100000.0 * kRadiansPerDegree;
  return LatLonToMercator(position);
}

// Reads the block whose header is block into node; answers the position
// after what it read.
int64_t ReadOv2Block(tOv2Walk& walk, const tOv2Header& block, tOv2BlockNode& node, int32_t depth) {
  constexpr int32_t kCornersSize = 16;
  int64_t at = block.At + kOv2HeaderSize;
  if (at + kCornersSize > walk.Size) return walk.Size;
  int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  walk.Stream.Seek(static_cast<int32_t>(at));
  walk.Stream.ReadInt32(lon1).ReadInt32(lat1).ReadInt32(lon2).ReadInt32(lat2);
  node.CornerB = CornerOf(lon1, lat1);
  node.CornerA = CornerOf(lon2, lat2);
  at += kCornersSize;
  bool poiSeen = false;
  tOv2Header header;
  while (ReadOv2Header(walk, at, header)) {
    if (header.Type == kOv2Poi) {
      if (!poiSeen) node.FirstPoiOffset = static_cast<int32_t>(header.At);
      poiSeen = true;
      at = header.End();
      if (at >= block.End()) return at;
    } else if (header.Type == kOv2Block) {
      // A block after POIs belongs to the enclosing level.
      if (poiSeen) return header.At;
      if (depth >= kOv2DeepestBlock) {
        walk.Stopped = true;
        return walk.Size;
      }
      node.Child1 = tRef<tOv2BlockNode>::New();
      at = ReadOv2Block(walk, header, *node.Child1, depth + 1);
      tOv2Header second;
      if (header.End() < block.End() && ReadOv2Header(walk, at, second)) {
        // What follows is the second nested block, whatever its type byte.
        node.Child2 = tRef<tOv2BlockNode>::New();
        at = ReadOv2Block(walk, second, *node.Child2, depth + 1);
      }
      return at;
    } else if (header.Type == kOv2End) {
      return header.End();
    } else {
      at = header.End();  // a record this index does not read
    }
  }
  return at;
}

// --- CSV

// Splits line at commas into at most kPoiMostFields fields (the line is
// changed); a field both starting and ending with a double quote loses them.
int32_t SplitFields(char* line, char* (&fields)[kPoiMostFields]) {
  int32_t count = 0;
  char* p = line;
  while (count < kPoiMostFields) {
    char* field = p;
    char* comma = std::strchr(p, ',');
    if (comma != nullptr) *comma = '\0';
    const size_t length = std::strlen(field);
    if (length >= 2 && field[0] == '"' && field[length - 1] == '"') {
      field[length - 1] = '\0';
      ++field;
    }
    fields[count++] = field;
    if (comma == nullptr) break;
    p = comma + 1;
  }
  return count;
}

bool EqualsIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The number a whole field holds (blanks around it allowed).
bool ParseDegrees(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0' && std::isfinite(value);
}

}  // namespace

void IndexOv2Stream(tFileRead& stream, tOv2BlockNode& root) {
  tOv2Walk walk{stream, stream.FileSize, false};
  tOv2Header header;
  if (!ReadOv2Header(walk, 0, header)) return;
  if (header.Type == kOv2Block)
    ReadOv2Block(walk, header, root, 1);
  else if (header.Type == kOv2Poi)
    root.FirstPoiOffset = 0;
}

bool ReadPoiHeader(const char* line, tPoiColumns& columns) {
  char copy[kPoiLineRoom + 1] = {};
  std::strncpy(copy, line != nullptr ? line : "", kPoiLineRoom);
  char* fields[kPoiMostFields] = {};
  const int32_t count = SplitFields(copy, fields);
  bool known = false;
  columns = tPoiColumns{};
  columns.Count = count;
  for (int32_t i = 0; i < count; ++i) {
    columns.Kinds[i] = kPoiIgnored;
    for (const tColumnName& name : kColumnNames) {
      if (!EqualsIgnoringCase(fields[i], name.Name)) continue;
      columns.Kinds[i] = name.Kind;
      known = true;
      break;
    }
  }
  if (known) return true;
  columns.Count = static_cast<int32_t>(std::size(kDefaultColumns));
  for (int32_t i = 0; i < columns.Count; ++i) columns.Kinds[i] = kDefaultColumns[i];
  return false;
}

bool ReadPoiLine(const char* line, const tPoiColumns& columns, tPoiTextRecord& record) {
  char copy[kPoiLineRoom + 1] = {};
  std::strncpy(copy, line != nullptr ? line : "", kPoiLineRoom);
  char* fields[kPoiMostFields] = {};
  const int32_t count = std::min(SplitFields(copy, fields), columns.Count);
  double latitude = 0, longitude = 0;
  bool hasLatitude = false, hasLongitude = false;
  for (int32_t i = 0; i < count; ++i) {
    const char* field = fields[i];
    switch (columns.Kinds[i]) {
      case kPoiLongitude: hasLongitude = ParseDegrees(field, longitude); break;
      case kPoiLatitude: hasLatitude = ParseDegrees(field, latitude); break;
      case kPoiName: record.Name = tString(field); break;
      case kPoiRoad: record.Road = tString(field); break;
      case kPoiElevation: {
        double metres = std::atof(field);
        if (!std::isfinite(metres)) metres = 0;
        metres = std::clamp(metres, -kHighestElevation, kHighestElevation);
        record.Elevation = RoundToInt(metres * kFeetPerMetre);
        break;
      }
      case kPoiSymbol: {
        tString text(field);
        text.ToLower();
        record.Symbol = IconForTypeText(text);
        break;
      }
      default: break;
    }
  }
  // Outside ±90° a latitude would land on a pole.
  if (!hasLatitude || !hasLongitude || std::fabs(latitude) > 90.0 || !(std::fabs(longitude) < 180.0))
    return false;
  tLatLon position;
  position.latitude = latitude * kRadiansPerDegree;
  position.longitude = longitude * kRadiansPerDegree;
  record.Position = LatLonToMercator(position);
  if (record.Symbol == kNoPoiSymbol) record.Symbol = SpeedCameraSymbol(record.Name);
  return true;
}

int32_t SpeedCameraSymbol(const tString& name) {
  for (const tCameraWord& word : kCameraWords)
    if (name.FindString(tString(word.Word), 0) >= 0) return word.Symbol;
  return kNoPoiSymbol;
}

bool IconPathOf(const char* path, char* icon, int32_t room) {
  const std::string_view text(path != nullptr ? path : "");
  const size_t separator = text.find_last_of("/\\");
  size_t dot = text.find_last_of('.');
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
    dot = text.size();
  const size_t length = dot + 4;  // ".bmp"
  if (room <= 0 || length + 1 > static_cast<size_t>(room)) return false;
  std::memcpy(icon, text.data(), dot);
  std::memcpy(icon + dot, ".bmp", 5);
  return true;
}

// --- the database's POI lists

void tDatabase::ScanOv2Folder() {
  PoiTexts.Clear();
  Ov2Files.Clear();
  char pattern[kPoiPathRoom] = {};
  if (!JoinNameInFolder(kPoiFolder, "*.*", pattern, sizeof pattern)) return;
  tFindRecord entry;
  if (!PosixFindFirst(&entry, pattern)) return;
  int32_t skipped = 0;
  do {
    if (entry.Attributes & kFindAttributeDirectory) continue;
    char path[kPoiPathRoom] = {};
    // A name that does not fit, or that could leave the folder, is skipped
    // whole: a cut name would be another file.
    if (!JoinNameInFolder(kPoiFolder, entry.Name, path, sizeof path)) {
      ++skipped;
      continue;
    }
    LoadPoiFile(path);
  } while (PosixFindNext(&entry));
  PosixFindClose(&entry);
  if (skipped > 0)
    DebugPrint("POI files: %d names skipped (too long or not plain)", static_cast<int>(skipped));
}

void tDatabase::LoadPoiFile(const char* path) {
  const size_t length = std::strlen(path);
  if (length < 4) return;
  switch (GetFileKindFromExtension(std::string_view(path + length - 3, 3))) {
    case kCsvKind: ReadPoiTextFile(path); break;
    case kOv2Kind: ReadOv2File(path); break;
    default: break;
  }
}

namespace {
tRef<tSkinImage> LoadPoiIcon(const char* path) {
  tRef<tSkinImage> icon = tRef<tSkinImage>::New();
  char iconPath[kPoiPathRoom + 4] = {};
  if (icon && IconPathOf(path, iconPath, sizeof iconPath)) icon->Load(iconPath);
  return icon;
}
}  // namespace

int32_t tDatabase::ReadOv2File(const char* path) {
  const int32_t handle = PosixOpen(path, O_RDONLY);
  if (handle < 0) return handle;
  tOv2FileRecord file;
  file.Path = tString(path);
  file.Root = tRef<tOv2BlockNode>::New();
  tFileRead stream;
  stream.OpenHandle(handle);  // the stream closes it
  if (file.Root) IndexOv2Stream(stream, *file.Root);
  file.Icon = LoadPoiIcon(path);
  Ov2Files.Add(file);
  stream.Close();
  return 0;
}

int32_t tDatabase::ReadPoiTextFile(const char* path) {
  const int32_t handle = PosixOpen(path, O_RDONLY);
  if (handle < 0) return handle;
  tRef<tString> file = tRef<tString>::New(path);
  const tRef<tSkinImage> icon = LoadPoiIcon(path);
  tRef<uint8_t> buffer;
  int32_t filled = 0, position = 0;
  char line[kPoiLineRoom + 1] = {};
  tPoiColumns columns;
  if (ReadTextLine(line, kPoiLineRoom, handle, buffer, filled, position) == 0 &&
      !ReadPoiHeader(line, columns)) {
    // No header: the first line is data, read again from the start.
    PosixSeek(handle, 0, kSeekStart, nullptr);
    filled = position = 0;
  }
  while (ReadTextLine(line, kPoiLineRoom, handle, buffer, filled, position) == 0) {
    tPoiTextRecord record;
    if (!ReadPoiLine(line, columns, record)) continue;
    record.Icon = icon;
    record.File = file;
    PoiTexts.Add(record);
  }
  PosixClose(handle);
  return 0;
}
