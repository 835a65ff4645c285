// The least versions of the library's table readers and of the definition
// lookup: the symbol set is chosen and the definitions are counted, but no
// icon, definition or block is kept yet, and no definition is handed out.

#include <cstdlib>

#include "database/da5/CountedArrays.h"
#include "database/da5/DA5Library.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

// The set drawn on this unit's screen: kind 1, class 64, nearest 800 x 480.
constexpr uint8_t kScreenSetKind = 1;
constexpr uint16_t kScreenSetClass = 64;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kNoDifference = 0x8000;
constexpr int64_t kSymbolSetEntrySize = 7;

}  // namespace

bool tDA5Library::SelectSymbolSet(tFileRead& stream) {
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  SelectedSymbolSet = -1;
  const auto sets = static_cast<int16_t>(count);
  if (sets <= 0 || !CountFits(stream, sets, kSymbolSetEntrySize)) return false;
  int32_t best = kNoDifference;
  for (int16_t i = 0; i < sets; ++i) {
    uint16_t width = 0, height = 0, setClass = 0;
    uint8_t kind = 0;
    stream.ReadUInt16(width).ReadUInt16(height).ReadUInt8(kind).ReadUInt16(setClass);
    if (kind != kScreenSetKind || setClass != kScreenSetClass) continue;
    const int32_t dw = std::abs(int32_t{width} - kScreenWidth);
    const int32_t dh = std::abs(int32_t{height} - kScreenHeight);
    if (dw < best && dh < best) {
      SelectedSymbolSet = i;
      best = dw > dh ? dw : dh;
    }
  }
  return best < kNoDifference;
}

void tDA5Library::ReadIcons(tFileRead& stream) { IconLibraryNumber = LibraryNumber; }

void tDA5Library::ReadFeatureDefinitions(tFileRead& stream) {
  NumFeatureDefinitions = 0;
  DefinitionFlag = 0;
  FeatureCachedInfo.Release();
  if (stream.CheckError() || SelectedSymbolSet < 0) return;
  tDA5Table table;
  ReadDA5Table(stream, table);
  if (stream.CheckError()) return;
  NumFeatureDefinitions = static_cast<int16_t>(table.Entries.Count);
}

void tDA5Library::ReadBlockArrays(tFileRead& stream, bool headerOnly) {
  EditionDated = 0;
  Blocks.Release();
}

tRef<tFeatureDefinition> tDA5Library::GetFeatureDefinition(int16_t index) {
  DA5_ASSERT(index >= 0 && index < NumFeatureDefinitions);
  return tRef<tFeatureDefinition>();
}
