/*
 * Holds text as an owned array of 16-bit units, with reference-counted UTF-8 byte strings for
 * passing it on. Bytes come in through AssignCString and Utf8ToUnits and leave through ToUtf8,
 * which the stream form also uses. Editing methods get a larger array from NewArray, which loses
 * the old units, or from GrowTo, which keeps them, and then set size_ themselves. Growing edits
 * such as Append and Insert leave the text as it was when memory runs out or the length limit
 * would be passed. The chart alphabets and right-to-left functions are process-wide and set from
 * outside.
 */
#include "kernel/String.h"

#include <atomic>
#include <charconv>
#include <cstring>
#include <utility>

#include "kernel/Arena.h"
#include "kernel/Checksum.h"
#include "kernel/Ref.h"
#include "kernel/Serialize.h"
#include "kernel/SerializeMemory.h"
#include "kernel/StringNumbers.h"
#include "kernel/UpwardHooks.h"

namespace {

// The largest array an int16 length can describe.
constexpr int32_t kMaxUnits = 32767;
// Bytes of the stream form of a text.
constexpr int32_t kMaxStreamBytes = 1024;
constexpr tUnit kBlank = MakeUnit(0x20);

// Tab, line feed, carriage return and space only; a no-break space (0xA0) counts as text for
// trimming and word splitting.
inline bool IsBlankUnit(tUnit u) {
  const uint16_t c = UnitCode(u);
  return c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20;
}

// ASCII digits only, so a digit of another script ends a number in the parsers below.
inline bool IsDigitCode(uint16_t c) { return c >= '0' && c <= '9'; }

// Set by the font engine when it starts, on whichever task first draws text.
std::atomic<tRightToLeftTest> gRightToLeftTest{nullptr};
std::atomic<tRightToLeftLayout> gRightToLeftLayout{nullptr};
// The condition holds only once both functions are set, matching PrepareTextForDisplay, which
// needs the pair.
const tUpwardHook RightToLeftLayoutEntry("SetRightToLeftLayout", [] {
  return gRightToLeftTest.load() != nullptr && gRightToLeftLayout.load() != nullptr;
});

}  // namespace

// ---------------------------------------------------------------------------
// tCharRef

tCharRef::tCharRef(const char* text)
    : tCharRef(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0) {}

// The extra byte is the terminator: Allocate zeroes the whole block, so copying length bytes
// leaves a zero behind them. Null text or a negative length leaves the reference empty.
tCharRef::tCharRef(const char* text, int32_t length) {
  if (text == nullptr || length < 0) return;
  if (char* p = Allocate(length + 1)) std::memcpy(p, text, static_cast<size_t>(length));
}

tCharRef::tCharRef(const tCharRef& other) : text_(other.text_) {
  if (text_ != nullptr) AddReference(text_);
}

// The copy takes its reference on the new block before the old one is dropped. Two references to
// the same block need no change of count.
tCharRef& tCharRef::operator=(const tCharRef& other) {
  if (text_ != other.text_) {
    tCharRef copy(other);
    *this = std::move(copy);
  }
  return *this;
}

tCharRef& tCharRef::operator=(tCharRef&& other) noexcept {
  if (this != &other) {
    Clear();
    text_ = std::exchange(other.text_, nullptr);
  }
  return *this;
}

// Drops the current block first, so a failed allocation leaves the reference empty, not on its old
// text. The zero fill keeps the block a valid C string while a caller fills up to size - 1 bytes.
// The new block starts with this object's reference.
char* tCharRef::Allocate(int32_t size) {
  Clear();
  if (size < 1) size = 1;
  auto* block = static_cast<char*>(AllocateBlock(static_cast<size_t>(size)));
  if (block == nullptr) return nullptr;
  std::memset(block, 0, static_cast<size_t>(size));
  AddReference(block);
  text_ = block;
  return text_;
}

// The pointer is taken out before the count is dropped, so the object no longer names a block that
// may be deleted here. Only the holder of the last reference deletes it.
void tCharRef::Clear() {
  char* old = std::exchange(text_, nullptr);
  if (old != nullptr && DropReference(old)) DeleteCounted<char>(old);
}

// Counts to the first zero byte, not to the size given to Allocate.
int32_t tCharRef::Length() const { return text_ != nullptr ? static_cast<int32_t>(std::strlen(text_)) : 0; }

// ---------------------------------------------------------------------------
// Array management

bool tString::NewArray(int32_t n) {
  // Callers get at least one unit and at most 32767, so room_ always fits its int16. The old array
  // goes only after the new one is there; on failure the text is untouched. size_ is not adjusted
  // and the units are not filled: the caller must do both.
  if (n < 1) n = 1;
  if (n > kMaxUnits) n = kMaxUnits;
  auto* fresh = static_cast<tUnit*>(AllocateTextBlock(static_cast<size_t>(n) * sizeof(tUnit)));
  if (fresh == nullptr) return false;
  Release();
  units_ = fresh;
  room_ = static_cast<int16_t>(n);
  return true;
}

// Enlarges the array and keeps the text. A request above 32767 is cut to that and still returns
// true, so callers check their total against the limit before they write.
bool tString::GrowTo(int32_t n) {
  if (n <= room_ && units_ != nullptr) return true;
  if (n > kMaxUnits) n = kMaxUnits;
  auto* fresh = static_cast<tUnit*>(AllocateTextBlock(static_cast<size_t>(n) * sizeof(tUnit)));
  if (fresh == nullptr) return false;
  // The old units must be copied before Release frees them.
  if (size_ > 0) std::memcpy(fresh, units_, static_cast<size_t>(size_) * sizeof(tUnit));
  Release();
  units_ = fresh;
  room_ = static_cast<int16_t>(n);
  return true;
}

// Leaves size_ alone; a caller that does not install another array must set it to 0. With room_ 0
// the next growing edit allocates again.
void tString::Release() {
  if (units_ != nullptr) FreeTextBlock(units_);
  units_ = nullptr;
  room_ = 0;
}

// Combines the flags of two joined texts. Equal flags stay; if they differ and either is 2 or 3
// the result is 3; otherwise the nonzero one wins. So 0 with 1 gives 1, while 0 with 2 gives 3.
void tString::MergeFlags(int32_t other) {
  if (flags_ == other) return;
  if (flags_ == 2 || flags_ == 3 || other == 2 || other == 3)
    flags_ = 3;
  else if (flags_ == 0)
    flags_ = other;
}

// ---------------------------------------------------------------------------
// Construction

tString::tString(char c) {
  if (NewArray(1)) {
    // The cast to uint8_t stops sign extension: a char holding 0xE9 becomes unit 0x00E9, not
    // 0xFFE9.
    units_[0] = MakeUnit(static_cast<uint8_t>(c));
    size_ = 1;
  }
}

tString::tString(const char* text, int32_t length) { AssignCString(text, length); }

tString::tString(const tCharRef& text) { AssignCString(text.Get(), -1); }

tString::tString(int16_t value, bool group) {
  // Seven units hold the longest grouped value, "-32,768".
  if (NewArray(7)) size_ = static_cast<int16_t>(FormatInt16Units(units_, value, group));
}

tString::tString(uint16_t value, bool group) {
  if (NewArray(14)) size_ = static_cast<int16_t>(FormatUInt16Units(units_, value, group));
}

tString::tString(int32_t value, bool group) {
  // Fourteen units hold the longest grouped value, "-2,147,483,648".
  if (NewArray(14)) size_ = static_cast<int16_t>(FormatInt32Units(units_, value, group));
}

tString::tString(uint32_t value, bool group) {
  if (NewArray(14)) size_ = static_cast<int16_t>(FormatUInt32Units(units_, value, group));
}

tString::tString(float value, int32_t decimals) {
  // Decimals are held to 0..9, which bounds the array at 15 to 24 units.
  const int32_t d = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
  if (NewArray(d + 15)) size_ = static_cast<int16_t>(FormatFloatUnits(units_, value, d));
}

tString::tString(double value, int32_t decimals) {
  const int32_t d = decimals < 0 ? 0 : (decimals > 9 ? 9 : decimals);
  if (NewArray(d + 15)) size_ = static_cast<int16_t>(FormatDoubleUnits(units_, value, d));
}

tString::tString(int32_t value, int32_t width, tUnit fill) : tString(value, false) { SetWidth(width, fill); }

tString::tString(uint32_t value, int32_t width, tUnit fill) : tString(value, false) { SetWidth(width, fill); }

tString::tString(double value, int32_t decimals, int32_t width, tUnit fill) : tString(value, decimals) {
  // The decimal point is not counted in width: width 4 with one decimal makes a field of 5 units,
  // and with no decimals one of 4.
  SetWidth(decimals > 0 ? width + 1 : width, fill);
}

// Allocates only the units in use, not the other's spare room. When memory runs out the copy is
// empty but carries the flags.
tString::tString(const tString& other) : flags_(other.flags_) {
  if (other.size_ > 0 && NewArray(other.size_)) {
    std::memcpy(units_, other.units_, static_cast<size_t>(other.size_) * sizeof(tUnit));
    size_ = other.size_;
  }
}

// Takes over the array and leaves the other an empty text without one, so only one destructor
// frees it.
tString::tString(tString&& other) noexcept
    : units_(std::exchange(other.units_, nullptr)),
      size_(std::exchange(other.size_, int16_t{0})),
      room_(std::exchange(other.room_, int16_t{0})),
      flags_(std::exchange(other.flags_, 0)) {}

tString& tString::operator=(tString&& other) noexcept {
  if (this != &other) {
    Release();
    units_ = std::exchange(other.units_, nullptr);
    size_ = std::exchange(other.size_, int16_t{0});
    room_ = std::exchange(other.room_, int16_t{0});
    flags_ = std::exchange(other.flags_, 0);
  }
  return *this;
}

tString::~tString() { Release(); }

tString tString::FromUnit(tUnit unit) {
  tString s;
  if (s.NewArray(1)) {
    s.units_[0] = unit;
    s.size_ = 1;
  }
  return s;
}

// One unit per byte with no UTF-8 decoding, unlike AssignCString: bytes C3 A9 give two units here
// and one there.
tString tString::FromBytes(const uint8_t* bytes, int32_t count) {
  tString s;
  if (bytes == nullptr) return s;
  for (int32_t i = 0; i < count && s.size_ < kMaxUnits; ++i) s.AppendUnit(MakeUnit(bytes[i]));
  return s;
}

// ---------------------------------------------------------------------------
// Assignment and growth

void tString::AssignCString(const char* text, int32_t length) {
  // A negative length means the text ends at its zero byte; otherwise exactly that many bytes are
  // decoded. Flags are reset because the new text has not been prepared for display.
  flags_ = 0;
  const bool explicitLength = length >= 0;
  if (text == nullptr)
    length = 0;
  else if (!explicitLength)
    length = static_cast<int32_t>(std::strlen(text));
  if (length > kMaxUnits) length = kMaxUnits;
  if (length <= 0) {
    Release();
    size_ = 0;
    return;
  }
  // One unit per byte is always enough, since Utf8ToUnits never produces more units than it
  // consumes bytes.
  auto* fresh = static_cast<tUnit*>(AllocateTextBlock(static_cast<size_t>(length) * sizeof(tUnit)));
  if (fresh == nullptr) {
    Release();
    size_ = 0;
    return;
  }
  int32_t n = Utf8ToUnits(fresh, reinterpret_cast<const uint8_t*>(text), length);
  // Text of an explicit length may come from a fixed field padded with zeros; those at the end are
  // dropped. Five bytes "AB" and three zeros give length 2. Zeros inside the text stay.
  if (explicitLength)
    while (n > 0 && fresh[n - 1] == 0) --n;
  Release();
  units_ = fresh;
  room_ = static_cast<int16_t>(length);
  size_ = static_cast<int16_t>(n);
}

void tString::Assign(const tString& other) {
  if (this == &other) return;
  if (other.size_ == 0) {
    Release();
    size_ = 0;
    return;
  }
  // An array that is large enough is reused, so repeated assignment of similar texts does not
  // allocate each time.
  if (room_ < other.size_ || units_ == nullptr) {
    if (!NewArray(other.size_)) {
      Release();
      size_ = 0;
      return;
    }
  }
  std::memcpy(units_, other.units_, static_cast<size_t>(other.size_) * sizeof(tUnit));
  size_ = other.size_;
  flags_ = other.flags_;
}

// Builds the joined text in an array of its own and leaves both operands alone. If that array
// cannot be had, the result is empty with the merged flags.
tString tString::Concat(const tString& other) const {
  tString result;
  const int32_t total = size_ + other.size_;
  result.flags_ = flags_;
  result.MergeFlags(other.flags_);
  if (total > kMaxUnits) {
    // Too long for a string: as Append, the text stays as it was.
    result = *this;
    return result;
  }
  if (total == 0 || !result.NewArray(total)) return result;
  if (size_ > 0) std::memcpy(result.units_, units_, static_cast<size_t>(size_) * sizeof(tUnit));
  if (other.size_ > 0)
    std::memcpy(result.units_ + size_, other.units_, static_cast<size_t>(other.size_) * sizeof(tUnit));
  result.size_ = static_cast<int16_t>(total);
  return result;
}

void tString::Append(const tString& other) {
  const int32_t total = size_ + other.size_;
  if (total > kMaxLength) return;
  if (other.size_ > 0) {
    // other may be this string: take the units before the array can move.
    tString copy;
    const tString* source = &other;
    // Appending a string to itself needs the copy because GrowTo frees the array that other.units_
    // points to.
    if (&other == this) {
      copy = other;
      source = &copy;
    }
    // Three spare units are asked for, so a few short appends can follow without another
    // allocation.
    if (room_ < total && !GrowTo(total + 3 > kMaxUnits ? kMaxUnits : total + 3)) return;
    std::memcpy(units_ + size_, source->units_, static_cast<size_t>(source->size_) * sizeof(tUnit));
    size_ = static_cast<int16_t>(total);
  }
  // Runs for an empty other too, so its flags still count.
  MergeFlags(other.flags_);
}

void tString::AppendUnit(tUnit unit) {
  if (size_ >= kMaxUnits) return;
  if (size_ >= room_ || units_ == nullptr) {
    // Growing by half keeps unit-by-unit building from copying on every call: a full array of 10
    // units grows to 16, an empty one to 1.
    int32_t grown = size_ + size_ / 2 + 1;
    if (grown > kMaxUnits) grown = kMaxUnits;
    if (!GrowTo(grown)) return;
  }
  units_[size_++] = unit;
}

void tString::AppendChar(char c) { AppendUnit(MakeUnit(static_cast<uint8_t>(c))); }

// The position is clamped to the text, so a negative one inserts at the front and one past the end
// appends. Flags are not merged, unlike Append.
void tString::Insert(int32_t position, const tString& other) {
  if (other.size_ == 0) return;
  if (position < 0) position = 0;
  if (position > size_) position = size_;
  const int32_t total = size_ + other.size_;
  if (total > kMaxUnits) return;
  tString copy(other);  // other may be this string
  if (room_ < total && !GrowTo(total)) return;
  // The tail moves before the new units go in, and by memmove since source and target overlap.
  // Inserting "bc" at 1 in "ad" moves the "d" from 1 to 3, then fills 1 and 2.
  std::memmove(units_ + position + copy.size_, units_ + position,
               static_cast<size_t>(size_ - position) * sizeof(tUnit));
  std::memcpy(units_ + position, copy.units_, static_cast<size_t>(copy.size_) * sizeof(tUnit));
  size_ = static_cast<int16_t>(total);
}

void tString::InsertUnit(int32_t index, tUnit unit) { InsertRepeated(1, unit, index); }

// Does the work for InsertUnit, SetWidth and PadLeftWith. Position is clamped as in Insert; a
// count of 0 or less changes nothing.
void tString::InsertRepeated(int32_t count, tUnit unit, int32_t position) {
  if (count <= 0) return;
  if (position < 0) position = 0;
  if (position > size_) position = size_;
  const int32_t total = size_ + count;
  if (total > kMaxUnits) return;
  if (room_ < total && !GrowTo(total)) return;
  std::memmove(units_ + position + count, units_ + position,
               static_cast<size_t>(size_ - position) * sizeof(tUnit));
  for (int32_t i = 0; i < count; ++i) units_[position + i] = unit;
  size_ = static_cast<int16_t>(total);
}

// Sets the room to exactly n, so it can also shrink: units past n are cut off. Zero or less gives
// the array back and empties the text, which ReadString relies on.
void tString::Reserve(int32_t n) {
  if (n <= 0) {
    Release();
    size_ = 0;
    return;
  }
  if (n > kMaxUnits) n = kMaxUnits;
  auto* fresh = static_cast<tUnit*>(AllocateTextBlock(static_cast<size_t>(n) * sizeof(tUnit)));
  if (fresh == nullptr) return;
  const int32_t keep = size_ < n ? size_ : n;
  if (keep > 0) std::memcpy(fresh, units_, static_cast<size_t>(keep) * sizeof(tUnit));
  Release();
  units_ = fresh;
  room_ = static_cast<int16_t>(n);
  size_ = static_cast<int16_t>(keep);
}

void tString::AllocateUnits(int32_t n) {
  // The new array's contents are not the old text; the length is kept only
  // as far as the new array reaches, so no unit past it is ever read.
  if (!NewArray(n)) return;
  std::memset(units_, 0, static_cast<size_t>(room_) * sizeof(tUnit));
  if (size_ > room_) size_ = room_;
}

// Both ends are inclusive. A range that is not wholly inside the text deletes nothing, whereas
// SubString clamps its range. The array keeps its size.
void tString::Delete(int32_t first, int32_t last) {
  if (last < first || first < 0 || last >= size_) return;
  const int32_t count = last - first + 1;
  std::memmove(units_ + first, units_ + last + 1, static_cast<size_t>(size_ - last - 1) * sizeof(tUnit));
  size_ = static_cast<int16_t>(size_ - count);
}

// Both ends are inclusive and clamped: 1 to 2 of "abcd" is "bc", 2 to 99 is "cd". The flags are
// not carried over to the part.
tString tString::SubString(int32_t first, int32_t last) const {
  tString result;
  if (first < 0) first = 0;
  if (last >= size_) last = size_ - 1;
  if (last < first) return result;
  const int32_t n = last - first + 1;
  if (result.NewArray(n)) {
    std::memcpy(result.units_, units_ + first, static_cast<size_t>(n) * sizeof(tUnit));
    result.size_ = static_cast<int16_t>(n);
  }
  return result;
}

// Pads on the left but cuts on the right: to width 3 with fill '0', "7" becomes "007" and "1234"
// becomes "123". The cut only lowers size_.
void tString::SetWidth(int32_t n, tUnit fill) {
  if (n < 0) n = 0;
  if (size_ < n)
    InsertRepeated(n - size_, fill, 0);
  else if (size_ > n)
    size_ = static_cast<int16_t>(n);
}

void tString::PadToLength(int32_t n) {
  while (size_ < n && size_ < kMaxUnits) AppendUnit(kBlank);
}

void tString::PadLeftWith(int32_t n, tUnit fill) {
  if (size_ < n) InsertRepeated(n - size_, fill, 0);
}

// Counts the blanks first and deletes them in one move, so the rest of the text shifts once.
void tString::TrimLeft() {
  int32_t i = 0;
  while (i < size_ && IsBlankUnit(units_[i])) ++i;
  if (i > 0) Delete(0, i - 1);
}

void tString::TrimRight() {
  while (size_ > 0 && IsBlankUnit(units_[size_ - 1])) --size_;
}

void tString::ReplaceUnit(tUnit oldUnit, tUnit newUnit) {
  for (int32_t i = 0; i < size_; ++i)
    if (units_[i] == oldUnit) units_[i] = newUnit;
}

bool tString::ReplaceFirst(const tString& find, const tString& replacement) {
  const int32_t at = FindString(find, 0);
  if (at < 0) return false;
  // The part after the match is copied out before the text is shortened, because appending the
  // replacement writes over those units. An empty find matches at 0, which puts the replacement in
  // front.
  tString rest = SubString(at + find.size_, size_ - 1);
  size_ = static_cast<int16_t>(at);
  Append(replacement);
  Append(rest);
  return true;
}

void tString::AppendNumber(int32_t value) {
  tUnit digits[14];
  const int32_t n = FormatInt32Units(digits, value, false);
  // The length is checked with the real digit count, while the room below is asked for in steps of
  // 14. Near the limit that request is cut to 32767, which still holds the n units.
  if (size_ + n > kMaxUnits) return;
  if (room_ < size_ + 14 && !GrowTo(size_ + 14 > kMaxUnits ? kMaxUnits : size_ + 14)) return;
  std::memcpy(units_ + size_, digits, static_cast<size_t>(n) * sizeof(tUnit));
  size_ = static_cast<int16_t>(size_ + n);
}

// Appends exactly width units when memory allows. The sign goes before the fill: -5 in width 4
// with '0' gives "-005". A number too long for the field keeps its first units, so 12345 in width
// 3 gives "123".
void tString::AppendIntegerPadded(int32_t value, int32_t width, tUnit fill) {
  if (width <= 0) return;
  tUnit digits[14];
  int32_t n = FormatInt32Units(digits, value, false);
  const bool negative = n > 0 && digits[0] == MakeUnit('-');
  tString field;
  if (n >= width) {
    field = tString::FromUnit(digits[0]);
    for (int32_t i = 1; i < width; ++i) field.AppendUnit(digits[i]);
  } else {
    if (negative) field.AppendUnit(digits[0]);
    const int32_t start = negative ? 1 : 0;
    for (int32_t i = 0; i < width - n; ++i) field.AppendUnit(fill);
    for (int32_t i = start; i < n; ++i) field.AppendUnit(digits[i]);
  }
  Append(field);
}

// Zeros are first turned into blanks and then trimmed, so positions hold still while both ends are
// examined. With '.' as separator, "007" becomes "7", "0.50" becomes ".5" and "10.00" becomes
// "10".
void tString::BlankLeadingZeros() {
  const tUnit zero = MakeUnit('0');
  bool leading = false;
  for (int32_t i = 0; i < size_ && units_[i] == zero; ++i) {
    units_[i] = kBlank;
    leading = true;
  }
  const tUnit separator = MakeUnit(static_cast<uint8_t>(GetDecimalSeparator()));
  // Trailing zeros go only when there is a separator; without this test "100" would become "1".
  if (Find(separator) >= 0 && size_ > 1) {
    bool trailing = false;
    for (int32_t i = size_ - 1; i >= 0 && units_[i] == zero; --i) {
      units_[i] = kBlank;
      trailing = true;
    }
    if (trailing) {
      int32_t last = size_ - 1;
      while (last >= 0 && units_[last] == kBlank) --last;
      // When every decimal was a zero the separator is left last, and it goes too.
      if (last >= 0 && units_[last] == separator) units_[last] = kBlank;
      TrimRight();
    }
  }
  if (leading) TrimLeft();
}

// ---------------------------------------------------------------------------
// Queries

int32_t tString::Find(tUnit unit) const {
  for (int32_t i = 0; i < size_; ++i)
    if (units_[i] == unit) return i;
  return -1;
}

// n counts from 1; a smaller n finds the first occurrence.
int32_t tString::FindNth(tUnit unit, int32_t n) const {
  for (int32_t i = 0; i < size_; ++i)
    if (units_[i] == unit && --n <= 0) return i;
  return -1;
}

int32_t tString::FindString(const tString& sub, int32_t start) const {
  if (start < 0) start = 0;
  // An empty text is found at start itself, as long as start lies within the text or just at its
  // end.
  if (sub.size_ == 0) return start <= size_ ? start : -1;
  for (int32_t i = start; i + sub.size_ <= size_; ++i)
    if (std::memcmp(units_ + i, sub.units_, static_cast<size_t>(sub.size_) * sizeof(tUnit)) == 0) return i;
  return -1;
}

int32_t tString::FindLastChar(char c) const {
  const auto wanted = static_cast<uint8_t>(c);
  for (int32_t i = size_ - 1; i >= 0; --i)
    if ((UnitCode(units_[i]) & 0xFF) == wanted) return i;
  return -1;
}

int32_t tString::CommonPrefixLength(const tString& other) const {
  int32_t i = 0;
  while (i < size_ && i < other.size_ && units_[i] == other.units_[i]) ++i;
  return i;
}

bool tString::IsBlankAt(int32_t i) const { return i >= 0 && i < size_ && IsBlankUnit(units_[i]); }

// Words count from 1; a number with no word gives an empty text. Only a blank ends a word, but
// stops after that blank are skipped with it: "St. John" has the words "St." and "John", and "a
// .b" has "a" and "b".
tString tString::WordAt(int32_t n) const {
  const tUnit stop = MakeUnit('.');
  int32_t i = 0;
  while (i < size_ && IsBlankUnit(units_[i])) ++i;
  for (int32_t word = 1; i < size_; ++word) {
    const int32_t start = i;
    while (i < size_ && !IsBlankUnit(units_[i])) ++i;
    if (word == n) return SubString(start, i - 1);
    while (i < size_ && (IsBlankUnit(units_[i]) || units_[i] == stop)) ++i;
  }
  return tString();
}

tString tString::GetFileName() const {
  // Only true separators count (a unit whose low byte is '/' is not one).
  int32_t cut = -1;
  for (int32_t i = size_ - 1; i >= 0 && cut < 0; --i) {
    const uint16_t c = UnitCode(units_[i]);
    if (c == '/' || c == '\\') cut = i;
  }
  if (cut < 0) return *this;
  return SubString(cut + 1, size_ - 1);
}

// Covers the two bytes of each unit as held in memory, not the UTF-8 form; the flags do not count.
uint16_t tString::Checksum() const { return Crc16(units_, size_ * 2); }

uint32_t tString::ByteSum() const { return ByteSum16(units_, size_ * 2); }

// ---------------------------------------------------------------------------
// UTF-8

tCharRef tString::ToUtf8() const {
  tCharRef out;
  // A unit takes at most three bytes, so four per unit plus the terminator is always enough.
  auto* p = reinterpret_cast<uint8_t*>(out.Allocate(4 * size_ + 1));
  if (p == nullptr) return out;
  for (int32_t i = 0; i < size_; ++i) {
    const uint16_t u = UnitCode(units_[i]);
    if (u == 0) break;  // a zero byte ends the text
    if (u < 0x80) {
      *p++ = static_cast<uint8_t>(u);
    } else if (u < 0x800) {
      *p++ = static_cast<uint8_t>(0xC0 | (u >> 6));
      *p++ = static_cast<uint8_t>(0x80 | (u & 0x3F));
    } else if (u < 0xFFFF) {
      *p++ = static_cast<uint8_t>(0xE0 | (u >> 12));
      *p++ = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
      *p++ = static_cast<uint8_t>(0x80 | (u & 0x3F));
    }
  }
  *p = 0;
  return out;
}

// Writes at most one unit per input byte, so destination needs room for count units. Returns the
// units written. For example C3 A9 gives 3 << 6 | 0x29 = 0x00E9.
int32_t tString::Utf8ToUnits(tUnit* destination, const uint8_t* bytes, int32_t count) {
  // Only well-formed, shortest-form UTF-8 gives its character: an overlong
  // or broken sequence gives the replacement unit, so that no byte pattern
  // but the plain one ever reads as '.', '/', '\\' or a zero (names from a
  // card become paths).
  constexpr uint16_t kBad = 0x001F;
  constexpr uint16_t kReplacement = 0xFFFD;
  int32_t n = 0;
  int32_t i = 0;
  while (i < count) {
    const uint8_t b = bytes[i];
    if (b < 0x80) {
      destination[n++] = MakeUnit(b);
      ++i;
      continue;
    }
    // A continuation byte without a lead byte, or a byte from 0xF8 up, begins no character: one
    // replacement unit, and decoding resumes at the next byte.
    if ((b & 0xC0) == 0x80 || (b & 0xF8) == 0xF8) {
      destination[n++] = MakeUnit(kBad);
      ++i;
      continue;
    }
    const int32_t need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
    int32_t taken = 1;
    while (taken < need && i + taken < count && (bytes[i + taken] & 0xC0) == 0x80) ++taken;
    if (taken < need) {
      destination[n++] = MakeUnit(kBad);
      // A sequence cut short by the end of the bytes: one replacement unit
      // for what is left, never a read past the end. One broken by a byte
      // that continues nothing: that byte starts afresh.
      if (i + taken >= count) break;
      i += taken;
      continue;
    }
    uint32_t code = b & (need == 2 ? 0x1Fu : need == 3 ? 0x0Fu : 0x07u);
    for (int32_t k = 1; k < need; ++k) code = code << 6 | (bytes[i + k] & 0x3Fu);
    // The smallest code that needs a sequence of each length, indexed by length. C0 AF decodes to
    // 0x2F, below 0x80, so it gives the replacement unit and not '/'.
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    uint16_t unit = kBad;
    if (code >= kLeast[need] && code <= 0x10FFFF) {
      // A unit holds no character beyond the Basic Multilingual Plane (an
      // emoji, say): the replacement character stands for it, never the
      // character its low 16 bits would name.
      unit = need < 4 ? static_cast<uint16_t>(code) : kReplacement;
    }
    destination[n++] = MakeUnit(unit);
    i += need;
  }
  return n;
}

// ---------------------------------------------------------------------------
// Parsing

int32_t tString::ParseInteger() const {
  const uint16_t thousands = static_cast<uint8_t>(GetThousandsSeparator());
  int32_t scanned = 0;
  bool digitSeen = false;
  // Fourteen units are the length of "-2,147,483,648", the longest grouped value.
  for (; scanned < size_ && scanned < 14; ++scanned) {
    const uint16_t c = UnitCode(units_[scanned]);
    if (c > 0xFF) break;
    if (IsDigitCode(c)) {
      digitSeen = true;
    } else if (c == thousands) {
      // grouping is passed over
    } else if (!digitSeen && (c == ' ' || c == '+' || c == '-')) {
      // signs and blanks only before the first digit
    } else {
      break;
    }
  }
  uint32_t value = 0;
  uint32_t place = 1;
  int32_t digits = 0;
  for (int32_t i = scanned - 1; i >= 0; --i) {
    const uint16_t c = UnitCode(units_[i]);
    if (IsDigitCode(c)) {
      ++digits;
      const uint32_t d = c - '0';
      // The tenth digit counts only up to 2, which keeps the sum at 2999999999 or less, within
      // uint32_t. Further digits add nothing, though place goes on and may wrap.
      if (digits < 10 || (digits == 10 && d <= 2)) value += d * place;
      place *= 10;
    } else if (c == '-') {
      // Unsigned negation is defined for every value, so 2147483648 becomes the smallest int32_t
      // without overflow.
      value = 0u - value;
    }
  }
  return static_cast<int32_t>(value);
}

double tString::ToDouble() const {
  // The span scanned: blanks and signs before the first digit, digits, one
  // decimal point (full stop or comma), at most 25 units.
  int32_t scanned = 0;
  bool pointSeen = false;
  bool digitSeen = false;
  bool negative = false;
  // Its digits and point, rounded once as a whole: summing digit by place
  // would round at every step ("-0.75" giving -0.7500000000000001).
  char text[32] = {'0'};
  int32_t length = 1;
  for (; scanned < size_ && scanned < 25; ++scanned) {
    const uint16_t c = UnitCode(units_[scanned]);
    if (IsDigitCode(c)) {
      digitSeen = true;
      text[length++] = static_cast<char>(c);
    } else if (c == '.' || c == ',') {
      // Comma and full stop are both decimal points here, and a second one ends the number:
      // "1,234.5" reads as 1.234.
      if (pointSeen) break;
      pointSeen = true;
      text[length++] = '.';
    } else if (!digitSeen && !pointSeen && (c == ' ' || c == '+' || c == '-')) {
      if (c == '-') negative = true;
    } else {
      break;
    }
  }
  double value = 0.0;
  if (digitSeen) std::from_chars(text, text + length, value, std::chars_format::fixed);
  return negative ? -value : value;
}

// ---------------------------------------------------------------------------
// Comparison

bool tString::Equals(const tString& other) const {
  return size_ == other.size_ &&
         (size_ == 0 || std::memcmp(units_, other.units_, static_cast<size_t>(size_) * sizeof(tUnit)) == 0);
}

// Orders by unit code, not by language rules: "Z" (0x5A) comes before "a" (0x61). Where one text
// begins the other, the shorter is first.
int32_t tString::CompareUnits(const tString& other) const {
  const int32_t n = size_ < other.size_ ? size_ : other.size_;
  for (int32_t i = 0; i < n; ++i) {
    const uint16_t a = UnitCode(units_[i]);
    const uint16_t b = UnitCode(other.units_[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return size_ == other.size_ ? 0 : (size_ < other.size_ ? -1 : 1);
}

// ---------------------------------------------------------------------------
// Case

void tString::ToUpper() {
  for (int32_t i = 0; i < size_; ++i) units_[i] = ToUpperUnit(units_[i]);
}

void tString::ToLower() {
  for (int32_t i = 0; i < size_; ++i) units_[i] = ToLowerUnit(units_[i]);
}

void tString::CapitalizeWords() {
  const tUnit apostrophe = MakeUnit('\'');
  bool startOfWord = true;
  for (int32_t i = 0; i < size_; ++i) {
    const tUnit u = units_[i];
    // A unit without case, such as a blank, hyphen or digit, starts a new word after it. The
    // apostrophe is excepted, so "don't stop" becomes "Don't Stop" and not "Don'T Stop".
    const bool caseless = ToUpperUnit(u) == ToLowerUnit(u);
    units_[i] = startOfWord ? ToUpperUnit(u) : ToLowerUnit(u);
    startOfWord = caseless && u != apostrophe;
  }
}

// ---------------------------------------------------------------------------
// Chart texts

namespace {

// Indexed by the selector digit. Only the pointers are kept, so each table must outlive its use
// here; a null entry leaves units as they are.
const uint16_t* gChartAlphabets[10] = {};

}  // namespace

void SetChartTextAlphabet(int32_t selector, const uint16_t* table256) {
  if (selector >= 0 && selector <= 9) gChartAlphabets[selector] = table256;
}

// A selector is a digit between two bars, as in "|3|"; it picks the alphabet for the units after
// it and is itself removed. Units before the first selector use alphabet 0, but a text with no
// selector at all is left unchanged.
void tString::UnscrambleChartText() {
  const tUnit bar = MakeUnit('|');
  auto isSelector = [&](int32_t i) {
    return i + 2 < size_ && units_[i] == bar && units_[i + 2] == bar && IsDigitCode(UnitCode(units_[i + 1]));
  };
  bool any = false;
  for (int32_t i = 0; i < size_ && !any; ++i) any = isSelector(i);
  if (!any) return;
  const uint16_t* alphabet = gChartAlphabets[0];
  // The result is written over the same array. out never passes i, so no unit is overwritten
  // before it is read.
  int32_t out = 0;
  for (int32_t i = 0; i < size_;) {
    if (isSelector(i)) {
      alphabet = gChartAlphabets[UnitCode(units_[i + 1]) - '0'];
      i += 3;
      continue;
    }
    const uint16_t code = UnitCode(units_[i++]);
    // Units beyond the 8-bit form have no place in an alphabet; they stay.
    uint16_t mapped = code;
    // A zero entry in the table means no character and gives the replacement unit, so no zero gets
    // into the text.
    if (code <= 0xFF && alphabet != nullptr) mapped = alphabet[code] != 0 ? alphabet[code] : 0x001F;
    units_[out++] = MakeUnit(mapped);
  }
  size_ = static_cast<int16_t>(out);
}

// ---------------------------------------------------------------------------
// Display

void SetRightToLeftLayout(tRightToLeftTest test, tRightToLeftLayout layout) {
  gRightToLeftTest = test;
  gRightToLeftLayout = layout;
}

tString PrepareTextForDisplay(const tString& text, bool flag) {
  tString copy(text);
  const tRightToLeftTest test = gRightToLeftTest.load();
  const tRightToLeftLayout layout = gRightToLeftLayout.load();
  // A nonzero flag marks a text already prepared; laying it out a second time would rearrange it
  // again.
  if (copy.GetShapedFlag() == 0 && test != nullptr && layout != nullptr) {
    for (int32_t i = 0; i < copy.Length(); ++i) {
      // One right-to-left unit is enough to have the whole text laid out. The scan must stop
      // there, since copy now holds the new text.
      if (test(copy.UnitAt(i))) {
        copy = layout(copy, flag);
        break;
      }
    }
  }
  // Marks the result as prepared, unless the layout function has already set a flag of its own.
  if (copy.GetShapedFlag() == 0) copy.SetShapedFlag(1);
  return copy;
}

// ---------------------------------------------------------------------------
// Stream form

void WriteString(tSerialize& stream, const tString& text) {
  const tCharRef utf8 = text.ToUtf8();
  const char* bytes = utf8.Get();
  int32_t count = utf8.Length();
  if (count > kMaxStreamBytes) {
    // Cut at a character boundary so the last character is not mangled.
    count = kMaxStreamBytes;
    while (count > 0 && (static_cast<uint8_t>(bytes[count]) & 0xC0) == 0x80) --count;
  }
  stream.WriteInt32(count);
  for (int32_t i = 0; i < count; ++i) stream.WriteChar(bytes[i]);
}

void ReadString(tSerialize& stream, tString& text) {
  int32_t count = 0;
  // A failed read leaves count at 0, so a stream that has ended gives an empty text.
  stream.ReadInt32(count);
  // The count comes from the data and is checked before it sizes the read into the fixed array.
  // For a count out of range the bytes after it are not skipped.
  if (count <= 0 || count > kMaxStreamBytes) {
    text.Reserve(0);
    return;
  }
  char bytes[kMaxStreamBytes];
  const int32_t got = stream.ReadBytes(bytes, count);
  // Only the bytes that arrived are decoded, so a stream that ends early gives a shorter text.
  text.AssignCString(bytes, got);
  if (text.IsEmpty()) text.Reserve(0);
}

// The :: is needed to reach the free function, which the member of the same name hides.
tSerialize& tSerialize::ReadString(tString& text) {
  ::ReadString(*this, text);
  return *this;
}

tSerialize& tSerialize::WriteString(const tString& text) {
  ::WriteString(*this, text);
  return *this;
}
