// The final pass: the symbols the line drawer left for the top of the
// layer, drawn in the order they came, each run of one feature code with
// one definition and style lookup.

#include "database/Database.h"
#include "database/da5/DA5Library.h"
#include "database/da5/PointAttributes.h"
#include "plotter/da5/MapDrawJob.h"

// A symbol past the limit, or one for which the list cannot grow, is dropped without notice. A
// full list asks for half as much again plus 2, so growth also works from empty: 0 asks for 2, 10
// asks for 17.
void tMapDrawJob::AddDeferredSymbol(const tString& name, int32_t library, int32_t iconIndex, int16_t code,
                                    tScreenPoint point, uint16_t angle) {
  if (Deferred.Count >= kDeferredSymbolLimit) return;
  if (Deferred.Count == Deferred.Capacity && !Deferred.Reserve(Deferred.Count + Deferred.Count / 2 + 2))
    return;
  tDeferredSymbol entry;
  entry.Name = name;
  entry.IconIndex = iconIndex;
  entry.Library = library;
  entry.X = point.x;
  entry.Y = point.y;
  entry.FeatureCode = code;
  entry.Angle = angle;
  Deferred.Add(entry);
}

void tMapDrawJob::DrawDeferredSymbols() {
  tDatabase& database = GetDatabase();
  int32_t i = 0;
  while (i < Deferred.Count) {
    const tDeferredSymbol& first = Deferred.Elements[i];
    int32_t runEnd = i + 1;
    // Only neighbours are grouped, which keeps the drawing order: codes 7, 7, 9, 7 of one library
    // make three runs, not two.
    while (runEnd < Deferred.Count && Deferred.Elements[runEnd].FeatureCode == first.FeatureCode &&
           Deferred.Elements[runEnd].Library == first.Library)
      ++runEnd;
    const int32_t runStart = i;
    // Moved on before the checks below, so that each continue skips the whole run and the loop
    // still advances.
    i = runEnd;
    if (first.Library < 0 || first.Library >= database.Libraries.Count) continue;
    const txDA5Library library = database.Libraries.Libraries[first.Library];
    if (!library) continue;
    const tFeatureDefinition* definition = DefinitionOf(*library, first.FeatureCode);
    if (!definition || definition->Kind != kPointFeature) continue;
    const auto* attributes = dynamic_cast<const tPointAttributes*>(definition->Attributes.Get());
    if (!attributes) continue;
    const tPointStyleHeader* style =
        SelectStyleForScale(attributes->Styles.Elements.Get(), attributes->Styles.Count);
    if (!style) continue;
    const tPointText text = SetupPointText(library.Get(), first.FeatureCode, *style);
    for (int32_t k = runStart; k < runEnd; ++k) {
      const tDeferredSymbol& entry = Deferred.Elements[k];
      // An icon index of -1 takes the symbol of the style; another index is looked up in the
      // library.
      const int32_t symbol =
          entry.IconIndex == -1
              ? text.Symbol
              : library->GetIconIndex(static_cast<int16_t>(entry.IconIndex), entry.FeatureCode);
      // Where the style carries text, an entry without a name draws nothing, not even its symbol.
      if (text.HasText && entry.Name.IsEmpty()) continue;
      const bool drawn = symbol != kNoSymbol;
      if (drawn) PlaceSymbol({entry.X, entry.Y}, symbol, kLibraryIconImageSet);
      // The stored angle turns the label only when it stands alone; beside a drawn symbol it gets
      // angle 0.
      if (text.HasText)
        DrawPointLabel(entry.Name, *style, {entry.X, entry.Y}, text.Flags, false, drawn ? 0 : entry.Angle);
      SymbolInProgress = 0;
    }
  }
}
