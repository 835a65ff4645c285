// The address entries of a DA5 library: entry n names the postal text and
// the place record of street n. Every position read comes from the file,
// so each is checked against the file's size before the stream goes there.

#include <cstdint>

#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "database/da5/NumberReaders.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RecordReaders.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/FeatureNames.h"
#include "storage/flash/FileRead.h"
#include "userdata/PlaceName.h"

namespace {

constexpr int32_t kAddressEntrySize = 6;
constexpr int32_t kNumberAfterName = 0x2;

// A counted table at D + offset: the position after its count, and the
// count; false when the table or its entries of entrySize bytes would lie
// outside the file.
bool OpenCountedTable(const tDA5Library& library, tFileRead& stream, int32_t offset, int32_t entrySize,
                      int64_t& table, int32_t& count) {
  const int64_t start = int64_t{library.DataBase} + offset;
  if (offset <= 0 || start >= stream.FileSize) return false;
  stream.Seek(int32_t(start));
  count = 0;
  stream.ReadCompactInt32(count);
  table = stream.GetPosition();
  return count > 0 && table + int64_t{entrySize} * count <= stream.FileSize;
}

// The 32-bit offset of entry n of an offset table, added to base; false
// when the result lies outside the file.
bool OffsetAt(tFileRead& stream, int64_t table, int32_t n, int64_t base, int64_t& at) {
  stream.Seek(int32_t(table + 4 * int64_t{n}));
  uint32_t offset = 0;
  stream.ReadUInt32(offset);
  at = base + offset;
  return at < stream.FileSize;
}

bool ReadAddressEntry(const tDA5Library& library, tFileRead& stream, int32_t index, tString& name,
                      tDA5NameRecord& place) {
  int64_t table = 0;
  int32_t count = 0;
  if (!OpenCountedTable(library, stream, library.AtlasHeader.AddressEntryOffset, kAddressEntrySize, table,
                        count) ||
      index >= count)
    return false;
  stream.Seek(int32_t(table + int64_t{kAddressEntrySize} * index));
  t24BitPair entry;
  Read24BitPair(stream, entry);
  // The name texts: the offset table runs up to the first text.
  const int64_t names = library.NameTextTablePosition, firstText = library.NameTextBase;
  int64_t at = 0;
  if (names <= 0 || entry.First >= (firstText - names) / 4 ||
      !OffsetAt(stream, names, entry.First, firstText, at))
    return false;
  stream.Seek(int32_t(at));
  ReadChartString(stream, name);
  int64_t places = 0;
  int32_t placeCount = 0;
  if (!OpenCountedTable(library, stream, library.AtlasHeader.NameRecordOffset, 4, places, placeCount) ||
      entry.Second >= placeCount ||
      !OffsetAt(stream, places, entry.Second, places + 4 * int64_t{placeCount}, at))
    return false;
  stream.Seek(int32_t(at));
  ReadDA5NameRecord(stream, place);
  return true;
}

}  // namespace

bool ReadNameRecordAt(const tDA5Library& library, tFileRead& stream, int32_t index, tString& name,
                      tDA5NameRecord& place) {
  name.Clear();
  place = {};
  if (index < 0) return false;
  const int64_t back = stream.GetPosition();
  const bool found = ReadAddressEntry(library, stream, index, name, place);
  if (!found) {
    name.Clear();
    place = {};
  }
  stream.Seek(int32_t(back));
  return found;
}

tString StreetAddressText(const tDA5Library& library, tFileRead& stream, int32_t street, int32_t number,
                          const tString& streetName) {
  tString postal;
  tDA5NameRecord place;
  const bool placed = ReadNameRecordAt(library, stream, street, postal, place);
  const tString house(number, false);
  tString address = (place.Value & kNumberAfterName) ? streetName : house;
  address.AppendChar(' ');
  address.Append((place.Value & kNumberAfterName) ? house : streetName);
  if (placed) FormatPlaceName(address, place.Names[0], place.Names[1], place.Names[2], place.Names[3]);
  return address;
}

void AddPointPlaceCard(const tDA5Library& library, tFileRead& stream, int16_t libraryIndex,
                       tPointAttributes& point, tDBPointFeature& feature) {
  const int64_t back = stream.GetPosition();
  tString& longName = feature.MoreTexts[0];
  if (point.Flags & tPointAttributes::kValue20) {
    tDA5NameRecord place;
    if (ReadNameRecordAt(library, stream, point.Value20, feature.Texts[0], place))
      for (int i = 0; i < 4; ++i) feature.Texts[1 + i] = place.Names[i];
  }
  if (point.Flags & tPointAttributes::kFiveValues) {
    GetCachedFeatureName(longName, libraryIndex, point.FiveFirst);
    ComposeFeatureName(feature, point.FiveDouble, libraryIndex, point.FiveThird, point.FiveSigned,
                       point.FiveLast);
  }
  if (point.Flags & tPointAttributes::kSecondNameReferences) {
    feature.Flags = 1;
    point.LibraryNumber = uint16_t(libraryIndex);
    const tString further = point.GetSecondNames();
    if (!further.IsEmpty()) {
      if (!longName.IsEmpty()) longName.AppendChar(' ');
      longName.Append(further);
    }
  }
  if (point.Flags & tPointAttributes::kText2) feature.MoreTexts[1] = point.Text2;
  if (point.Flags & tPointAttributes::kText1) feature.MoreTexts[2] = point.Text1;
  stream.Seek(int32_t(back));
}
