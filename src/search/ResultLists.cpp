/*
 * Supplies the ordering for the name lists and builds the attributes of a single feature for a
 * result. The attributes start as a typed copy of the definition's prototype, which the feature
 * record is then read into.
 */
#include "search/ResultLists.h"

#include "database/da5/AreaAttributes.h"
#include "database/da5/DA5Library.h"
#include "database/da5/DA5Tables.h"
#include "database/da5/FeatureAttributes.h"
#include "database/da5/PointAttributes.h"
#include "storage/flash/FileRead.h"

// The negation fits the collation to tGrowableList's Find, which moves right on a positive value,
// when the element sorts before the key.
int32_t CompareNameItem(const tNameListItem& element, const tString& key) {
  return -element.Names.Text1.CompareStrict(key, tString::kMaxLength);
}

namespace {

// A prototype of another class than its definition's kind yields nothing.
template <class tAttributes>
tRef<tFeatureAttributes> CopyPrototype(const tFeatureAttributes& prototype) {
  const auto* typed = dynamic_cast<const tAttributes*>(&prototype);
  if (typed == nullptr) return {};
  return tRef<tFeatureAttributes>(tRef<tAttributes>::New(*typed));
}

tRef<tFeatureAttributes> CopyOfKind(const tFeatureDefinition& definition) {
  if (!definition.Attributes) return {};
  switch (definition.Kind) {
    case kPointFeature: return CopyPrototype<tPointAttributes>(*definition.Attributes);
    case kLineFeature: return CopyPrototype<tLineAttributes>(*definition.Attributes);
    case kAreaFeature: return CopyPrototype<tAreaAttributes>(*definition.Attributes);
    default: return {};
  }
}

}  // namespace

tRef<tFeatureAttributes> ReadResultAttributes(tDA5Library& library, int16_t definition, tFileRead& stream,
                                              int32_t position, tPrepareAttributes prepare, void* context) {
  // Definition numbers run from 0 to NumFeatureDefinitions - 1; others give an empty reference
  // before the stream is moved.
  if (definition < 0 || definition >= library.NumFeatureDefinitions) return {};
  const tRef<tFeatureDefinition> found = library.GetFeatureDefinition(definition);
  if (!found) return {};
  stream.Seek(position);
  tRef<tFeatureAttributes> copy = CopyOfKind(*found);
  if (!copy) return {};
  // The read comes after prepare, so it works on the fields prepare has set.
  if (prepare != nullptr) prepare(*copy, context);
  ReadFeatureAttributes(stream, *copy);
  return copy;
}
