/*
 * Loads a chart library's preamble, atlas header and small tables from its file and turns the
 * stored offsets into absolute positions for later readers. Load opens the stream and
 * LoadFromStream does the rest in a fixed order: checks first, then symbol set, icons, definitions
 * and blocks, then search tables, street index, name records and text tables. Later steps use what
 * earlier ones leave in DataBase, SearchTableEnd and StreetIndexCount. A step that fails calls
 * Refuse, which zeroes the definition count, and the load ends there.
 */
#include "database/da5/DA5Library.h"

#include <climits>

#include "database/da5/NumberReaders.h"
#include "kernel/Checksum.h"
#include "kernel/Serialize.h"
#include "kernel/Trace.h"
#include "storage/flash/FileRead.h"

std::atomic<uint8_t> DA5Version10Loaded{0};
std::atomic<uint8_t> DA5BackgroundMapsExcluded{0};

namespace {
std::atomic<uint32_t> LoadCount{0};
}  // namespace

namespace {

struct tFailureText {
  tDA5Library::eLoadFailure Failure;
  const char* Text;
};

using F = tDA5Library::eLoadFailure;
constexpr tFailureText kFailureTexts[] = {
    {F::kNone, ""},
    {F::kCannotOpen, "Cannot open the chart file"},
    {F::kNotAChartFile, "Not a chart library of a known version"},
    {F::kHeaderLength, "Atlas header length out of range"},
    {F::kHeaderCRC, "Atlas header CRC does not match"},
    {F::kPreambleCheck, "AtlasPreambleHeader CRC does not match"},
    {F::kOffsetOutsideFile, "Section offset outside the file"},
    {F::kFeatureDefinitions, "Error loading feature definitions"},
    {F::kReadCheck, "File read check error"},
    {F::kSearchTable, "Search table feature definition error."},
    {F::kSearchAll, "Search all feature error."},
};

// More search tables than this means none.
constexpr int32_t kMaxSearchTables = 1000;
// Feature-definition numbers beyond this make a search table invalid.
constexpr int32_t kMaxSearchFeatures = 1000;
// The least bytes of a search-table entry: two empty names and three
// one-byte compact values.
constexpr int64_t kLeastSearchEntry = 5;
// Extra sections smaller than this count as absent.
constexpr int32_t kLeastExtraSize = 200;

// Background-map names of the built-in chart folder.
constexpr const char* kRomBackgroundNames[] = {"RovUda1", "Harrik-Bak-Rom2"};
constexpr const char* kBackgroundNames[] = {"256USBackgroundMap", "KV", "FennikBackgroundMap",
                                            "FennikBackgroundMapSonarOnly"};

// A position equal to FileSize is allowed: the last read then ended exactly at the end of the
// file.
bool RanPastEnd(const tFileRead& stream) { return stream.GetPosition() > stream.FileSize; }

bool NameIsOneOf(const tString& name, const char* const* names, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (name.Equals(tString(names[i]))) return true;
  return false;
}

// The result can be negative, so callers test the sign before they use it as a size.
int32_t DA5LibraryReadCompactCount(tSerialize& stream) {
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  return count;
}

}  // namespace

// Entries are matched by value, so the table need not follow the order of the enumeration. A
// failure without an entry gives an empty text, never null.
const char* DA5LoadFailureText(tDA5Library::eLoadFailure failure) {
  for (const tFailureText& entry : kFailureTexts)
    if (entry.Failure == failure) return entry.Text;
  return "";
}

tDA5Library::~tDA5Library() = default;

// Zeroing the definition count is what makes IsUsable answer false, even when the definitions had
// already been read. FileName has to be set beforehand, as the trace line names it.
void tDA5Library::Refuse(eLoadFailure failure) {
  NumFeatureDefinitions = 0;
  LastFailure = failure;
  const tCharRef name = FileName.ToUtf8();
  TellUser("%s: %s", name.Get(), DA5LoadFailureText(failure));
}

// The sum is formed in 64 bits because two large 32-bit values can exceed the range: 2,000,000,000
// + 2,000,000,000 would overflow. An offset that lands exactly on FileSize is refused too, since
// not one byte could be read there. A negative offset passes if the sum is still 0 or more.
int64_t tDA5Library::SectionPosition(const tFileRead& stream, int32_t offset) const {
  const int64_t position = static_cast<int64_t>(DataBase) + offset;
  if (position < 0 || position >= stream.FileSize) return -1;
  return position;
}

void tDA5Library::Load(int32_t fileIndex, const tString& fileName, bool reuseIfSame, bool headerOnly) {
  FileIndex = fileIndex;
  FileName = fileName;
  tFileRead stream;
  if (!stream.Open(fileIndex, true) || stream.CheckError()) {
    // LoadFromStream, which normally drops the cached information, does not run on this path, so
    // it is released here.
    FeatureCachedInfo.Release();
    Refuse(eLoadFailure::kCannotOpen);
    return;
  }
  LoadFromStream(stream, reuseIfSame, headerOnly);
  // Reached after a refusal as well, because LoadFromStream returns early instead of closing the
  // stream itself.
  stream.Close();
}

void tDA5Library::LoadFromStream(tFileRead& stream, bool reuseIfSame, bool headerOnly) {
  // The names and the definition count are copied before anything is reset, as parsing the new
  // header overwrites AtlasHeader and the reuse test further down compares against the old values.
  const tString oldName = AtlasHeader.Name;
  const tString oldSecondName = AtlasHeader.SecondName;
  const tString oldThirdName = AtlasHeader.ThirdName;
  const int16_t oldDefinitionCount = NumFeatureDefinitions;
  NumFeatureDefinitions = 0;
  FeatureCachedInfo.Release();
  LastFailure = eLoadFailure::kNone;
  // fetch_add returns the value before the addition, so the first load gets serial 1, while a
  // library that was never loaded keeps 0.
  LoadSerial = LoadCount.fetch_add(1, std::memory_order_relaxed) + 1;

  IsSimpleDevice = stream.GetDeviceNumber() == 1 ? 1 : 0;
  AtlasHeader.LibraryOrder = IsSimpleDevice ? 100 : 1000;

  // The preamble check covers the first 24 bytes and, when the header CRC is
  // tested, the 18 bytes after the check word.
  uint8_t first24[24] = {};
  uint8_t extension[18] = {};
  int16_t checkWord = 0;
  stream.Seek(0);
  stream.ReadBytes(first24, sizeof first24);
  // This read moves past the two bytes of the check word, at offsets 24 and 25, which are not part
  // of the sum. The comparison below takes the word from the parsed preamble.
  stream.ReadInt16(checkWord);
  stream.ReadBytes(extension, sizeof extension);
  stream.Seek(0);
  uint32_t sum = ByteSum16(first24, sizeof first24) & 0xFFFF;

  stream.Version = -1;
  ReadDA5Preamble(stream, AtlasPreambleHeader);
  const tAtlasPreambleHeader& preamble = AtlasPreambleHeader;
  const int32_t version = preamble.Version;
  // The later version branches and the stream's own version rely on this range test, so nothing
  // after the preamble is parsed before it passes.
  if (preamble.Magic != kDA5Magic || preamble.Kind != kDA5Kind || version < kDA5OldestVersion ||
      version > kDA5NewestVersion)
    return Refuse(eLoadFailure::kNotAChartFile);
  // Set as soon as the preamble is accepted, so a load that is refused further on leaves the flag
  // set as well.
  if (version >= 10) DA5Version10Loaded.store(1, std::memory_order_relaxed);
  stream.Version = version;

  const int64_t p = stream.GetPosition();
  // The scan alone holds files to their sizes (not those of the built-in
  // folder), so a part B beyond the end only ends where the file does.
  int64_t partB = p + preamble.SizeA;
  // A negative SizeA is held at p and one that is too large at the file size: with p = 100 and a
  // file of 3000 bytes, SizeA = 5000 gives 3000.
  if (partB < p) partB = p;
  if (partB > stream.FileSize) partB = stream.FileSize;
  PartBPosition = static_cast<int32_t>(partB);
  if (preamble.HeaderLength <= 0 || p + preamble.HeaderLength > stream.FileSize)
    return Refuse(eLoadFailure::kHeaderLength);
  tRef<uint8_t> rawHeader;
  if (!rawHeader.Create(preamble.HeaderLength)) return Refuse(eLoadFailure::kHeaderLength);
  // The header is read twice: raw here for the CRC, which covers exactly HeaderLength bytes, then
  // again from p by the parser.
  stream.ReadBytes(rawHeader.Get(), preamble.HeaderLength);
  stream.Seek(static_cast<int32_t>(p));
  ReadDA5AtlasHeader(stream, AtlasHeader);
  DataBase = static_cast<int32_t>(p + preamble.HeaderLength);
  // The parser may stop short of the stated length, and the remaining bytes are skipped. If it
  // went beyond, the header would overlap the data that starts at DataBase.
  if (stream.GetPosition() > DataBase) return Refuse(eLoadFailure::kHeaderLength);
  const tCharRef libraryName = AtlasHeader.Name.ToUtf8();
  DebugPrint("Loading: %s", libraryName.Get());

  tAtlasHeader& header = AtlasHeader;
  if (version >= 6 && header.CheckedWord < kDA5CheckedWordLimit) {
    // Only headers with a low CheckedWord count the 18 extension bytes. They must be added before
    // the preamble check below, which compares against this same sum.
    sum = (sum + ByteSum16(extension, sizeof extension)) & 0xFFFF;
    if (Crc16(rawHeader.Get(), preamble.HeaderLength) != static_cast<uint16_t>(preamble.HeaderCRC))
      return Refuse(eLoadFailure::kHeaderCRC);
    // In headers of this kind the stored block offset is one higher than the offset used, so it is
    // lowered before SectionPosition sees it.
    --header.BlockOffset;
  }
  // The stored word is the complement of the 16-bit sum: a sum of 0x1234 needs a check word of
  // 0xEDCB. Versions below 4 are not tested.
  if (version >= 4 && (~sum & 0xFFFF) != static_cast<uint16_t>(preamble.PreambleCheck))
    return Refuse(eLoadFailure::kPreambleCheck);

  if (version >= 6 && header.ExtraOffset != 0) {
    const int64_t extra = SectionPosition(stream, header.ExtraOffset);
    const int64_t notice = SectionPosition(stream, header.NoticeOffset);
    if (extra < 0 || notice < 0) return Refuse(eLoadFailure::kOffsetOutsideFile);
    // From here on the header fields hold absolute file positions, so DataBase must not be added
    // to them again.
    header.ExtraOffset = static_cast<int32_t>(extra);
    header.NoticeOffset = static_cast<int32_t>(notice);
  } else if (version >= 6 && header.NoticeOffset != 0) {
    // A notice list without the extra section is still read from its own
    // place (a list that lies outside the file is none).
    const int64_t notice = SectionPosition(stream, header.NoticeOffset);
    header.NoticeOffset = notice < 0 ? 0 : static_cast<int32_t>(notice);
  }
  if (header.StationOffset != 0) {
    const int64_t station = SectionPosition(stream, header.StationOffset);
    if (station < 0) return Refuse(eLoadFailure::kOffsetOutsideFile);
    header.StationOffset = static_cast<int32_t>(station);
  }
  // Comes after the range checks, so an extra section with a bad offset refuses the load even if
  // its size would have made it count as absent. NoticeOffset is kept.
  if (header.ExtraSize < kLeastExtraSize) header.ExtraOffset = header.ExtraSize = 0;

  // Versions up to 3 give 8 bytes, 4 to 7 give 6, and 8 onwards give 39.
  NamedIndexEntrySize = version < 4 ? 8 : (version < 8 ? 6 : 39);
  RomBackgroundMap = BackgroundMap = 0;
  if (IsSimpleDevice) {
    DebugPrint("SP0: %s", libraryName.Get());
    if (NameIsOneOf(header.Name, kRomBackgroundNames, std::size(kRomBackgroundNames))) RomBackgroundMap = 1;
    if (NameIsOneOf(header.Name, kBackgroundNames, std::size(kBackgroundNames))) BackgroundMap = 1;
  }

  if (reuseIfSame) {
    // One differing name out of the three is enough to force a full reload. The old blocks then go
    // at once, while the definition count stays 0 until the new definitions are read.
    if (header.Name.NotEquals(oldName) || header.ThirdName.NotEquals(oldThirdName) ||
        header.SecondName.NotEquals(oldSecondName)) {
      reuseIfSame = false;
      Blocks.Release();
    } else {
      NumFeatureDefinitions = oldDefinitionCount;
    }
  }
  if (!reuseIfSame) {
    const int64_t symbols = SectionPosition(stream, header.SymbolSetOffset);
    const int64_t icons = SectionPosition(stream, header.IconOffset);
    const int64_t definitions = SectionPosition(stream, header.FeatureDefinitionOffset);
    if (symbols < 0 || icons < 0 || definitions < 0) return Refuse(eLoadFailure::kOffsetOutsideFile);
    stream.Seek(static_cast<int32_t>(symbols));
    // When no symbol set fits, icons and definitions are not read and the count stays 0, so the
    // test below refuses the library.
    if (SelectSymbolSet(stream)) {
      stream.Seek(static_cast<int32_t>(icons));
      ReadIcons(stream);
      stream.Seek(static_cast<int32_t>(definitions));
      ReadFeatureDefinitions(stream);
    }
  }
  if (NumFeatureDefinitions <= 0) return Refuse(eLoadFailure::kFeatureDefinitions);

  const int64_t blocks = SectionPosition(stream, header.BlockOffset);
  if (blocks < 0) return Refuse(eLoadFailure::kOffsetOutsideFile);
  stream.Seek(static_cast<int32_t>(blocks));
  if (!reuseIfSame) ReadBlockArrays(stream, headerOnly);

  // Both methods have already called Refuse when they return false, so a plain return is enough
  // here and after the name and text tables.
  if (!ReadSearchTables(stream) || !ResolveSearchTables(stream)) return;

  const int64_t streets = SectionPosition(stream, header.StreetIndexOffset);
  if (streets < 0) return Refuse(eLoadFailure::kOffsetOutsideFile);
  stream.Seek(static_cast<int32_t>(streets));
  const int32_t streetCount = DA5LibraryReadCompactCount(stream);
  if (streetCount < 0 || !CountFits(stream, streetCount, 4)) return Refuse(eLoadFailure::kReadCheck);
  // The offset now points past the count, at the first entry. StreetIndexCount has to be set
  // before ReadNameRecordIndex, which skips its table when the count is 0.
  header.StreetIndexOffset = static_cast<int32_t>(stream.GetPosition());
  header.StreetIndexCount = streetCount;

  if (!ReadNameRecordIndex(stream) || !ReadTextTables(stream)) return;
}

// Reads the fixed part of each search table. The item lists are addressed relative to the end of
// this whole array, so they can be resolved only in a second pass, by ResolveSearchTables.
bool tDA5Library::ReadSearchTables(tFileRead& stream) {
  SearchTables.Release();
  const int64_t start = SectionPosition(stream, AtlasHeader.SearchTableOffset);
  if (start < 0) {
    Refuse(eLoadFailure::kOffsetOutsideFile);
    return false;
  }
  stream.Seek(static_cast<int32_t>(start));
  int32_t count = DA5LibraryReadCompactCount(stream);
  // An implausible count is treated as an empty table, not as a failure: 1000 is accepted, 1001
  // becomes 0.
  if (count > kMaxSearchTables || count < 0) count = 0;
  if (!CountFits(stream, count, kLeastSearchEntry) || !SearchTables.Allocate(count)) {
    Refuse(eLoadFailure::kReadCheck);
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    tSearchTableEntry& entry = SearchTables.Elements[i];
    ReadChartString(stream, entry.CategoryName);
    ReadChartString(stream, entry.SecondText);
    const int32_t numbers = DA5LibraryReadCompactCount(stream);
    // The rest of this entry is left unread, so the entries after it are read out of step. That
    // has no lasting effect, because the -1 in EndRecord prevents ResolveSearchTables from
    // accepting the library.
    if (numbers > kMaxSearchFeatures) {
      entry.FirstRecord = entry.EndRecord = -1;
      entry.NameIndexCount = 0;
      entry.NameIndex.BaseOffset = 0;
      continue;
    }
    if (numbers >= 1) {
      if (!CountFits(stream, numbers, 2)) {
        Refuse(eLoadFailure::kReadCheck);
        return false;
      }
      stream.ReadUInt16(entry.FirstFeatureDefinition);
      // Just the first definition number is kept. The others are read to bring the stream to the
      // offset that follows them.
      for (int32_t k = 1; k < numbers; ++k) {
        uint16_t ignored = 0;
        stream.ReadUInt16(ignored);
      }
    }
    // The item-list offset waits in BaseOffset until the lists are read.
    int32_t discarded = 0;
    stream.ReadCompactInt32(entry.NameIndex.BaseOffset).ReadCompactInt32(discarded);
  }
  SearchTableEnd = static_cast<int32_t>(stream.GetPosition());
  if (stream.CheckError() || RanPastEnd(stream)) {
    Refuse(eLoadFailure::kReadCheck);
    return false;
  }
  return true;
}

// Second pass: replaces each relative list offset by the position of the first item and fills in
// the item count. It needs SearchTableEnd and loaded definitions, since a "Search All" entry takes
// its names from a definition.
bool tDA5Library::ResolveSearchTables(tFileRead& stream) {
  for (int32_t i = 0; i < SearchTables.Count; ++i) {
    tSearchTableEntry& entry = SearchTables.Elements[i];
    if (entry.EndRecord < 0) {
      Refuse(eLoadFailure::kSearchTable);
      return false;
    }
    if (entry.CategoryName.Equals(tString("Search All"))) {
      const tRef<tFeatureDefinition> definition =
          GetFeatureDefinition(static_cast<int16_t>(entry.FirstFeatureDefinition));
      if (definition.IsEmpty()) {
        Refuse(eLoadFailure::kSearchAll);
        return false;
      }
      entry.CategoryName = definition->Name;
      entry.SecondText = definition->SecondName;
    }
    // With SearchTableEnd = 5000 and a stored offset of 120, the list's count is read at 5120, and
    // BaseOffset then becomes the position right after that count.
    const int64_t list = static_cast<int64_t>(SearchTableEnd) + entry.NameIndex.BaseOffset;
    if (list < 0 || list >= stream.FileSize) {
      Refuse(eLoadFailure::kOffsetOutsideFile);
      return false;
    }
    stream.Seek(static_cast<int32_t>(list));
    const int32_t items = DA5LibraryReadCompactCount(stream);
    if (items < 0 || !CountFits(stream, items, 1)) {
      Refuse(eLoadFailure::kReadCheck);
      return false;
    }
    entry.FirstRecord = 0;
    entry.EndRecord = items;
    entry.NameIndexCount = 1;
    entry.NameIndex.RecordKind = 0;
    entry.NameIndex.BaseOffset = static_cast<int32_t>(stream.GetPosition());
  }
  return true;
}

// Reads the n-th 32-bit offset of the table, then the first string of the record it leads to. The
// offset counts from dataPosition. Moves the stream, so callers must not rely on its position
// afterwards.
bool tDA5Library::FirstNameIsEmpty(tFileRead& stream, int32_t tablePosition, int32_t dataPosition,
                                   int32_t n) {
  stream.Seek(tablePosition + 4 * n);
  uint32_t offset = 0;
  stream.ReadUInt32(offset);
  const int64_t record = static_cast<int64_t>(dataPosition) + offset;
  if (record >= stream.FileSize) return true;  // nothing of a record is there
  stream.Seek(static_cast<int32_t>(record));
  tString name;
  ReadChartString(stream, name);
  return name.IsEmpty();
}

// Finds the first record with a non-empty first name by binary search, which depends on the file
// keeping the records with empty names in front. Zero named records is a valid result.
bool tDA5Library::ReadNameRecordIndex(tFileRead& stream) {
  NamedRecordCount = 0;
  FirstNamedOffsetPosition = NameRecordDataPosition = 0;
  if (AtlasHeader.StreetIndexCount == 0) return true;
  const int64_t start = SectionPosition(stream, AtlasHeader.NameRecordOffset);
  if (start < 0) {
    Refuse(eLoadFailure::kOffsetOutsideFile);
    return false;
  }
  stream.Seek(static_cast<int32_t>(start));
  const int32_t count = DA5LibraryReadCompactCount(stream);
  if (count < 0 || !CountFits(stream, count, 4)) {
    Refuse(eLoadFailure::kReadCheck);
    return false;
  }
  const auto table = static_cast<int32_t>(stream.GetPosition());
  // The records start directly behind the offset table, which takes 4 bytes per record.
  const int32_t data = table + 4 * count;
  FirstNamedOffsetPosition = table;
  NameRecordDataPosition = data;
  // The count is tested first so that record -1 is never read. If the last record is unnamed, so
  // are those before it; otherwise at least one named record exists and the search must end on
  // one.
  if (count == 0 || FirstNameIsEmpty(stream, table, data, count - 1)) return true;
  // The records with an empty first name come first.
  int32_t lo = 0;
  int32_t hi = count - 1;
  // With 6 records of which the first 4 are unnamed, lo and hi go from 0,5 to 3,5 to 3,4 to 4,4.
  // The first named offset is then at table + 16, and 2 records remain.
  while (lo != hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (FirstNameIsEmpty(stream, table, data, mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  FirstNamedOffsetPosition = table + 4 * lo;
  NamedRecordCount = count - lo;
  return true;
}

// Positions that a version or text form does not provide stay 0, and that still counts as success.
bool tDA5Library::ReadTextTables(tFileRead& stream) {
  SecondTextPosition = NameTextTablePosition = NameTextBase = 0;
  if (AtlasPreambleHeader.Version < 3) return true;
  // A counted table: its position after the count, and that of its first text.
  auto counted = [&](int32_t offset, int32_t* tablePosition, int32_t* firstText) {
    // Leaves both outputs untouched on failure. For a table at position 1000 with 3 entries, the
    // first text is at 1012.
    const int64_t start = SectionPosition(stream, offset);
    if (start < 0) {
      Refuse(eLoadFailure::kOffsetOutsideFile);
      return false;
    }
    stream.Seek(static_cast<int32_t>(start));
    const int32_t count = DA5LibraryReadCompactCount(stream);
    if (count < 0 || !CountFits(stream, count, 4)) {
      Refuse(eLoadFailure::kReadCheck);
      return false;
    }
    *tablePosition = static_cast<int32_t>(stream.GetPosition());
    *firstText = *tablePosition + 4 * count;
    return true;
  };
  const tAtlasHeader& header = AtlasHeader;
  int32_t unused = 0;
  if (header.SecondTextForm > 1) {
    if (!counted(header.SecondTextOffset, &unused, &SecondTextPosition)) return false;
  } else {
    // In this form the texts begin at the offset itself, without a count. The position is only
    // held to the 32-bit range here, not to the file size.
    const int64_t texts = static_cast<int64_t>(DataBase) + header.SecondTextOffset;
    if (texts < 0 || texts > INT32_MAX) {
      Refuse(eLoadFailure::kOffsetOutsideFile);
      return false;
    }
    SecondTextPosition = static_cast<int32_t>(texts);
  }
  if (header.NameTextForm > 1) return counted(header.NameTextOffset, &NameTextTablePosition, &NameTextBase);
  return true;
}

bool AllocateDA5Library(txDA5Library& handle, int32_t n) { return handle.Create(n); }

txDA5Library tDA5LibraryList::At(int32_t index) const {
  // The assertion's result is used as the condition, so a bad index yields an empty handle instead
  // of reaching the array.
  if (!DA5_ASSERT(index >= 0 && index < Count && !Libraries.IsEmpty())) return txDA5Library();
  return Libraries[index];
}

bool AllocateDA5LibraryList(tDA5LibraryList& list, int32_t n) {
  // Count is cleared first and set only once the array exists, so a failed Create leaves an empty
  // list and not a count without handles. With n of 0 or less, the list is just emptied.
  list.Count = 0;
  list.Libraries.Clear();
  if (n <= 0) return true;
  if (!list.Libraries.Create(n)) return false;
  list.Count = n;
  return true;
}
