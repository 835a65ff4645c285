#include "search/SearchEntries.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "database/da5/AreaAttributes.h"
#include "database/da5/DA5Library.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RecordReaders.h"
#include "plotter/da5/MapDrawJob.h"
#include "search/FeatureNames.h"
#include "search/ResultLists.h"
#include "search/SearchRecords.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr uint16_t kPointKind = 1, kAreaKind = 3;
// The kind code of a feature built from a chart library record.
constexpr int32_t kLibraryFeatureCode = 7;
constexpr int32_t kLongestOwnName = 31;
// Point flags: a listed position, a single shape point; the texts the
// feature carries as its phone, address line and extra name.
constexpr int32_t kListedPoints = tPointAttributes::kPoints, kShapePoint = tPointAttributes::kShapePoint;

int32_t EntrySize(const tDA5Library& library, int32_t format) {
  return IsReadableEntryFormat(format) ? library.NamedIndexEntrySize : 0;
}

// Reads entry index of a list at offset; false when it lies outside the file.
bool ReadEntryAt(tFileRead& stream, const tDA5Library& library, int32_t format, int32_t offset, int32_t index,
                 tNamedIndexEntry& entry) {
  const int64_t at = int64_t{offset} + int64_t{index} * EntrySize(library, format);
  if (at < 0 || at >= stream.FileSize) return false;
  stream.Seek(int32_t(at));
  ReadNamedIndexEntry(stream, entry);
  return !stream.CheckError();
}

// The entry's attribute record read through its definition's prototype.
tRef<tFeatureAttributes> ReadEntryAttributes(tDA5Library& library, tFileRead& stream,
                                             const tNamedIndexEntry& entry, uint16_t& kind) {
  if (entry.FeatureDefinition >= uint16_t(std::max<int16_t>(library.NumFeatureDefinitions, 0))) return {};
  const int16_t code = int16_t(entry.FeatureDefinition);
  const tRef<tFeatureDefinition> definition = library.GetFeatureDefinition(code);
  if (!definition) return {};
  kind = definition->Kind;
  const int64_t at = int64_t{library.DataBase} + entry.Offset;
  if (at >= stream.FileSize) return {};
  return ReadResultAttributes(library, code, stream, int32_t(at), nullptr, nullptr);
}

// The centre of the extent of an area's rings; false without points.
bool AreaCentre(const tAreaAttributes& area, tMercatorPoint& centre) {
  int64_t west = INT64_MAX, east = INT64_MIN, south = INT64_MAX, north = INT64_MIN;
  for (int32_t r = 0; r < area.Rings.Count; ++r) {
    const tShapePointList& ring = area.Rings.Elements[r];
    if (ring.Count <= 0 || !ring.Positions) continue;
    std::vector<tMercatorPoint> points(size_t(ring.Count));
    ring.MapPositions(points.data());
    for (const tMercatorPoint& p : points) {
      west = std::min<int64_t>(west, p.x), east = std::max<int64_t>(east, p.x);
      south = std::min<int64_t>(south, p.y), north = std::max<int64_t>(north, p.y);
    }
  }
  if (west > east) return false;
  centre = {int32_t((south + north) / 2), int32_t((west + east) / 2)};
  return true;
}

bool FirstPoint(const tPointAttributes& point, tMercatorPoint& position) {
  if (point.Points.Count <= 0 || !point.Points.Positions) return false;
  std::vector<tMercatorPoint> points(size_t(point.Points.Count));
  point.Points.MapPositions(points.data());
  position = points[0];
  return true;
}

// Among the point's styles, the one shown first (smallest threshold).
const tPointStyleHeader* ChosenStyle(const tPointAttributes& point) {
  const tPointStyleHeader* chosen = nullptr;
  float best = float(INT_MAX);
  for (int32_t i = 0; i < point.Styles.Count; ++i)
    if (point.Styles.Elements[i].FirstScale < best) {
      best = point.Styles.Elements[i].FirstScale;
      chosen = &point.Styles.Elements[i];
    }
  return chosen;
}

}  // namespace

tSearchEntryRef tSearchEntryRef::From(const tSearchEntryReference& values) {
  return {int16_t(values.Values[0]), values.Values[1], values.Values[2], values.Values[3]};
}

void tSearchEntryRef::To(tSearchEntryReference& values) const {
  values.Values[0] = Library;
  values.Values[1] = Format;
  values.Values[2] = Offset;
  values.Values[3] = Index;
}

tDA5Library* SearchLibraryAt(const tLibraryReadView& libraries, int32_t index) {
  tDA5Library* library = libraries.At(index).Get();
  return library && library->IsUsable() ? library : nullptr;
}

bool OpenSearchLibrary(const tDA5Library& library, tFileRead& stream) {
  return OpenLibraryStream(library, stream);
}

int32_t SearchTableWalkOffset(const tDA5Library& library, const tSearchTableEntry& table) {
  if (table.NameIndexCount < 1 || table.NameIndex.BaseOffset <= 0) return 0;
  return table.NameIndex.BaseOffset + table.FirstRecord * EntrySize(library, table.NameIndex.RecordKind);
}

void BlankLineBreaks(tString& name) {
  name.ReplaceUnit(MakeUnit('\r'), MakeUnit(' '));
  name.ReplaceUnit(MakeUnit('\n'), MakeUnit(' '));
}

void ReadFeatureNameText(int32_t index, tFileRead& stream, int32_t format, int32_t walkOffset,
                         int16_t library, tString& name) {
  const tLibraryReadView libraries;
  tDA5Library* owner = SearchLibraryAt(libraries, library);
  if (owner && IsReadableEntryFormat(format)) {
    tNamedIndexEntry entry;
    if (!ReadEntryAt(stream, *owner, format, walkOffset, index, entry)) return;
    if (entry.Name.Length() >= 1 && entry.Name.Length() <= kLongestOwnName) {
      name = entry.Name;
    } else {
      uint16_t kind = 0;
      const tRef<tFeatureAttributes> attributes = ReadEntryAttributes(*owner, stream, entry, kind);
      if (!attributes) return;
      if (auto* point = dynamic_cast<tPointAttributes*>(attributes.Get()); point && kind == kPointKind)
        name = point->GetLabelText(0);
      else if (auto* area = dynamic_cast<tAreaAttributes*>(attributes.Get()); area && kind == kAreaKind)
        name = area->Name;
    }
  } else if (!owner) {
    return;
  }
  BlankLineBreaks(name);
}

void ReadFeatureNameFromLibrary(const tSearchEntryRef& entry, tString& name) {
  const tLibraryReadView libraries;
  tDA5Library* library = SearchLibraryAt(libraries, entry.Library);
  tFileRead stream;
  if (!library || !OpenSearchLibrary(*library, stream)) return;
  ReadFeatureNameText(entry.Index, stream, entry.Format, entry.Offset, entry.Library, name);
}

void ReadFeatureNameCallback(void* context, int32_t index, tString& name) {
  const auto& fetch = *static_cast<const tEntryNameFetch*>(context);
  name.Clear();
  if (fetch.Stream)
    ReadFeatureNameText(index, *fetch.Stream, fetch.Format, fetch.Offset, fetch.Library, name);
}

bool ReadSearchEntryPosition(const tSearchEntryRef& reference, bool nameCheck, const tString& name,
                             tMercatorPoint& position, bool* hasPosition) {
  if (hasPosition) *hasPosition = false;
  const tLibraryReadView libraries;
  tDA5Library* library = SearchLibraryAt(libraries, reference.Library);
  if (!library || !IsReadableEntryFormat(reference.Format)) return false;
  tFileRead stream;
  if (!OpenSearchLibrary(*library, stream)) return false;
  return ReadSearchEntryPositionOn(stream, reference, nameCheck, name, position, hasPosition);
}

bool ReadSearchEntryPositionOn(tFileRead& stream, const tSearchEntryRef& reference, bool nameCheck,
                               const tString& name, tMercatorPoint& position, bool* hasPosition) {
  if (hasPosition) *hasPosition = false;
  const tLibraryReadView libraries;
  tDA5Library* library = SearchLibraryAt(libraries, reference.Library);
  if (!library || !IsReadableEntryFormat(reference.Format)) return false;
  tNamedIndexEntry entry;
  if (!ReadEntryAt(stream, *library, reference.Format, reference.Offset, reference.Index, entry))
    return false;
  uint16_t kind = 0;
  const tRef<tFeatureAttributes> attributes = ReadEntryAttributes(*library, stream, entry, kind);
  if (!attributes) return false;
  if (auto* point = dynamic_cast<tPointAttributes*>(attributes.Get()); point && kind == kPointKind) {
    const bool accents = DA5Version10Loaded.load() != 0;
    if (nameCheck) {
      const tString label = point->GetLabelText(0);
      if (label.Compare(name, std::max(label.Length(), name.Length()), accents) != 0) return false;
    }
    const int32_t flags = point->Flags;
    if ((flags & kListedPoints) && point->Points.Count <= 0) return false;
    if ((flags & (kListedPoints | kShapePoint)) && FirstPoint(*point, position) && hasPosition)
      *hasPosition = true;
    return true;
  }
  if (auto* area = dynamic_cast<tAreaAttributes*>(attributes.Get()); area && kind == kAreaKind) {
    if (AreaCentre(*area, position) && hasPosition) *hasPosition = true;
    return true;
  }
  return false;
}

tRef<tDBMapFeature> BuildSearchEntryFeature(const tSearchEntryRef& reference) {
  if (!IsReadableEntryFormat(reference.Format)) return {};
  const tLibraryReadView libraries;
  tDA5Library* library = SearchLibraryAt(libraries, reference.Library);
  tFileRead stream;
  if (!library || !OpenSearchLibrary(*library, stream)) return {};
  tRef<tDBPointFeature> feature = tRef<tDBPointFeature>::New();
  if (!feature) return {};
  tNamedIndexEntry entry;
  if (!ReadEntryAt(stream, *library, reference.Format, reference.Offset, reference.Index, entry)) return {};
  const int16_t code = int16_t(entry.FeatureDefinition);
  if (entry.FeatureDefinition >= uint16_t(std::max<int16_t>(library->NumFeatureDefinitions, 0)))
    return feature;
  const tRef<tFeatureDefinition> definition = library->GetFeatureDefinition(code);
  if (!definition) return feature;
  uint16_t kind = 0;
  const tRef<tFeatureAttributes> attributes = ReadEntryAttributes(*library, stream, entry, kind);
  feature->SourceText1 = definition->Name;
  feature->SourceText2 = definition->SecondName;
  feature->Category = kLibraryFeatureCode;
  feature->RecordValue = reference.Format & 0x3F;
  if (auto* point = dynamic_cast<tPointAttributes*>(attributes.Get()); point && kind == kPointKind) {
    const tPointStyleHeader* style = ChosenStyle(*point);
    const bool ownIcon = (point->Flags & tPointAttributes::kSymbolIcon) && point->SymbolIcon != -1;
    const int32_t icon = ownIcon ? point->SymbolIcon : (style ? style->Style.SymbolIcon : -1);
    feature->Name = point->GetLabelText(0);
    feature->Symbol = library->GetIconIndex(int16_t(icon), code);
    if (style) feature->Style = style->Style;
    FirstPoint(*point, feature->Position);
    feature->Value = float(point->GetOptionalDouble(0));
    AddPointPlaceCard(*library, stream, int16_t(reference.Library), *point, *feature);
  } else if (auto* area = dynamic_cast<tAreaAttributes*>(attributes.Get()); area && kind == kAreaKind) {
    feature->Name = area->Name;
    const int32_t icon = area->Styles.Count > 0 ? area->Styles.Elements[0].Style.FillPattern : -1;
    feature->Symbol = library->GetIconIndex(int16_t(icon), code);
    AreaCentre(*area, feature->Position);
  } else {
    return {};
  }
  BlankLineBreaks(feature->Name);
  return feature;
}

tResourceID MakeSearchEntryFeatureID(const tSearchEntryRef& entry) {
  tResourceID id;
  const tRef<tDBMapFeature> feature = BuildSearchEntryFeature(entry);
  if (feature) AttachMapFeature(id, feature);
  return id;
}
