#pragma once
// Blocks owned by the stream and text value types (stream buffers, byte
// blocks, code-unit and character arrays). One place decides where they come
// from, so every such buffer shares the firmware's arena accounting.

#include <cstddef>

void* AllocateTextBlock(size_t bytes);
void FreeTextBlock(void* block);
