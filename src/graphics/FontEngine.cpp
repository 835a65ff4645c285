/*
 * Opens the font files found in the font folder as FreeType faces, gives each font id a face, and
 * answers metric and glyph lookups through FreeType's cache manager. StartFontEngine creates the
 * library and caches, loads the faces, then measures the digits of the fonts in use through the
 * same GetGlyphMetrics that later callers use. GetGlyphMetrics caches the plain metrics and
 * applies the text flags afterwards, to its own copy. The shared gUsable decides between real
 * metrics and zero ones, and a failing engine call clears it. FreeType's objects are used under
 * FontEngineLock, the metrics map under gGlyphMetricsLock.
 */
#include "graphics/FontEngine.h"

#include <fcntl.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <string>

#include "graphics/FontEngineInternal.h"
#include "graphics/GlyphCache.h"
#include "graphics/Rtl.h"
#include "kernel/HostFile.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/String.h"
#include "kernel/Trace.h"
#include "platform/HostPath.h"

// Must be recursive: the start holds it while GetGlyphMetrics enters it again, and FreeType calls
// RequestFace from inside lookups that already hold it.
tCriticalSection FontEngineLock(8510, "ComponentServer");

namespace {

// Tried in this order; a file that is missing or does not open as a face is
// skipped and the next one takes its face id.
constexpr const char* kFaceFiles[] = {"tahoma.ttf", "simhei.ttf", "BabelStoneHan.ttf", "NanumGothic.ttf",
                                      "tahomabd.ttf"};
static_assert(sizeof(kFaceFiles) / sizeof(kFaceFiles[0]) == kMaxFaces);

// The manager keeps at most this many faces open, one fewer than kMaxFaces. A face dropped to make
// room is opened again through RequestFace, so its record must stay intact while the manager
// lives.
constexpr int32_t kCacheManagerFaces = 4;

// What RequestFace needs to open a face, together with what was learnt when it first opened.
// FaceId equals the record's index in gFaces.
struct tFaceRecord {
  int32_t FaceId = 0;
  std::string FamilyName;
  int32_t BoldStyle = 0;
  int32_t FacesInFile = 0;
  int32_t FaceIndexInFile = 0;
  // A face held in memory; nothing fills it, faces come from files.
  const uint8_t* MemoryFont = nullptr;
  int32_t MemorySize = 0;
  std::string Path;  // host path
};

tFontEngineObjects gObjects;
tFaceRecord gFaces[kMaxFaces];
int32_t gFaceCount = 0;
// The face FindFaceAndGlyph tries first for each font id; rows not in use keep 0.
int32_t gFaceIndex[kFontIdCount] = {};
tDigitMetrics gDigits[kFontIdCount] = {};
tFontMetricsRecord gMetrics[kFontIdCount] = {};
bool gMetricsKnown[kFontIdCount] = {};

// Atomic because it is read without the lock. MeasureDigits switches it on and off during the
// start; callers that pass through StartFontEngine wait for the lock meanwhile and see only the
// final value.
std::atomic<bool> gUsable{false};
bool gStarted = false;  // under FontEngineLock
std::atomic<bool> gStartDone{false};

tCriticalSection gGlyphMetricsLock(8506, "ComponentServer");
std::map<uint32_t, tGlyphMetrics> gGlyphMetricsCache;  // key: font id << 16 | code

// The graphics package lays out right-to-left text for the kernel's display
// preparation; installed as soon as anything in the package touches fonts.
struct tInstallRightToLeft {
  tInstallRightToLeft() { SetRightToLeftLayout(IsRightToLeftCharacter, ShapeRightToLeftText); }
} gInstallRightToLeft;

// Called by the cache manager whenever it needs a face it does not hold open. Undoing the +1 of
// FaceIdOf turns a null id into a huge number, which the range check rejects. The check uses
// kMaxFaces, not gFaceCount, because LoadFaces looks a face up before counting it.
FT_Error RequestFace(FTC_FaceID faceId, FT_Library library, FT_Pointer, FT_Face* face) {
  const uintptr_t id = reinterpret_cast<uintptr_t>(faceId) - 1;
  if (id >= static_cast<uintptr_t>(kMaxFaces)) return FT_Err_Invalid_Argument;
  FontEngineLock.Enter();
  const tFaceRecord& record = gFaces[id];
  FT_Error error;
  if (record.MemoryFont != nullptr)
    error = FT_New_Memory_Face(library, record.MemoryFont, record.MemorySize, 0, face);
  else
    error = FT_New_Face(library, record.Path.c_str(), 0, face);
  FontEngineLock.Leave();
  return error;
}

// FreeType's memory, zero-filled: the cache manager of the FreeType we build
// on (2.12) leaves its byte count uninitialised, and a garbage count makes it
// flush every cached glyph on each store.
void* ZeroedAlloc(FT_Memory, long size) { return std::calloc(1, static_cast<size_t>(size)); }
void ZeroedFree(FT_Memory, void* block) { std::free(block); }
// The old size FreeType passes goes unused, since the C heap keeps track of its own blocks.
void* ZeroedRealloc(FT_Memory, long, long newSize, void* block) {
  return std::realloc(block, static_cast<size_t>(newSize));
}
// The library keeps a pointer to this record and frees through it, so it must outlive the library;
// hence static storage.
FT_MemoryRec_ gZeroedMemory{nullptr, ZeroedAlloc, ZeroedFree, ZeroedRealloc};

// Creates the library first, then the manager, then the caches that live in the manager. After a
// failure the objects already made stay in gObjects until ResetFontEngineForTest releases them.
bool CreateEngineObjects(int32_t sizes) {
  tFontEngineObjects& e = gObjects;
  if (FT_New_Library(&gZeroedMemory, &e.Library) != 0) return false;
  // FT_New_Library, unlike FT_Init_FreeType, registers no modules; without this step no font
  // format could be opened.
  FT_Add_Default_Modules(e.Library);
  FT_Set_Default_Properties(e.Library);
  // The size limit is the number of rows in use, 17 with the present table, so that each of those
  // fonts can keep a size object. A byte limit of 0 selects FreeType's default.
  if (FTC_Manager_New(e.Library, kCacheManagerFaces, static_cast<FT_UInt>(sizes), 0, RequestFace, nullptr,
                      &e.Manager) != 0)
    return false;
  if (FTC_CMapCache_New(e.Manager, &e.CMapCache) != 0) return false;
  if (FTC_ImageCache_New(e.Manager, &e.ImageCache) != 0) return false;
  if (FTC_SBitCache_New(e.Manager, &e.SBitCache) != 0) return false;
  return true;
}

void LoadFaces() {
  const std::string folder = GetFontDirectory();
  for (const char* file : kFaceFiles) {
    // The two parts are joined as they are, so the folder has to end with its own separator.
    const std::string path = folder + file;
    const int32_t handle = PosixOpen(path.c_str(), O_RDONLY);
    if (handle < 0) continue;
    PosixClose(handle);
    tFaceRecord& record = gFaces[gFaceCount];
    record = tFaceRecord{};
    record.FaceId = gFaceCount;
    // Must be set before the lookup below, which makes RequestFace read this record's path.
    record.Path = TranslateHostPath(path.c_str());
    FT_Face face = nullptr;
    if (FTC_Manager_LookupFace(gObjects.Manager, FaceIdOf(gFaceCount), &face) != 0 || face == nullptr) {
      TellUser("Fonts: %s does not open as a font face; skipped", record.Path.c_str());
      // The next file reuses this face id, because gFaceCount has not moved; nothing may stay
      // cached under it.
      FTC_Manager_RemoveFaceID(gObjects.Manager, FaceIdOf(gFaceCount));
      continue;
    }
    record.FamilyName = face->family_name != nullptr ? face->family_name : "";
    // Bit 1 of FreeType's style flags means bold, bit 0 italic.
    record.BoldStyle = static_cast<int32_t>((face->style_flags >> 1) & 1);
    record.FacesInFile = static_cast<int32_t>(face->num_faces);
    record.FaceIndexInFile = static_cast<int32_t>(face->face_index);
    DebugPrint("Fonts: face %d is %s (%s%s)", gFaceCount, record.Path.c_str(), record.FamilyName.c_str(),
               record.BoldStyle ? ", bold" : "");
    ++gFaceCount;
  }
}

// Digit cells of every font in use; false when a glyph failed.
bool MeasureDigits() {
  bool failed = false;
  for (int32_t id = 0; id < kFontIdCount; ++id) {
    if (!kFontTable[id].InUse) continue;
    // Takes the first loaded face whose boldness matches the row, or face 0 when none does.
    int32_t face = 0;
    for (int32_t f = 0; f < gFaceCount; ++f)
      if (gFaces[f].BoldStyle == kFontTable[id].Bold) {
        face = f;
        break;
      }
    gFaceIndex[id] = face;
    // After a failure the remaining rows still get their face index, but no more glyphs are
    // measured.
    if (failed) continue;
    // GetGlyphMetrics returns zeros while this is false, so it is raised just for the measuring. A
    // failing call clears it again, which ends the digit loop and is noticed after it.
    gUsable = true;
    tDigitMetrics digits;
    digits.Top = GetGlyphMetrics(id, '2', 0).Height;
    for (uint16_t c = '0'; c <= '9' && gUsable; ++c) {
      const tGlyphMetrics m = GetGlyphMetrics(id, c, 0);
      digits.CellWidth = std::max<int32_t>(digits.CellWidth, m.Advance);
      digits.LineHeight = std::max<int32_t>(digits.LineHeight, m.Height);
      digits.CondensedCellWidth =
          std::max<int32_t>(digits.CondensedCellWidth, GetGlyphMetrics(id, c, kGlyphCondensed).Advance);
    }
    if (!gUsable) failed = true;
    gDigits[id] = digits;
    // Lowered again after each font; only RunStart raises it for good, once every font in use has
    // been measured.
    gUsable = false;
  }
  return !failed;
}

// Each early return leaves gUsable false, which is what sends text to the stroke font.
void RunStart() {
  int32_t inUse = 0;
  for (const tFontRow& row : kFontTable) inUse += row.InUse ? 1 : 0;
  if (!CreateEngineObjects(inUse)) {
    TellUser("Fonts: the font engine did not start; text uses the stroke font");
    return;
  }
  LoadFaces();
  if (gFaceCount == 0) {
    TellUser("Fonts: no font face in \"%s\"; text uses the stroke font", GetFontDirectory());
    return;
  }
  if (MeasureDigits())
    gUsable = true;
  else
    TellUser("Fonts: a digit glyph failed to load; text uses the stroke font");
}

// Changes only the advance, and the caller must have checked fontId, which indexes gDigits
// directly. With fixed digits every code except comma, full stop and colon gets the cell width, so
// the separators stay narrow. The fixed cell takes precedence over halving the glyph's own
// bearings.
void ApplyFlags(tGlyphMetrics& m, uint16_t code, uint32_t flags, int32_t fontId) {
  if (flags & kGlyphFixedDigits) {
    if (code != ',' && code != '.' && code != ':') {
      const tDigitMetrics& d = gDigits[fontId];
      m.Advance = static_cast<int16_t>((flags & kGlyphCondensed) ? d.CondensedCellWidth : d.CellWidth);
    }
  } else if (flags & kGlyphCondensed) {
    // Removes half of each side bearing of 2 pixels or more; smaller and negative ones stay whole.
    // For example, advance 12, width 5 and left bearing 3 leave a right bearing of 4, so 1 and 2
    // come off and the advance becomes 9.
    const int32_t left = m.BearingX >= 2 ? m.BearingX >> 1 : 0;
    const int32_t rightBearing = m.Advance - m.Width - m.BearingX;
    const int32_t right = rightBearing >= 2 ? rightBearing >> 1 : 0;
    m.Advance = static_cast<int16_t>(m.Advance - left - right);
  }
}

}  // namespace

tFontEngineObjects& FontEngine() { return gObjects; }

// For example, 12 points give 16 pixels, 16 give 21 (21.33) and 5 give 7 (6.67).
int32_t ScaleFontSize(int32_t points) { return RoundFloatToInt(static_cast<float>(points) * 1.3333334f); }

void StartFontEngine() {
  // The quick path once the start is complete. The acquire pairs with the release store below, so
  // a thread that sees true also sees the faces and digit metrics.
  if (gStartDone.load(std::memory_order_acquire)) return;
  FontEngineLock.Enter();
  if (!gStarted) {
    // Set before RunStart, because measuring the digits comes back into this function on the same
    // thread; otherwise the start would recurse without end. gStartDone follows only at the end,
    // so other threads wait on the lock until everything is filled.
    gStarted = true;
    SetRightToLeftLayout(IsRightToLeftCharacter, ShapeRightToLeftText);
    RunStart();
    gStartDone.store(true, std::memory_order_release);
  }
  FontEngineLock.Leave();
}

bool FontsUsable() {
  StartFontEngine();
  return gUsable.load(std::memory_order_relaxed);
}

void MarkFontsUnusable() {
  // The exchange lets only the call that actually turns the fonts off report it.
  if (gUsable.exchange(false))
    TellUser("Fonts: a font engine call failed; text uses the stroke font from now on");
}

// Gives the row's own face. LookupFontSize and ImageTypeFor take just the width and height from
// here, since a fallback glyph may sit in another face.
tFontScaler GetScalerForFont(int32_t fontId) {
  if (fontId < 0 || fontId >= kFontIdCount) return {};
  return {gFaceIndex[fontId], ScaleFontSize(kFontTable[fontId].Width),
          ScaleFontSize(kFontTable[fontId].Size)};
}

FT_UInt LookupGlyphIndex(int32_t face, uint16_t code) {
  if (gObjects.CMapCache == nullptr) return 0;
  // A negative character map index means the face's current map, which FreeType sets to Unicode on
  // opening where the font has one.
  return FTC_CMapCache_Lookup(gObjects.CMapCache, FaceIdOf(face), -1, code);
}

FT_Size LookupFontSize(int32_t fontId, int32_t face) {
  const tFontScaler scaler = GetScalerForFont(fontId);
  FTC_ScalerRec rec{};
  rec.face_id = FaceIdOf(face);
  rec.width = static_cast<FT_UInt>(scaler.Width);
  rec.height = static_cast<FT_UInt>(scaler.Height);
  // Width and height are whole pixels; with 0 here FreeType would read them as 1/64 points and
  // apply a resolution.
  rec.pixel = 1;
  FT_Size size = nullptr;
  if (gObjects.Manager == nullptr || FTC_Manager_LookupSize(gObjects.Manager, &rec, &size) != 0 ||
      size == nullptr) {
    MarkFontsUnusable();
    return nullptr;
  }
  return size;
}

FTC_ImageTypeRec ImageTypeFor(int32_t fontId, int32_t face) {
  const tFontScaler scaler = GetScalerForFont(fontId);
  FTC_ImageTypeRec type{};
  type.face_id = FaceIdOf(face);
  type.width = static_cast<FT_UInt>(scaler.Width);
  type.height = static_cast<FT_UInt>(scaler.Height);
  // Makes the caches hold rendered bitmaps instead of outlines.
  type.flags = FT_LOAD_RENDER;
  return type;
}

int32_t FindFaceAndGlyph(int32_t fontId, uint16_t code, FT_UInt& index) {
  StartFontEngine();
  const int32_t own = fontId >= 0 && fontId < kFontIdCount ? gFaceIndex[fontId] : 0;
  const int32_t count = gFaceCount;
  index = 0;
  if (count == 0) return own;
  FontEngineLock.Enter();
  int32_t found = own;
  for (int32_t i = 0; i < count; ++i) {
    // Wraps round after the last face: with five faces and own face 3 the order is 3, 4, 0, 1, 2.
    const int32_t face = (own + i) % count;
    const FT_UInt glyph = LookupGlyphIndex(face, code);
    if (glyph != 0) {
      found = face;
      index = glyph;
      break;
    }
  }
  FontEngineLock.Leave();
  return found;
}

int32_t FindShownGlyph(int32_t fontId, uint16_t code, FT_UInt& index) {
  constexpr uint16_t kReplacementCharacter = 0xFFFD, kFirstShown = 0x20;
  const int32_t face = FindFaceAndGlyph(fontId, code, index);
  if (index != 0 || code < kFirstShown || code == kReplacementCharacter) return face;
  FT_UInt replacement = 0;
  const int32_t replacementFace = FindFaceAndGlyph(fontId, kReplacementCharacter, replacement);
  if (replacement == 0) return face;
  // A glyph index means something only within its face, so index and returned face must change
  // together.
  index = replacement;
  return replacementFace;
}

int32_t FindFaceForCode(int32_t fontId, uint16_t code) {
  FT_UInt index = 0;
  return FindFaceAndGlyph(fontId, code, index);
}

bool FontHasGlyph(int32_t fontId, uint16_t code) {
  if (!FontsUsable()) return false;
  FT_UInt index = 0;
  FindFaceAndGlyph(fontId, code, index);
  return index != 0;
}

tFontMetricsRecord GetFontMetricsRecord(int32_t fontId) {
  StartFontEngine();
  if (!gUsable || !IsFontIdInUse(fontId)) return {};
  FontEngineLock.Enter();
  // Filled on first use and kept until a flush or reset. A failed size lookup leaves the flag
  // false.
  if (!gMetricsKnown[fontId]) {
    FT_Size size = LookupFontSize(fontId, gFaceIndex[fontId]);
    if (size == nullptr) {
      FontEngineLock.Leave();
      return {};
    }
    // FreeType's metrics are in 1/64 pixel, and the shift drops the fraction. A height of 1664 and
    // an ascender of 1344 become 26 and 21; at 16 points that gives descent 5 and topOffset 5.
    const int32_t height = static_cast<int32_t>(size->metrics.height >> 6);
    const int32_t ascender = static_cast<int32_t>(size->metrics.ascender >> 6);
    const int32_t points = kFontTable[fontId].Size;
    tFontMetricsRecord& r = gMetrics[fontId];
    r.lineHeight = static_cast<int16_t>(height);
    r.descent = static_cast<int8_t>(height - ascender);
    r.characterSpacing = 0;
    r.topOffset = static_cast<int8_t>(ascender - points);
    r.pixelSize = static_cast<uint8_t>(points);
    r.outlineWidth = 0;
    r.lineHeightLow = static_cast<uint8_t>(height & 0xFF);
    r.zero = 0;
    r.topOffsetAgain = r.topOffset;
    r.sizeAgain = r.pixelSize;
    gMetricsKnown[fontId] = true;
  }
  const tFontMetricsRecord record = gMetrics[fontId];
  FontEngineLock.Leave();
  return gUsable ? record : tFontMetricsRecord{};
}

tGlyphMetrics GetGlyphMetrics(int32_t fontId, uint16_t code, uint32_t flags) {
  StartFontEngine();
  if (!gUsable || !IsFontIdInUse(fontId)) return {};
  // Font id in the high half, code in the low: font 7 with 'A' (0x41) gives 0x70041. The flags are
  // left out, so one entry serves every combination of them.
  const uint32_t key = static_cast<uint32_t>(fontId) << 16 | code;
  tGlyphMetrics m;
  bool cached = false;
  gGlyphMetricsLock.Enter();
  if (auto it = gGlyphMetricsCache.find(key); it != gGlyphMetricsCache.end()) {
    m = it->second;
    cached = true;
  }
  gGlyphMetricsLock.Leave();

  if (!cached) {
    FontEngineLock.Enter();
    FT_UInt index = 0;
    const int32_t face = FindShownGlyph(fontId, code, index);
    FT_Size size = LookupFontSize(fontId, face);
    // Index 0 is not an error here: it loads the face's missing-glyph box. One glyph that fails to
    // load turns the fonts off for all text.
    if (size == nullptr || FT_Load_Glyph(size->face, index, FT_LOAD_DEFAULT) != 0) {
      MarkFontsUnusable();
      FontEngineLock.Leave();
      return {};
    }
    // The slot belongs to the face and the next load overwrites it, so its values are copied
    // before the lock is released.
    const FT_GlyphSlot slot = size->face->glyph;
    m.Advance = static_cast<int16_t>(slot->advance.x >> 6);
    m.Height = static_cast<int16_t>(slot->metrics.height >> 6);
    m.Top = static_cast<int16_t>((size->metrics.ascender >> 6) - (slot->metrics.horiBearingY >> 6));
    m.Width = static_cast<int16_t>(slot->metrics.width >> 6);
    m.BearingX = static_cast<int32_t>(slot->metrics.horiBearingX >> 6);
    m.BearingY = static_cast<int32_t>(slot->metrics.horiBearingY >> 6);
    FontEngineLock.Leave();

    gGlyphMetricsLock.Enter();
    // At the limit nothing is evicted; further glyphs are simply measured on each request. Two
    // threads may measure the same glyph at once, and emplace then keeps the first entry.
    if (gGlyphMetricsCache.size() < static_cast<size_t>(kGlyphMetricsCacheLimit))
      gGlyphMetricsCache.emplace(key, m);
    gGlyphMetricsLock.Leave();
  }
  ApplyFlags(m, code, flags, fontId);
  if (!gUsable) return {};
  return m;
}

tDigitMetrics GetDigitMetrics(int32_t fontId) {
  StartFontEngine();
  if (!gUsable || fontId < 0 || fontId >= kFontIdCount) return {};
  return gDigits[fontId];
}

int32_t GetLoadedFaceCount() {
  StartFontEngine();
  return gFaceCount;
}

int32_t GetFontFaceIndex(int32_t fontId) {
  StartFontEngine();
  return fontId >= 0 && fontId < kFontIdCount ? gFaceIndex[fontId] : 0;
}

tFaceInfo GetFaceInfo(int32_t faceId) {
  StartFontEngine();
  if (faceId < 0 || faceId >= gFaceCount) return {};
  // The pointers lead into the records' strings, so they hold only until the engine is reset.
  return {gFaces[faceId].FamilyName.c_str(), gFaces[faceId].BoldStyle, gFaces[faceId].Path.c_str()};
}

int32_t GetGlyphMetricsCacheSize() {
  gGlyphMetricsLock.Enter();
  const int32_t n = static_cast<int32_t>(gGlyphMetricsCache.size());
  gGlyphMetricsLock.Leave();
  return n;
}

void ResetFontEngineForTest() {
  FontEngineLock.Enter();
  tFontEngineObjects& e = gObjects;
  // The manager goes before the library, whose memory its faces and caches use.
  if (e.Manager != nullptr) FTC_Manager_Done(e.Manager);  // also ends the three caches
  if (e.Library != nullptr) FT_Done_Library(e.Library);
  e = tFontEngineObjects{};
  for (tFaceRecord& face : gFaces) face = tFaceRecord{};
  gFaceCount = 0;
  for (int32_t id = 0; id < kFontIdCount; ++id) {
    gFaceIndex[id] = 0;
    gDigits[id] = tDigitMetrics{};
    gMetrics[id] = tFontMetricsRecord{};
    gMetricsKnown[id] = false;
  }
  gUsable = false;
  gStarted = false;
  gStartDone.store(false, std::memory_order_release);
  FontEngineLock.Leave();
  // Taken only after the engine lock is released, so that the two are not nested here.
  gGlyphMetricsLock.Enter();
  gGlyphMetricsCache.clear();
  gGlyphMetricsLock.Leave();
  // Their glyphs were drawn from the faces just closed.
  GlyphCache().ClearForTest();
  PlainGlyphCache().ClearForTest();
}

void FlushFontCaches() {
  StartFontEngine();
  FontEngineLock.Enter();
  if (gObjects.Manager != nullptr) FTC_Manager_Reset(gObjects.Manager);
  // The face records, face indexes and digit metrics stay, since the same files are simply opened
  // again on demand.
  for (bool& known : gMetricsKnown) known = false;
  FontEngineLock.Leave();
  gGlyphMetricsLock.Enter();
  gGlyphMetricsCache.clear();
  gGlyphMetricsLock.Leave();
}
