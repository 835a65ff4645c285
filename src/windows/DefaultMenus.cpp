// StoreDefaultMenus: the default menus and pages written into the mode tree
// at start-up, on a language change, when a page has no windows and on a
// factory reset.

#include "windows/DefaultMenus.h"

#include "device/ModelTable.h"
#include "diagnostics/PackageTests.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/Phrase.h"
#include "kernel/Rect.h"
#include "kernel/String.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/values/DataIdent.h"
#include "windows/WindowFactory.h"

namespace {

// The start pages by what the unit has.
constexpr int32_t kChartMode = 2;
constexpr int32_t kSonarMode = 3;
constexpr int32_t kNoPageMode = 0;
// The sonar test feature whose entry a monochrome unit hides.
constexpr int32_t kSecondSonarFeature = 2;
// The colour class from which a unit shows the colour-only sonar entry.
constexpr int32_t kColourClass = 2;

tDeviceDataIdent DataSourceOf(int16_t dataType) { return tDeviceDataIdent(dataType, 0, true); }

tString PhraseText(int32_t phrase, int32_t language) { return tString(GetPhrase(phrase, language)); }

bool Available(ePageAvailability availability, bool burnIn, const tUnitTraits& unit) {
  switch (availability) {
    case kWithChart: return unit.Chart;
    case kWithSonar: return unit.Sonar;
    default: return burnIn;
  }
}

}  // namespace

tUnitTraits tUnitTraits::OfProduct() {
  tUnitTraits unit;
  unit.Brand = GetProductBrand();  // first: it selects the row's flags
  unit.Sonar = ProductHasSonar() != 0;
  unit.Chart = ProductHasChart() != 0;
  unit.ColourClass = GetProductSonarChannels();
  unit.SecondSonarFeature = HasProductFeature(kSecondSonarFeature);
  return unit;
}

bool DefaultEntryHidden(int32_t mode, int32_t entry, bool burnIn, const tUnitTraits& unit) {
  const bool sonarModes = mode == 3 || mode == 4;
  if (sonarModes && entry == 2 && unit.ColourClass < kColourClass && unit.SecondSonarFeature) return true;
  if (sonarModes && (entry == 5 || entry == 6) && unit.Brand != 0) return true;
  if (mode == 1 && !burnIn) return true;
  if (!unit.Sonar && ((mode == 13 && entry == 1) || (mode >= 5 && mode <= 10))) return true;
  return false;
}

int32_t DefaultCurrentMode(const tUnitTraits& unit, bool sonarFirst) {
  if (unit.Sonar && unit.Chart) return sonarFirst ? kSonarMode : kChartMode;
  if (unit.Sonar) return kSonarMode;
  if (unit.Chart) return kChartMode;
  return kNoPageMode;
}

void tWindowFactory::StoreDefaultMenus(bool reset) {
  tInterfaceDataStorage storage;
  int32_t language = 0;
  tInterfaceGroupManager().GetLanguage(language);
  if (language == kLanguageNotChosen) language = 0;
  uint8_t burnInMode = 0;
  tPackageTests::ReadBurnInMode(burnInMode);
  const bool burnIn = burnInMode != 0;
  const tUnitTraits unit = tUnitTraits::OfProduct();
  // Some eighty records: one sync for them all, not one each (a page opened
  // on an empty entry rewrites the tree while the user waits).
  tDataStorageSaveBatch batch;
  if (reset) storage.ClearModeTree();

  int32_t mode = kMenuMode;
  int16_t menus = 0;
  storage.GetModeEntryCount(mode, menus);
  if (menus < kDefaultMenuCount)
    for (const tDefaultMenu& menu : kDefaultMenus) {
      int32_t entry = menu.Menu;
      mode = kMenuMode;
      storage.DeleteModeEntry(mode, entry);
      for (int32_t i = 0; i < menu.ItemCount; ++i) {
        int16_t index = 0;
        storage.AddModeEntryWindow(mode, entry, tInt32Pair{kMenuLineGroup, menu.Items[i]}, tShortPair{0, 0},
                                   tShortPair{0, 0}, DataSourceOf(int16_t(kNoDataType)), index);
      }
      storage.SaveModeEntry(mode, entry);
    }

  for (const tDefaultPage& page : kDefaultPages) {
    mode = page.Mode;
    const tString name = PhraseText(page.NamePhrase, language);
    uint8_t flag = 0;
    const bool available = Available(page.Availability, burnIn, unit);
    if (page.Availability == kInBurnInMode) {
      tString storedName;
      int16_t storedValue = 0;
      uint8_t storedFlagB = 0;
      storage.GetMode(mode, storedName, storedValue, flag, storedFlagB);
      int16_t entries = 0;
      storage.GetModeEntryCount(mode, entries);
      if (entries != 0 && storedName == name) continue;
    }
    storage.SetMode(mode, name, page.Value, flag, 0);
    if (!available) continue;
    for (int32_t e = 0; e < page.EntryCount; ++e) {
      const tDefaultEntry& row = page.Entries[e];
      int32_t entry = row.Entry;
      storage.DeleteModeEntry(mode, entry);
      for (int32_t w = 0; w < row.WindowCount; ++w) {
        const tDefaultWindow& window = row.Windows[w];
        int16_t index = 0;
        storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, window.Id}, tShortPair{window.X, window.Y},
                                   tShortPair{window.Width, window.Height}, DataSourceOf(window.DataType),
                                   index);
      }
      if (DefaultEntryHidden(mode, entry, burnIn, unit)) continue;
      storage.SetModeEntry(mode, entry, PhraseText(row.NamePhrase, language), row.Type, flag, 0, 0);
      storage.SaveModeEntry(mode, entry);
    }
  }

  // The factory-test page: the test card over the whole screen.
  mode = kFactoryTestMode;
  storage.DeleteMode(mode);
  int32_t entry = 0;
  int16_t index = 0;
  storage.AddModeEntryWindow(mode, entry, tInt32Pair{0, 1}, tShortPair{0, 0}, tShortPair{800, 480},
                             DataSourceOf(int16_t(kNoDataType)), index);
  storage.SaveModeEntry(mode, entry);

  int32_t current = 0;
  if (storage.GetCurrentMode(current) != 0) {
    current = DefaultCurrentMode(unit, Settings.SonarFirst != 0);
    storage.SetCurrentMode(current);
  }
}
