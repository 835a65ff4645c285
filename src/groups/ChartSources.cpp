/*
 * Builds the chart source list from the file names on the card and turns a picked caption back
 * into the source it stands for. ListChartSources puts the built-in entry first, scans the card's
 * chart files, then hands over to the mixed-card or the normal-card helper, which appends entries
 * and sets Source and Selected together. ChartSourceOfCaption goes the other way through the
 * phrase table, so a phrase offered in the list needs a row there.
 */
#include "groups/ChartSources.h"

#include <algorithm>
#include <string>

#include "database/OrvaneCardKind.h"
#include "device/ModelTable.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/PackageFlash.h"

namespace {

enum : int32_t {
  kPhraseBuiltIn = 1211,
  kPhraseBuiltInSiblingBrands = 1436,
  kPhraseNv2 = 1212,
  kPhraseMixedFirst = 1213,  // 1213, 1214 and 1215: sources 5, 6 and 7
  kPhraseNv3 = 1216,
};

struct tSourcePhrase {
  int32_t Phrase;
  int16_t Source;
};
// Both built-in captions map to source 0, so the reverse lookup need not know the brand.
constexpr tSourcePhrase kSourcePhrases[] = {
    {kPhraseBuiltIn, kBuiltInCharts},
    {kPhraseBuiltInSiblingBrands, kBuiltInCharts},
    {kPhraseNv2, kOrvaneNv2Charts},
    {kPhraseMixedFirst, kMixedCardFirst},
    {kPhraseMixedFirst + 1, kMixedCardFirst + 1},
    {kPhraseMixedFirst + 2, kMixedCardLast},
    {kPhraseNv3, kOrvaneNv3Charts},
};

void Add(tChartSourceChoices& choices, int32_t phrase) {
  // The built-in entry plus the three mixed choices fill the four places exactly; a further entry
  // would be dropped silently.
  if (choices.Count < kMaxChartSourceEntries) choices.Phrases[choices.Count++] = phrase;
}

void OfferMixedCard(tChartSourceChoices& choices) {
  for (int32_t i = 0; i < 3; ++i) Add(choices, kPhraseMixedFirst + i);
  if (choices.Source == kOrvaneNv2Charts || choices.Source == kOrvaneNv3Charts)
    choices.Source = kMixedCardLast;
  // Entry 0 is the built-in one, so sources 5, 6 and 7 select entries 1, 2 and 3; source 0 keeps
  // entry 0.
  if (choices.Source >= kOrvaneNv2Charts && choices.Source <= kOrvaneNv3Charts)
    choices.Selected = choices.Source - kOrvaneNv2Charts;
}

// The sets seen on a normal card, and the stored source repaired to one of
// them.
void OfferNormalCard(tChartSourceChoices& choices, bool nv2, bool nv3) {
  if (nv2) {
    // Count is read before Add, while it is still the index the new entry will get.
    if (choices.Source == kOrvaneNv2Charts) choices.Selected = choices.Count;
    Add(choices, kPhraseNv2);
  }
  if (nv3) {
    if (choices.Source == kOrvaneNv3Charts) choices.Selected = choices.Count;
    Add(choices, kPhraseNv3);
  }
  // A source the card cannot give falls back to what it can; the list
  // shows what is stored.
  if (choices.Source != kBuiltInCharts && !nv2) {
    if (!nv3) {
      choices.Source = kBuiltInCharts;
      choices.Selected = 0;
    } else if (choices.Source == kOrvaneNv2Charts) {
      choices.Source = kOrvaneNv3Charts;
      choices.Selected = choices.Count - 1;
    }
  }
  // The only set entry follows the built-in one, hence index 1.
  if (nv2 && !nv3 && choices.Source == kOrvaneNv3Charts) {
    choices.Source = kOrvaneNv2Charts;
    choices.Selected = 1;
  }
}

}  // namespace

// The list names a file by its path on the device: only the name decides.
tChartSetName ChartSetOfPath(const tString& path) {
  std::string name(path.ToUtf8().Get());
  const size_t separator = name.find_last_of("\\/:");
  if (separator != std::string::npos) name.erase(0, separator + 1);
  // Only ASCII letters are lowered; the other bytes of a UTF-8 name stay as they are.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
  return {name.find(".nv2", 1) != std::string::npos, name.find(".nv3", 1) != std::string::npos};
}

tChartSourceChoices ListChartSources(int16_t storedSource) {
  tChartSourceChoices choices;
  choices.Source = storedSource;
  const int32_t brand = GetProductBrand();
  Add(choices, brand == 5 || brand == 6 ? kPhraseBuiltInSiblingBrands : kPhraseBuiltIn);

  tInterfaceFlash flash;
  int16_t count = 0;
  // A failed count is treated as an empty card, which leaves only the built-in charts.
  if (flash.GetFileCount(&count) != 0) count = 0;
  bool nv2 = false, nv3 = false;
  for (int32_t position = 0; position < count && !(nv2 && nv3); ++position) {
    tFlashFileInfo info;
    if (flash.GetFileInfo(position, info) != 0) continue;
    if (info.FileKind != kFileKindOrvaneChart) continue;
    const tChartSetName name = ChartSetOfPath(info.Name);
    if (!name.Nv2 && !name.Nv3) continue;
    // The card's kind does not depend on the file: asked at the first set.
    if (!nv2 && !nv3 && ReportOrvaneCardKind(flash, count)) {
      OfferMixedCard(choices);
      return choices;
    }
    // A mixed choice means nothing on a normal card, so it becomes 4 first and OfferNormalCard
    // finishes the repair: a stored 6 with only ".nv3" files goes to 4, then 8, with entry 1
    // selected.
    if (choices.Source >= kMixedCardFirst && choices.Source <= kMixedCardLast)
      choices.Source = kOrvaneNv2Charts;
    nv2 = nv2 || name.Nv2;
    nv3 = nv3 || name.Nv3;
  }
  OfferNormalCard(choices, nv2, nv3);
  return choices;
}

int16_t ChartSourceOfCaption(const tString& caption, int32_t language) {
  for (const tSourcePhrase& entry : kSourcePhrases)
    if (caption == tString(GetPhrase(entry.Phrase, language))) return entry.Source;
  return -1;
}
