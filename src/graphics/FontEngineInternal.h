#pragma once
// The FreeType objects of the font engine, for the text renderer and the
// glyph cache only (this header pulls in FreeType; keep it out of headers).
// Callers hold FontEngineLock around every use of these objects.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <cstdint>

#include "kernel/CriticalSection.h"

struct tFontEngineObjects {
  FT_Library Library = nullptr;
  FTC_Manager Manager = nullptr;
  FTC_CMapCache CMapCache = nullptr;
  FTC_ImageCache ImageCache = nullptr;
  FTC_SBitCache SBitCache = nullptr;
};

extern tCriticalSection FontEngineLock;
tFontEngineObjects& FontEngine();

// The cache's face id for a face record (never null: FreeType keys on it).
inline FTC_FaceID FaceIdOf(int32_t face) {
  return reinterpret_cast<FTC_FaceID>(static_cast<uintptr_t>(face) + 1);
}

// The glyph index of the code in the face (0: none), through the character
// map cache. Under the lock.
FT_UInt LookupGlyphIndex(int32_t face, uint16_t code);

// FindFaceForCode that also gives the glyph index in that face (0: no face
// has the code).
int32_t FindFaceAndGlyph(int32_t fontId, uint16_t code, FT_UInt& index);

// The face and glyph a code is drawn and measured with: its own where a
// face has it; for a character no face has, the replacement character's
// (U+FFFD), so that it never shows as some other character; the row face's
// missing-glyph box when no face has that either. Control codes below
// U+0020 only advance and keep their own lookup.
int32_t FindShownGlyph(int32_t fontId, uint16_t code, FT_UInt& index);

// The FreeType size object of a font id's scaler on the given face, made the
// face's active size. Null on failure (the fonts are then unusable). Under
// the lock; use it before the next cache call.
FT_Size LookupFontSize(int32_t fontId, int32_t face);

// The image type of the small-bitmap and glyph-image caches for a font id on
// a face, rendering.
FTC_ImageTypeRec ImageTypeFor(int32_t fontId, int32_t face);
