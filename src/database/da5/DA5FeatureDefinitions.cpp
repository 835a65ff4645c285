// The feature-definition table of a chart library: reading it (with the
// definitions common to earlier libraries taken over), the definition
// lookup through the process-wide cache, the cached information and the
// owner of a definition.

#include <algorithm>
#include <cstring>

#include "database/da5/AreaAttributes.h"
#include "database/da5/CountedArrays.h"
#include "database/da5/DA5Library.h"
#include "database/da5/FeatureDefinitionCache.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RasterAttributes.h"
#include "database/da5/RasterTiles.h"
#include "kernel/Checksum.h"
#include "kernel/KernelLock.h"
#include "kernel/Serialize.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr uint8_t kHighBit = 0x80;
// Definition sharing groups: files below this version share only among
// themselves, files from it only among themselves.
constexpr int32_t kSharingVersionSplit = 3;
// Line definitions with a short list need version 6.
constexpr int32_t kShortListVersion = 6;
constexpr int32_t kShapePerPoint = 0x20;
// Codes are 16-bit signed, so this bit is set in the negative ones.
constexpr int32_t kCodeNotCached = 0x8000;
constexpr const char* kCoastTexture = "CoastTexture";
constexpr int32_t kLocalNameBytes = 256;

// Borrowed, not owned: the list must outlive its use here, and null turns definition sharing off.
const tDA5LibraryList* SharingList = nullptr;

// Makes a T, reads it from the stream and returns it as its base. Null means the object could not
// be made; a read error shows only in the stream.
template <class T>
tRef<tFeatureAttributes> ReadAttributeObject(tSerialize& stream) {
  tRef<T> object = tRef<T>::New();
  if (!object) return tRef<tFeatureAttributes>();
  ReadFeatureAttributes(stream, *object);
  return tRef<tFeatureAttributes>(std::move(object));
}

// Versions 3 and 12 may share and so may 2 and 2, but 2 and 3 may not.
bool SameSharingGroup(int32_t a, int32_t b) {
  return (a < kSharingVersionSplit && b < kSharingVersionSplit) ||
         (a >= kSharingVersionSplit && b >= kSharingVersionSplit);
}

// A raster definition's scale: the attributes' scale, else the number after
// "CoastTexture" in its name.
double RasterScaleOf(const tFeatureDefinition& definition) {
  // The cast relies on the caller having checked that Kind is kRasterFeature.
  const auto* raster = static_cast<const tRasterAttributes*>(definition.Attributes.Get());
  if (raster && raster->Scale > 0) return raster->Scale;
  tString name = definition.Name;
  const tString marker(kCoastTexture);
  const int32_t at = name.FindString(marker, 0);
  // With the marker cut out, CoastTexture500 becomes 500. A name without the marker goes to
  // ToInteger whole.
  if (at >= 0) name.Delete(at, at + marker.Length() - 1);
  return name.ToInteger();
}

}  // namespace

void SetDA5SharingList(const tDA5LibraryList* list) { SharingList = list; }
const tDA5LibraryList* GetDA5SharingList() { return SharingList; }

// Packs the CRC of the name's UTF-8 bytes into the high half and their sum into the low half:
// 0x1234 and 0x0180 give 0x12340180. An empty name, or a long one whose buffer cannot be had,
// gives 0, which TakeOverDefinition refuses to match.
int32_t FeatureNameHash(const tString& name, bool forDefinition, bool simpleDevice) {
  const tCharRef utf8 = name.ToUtf8();
  const int32_t length = static_cast<int32_t>(std::strlen(utf8.Get()));
  if (length == 0) return 0;
  // Names are short: the bit changes are made on a copy on the stack.
  uint8_t local[kLocalNameBytes];
  tRef<uint8_t> large;
  uint8_t* bytes = local;
  if (length > kLocalNameBytes) {
    if (!large.Create(length)) return 0;
    bytes = large.Get();
  }
  std::memcpy(bytes, utf8.Get(), static_cast<size_t>(length));
  if (forDefinition) {
    // Clearing the last byte's high bit makes names that differ only there hash alike. The order
    // matters for a one-byte name on a simple device, where the first byte is also the last and
    // must end with the bit set.
    bytes[length - 1] &= static_cast<uint8_t>(~kHighBit);
    if (simpleDevice) bytes[0] |= kHighBit;
  }
  const uint32_t crc = Crc16(bytes, length);
  const uint32_t sum = ByteSum16(bytes, length) & 0xFFFF;
  return static_cast<int32_t>(crc << 16 | sum);
}

// Reads one definition record, whose Kind selects the attribute type that follows the common
// fields. The stream's Version must already be that of the file the bytes came from. False means
// only that the attribute object could not be made; ReadDefinitionEntry tests for stream errors
// itself.
bool ParseFeatureDefinition(tSerialize& stream, tFeatureDefinition& definition) {
  int32_t firstScale = 0, secondScale = 0;
  uint16_t discarded = 0;
  stream.ReadUInt16(definition.Kind);
  ReadChartString(stream, definition.Name);
  ReadChartString(stream, definition.SecondName);
  stream.ReadInt32(firstScale).ReadInt32(secondScale);
  // Both scales are stored in units of 1/256: a raw 640 is 2.5.
  definition.FirstScale = static_cast<float>(firstScale) / 256.0f;
  definition.SecondScale = static_cast<float>(secondScale) / 256.0f;
  stream.ReadUInt16(definition.First).ReadUInt16(definition.Second).ReadUInt16(discarded);
  stream.ReadUInt8(definition.Byte1).ReadUInt8(definition.Byte2);
  definition.Byte3 = 0;
  if (stream.Version >= 6) stream.ReadUInt8(definition.Byte3);
  switch (definition.Kind) {
    case kPointFeature: definition.Attributes = ReadAttributeObject<tPointAttributes>(stream); break;
    case kLineFeature: definition.Attributes = ReadAttributeObject<tLineAttributes>(stream); break;
    case kAreaFeature: definition.Attributes = ReadAttributeObject<tAreaAttributes>(stream); break;
    case kRasterFeature: definition.Attributes = ReadAttributeObject<tRasterAttributes>(stream); break;
    case k3DFeature: definition.Attributes = ReadAttributeObject<t3DAttributes>(stream); break;
    // An unlisted kind is accepted without attributes, so users of Attributes have to allow for
    // null.
    default: definition.Attributes.Clear(); return true;
  }
  return definition.Attributes != nullptr;
}

// Looks for the same hash in the libraries numbered below this one and copies the first match. On
// false the entry is unchanged and the caller fills it from its own file.
bool tDA5Library::TakeOverDefinition(tDefinitionEntry& definition, int32_t hash) const {
  if (IsSimpleDevice || hash == 0 || SharingList == nullptr) return false;
  const int32_t version = AtlasPreambleHeader.Version;
  // Library 3 searches 0, 1 and 2; the minimum keeps the loop inside a shorter list.
  const int32_t earlier = std::min<int32_t>(LibraryNumber, SharingList->Count);
  for (int32_t n = 0; n < earlier; ++n) {
    const txDA5Library other = SharingList->At(n);
    if (!other || other.Get() == this || other->IsSimpleDevice || !other->IsUsable() ||
        !SameSharingGroup(other->AtlasPreambleHeader.Version, version))
      continue;
    for (int32_t k = 0; k < other->Definitions.Count; ++k) {
      const tDefinitionEntry& candidate = other->Definitions.Elements[k];
      if (candidate.Hash != hash) continue;
      definition.Version = candidate.Version;
      // The copy shares the bytes rather than duplicating them. The definition cache is looked up
      // by their address, so both libraries find the same parsed object.
      definition.Raw = candidate.Raw;
      // The candidate's Owner is copied, not n, so an entry taken over twice still names the
      // library that read it.
      definition.Owner = candidate.Owner;
      definition.Icons = candidate.Icons;
      return true;
    }
  }
  return false;
}

// Checks, parses and stores entry i; false makes the caller drop the whole table. The parsed
// object serves only for the checks and the raster limits, since what is kept is the raw bytes,
// parsed again on demand by GetFeatureDefinition.
bool tDA5Library::ReadDefinitionEntry(tFileRead& stream, const tDA5TableEntry& entry, int64_t tableEnd,
                                      int32_t i, float& lowerRasterLimit) {
  tDefinitionEntry& definition = Definitions.Elements[i];
  const int32_t hash = FeatureNameHash(entry.Name, true, IsSimpleDevice);
  definition.Hash = hash;
  DA5_ASSERT(hash != 0);
  // No data for the chosen set, or data outside the file: the table is unusable.
  if (SelectedSymbolSet >= entry.Pairs.Count) return false;
  const tUInt32Pair& pair = entry.Pairs.Elements[SelectedSymbolSet];
  DA5_ASSERT(pair.Second < static_cast<uint32_t>(kMaxFeatureDefinitionSize));
  // Offsets count from the end of the table. The 64-bit sum keeps a large offset from wrapping
  // past the file size test.
  const int64_t at = tableEnd + pair.First;
  const int64_t size = std::min<int64_t>(pair.Second, kMaxFeatureDefinitionSize);
  if (at >= stream.FileSize || at + int64_t{pair.Second} > stream.FileSize) return false;

  // A definition taken over is still parsed below, because DefinitionFlag and the raster limits
  // depend on this file's own record.
  const bool takenOver = TakeOverDefinition(definition, hash);
  stream.Seek(static_cast<int32_t>(at));
  tFeatureDefinition parsed;
  if (!ParseFeatureDefinition(stream, parsed) || stream.CheckError()) return false;
  if (parsed.Kind == kLineFeature) {
    const auto* line = static_cast<const tLineAttributes*>(parsed.Attributes.Get());
    if ((line->Flags & tLineAttributes::kShortList) && AtlasPreambleHeader.Version < kShortListVersion)
      return false;
    if (line->Points.Template.Flags & kShapePerPoint) DefinitionFlag = 1;
  }
  if (parsed.Kind == kRasterFeature) {
    WidenRasterUpperLimit(static_cast<float>(RasterScaleOf(parsed)));
    lowerRasterLimit = std::min(lowerRasterLimit, parsed.SecondScale);
  }
  if (takenOver) return true;
  // ReadIcons has to run before this, or the definition would keep a null or outdated icon index.
  definition.Icons = xIconIndex;
  definition.Version = static_cast<int16_t>(AtlasPreambleHeader.Version);
  definition.Owner = LibraryNumber;
  if (size > 0) {
    if (!definition.Raw.Allocate(static_cast<int32_t>(size))) return false;
    // Parsing moved the stream, so it goes back to the start of the record before the raw copy.
    stream.Seek(static_cast<int32_t>(at));
    stream.ReadBytes(definition.Raw.Elements.Get(), static_cast<int32_t>(size));
  }
  return !stream.CheckError();
}

// Resets the definition state first and sets NumFeatureDefinitions last, so a failure on the way
// leaves a library with no definitions instead of part of a table.
void tDA5Library::ReadFeatureDefinitions(tFileRead& stream) {
  NumFeatureDefinitions = 0;
  DefinitionFlag = 0;
  FeatureCachedInfo.Release();
  Definitions.Release();
  if (stream.CheckError() || SelectedSymbolSet < 0) return;
  tDA5Table table;
  ReadDA5Table(stream, table);
  const int64_t tableEnd = stream.GetPosition();
  const int32_t count = table.Entries.Count;
  if (stream.CheckError() || count == 0 || !Definitions.Allocate(count)) return;
  float lowerRasterLimit = GetRasterScaleLimits().Lower;
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadDefinitionEntry(stream, table.Entries.Elements[i], tableEnd, i, lowerRasterLimit)) {
      Definitions.Release();
      return;
    }
  }
  // The cast loses nothing, as ReadDA5Table takes its count as a signed 16-bit number, at most
  // 32767.
  NumFeatureDefinitions = static_cast<int16_t>(count);
  // The lower limit is gathered in a local and applied only once every entry has been accepted.
  LowerRasterLowerLimit(lowerRasterLimit);
}

// Returns the parsed definition from the cache, parsing and caching it on a miss. A bad index
// falls back to definition 0; the result is null when there are no bytes, or when parsing or
// caching fails.
tRef<tFeatureDefinition> tDA5Library::GetFeatureDefinition(int16_t index) {
  if (!DA5_ASSERT(index >= 0 && index < NumFeatureDefinitions)) index = 0;
  if (index >= Definitions.Count) return tRef<tFeatureDefinition>();
  const tDefinitionEntry& entry = Definitions.Elements[index];
  if (entry.Raw.Count <= 0) return tRef<tFeatureDefinition>();
  tRef<tFeatureDefinition> found = LookUpFeatureDefinition(entry.Raw.Elements.Get());
  if (found) return found;
  // Parsed outside the kernel lock, over the definition's own bytes only.
  tReadStream bytes(entry.Raw.Elements.Get(), entry.Raw.Count);
  // The entry's version, not this library's: bytes taken over from a version 5 file lack Byte3
  // even if this file is version 6.
  bytes.Version = entry.Version;
  tRef<tFeatureDefinition> parsed = tRef<tFeatureDefinition>::New();
  if (!parsed || !ParseFeatureDefinition(bytes, *parsed)) return tRef<tFeatureDefinition>();
  found = CacheFeatureDefinition(entry.Raw.Elements, parsed);
  DA5_ASSERT(found != nullptr || IsSimpleDevice);
  return found;
}

// Copies out the summary of a definition, filling its cache entry at the first request. Negative
// and too large codes are answered with definition 0.
bool tDA5Library::GetFeatureCachedInfo(int16_t code, tFeatureCachedInfo& info) {
  if ((code & kCodeNotCached) || code >= NumFeatureDefinitions) code = 0;
  if (NumFeatureDefinitions <= 0) return false;
  {
    // This scope ends before GetFeatureDefinition is called, so the parsing is not done under this
    // lock.
    tKernelLockScope lock;
    if (FeatureCachedInfo.Count < NumFeatureDefinitions) {
      tCountedArray<tFeatureCachedInfo> grown;
      if (!grown.Allocate(NumFeatureDefinitions)) return false;
      for (int32_t i = 0; i < FeatureCachedInfo.Count; ++i) grown.Elements[i] = FeatureCachedInfo.Elements[i];
      FeatureCachedInfo = grown;
    }
    const tFeatureCachedInfo& entry = FeatureCachedInfo.Elements[code];
    if (entry.Filled) {
      info = entry;
      return true;
    }
  }
  const tRef<tFeatureDefinition> definition = GetFeatureDefinition(code);
  if (!definition) return false;
  tFeatureCachedInfo filled;
  filled.FirstScale = definition->FirstScale;
  filled.SecondScale = definition->SecondScale;
  filled.First = definition->First;
  filled.Second = definition->Second;
  // Byte1 is the low half and Byte2 the high half: 0x12 and 0x34 give 0x3412.
  filled.Bytes = static_cast<int16_t>(definition->Byte1 | definition->Byte2 << 8);
  filled.Kind = definition->Kind;
  filled.Filled = 1;
  tKernelLockScope lock;
  // The size is tested again because the lock was released in between and the array may have been
  // emptied since.
  if (code < FeatureCachedInfo.Count) FeatureCachedInfo.Elements[code] = filled;
  info = filled;
  return true;
}

// Gives the number of the library that supplied the definition, which is an earlier one if it was
// taken over; -1 for an index out of range.
int16_t tDA5Library::GetFeatureProperty(int32_t n) const {
  if (!DA5_ASSERT(n >= 0 && n < NumFeatureDefinitions && n < Definitions.Count)) return -1;
  return Definitions.Elements[n].Owner;
}
