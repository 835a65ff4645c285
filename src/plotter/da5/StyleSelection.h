#pragma once
// The style of a feature for the view's scale and the job's pass: the
// entries are walked in order keeping an upper bound (the first entry's
// maximum scale); an entry matches when bound >= scale > its minimum and
// its pass is the job's, or either is 255. After entry i the bound becomes
// its minimum when entry i + 1's pass is not higher (entries of one band
// list ascending passes and share its upper bound).
//
// Pure; any thread.

#include <cstdint>

template <class tHeader>
const tHeader* SelectStyleByScale(const tHeader* styles, int32_t count, float scale, int32_t pass) {
  if (!styles || count <= 0) return nullptr;
  float upper = styles[0].FirstScale;
  for (int32_t i = 0; i < count; ++i) {
    const tHeader& entry = styles[i];
    if (upper >= scale && scale > entry.SecondScale &&
        (pass == 255 || entry.Byte == pass || entry.Byte == 255))
      return &entry;
    if (i + 1 < count && styles[i + 1].Byte <= entry.Byte) upper = entry.SecondScale;
  }
  return nullptr;
}
