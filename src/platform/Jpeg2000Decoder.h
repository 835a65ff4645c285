#pragma once
// A JPEG 2000 Part 1 decoder kit on OpenJPEG, with the shape the tile glue
// expects: the caller supplies memory for the kit's own state (allocator),
// the compressed bytes (reader, by offset) and takes the decoded samples
// (output callback, one component of one row at a time, 8 bits a sample).
// OpenJPEG's working memory for the wavelet data is its own heap.
//
// A decoder handle belongs to one thread for its whole life.

#include <cstddef>
#include <cstdint>

struct tJp2Decoder;

using tJp2AllocateFunction = void* (*)(size_t size, void* context);
using tJp2ReleaseFunction = int32_t (*)(void* block, void* context);
// Copies up to count bytes from offset; the number copied (0 at the end).
using tJp2ReadFunction = int32_t (*)(uint8_t* buffer, int64_t offset, int32_t count, void* context);
// count samples of one component for the pixels from (row, column) on.
using tJp2OutputFunction = int32_t (*)(const uint8_t* samples, int32_t component, int32_t row, int32_t column,
                                       int32_t count, void* context);

// Parameter numbers.
inline constexpr int32_t kJp2StrictParameter = 25;         // 1: a truncated codestream fails the decode
inline constexpr int32_t kJp2OutputParameter = 50;         // a tJp2OutputFunction
inline constexpr int32_t kJp2OutputContextParameter = 51;  // the output function's context

// The largest picture the kit decodes; larger codestreams fail.
inline constexpr int64_t kJp2LargestArea = int64_t(2048) * 2048;

// 0 and *handle set, or a non-zero failure.
int32_t Jp2CreateDecoder(tJp2Decoder** handle, tJp2AllocateFunction allocate, void* allocateContext,
                         tJp2ReleaseFunction release, void* reserved, tJp2ReadFunction read,
                         void* readContext);
int32_t Jp2SetDecoderParameter(tJp2Decoder* handle, int32_t number, uintptr_t value);
// 0 when the whole picture was decoded and handed to the output callback.
int32_t Jp2RunDecoder(tJp2Decoder* handle);
int32_t Jp2DestroyDecoder(tJp2Decoder* handle);
