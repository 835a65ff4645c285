#pragma once
// Small text routines of the chart library scan and the POI readers: the
// 32-bit key of a layer or feature name, the alpha of a render-settings
// layer, the number prefix of a setting text and the line reader of POI
// text files.
//
// Thread ownership: none of them touches shared state except the layer
// list, which belongs to the render-settings load on the database task.

#include <cstdint>

#include "kernel/Ref.h"

class tString;

// One "layer" element of the render settings: the key of its "tagName" and
// its "alpha".
struct tLayerAlpha {
  uint32_t Key = 0;
  int32_t Alpha = 0;
};

// The layer list that receives the render settings' "layer" elements.
struct tLayerList {
  static constexpr int32_t kCapacity = 256;
  int32_t Count = 0;
  tLayerAlpha Entries[kCapacity];

  // Adds an entry; a key already present keeps its first alpha. False when
  // the list is full.
  bool Add(const tLayerAlpha& entry);
  // The alpha of a key, or fallback.
  int32_t AlphaOf(uint32_t key, int32_t fallback) const;
  void Clear() { Count = 0; }
};

tLayerList& GetLayerList();

// The name padded with blanks to 31 characters (longer names whole), as
// UTF-8 with bit 7 of its last character's byte cleared: CRC-16 in the high
// half, the 16-bit byte sum in the low half.
void MakeLayerNameKey(const char* text, uint32_t& key);
// The decimal value of the text (leading blanks and a sign allowed, up to
// the first other character) into the record's alpha.
void ParseLayerAlpha(const char* text, tLayerAlpha& record);
// The integer at the start of the text; the text then loses everything up to
// and including its first '~' at a position of 1 or more, or becomes empty.
int32_t SplitNumberPrefix(tString& text);

inline constexpr int32_t kTextLineBufferSize = 1024;
// Reads the next non-empty line of a host text file into line (capacity + 1
// bytes, zero-terminated), skipping blank lines and leading white space,
// through the caller's 1024-byte read buffer and its fill and position. A
// line longer than the capacity is cut and its rest is the next line. Answers
// end-of-file (1) only when no line was read: a last line without a line
// break comes with 0, the call after it with 1.
uint8_t ReadTextLine(char* line, int32_t capacity, int32_t hostHandle, tRef<uint8_t>& buffer, int32_t& filled,
                     int32_t& position);
