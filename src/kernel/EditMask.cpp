#include "kernel/EditMask.h"

#include "kernel/CriticalSection.h"
#include "kernel/Phrase.h"

namespace {

constexpr tNumericField Field(int32_t digits, int32_t minimum, int32_t maximum) {
  tNumericField field;
  field.DigitCount = digits;
  field.Minimum = minimum;
  field.Maximum = maximum;
  return field;
}

tCriticalSection ClassLock(20002, "EditMaskClasses");

struct tCharacterClasses {
  tTextItem Items[kCharacterClassCount];
  tCharacterClasses() {
    for (int32_t i = 0; i < kCharacterClassCount; ++i) {
      Items[i].Number = kCharacterClassPhrases[i];
      if (kCharacterClassPhrases[i] == kLiteralClass) Items[i].Text = tString("--");
    }
  }
};

tCharacterClasses& Classes() {
  // Built on first use, so that no other static initialiser finds it empty.
  static tCharacterClasses classes;
  return classes;
}

// The table exists before the program entry, as the masked edits expect.
const bool ClassesBuilt = (Classes(), true);

}  // namespace

const tNumericField GridFields[kGridFieldCount] = {
    Field(5, 0, 700000),        Field(5, 0, 1200000),        // British National Grid
    Field(5, 0, 500000),        Field(5, 0, 500000),         // Irish Grid
    Field(7, 2000000, 5000000), Field(7, 5000000, 9000000),  // Finnish uniform grid
    Field(7, 0, 9999999),       Field(7, 4000000, 8000000),  // German grid
    Field(7, 1000000, 3999999), Field(7, 4000000, 7999999),  // New Zealand Map Grid
    Field(7, 0, 3000000),       Field(7, 5000000, 9000000),  // Swedish grid
    Field(7, 0, 999999),        Field(7, 0, 999999),         // Swiss grid
    Field(7, 0, 500000),        Field(7, 0, 9000000),        // Taiwan grid
    Field(7, 0, 1000000),       Field(7, 3000000, 5000000),  // Greek grid
};

tTextItem GetCharacterClass(int32_t index) {
  if (index < 0 || index >= kCharacterClassCount) return tTextItem{};
  tLockScope lock(ClassLock);
  return Classes().Items[index];
}

void RefreshCharacterClasses() {
  int32_t language = CurrentLanguageIndex();
  tLockScope lock(ClassLock);
  for (tTextItem& item : Classes().Items) {
    if (item.Number != kLiteralClass) item.Text = tString(GetPhrase(item.Number, language));
  }
}

void ResetCharacterClassesForTest() {
  tLockScope lock(ClassLock);
  Classes() = tCharacterClasses();
}

void SetHemisphereCharacters(const tString& latitude, const tString& longitude) {
  tLockScope lock(ClassLock);
  Classes().Items[kLatitudeHemisphereClass].Text = latitude;
  Classes().Items[kLongitudeHemisphereClass].Text = longitude;
}
