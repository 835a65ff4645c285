/*
 * Finds a menu definition by item id. Each table covers consecutive ids, so the offset from its
 * first id is the index; other ids give null.
 */
#include "groups/MenuTables.h"

const tMenuDefinition* FindMenuDefinition(int32_t itemId) {
  if (itemId >= kFirstTableFirstId && itemId < kFirstTableFirstId + kFirstTableCount)
    return &kFirstMenuTable[itemId - kFirstTableFirstId];
  if (itemId >= kSecondTableFirstId && itemId < kSecondTableFirstId + kSecondTableCount)
    return &kSecondMenuTable[itemId - kSecondTableFirstId];
  if (itemId >= kThirdTableFirstId && itemId < kThirdTableFirstId + kThirdTableCount)
    return &kThirdMenuTable[itemId - kThirdTableFirstId];
  return nullptr;
}
