/*
 * Passes text and stream blocks through to the arena, tolerating null.
 */
#include "kernel/SerializeMemory.h"

#include "kernel/Arena.h"

void* AllocateTextBlock(size_t bytes) { return AllocateBlock(bytes); }

void FreeTextBlock(void* block) {
  if (block != nullptr) FreeBlock(block);
}
