#pragma once
// One DA5 chart library: its container positions, its small tables and the
// loading of them from its file (tDA5Library::Load). Everything bulky stays
// in the file; the renderer, the data search and the tide layer open their
// own streams and seek to the positions the load leaves here.
//
// A library is usable while NumFeatureDefinitions is above 0; every failed
// load leaves it at 0 and writes one trace line naming the file and the
// cause.
//
// Thread ownership: the database task loads a library while the scan holds
// the library lock exclusively; readers hold it shared and only read. The
// process-wide version-10 flag is atomic.

#include <atomic>
#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/DA5Container.h"
#include "database/da5/DA5Tables.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tFileRead;
class tRasterAttributes;

// One search table as the load leaves it.
struct tSearchTableEntry {
  struct tNameIndex {
    int32_t RecordKind = 0;
    int32_t BaseOffset = 0;  // absolute position of the first item
  };
  tString CategoryName;
  tString SecondText;
  uint16_t FirstFeatureDefinition = 0;
  int32_t FirstRecord = 0;  // -1 when invalid
  int32_t EndRecord = 0;    // the item count; -1 when invalid
  int32_t NameIndexCount = 1;
  tNameIndex NameIndex;
  // The feature definition with these two names; -1 until the overlay
  // categories link it.
  int16_t DefinitionIndex = -1;
};

// Set once a library of version 10 or later was loaded; never cleared.
// While set, chart names compare with the accent-distinguishing collation.
extern std::atomic<uint8_t> DA5Version10Loaded;
// While set, the exit searches pass over background-map libraries. Nothing
// sets it yet; the searches only read it.
extern std::atomic<uint8_t> DA5BackgroundMapsExcluded;

class tDA5Library {
public:
  // Why a load failed, for the one trace line (texts in DA5Library.cpp).
  enum class eLoadFailure {
    kNone,
    kCannotOpen,
    kNotAChartFile,
    kHeaderLength,
    kHeaderCRC,
    kPreambleCheck,
    kOffsetOutsideFile,
    kFeatureDefinitions,
    kReadCheck,
    kSearchTable,
    kSearchAll,
  };

  tDA5Library() = default;
  tDA5Library(const tDA5Library&) = delete;
  tDA5Library& operator=(const tDA5Library&) = delete;
  virtual ~tDA5Library();

  // Loads the container and the small tables of the file with flash file id
  // fileIndex. With reuseIfSame the feature definitions and blocks of an
  // earlier load are kept when the three names are unchanged; headerOnly is
  // handed to the block reader.
  virtual void Load(int32_t fileIndex, const tString& fileName, bool reuseIfSame, bool headerOnly);
  // The table readers (the stream stands at their table).
  virtual bool SelectSymbolSet(tFileRead& stream);
  virtual void ReadFeatureDefinitions(tFileRead& stream);
  virtual void ReadIcons(tFileRead& stream);
  virtual void ReadBlockArrays(tFileRead& stream, bool headerOnly);

  // Load's steps after the open, on an open stream (the fuzzing harness
  // passes a stream over memory).
  void LoadFromStream(tFileRead& stream, bool reuseIfSame, bool headerOnly);
  // The parsed definition of a definition number (through the process-wide
  // definition cache), or an empty handle.
  tRef<tFeatureDefinition> GetFeatureDefinition(int16_t index);
  // The cached information of a definition; false when it has none.
  bool GetFeatureCachedInfo(int16_t code, tFeatureCachedInfo& info);
  // The library number of the file that holds definition n; -1 outside.
  int16_t GetFeatureProperty(int32_t n) const;
  // The shared icon set's image of an icon number: with bit 0x8000 this
  // library's icon, else the icon of the library that owns the definition.
  // -1, unset icons and numbers past a table answer kNoIconImage.
  int32_t GetIconIndex(int16_t iconIndex, int32_t featureDefinitionIndex) const;
  // Reads the raster tile record at the stream's position into out,
  // starting from the definition's raster attributes; with decode its
  // pixels are decoded and the tile kept in the process-wide tile cache.
  // a and b are set to -1.
  void GetRasterTile(tFileRead& stream, tRasterAttributes& out, const tFeatureDefinition* definition,
                     bool decode, int32_t& a, int32_t& b);

  bool IsUsable() const { return NumFeatureDefinitions > 0; }
  // Name record n (counted from the first named record): the position of its
  // 32-bit offset.
  int64_t NamedRecordOffsetPosition(int32_t n) const { return FirstNamedOffsetPosition + 4 * int64_t{n}; }
  // Search table n, or null (traced) outside the tables.
  tSearchTableEntry* SearchTableAt(int32_t n) const { return SearchTables.At(n); }

  tAtlasPreambleHeader AtlasPreambleHeader;
  int32_t PartBPosition = 0;
  tAtlasHeader AtlasHeader;
  int32_t DataBase = 0;  // D: the end of the atlas header
  int16_t SelectedSymbolSet = -1;
  int16_t NumFeatureDefinitions = 0;
  tRef<tIconIndex> xIconIndex;
  tCountedArray<tDefinitionEntry> Definitions;
  tCountedArray<tFeatureCachedInfo> FeatureCachedInfo;
  tCountedArray<tDA5Block> Blocks;
  tCountedArray<tSearchTableEntry> SearchTables;
  int32_t SearchTableEnd = 0;  // the position right after the search-table array
  int32_t NamedRecordCount = 0;
  int32_t FirstNamedOffsetPosition = 0;
  int32_t NameRecordDataPosition = 0;
  int32_t SecondTextPosition = 0;     // the first second text
  int32_t NameTextTablePosition = 0;  // the name-text offset table
  int32_t NameTextBase = 0;           // the first name text
  int32_t FileIndex = -1;
  tString FileName;
  int16_t LibraryNumber = 0;
  int16_t IconLibraryNumber = 0;
  // Changes with every load (process-wide count): tiles cached for one load
  // are never taken for another, whatever number a rescan gives the library.
  uint32_t LoadSerial = 0;
  uint8_t DefinitionFlag = 0;
  uint8_t EditionDated = 0;
  int16_t NamedIndexEntrySize = 8;
  uint8_t RomBackgroundMap = 0;
  uint8_t BackgroundMap = 0;
  uint8_t IsSimpleDevice = 0;
  // Why the last load failed.
  eLoadFailure LastFailure = eLoadFailure::kNone;

protected:
  // Records the failure, leaves the library unusable and traces one line.
  void Refuse(eLoadFailure failure);

private:
  // The definition table's parts (DA5FeatureDefinitions.cpp).
  bool ReadDefinitionEntry(tFileRead& stream, const tDA5TableEntry& entry, int64_t tableEnd, int32_t i,
                           float& lowerRasterLimit);
  bool TakeOverDefinition(tDefinitionEntry& definition, int32_t hash) const;
  bool ReadSearchTables(tFileRead& stream);
  bool ResolveSearchTables(tFileRead& stream);
  bool ReadNameRecordIndex(tFileRead& stream);
  bool ReadTextTables(tFileRead& stream);
  bool FirstNameIsEmpty(tFileRead& stream, int32_t tablePosition, int32_t dataPosition, int32_t n);
  // D + offset when it lies inside the file (64-bit sum), else -1.
  int64_t SectionPosition(const tFileRead& stream, int32_t offset) const;
};

// The handle by which libraries are held; X_NULL is the empty handle.
using txDA5Library = tRef<tDA5Library>;

// Replaces what handle holds by one new library (n below 2) or an array of
// n libraries; false when the arena has no room.
bool AllocateDA5Library(txDA5Library& handle, int32_t n);

// The loaded libraries, by library number.
struct tDA5LibraryList {
  int32_t Count = 0;
  tRef<txDA5Library> Libraries;

  // The handle at index, or an empty handle (traced) outside the list.
  txDA5Library At(int32_t index) const;
};

// Replaces the list by n empty handles.
bool AllocateDA5LibraryList(tDA5LibraryList& list, int32_t n);

// The list whose earlier libraries a loading library takes definitions
// over from (the database's list); none until the database installs it.
void SetDA5SharingList(const tDA5LibraryList* list);
const tDA5LibraryList* GetDA5SharingList();

// The text of a load failure, as the trace writes it.
const char* DA5LoadFailureText(tDA5Library::eLoadFailure failure);
