// The symbol-set choice, the icon table reader and the icon lookup of a
// chart library, and the shared icon table behind them.

#include <cstdlib>

#include "database/da5/CountedArrays.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LibraryIcons.h"
#include "graphics/ImageStore.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

// The set drawn on this unit's screen: kind 1, class 64, nearest 800 x 480.
constexpr uint8_t kScreenSetKind = 1;
constexpr uint16_t kScreenSetClass = 64;
constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;
// Start value of the search, above any accepted difference; finding it unchanged afterwards means
// that no set matched.
constexpr int32_t kNoDifference = 0x8000;
// Two 16-bit sides, a kind byte and a 16-bit class.
constexpr int64_t kSymbolSetEntrySize = 7;

constexpr uint8_t kIndexedImage = 0x80;
// The kind byte, four 16-bit numbers and a last byte, as ReadIconImage takes them.
constexpr int32_t kIconHeaderSize = 10;
constexpr int32_t kIconSetGrowth = 10;
constexpr int32_t kDefaultIconSetBit = 0x8000;
constexpr int32_t kLargestIconNumber = 4000;
// An icon of this name is a test pattern, never stored.
constexpr const char* kTestIconName = "FILL_TESTS";

// The shared name hashes: entry k is image k of set 7. Guarded by the
// library lock (see LibraryIcons.h).
struct tSharedIcons {
  tRef<int32_t> Hashes;
  int32_t Capacity = 0;
  int32_t Count = 0;
};
tSharedIcons SharedIcons;

// Room for n hashes, keeping those there.
bool ReserveSharedHashes(int32_t n) {
  // Growing does not change Count; a failed allocation leaves the old hashes in place.
  if (n <= SharedIcons.Capacity) return true;
  tRef<int32_t> grown;
  if (!grown.Create(n)) return false;
  for (int32_t i = 0; i < SharedIcons.Count; ++i) grown[i] = SharedIcons.Hashes[i];
  SharedIcons.Hashes = std::move(grown);
  SharedIcons.Capacity = n;
  return true;
}

// An icon image record: its bitmap when it is an 8-bit image whose bytes are
// in the file; sides must each be positive.
struct tIconImage {
  uint8_t Kind = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  int16_t HotSpotX = 0;
  int16_t HotSpotY = 0;
  tRef<uint8_t> Pixels;
};

// Reads the image header and, for the two kinds handled, the pixels. A picture that cannot be used
// gets Kind 0, which ReadIcons skips.
void ReadIconImage(tFileRead& stream, tIconImage& image) {
  uint8_t kept = 0;
  stream.ReadUInt8(image.Kind).ReadInt16(image.Width).ReadInt16(image.Height);
  stream.ReadInt16(image.HotSpotX).ReadInt16(image.HotSpotY).ReadUInt8(kept);
  if (image.Kind != 0 && image.Kind != kIndexedImage) return;
  if (image.Width <= 0 || image.Height <= 0) {
    image.Kind = 0;  // no picture, whatever the sides' product
    return;
  }
  // Two positive 16-bit sides multiply to at most 32767 x 32767, which fits in 32 bits.
  const int32_t bytes = int32_t{image.Width} * image.Height;
  if (!CountFits(stream, bytes, 1)) {
    image.Kind = 0;  // its bytes are not in the file: no image
    return;
  }
  // Only an icon that reaches both limits is dropped. Its Kind stays, so ReadIcons still gives it
  // a slot, with an empty bitmap.
  if (image.Width >= kLargestIconWidth && image.Height >= kLargestIconHeight) {
    stream.Seek(static_cast<int32_t>(stream.GetPosition() + bytes));
    image.Width = image.Height = 0;
    return;
  }
  if (!image.Pixels.Create(bytes)) {
    image.Kind = 0;
    return;
  }
  stream.ReadBytes(image.Pixels.Get(), bytes);
}

}  // namespace

void ClearLibraryIcons() {
  ClearImageSet(kLibraryIconImageSet);
  // Hashes and Capacity stay for reuse. An xIconIndex built before this call still holds the old
  // image numbers.
  SharedIcons.Count = 0;
}

int32_t LibraryIconCount() { return SharedIcons.Count; }

int32_t FindLibraryIcon(int32_t hash) {
  for (int32_t k = 0; k < SharedIcons.Count; ++k)
    if (SharedIcons.Hashes[k] == hash) return k;
  return -1;
}

// Picks the set whose larger side difference from 800 x 480 is smallest and leaves its number in
// SelectedSymbolSet, or -1. The icon, definition and block readers do nothing while it is
// negative, so this has to come before them.
bool tDA5Library::SelectSymbolSet(tFileRead& stream) {
  DA5_ASSERT(!stream.CheckError());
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
    // Both differences must beat the best so far. 480 x 272 differs by 320 and 208, so best is
    // 320; 640 x 480 then differs by 160 and 0 and replaces it. Of equal sets the first stays.
    if (dw < best && dh < best) {
      SelectedSymbolSet = i;
      best = dw > dh ? dw : dh;
    }
  }
  return best < kNoDifference;
}

// Maps each icon of this library's table to an image in the set shared by all libraries, adding
// those whose name hash is new. xIconIndex is set only at the end, so an early return leaves it
// null.
void tDA5Library::ReadIcons(tFileRead& stream) {
  IconLibraryNumber = LibraryNumber;
  xIconIndex.Clear();
  if (!DA5_ASSERT(!stream.CheckError()) || SelectedSymbolSet < 0) return;
  tDA5Table table;
  ReadDA5Table(stream, table);
  const int64_t recordsStart = stream.GetPosition();
  const int32_t icons = table.Entries.Count;

  int32_t shared = SharedIcons.Count;
  // Later libraries are expected to repeat many icons: with 100 shared and 40 in the table, room
  // is made for 110, and the loop adds 10 at a time if that runs out.
  int32_t capacity = shared == 0 ? icons : shared + icons / 4;
  ReserveImageSet(kLibraryIconImageSet, capacity, 0);
  // Each table entry adds at most one hash, so this covers the whole loop.
  if (!ReserveSharedHashes(shared + icons)) return;
  tRef<tIconIndex> map = tRef<tIconIndex>::New();
  if (!map || (icons > 0 && !map->Entries.Create(icons))) return;
  map->Count = icons;
  // Entries skipped below therefore read as having no image.
  for (int32_t i = 0; i < icons; ++i) map->Entries[i] = kNoIconImage;

  for (int32_t i = 0; i < icons; ++i) {
    const tDA5TableEntry& entry = table.Entries.Elements[i];
    if (entry.Name.Equals(tString(kTestIconName))) continue;
    const int32_t hash = FeatureNameHash(entry.Name, false, false);
    // Count grows with each icon stored, so a repeat within this same table is found too.
    const int32_t known = FindLibraryIcon(hash);
    if (known >= 0) {
      map->Entries[i] = static_cast<int16_t>(known);
      continue;
    }
    // Tested after the lookup, so a full shared set still serves icons it already holds.
    if (SelectedSymbolSet >= entry.Pairs.Count || shared >= kMaxLibraryIcons) continue;
    const tUInt32Pair& pair = entry.Pairs.Elements[SelectedSymbolSet];
    const int64_t at = recordsStart + pair.First;
    if (pair.Second == 0 || at + kIconHeaderSize > stream.FileSize) continue;
    stream.Seek(static_cast<int32_t>(at));
    tIconImage image;
    ReadIconImage(stream, image);
    if (image.Kind != kIndexedImage) continue;
    SharedIcons.Hashes[shared] = hash;
    map->Entries[i] = static_cast<int16_t>(shared);
    SharedIcons.Count = ++shared;
    if (shared - 1 >= capacity) {
      capacity += kIconSetGrowth;
      ReserveImageSet(kLibraryIconImageSet, capacity, 0);
    }
    const tBitmap8 bitmap(PackSize(image.Width, image.Height), image.Pixels);
    // X goes in the low half and Y in the high half: 3 and 5 give 0x00050003. The 16-bit casts
    // stop a negative X from spreading into Y.
    const uint32_t hotSpot = static_cast<uint16_t>(image.HotSpotX) | uint32_t(uint16_t(image.HotSpotY)) << 16;
    SetImage8(kLibraryIconImageSet, shared - 1, bitmap, hotSpot);
  }
  xIconIndex = std::move(map);
}

// Turns an icon number from a feature's attributes into an image number of the shared set.
int32_t tDA5Library::GetIconIndex(int16_t iconIndex, int32_t featureDefinitionIndex) const {
  // As 16 bits, -1 also has the default-set bit, so it has to be caught before that bit is tested.
  if (!DA5_ASSERT(xIconIndex != nullptr) || iconIndex == -1) return kNoIconImage;
  const int32_t number = static_cast<uint16_t>(iconIndex) & ~kDefaultIconSetBit;
  DA5_ASSERT(number < kLargestIconNumber);
  // With the bit set the number refers to this library's own table: 0x8005 is its icon 5.
  if (static_cast<uint16_t>(iconIndex) & kDefaultIconSetBit) return xIconIndex->ImageOf(number);
  if (!DA5_ASSERT(featureDefinitionIndex >= 0) ||
      !DA5_ASSERT(featureDefinitionIndex < NumFeatureDefinitions &&
                  featureDefinitionIndex < Definitions.Count))
    return kNoIconImage;
  const tDefinitionEntry& definition = Definitions.Elements[featureDefinitionIndex];
  if (!DA5_ASSERT(definition.Icons != nullptr)) return iconIndex;
  // A definition taken over carries the index of the library it came from, and its icon numbers
  // are valid only there.
  return definition.Icons->ImageOf(number);
}
