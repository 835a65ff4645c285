/*
 * Keeps one constructor slot per catalogue row, parallel to the fixed table. Start-up registration
 * fills slots by class name; a lookup finds the row for an id, then reads the slot at that row's
 * index.
 */
#include "windows/WindowCatalogue.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<tWindowConstructor> Constructors[kWindowCatalogueSize];

bool Matches(const tWindowCatalogueRow& row, int32_t group, int32_t windowId) {
  if (row.Group != group) return false;
  return row.FirstId == kAnyWindowId || (windowId >= row.FirstId && windowId <= row.LastId);
}

}  // namespace

bool RegisterWindowClass(const char* className, tWindowConstructor constructor) {
  bool named = false;
  // No stop at the first match: tWndGPSWaypoints, for one, has rows for 2024 and for 2119 to 2120,
  // and both need the constructor.
  for (int32_t i = 0; i < kWindowCatalogueSize; ++i)
    if (className && std::strcmp(kWindowCatalogue[i].ClassName, className) == 0) {
      Constructors[i] = constructor;
      named = true;
    }
  return named;
}

const tWindowCatalogueRow* FindWindowCatalogueRow(int32_t group, int32_t windowId) {
  for (const tWindowCatalogueRow& row : kWindowCatalogue)
    if (Matches(row, group, windowId)) return &row;
  return nullptr;
}

tWindowConstructor WindowConstructorOf(const tWindowCatalogueRow& row) {
  // The row must be the table's own element, not a copy, since its address gives the slot index.
  const ptrdiff_t index = &row - kWindowCatalogue;
  if (index < 0 || index >= kWindowCatalogueSize) return nullptr;
  return Constructors[index].load();
}

void ClearWindowClassesForTest() {
  for (auto& constructor : Constructors) constructor = nullptr;
}
