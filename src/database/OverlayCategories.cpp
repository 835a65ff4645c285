// The overlay categories: every category of the loaded libraries (and, with
// a Orvane chart on a card, the Orvane categories) marked available in
// data storage's layer flags, new ones given their default shown flag, and
// the category state table the renderer and the data search read.

#include "database/OverlayCategories.h"

#include <string_view>

#include "database/Database.h"
#include "events/PackageEventGenerator.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "search/FeatureNames.h"
#include "search/PackageDataSearch.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"
#include "windows/PackageWindowFactory.h"

namespace {

// Rebuilds the table of category states, one row per library and one byte per feature definition,
// while bringing the stored layer flags in line with what is loaded. BuildOverlayCategories
// gathers the demo mode, the file list and the interface mode first, then holds the layer flags,
// clears the old marks and asks CategoryStateOf for each byte. That method also registers the
// definition's category and stores defaults for new ones. The name helpers decide which categories
// start hidden. Orvane categories are added last, under the same hold.
constexpr const char* kHiddenCategories[] = {"Aviation", "Hunting", "Topo Boundaries"};
constexpr const char* kHiddenSubcategories[] = {"Chart Borders"};
// Looked for anywhere inside a category name, not compared with the whole of it.
constexpr const char* kPointOfInterestWords[] = {"POI", "Airports", "Public Lands", "Landmarks"};
constexpr const char* kAviation = "Aviation";

// The definition type whose features are always drawn and never stored.
constexpr uint16_t kUncategorisedKind = 4;
// Bits of a definition's second flag byte.
constexpr uint8_t kNeverDrawn = 0x01;
// The two default bits count just when a category or subcategory is new; afterwards the stored
// flag decides.
constexpr uint8_t kHiddenByDefault = 0x02;
constexpr uint8_t kSubcategoryHiddenByDefault = 0x10;

// The category state bytes.
constexpr uint8_t kStateNeverDrawn = 0;
// Combined as bits: 0 is never drawn, 2 is available but hidden, and 2 | 1 = 3 is available and
// shown.
constexpr uint8_t kStateAvailable = 2;
constexpr uint8_t kStateShown = 1;

// Whether name matches entry: exactly, or when entry ends in '*' by the
// part before it as a prefix.
bool MatchesEntry(std::u16string_view name, std::u16string_view entry) {
  // An entry "Topo*" matches "Topography" but not "Top", which is shorter than the prefix.
  if (!entry.empty() && entry.back() == u'*')
    return name.substr(0, entry.size() - 1) == entry.substr(0, entry.size() - 1);
  return name == entry;
}

std::u16string Units(const tString& text) {
  std::u16string units;
  for (int32_t i = 0; i < text.Length(); ++i) units.push_back(char16_t(text.CodeAt(i)));
  return units;
}
std::u16string Units(const char* text) { return Units(tString(text)); }

tString PhraseText(int32_t id) { return tString(GetPhrase(id, CurrentLanguageIndex())); }

// A chart file that is still busy does not count, so the categories wait for a rebuild after it is
// ready.
bool HasOrvaneChartFile() {
  tInterfaceFlash flash;
  int16_t count = 0;
  flash.GetFileCount(&count);
  for (int32_t position = 0; position < count; ++position) {
    tFlashFileInfo info;
    if (flash.GetFileInfo(position, info) == 0 && !info.Busy && info.FileKind == kFileKindOrvaneChart)
      return true;
  }
  return false;
}

// The Orvane categories, available; three sublayers start hidden the first
// time they are registered.
void RegisterOrvaneCategories(tInterfaceDataStorage& storage) {
  const tString layer = PhraseText(kOrvaneCategoryPhrase);
  auto isNew = [&](int32_t phrase) {
    uint8_t f1 = 0, f2 = 0, f3 = 0;
    bool notFound = false;
    storage.GetSublayerFlags(layer, PhraseText(phrase), f1, f2, f3, notFound);
    return notFound;
  };
  // Asked before any marks are set, so the registration below cannot influence the answers. Phrase
  // 1509 has no question of its own and follows 377.
  const bool first377 = isNew(377);
  const bool first1504 = isNew(1504);
  storage.SetLayerMarks(layer, true, false);
  for (int32_t phrase : kOrvaneSubcategoryPhrases) {
    const tString sublayer = PhraseText(phrase);
    storage.SetSublayerMarks(layer, sublayer, true, false);
    // Flag 1 is cleared on first registration alone; on later builds the stored choice is left as
    // it is.
    if (((phrase == 1509 || phrase == 377) && first377) || (phrase == 1504 && first1504))
      storage.SetSublayerFlag1(layer, sublayer, 0);
  }
}

}  // namespace

bool IsDefaultHiddenCategory(const tString& category) {
  const std::u16string name = Units(category);
  for (const char* entry : kHiddenCategories)
    if (MatchesEntry(name, Units(entry))) return true;
  return false;
}

// An entry without a comma names a subcategory in whatever category it appears. With a comma the
// part before it limits the category: "Topo*,Contours" would match "Contours" under "Topography",
// as the comparison stops at the star.
bool IsDefaultHiddenSubcategory(const tString& category, const tString& subcategory) {
  const std::u16string layer = Units(category), sublayer = Units(subcategory);
  for (const char* text : kHiddenSubcategories) {
    const std::u16string entry = Units(text);
    const size_t comma = entry.find(u',');
    if (comma == std::u16string::npos) {
      if (entry == sublayer) return true;
      continue;
    }
    size_t prefixEnd = entry.find(u'*');
    if (prefixEnd == std::u16string::npos || prefixEnd > comma) prefixEnd = comma;
    if (layer.compare(0, prefixEnd, entry, 0, prefixEnd) == 0 && layer.size() >= prefixEnd &&
        entry.substr(comma + 1) == sublayer)
      return true;
  }
  return false;
}

bool IsPointOfInterestCategory(const tString& category) {
  for (const char* word : kPointOfInterestWords)
    if (category.FindString(tString(word), 0) >= 0) return true;
  return false;
}

void tDatabase::BuildOverlayCategories() {
  bool demo = false;
  tPackageEventGenerator().LoadDemoMode(demo);
  // Set before the table is built, because CategoryStateOf reads it to decide on points of
  // interest.
  DemoMode = demo ? 1 : 0;
  ResetFeatureNameCache();
  CancelAllSearches();
  // The file list and the window factory's settings are read before the
  // flags are held: no other package's lock is taken inside data storage's.
  const bool orvaneChart = HasOrvaneChartFile();

  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  const int32_t interfaceMode = settings.Value;

  tInterfaceDataStorage storage;
  storage.LockLayerFlags();
  // Marks are wiped and then set again for what is found, so a category whose library is gone does
  // not stay marked available.
  storage.ClearLayerMarks();

  if (!CategoryStates.Allocate(Libraries.Count)) CategoryStates.Release();
  for (int32_t l = 0; l < CategoryStates.Count; ++l) {
    const txDA5Library library = Libraries.At(l);
    if (!library || library->NumFeatureDefinitions <= 0) continue;
    tCountedArray<uint8_t>& row = CategoryStates.Elements[l];
    // A row that cannot be allocated is passed over, and its definitions are not registered in
    // this build; the other libraries carry on.
    if (!row.Allocate(library->NumFeatureDefinitions)) continue;
    for (int16_t d = 0; d < library->NumFeatureDefinitions; ++d)
      row.Elements[d] = CategoryStateOf(*library, d, storage, interfaceMode);
  }
  if (orvaneChart) RegisterOrvaneCategories(storage);
  storage.UnlockLayerFlags();
}

uint8_t tDatabase::CategoryStateOf(tDA5Library& library, int16_t d, tInterfaceDataStorage& storage,
                                   int32_t interfaceMode) {
  const tRef<tFeatureDefinition> definition = library.GetFeatureDefinition(d);
  if (!definition) return kStateNeverDrawn;
  const tFeatureDefinition& def = *definition;
  for (int32_t t = 0; t < library.SearchTables.Count; ++t) {
    tSearchTableEntry& entry = library.SearchTables.Elements[t];
    // Links search table entries to definitions by both names. An entry already linked is left
    // alone, so among duplicates the first definition wins.
    if (entry.DefinitionIndex == -1 && entry.CategoryName.Equals(def.Name) &&
        entry.SecondText.Equals(def.SecondName))
      entry.DefinitionIndex = d;
  }

  bool layerShown = true, sublayerShown = true;
  if (def.Kind == kUncategorisedKind || def.Name.IsEmpty()) {
    // Always drawn, never stored.
  } else if (!DemoMode && library.IsSimpleDevice && IsPointOfInterestCategory(def.Name)) {
    // Hidden for this build alone: the stored flags are neither read nor written, and the state
    // comes out as 2 unless the definition is never drawn.
    layerShown = sublayerShown = false;
  } else {
    uint8_t f1 = 0, f2 = 0, f3 = 0;
    bool layerNew = false;
    storage.GetLayerFlags(def.Name, f1, f2, f3, layerNew);
    // Saved now, because the sublayer query below reuses f1 and would overwrite it.
    const bool layerFlag1 = f1 != 0;
    // Outside the aviation interface mode this category is handled as new on every build, so its
    // stored flag is replaced by the default, which is hidden by the list above.
    if (def.Name.Equals(tString(kAviation)) && interfaceMode != kAviationInterfaceMode) layerNew = true;
    const bool named = !def.SecondName.IsEmpty();
    bool sublayerNew = false;
    if (named) {
      storage.GetSublayerFlags(def.Name, def.SecondName, f1, f2, f3, sublayerNew);
      sublayerShown = f1 != 0;
    }
    const bool third = (def.Byte1 & 1) != 0;
    storage.SetLayerMarks(def.Name, true, third);
    if (named) storage.SetSublayerMarks(def.Name, def.SecondName, true, third);
    if (layerNew) {
      layerShown = !(def.Byte2 & kHiddenByDefault) && !IsDefaultHiddenCategory(def.Name);
      storage.SetLayerFlag1(def.Name, layerShown ? 1 : 0);
    } else {
      layerShown = layerFlag1;
    }
    // A known subcategory keeps the flag read above. Layer and subcategory are judged apart, so a
    // new subcategory in a known layer gets its default without disturbing the layer's own flag.
    if (named && sublayerNew) {
      sublayerShown =
          !(def.Byte2 & kSubcategoryHiddenByDefault) && !IsDefaultHiddenSubcategory(def.Name, def.SecondName);
      storage.SetSublayerFlag1(def.Name, def.SecondName, sublayerShown ? 1 : 0);
    }
  }
  // Tested after the registration, so a never drawn definition still has its category marked and
  // its defaults stored.
  if (def.Byte2 & kNeverDrawn) return kStateNeverDrawn;
  // Both levels have to be shown: a shown layer with a hidden subcategory gives 2, not 3.
  return kStateAvailable | (layerShown && sublayerShown ? kStateShown : 0);
}
