// A chart library's search tables and the feature records their entries
// point at, over outside bytes behind a valid container: the first byte
// picks the section that the rest replaces (the tables with their entries,
// or the records after the street index). The library is installed as the
// database's only one, then both searches and the entry readers walk it.

#include <cstddef>
#include <cstdint>

#include "DA5FuzzLibrary.h"
#include "da5/DA5SearchLibrary.h"
#include "database/LibraryReadView.h"
#include "gps/Positions.h"
#include "search/AlphabeticSearchList.h"
#include "search/DataSearchMessages.h"
#include "search/NearestSearch.h"
#include "search/SearchEntries.h"

namespace {

void RunSearches(tMailbox& inbox) {
  for (const char* category : {"Marinas", "Lakes"}) {
    tRef<tMsgDRNearestSearch> nearest = tRef<tMsgDRNearestSearch>::New();
    if (!nearest) return;
    nearest->category = tString(category);
    nearest->maximumCount = 3;
    nearest->replyAddress = inbox.Address();
    NearestSearch(*nearest);
    nearest->name = tString("B*");
    nearest->nameFlag = 1;
    NearestSearch(*nearest);
    tRef<tMsgDRGetAlphabeticSearchListAlpha> alpha = tRef<tMsgDRGetAlphabeticSearchListAlpha>::New();
    if (!alpha) return;
    alpha->category = tString(category);
    alpha->keyText = tString("Birch");
    alpha->length = 4;
    alpha->before = 2;
    alpha->replyAddress = inbox.Address();
    GetAlphabeticSearchListAlpha(*alpha);
    DrainFuzzInbox(inbox);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static tMailboxRef inbox = tMailboxRef::New();
  if (!inbox) return 0;
  tDA5FileSpec spec = MakeSmallSearchLibrary();
  spec.Sections[data[0] % 2 ? kStreetIndex : kSearchTables].Data.assign(data + 1, data + size);
  if (!FuzzLibraryFile().Hold(WriteDA5File(spec))) return 0;
  if (!InstallFuzzLibrary()) {
    RemoveFuzzLibraries();
    return 0;
  }
  if (SearchLibraryAt(tLibraryReadView(), 0)) {
    RunSearches(*inbox);
    const tDA5Library& library = *SearchLibraryAt(tLibraryReadView(), 0);
    for (int32_t t = 0; t < library.SearchTables.Count && t < 4; ++t) {
      const tSearchTableEntry& table = library.SearchTables.Elements[t];
      const int32_t walk = SearchTableWalkOffset(library, table);
      for (int32_t i = -1; i < 6; ++i) {
        const tSearchEntryRef entry{0, table.NameIndex.RecordKind, walk, i};
        tString name;
        ReadFeatureNameFromLibrary(entry, name);
        tMercatorPoint position;
        (void)ReadSearchEntryPosition(entry, true, name, position);
        (void)MakeSearchEntryFeatureID(entry);
      }
    }
  }
  RemoveFuzzLibraries();
  return 0;
}
