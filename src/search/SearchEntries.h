#pragma once
// One entry of a DA5 library's search tables: its name, the position of the
// feature it points at and the map feature that stands for it in a result
// list. The nearest searches and the alphabetic search list walk the tables
// through these readers.
//
// Run on the caller's thread (the "DataSearch" task or a synchronous
// query), which keeps a tLibraryReadView open while it walks the tables
// (each reader opens its own too, which then borrows the caller's); each
// reader that opens a file closes it before it returns.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

class tDA5Library;
class tDBMapFeature;
class tFileRead;
class tLibraryReadView;
struct tSearchEntryReference;
struct tSearchTableEntry;

// An entry of a table as a result remembers it; library -1 for an item that
// did not come from a search table.
struct tSearchEntryRef {
  int16_t Library = -1;
  int32_t Format = 0;  // the list's record-format word
  int32_t Offset = 0;  // the walk offset (or the list's first entry)
  int32_t Index = 0;

  static tSearchEntryRef From(const tSearchEntryReference& values);
  void To(tSearchEntryReference& values) const;
};

// Only formats whose low six bits are clear are understood.
inline bool IsReadableEntryFormat(int32_t format) { return (format & 0x3F) == 0; }

// The view's usable library of an index, or null outside the list; the
// pointer holds as long as the view.
tDA5Library* SearchLibraryAt(const tLibraryReadView& libraries, int32_t index);
// Opens the library's file with the library's format version.
bool OpenSearchLibrary(const tDA5Library& library, tFileRead& stream);
// The file offset of a table's entry at its first index (0 entry size for
// an unreadable format), or 0 for a table without its list.
int32_t SearchTableWalkOffset(const tDA5Library& library, const tSearchTableEntry& table);

// The entry's own name when it has 1 to 31 units, else the point label or
// the area name; CR and LF become blanks. A name that cannot be read is
// left as it was.
void ReadFeatureNameText(int32_t index, tFileRead& stream, int32_t format, int32_t walkOffset,
                         int16_t library, tString& name);
void ReadFeatureNameFromLibrary(const tSearchEntryRef& entry, tString& name);

// The fetch of a sorted-list search over one open table.
struct tEntryNameFetch {
  int16_t Library = -1;
  tFileRead* Stream = nullptr;
  int32_t Format = 0;
  int32_t Offset = 0;
};
void ReadFeatureNameCallback(void* context, int32_t index, tString& name);

// The feature's position: false for an entry that cannot be read, a line or
// other kind, a point announcing an empty list, or (with nameCheck) a label
// that differs from name. A point without a listed position is true with
// hasPosition false; an area stands at the centre of its rings' extent.
bool ReadSearchEntryPosition(const tSearchEntryRef& entry, bool nameCheck, const tString& name,
                             tMercatorPoint& position, bool* hasPosition = nullptr);

// The same over a reader the caller keeps open on the entry's library.
bool ReadSearchEntryPositionOn(tFileRead& stream, const tSearchEntryRef& entry, bool nameCheck,
                               const tString& name, tMercatorPoint& position, bool* hasPosition = nullptr);

// The point feature (kind code 7) built from the entry, or null for an
// unreadable format or a kind other than point and area.
tRef<tDBMapFeature> BuildSearchEntryFeature(const tSearchEntryRef& entry);
tResourceID MakeSearchEntryFeatureID(const tSearchEntryRef& entry);

// CR and LF replaced by blanks.
void BlankLineBreaks(tString& name);
