#pragma once
// tString: the one text type of the firmware. It holds 16-bit code units of
// the Basic Multilingual Plane, each stored high byte first whatever the
// processor; 8-bit text enters and leaves as UTF-8.
//
// A tUnit is one code unit as the string stores it (storage order): on a
// little-endian processor the Latin capital A (U+0041) is the value 0x4100.
// Use MakeUnit / UnitCode to move between code points and units.
//
// Thread ownership: a string is a value used by one thread at a time; its
// array is never shared by the string's own copy operations.

#include <bit>
#include <cstdint>

class tSerialize;

using tUnit = uint16_t;

constexpr tUnit MakeUnit(uint16_t code) {
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<tUnit>((code >> 8) | (code << 8));
  else
    return code;
}
constexpr uint16_t UnitCode(tUnit unit) { return MakeUnit(unit); }  // the swap is its own inverse

// A counted 8-bit text with a terminating zero (phrase texts, results of
// ToUtf8). Copies share the one arena array; the last copy frees it.
class tCharRef {
public:
  tCharRef() = default;
  explicit tCharRef(const char* text);
  tCharRef(const char* text, int32_t length);
  tCharRef(const tCharRef& other);
  tCharRef& operator=(const tCharRef& other);
  tCharRef(tCharRef&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  tCharRef& operator=(tCharRef&& other) noexcept;
  ~tCharRef() { Clear(); }

  // Replaces the text by a zeroed array of size bytes (at least one); null
  // when the arena had no room.
  char* Allocate(int32_t size);
  void Clear();
  // The text, "" when empty (never null).
  const char* Get() const { return text_ != nullptr ? text_ : ""; }
  char* Data() { return text_; }
  bool IsEmpty() const { return text_ == nullptr || text_[0] == 0; }
  int32_t Length() const;  // bytes before the terminator

private:
  char* text_ = nullptr;
};

class tString {
public:
  // Longest text Append builds; constructors and decoders stop there too.
  static constexpr int32_t kMaxLength = 32764;

  tString() = default;
  explicit tString(char c);
  tString(const char* text, int32_t length = -1);  // UTF-8
  explicit tString(const tCharRef& text);
  tString(int16_t value, bool group);
  tString(uint16_t value, bool group);
  tString(int32_t value, bool group);
  tString(uint32_t value, bool group);
  tString(float value, int32_t decimals);
  tString(double value, int32_t decimals);
  tString(int32_t value, int32_t width, tUnit fill);
  tString(uint32_t value, int32_t width, tUnit fill);
  tString(double value, int32_t decimals, int32_t width, tUnit fill);
  tString(const tString& other);
  tString(tString&& other) noexcept;
  ~tString();

  static tString FromUnit(tUnit unit);
  // Each byte becomes one unit with high byte 0 (no UTF-8 decoding).
  static tString FromBytes(const uint8_t* bytes, int32_t count);

  tString& operator=(const tString& other) {
    Assign(other);
    return *this;
  }
  tString& operator=(tString&& other) noexcept;
  tString& operator+=(const tString& other) {
    Append(other);
    return *this;
  }
  tString operator+(const tString& other) const { return Concat(other); }

  // Assignment and growth.
  void AssignCString(const char* text, int32_t length = -1);
  void Assign(const tString& other);
  tString Concat(const tString& other) const;
  void Append(const tString& other);
  void AppendUnit(tUnit unit);
  void AppendChar(char c);
  void Insert(int32_t position, const tString& other);
  void InsertUnit(int32_t index, tUnit unit);
  void InsertRepeated(int32_t count, tUnit unit, int32_t position);
  void Reserve(int32_t n);
  void AllocateUnits(int32_t n);
  void Clear() { size_ = 0; }
  void Delete(int32_t first, int32_t last);
  tString SubString(int32_t first, int32_t last) const;
  void SetWidth(int32_t n, tUnit fill);
  void PadToLength(int32_t n);
  void PadLeftWith(int32_t n, tUnit fill);
  void TrimLeft();
  void TrimRight();
  void ReplaceUnit(tUnit oldUnit, tUnit newUnit);
  bool ReplaceFirst(const tString& find, const tString& replacement);
  void AppendNumber(int32_t value);
  void AppendIntegerPadded(int32_t value, int32_t width, tUnit fill);
  void BlankLeadingZeros();

  // Queries.
  int32_t Length() const { return size_; }
  int32_t GetCapacity() const { return room_; }
  bool IsEmpty() const { return size_ == 0; }
  const tUnit* UnitAt(int32_t i) const { return units_ + i; }
  tUnit* UnitAt(int32_t i) { return units_ + i; }
  // The unit's code point (high byte first read back).
  uint16_t CodeAt(int32_t i) const { return UnitCode(units_[i]); }
  int32_t Find(tUnit unit) const;
  int32_t FindNth(tUnit unit, int32_t n) const;
  int32_t FindString(const tString& sub, int32_t start) const;
  int32_t FindLastChar(char c) const;
  int32_t CommonPrefixLength(const tString& other) const;
  bool IsBlankAt(int32_t i) const;
  tString WordAt(int32_t n) const;
  tString GetFileName() const;
  uint16_t Checksum() const;
  uint32_t ByteSum() const;
  void SetShapedFlag(int32_t value) { flags_ = value; }
  int32_t GetShapedFlag() const { return flags_; }

  // Conversions.
  tCharRef ToUtf8() const;
  // Decodes count bytes of UTF-8 into destination (room for count units);
  // returns the number of units written. Never reads past count bytes. A
  // character beyond the Basic Multilingual Plane becomes U+FFFD, broken
  // or overlong bytes U+001F.
  static int32_t Utf8ToUnits(tUnit* destination, const uint8_t* bytes, int32_t count);
  int32_t ParseInteger() const;
  int32_t ToInteger() const { return ParseInteger(); }
  double ToDouble() const;
  float ToFloat() const { return static_cast<float>(ToDouble()); }

  // Comparison by code-unit value.
  bool Equals(const tString& other) const;
  bool NotEquals(const tString& other) const { return !Equals(other); }
  bool operator==(const tString& other) const { return Equals(other); }
  bool operator!=(const tString& other) const { return !Equals(other); }
  bool operator<(const tString& other) const { return CompareUnits(other) < 0; }
  bool operator>(const tString& other) const { return CompareUnits(other) > 0; }
  bool operator<=(const tString& other) const { return CompareUnits(other) <= 0; }
  bool operator>=(const tString& other) const { return CompareUnits(other) >= 0; }

  // Collation (weights of the collation tables; see Collation.h).
  // First min(n, both lengths) units by weight (table B when strict); when
  // equal and fewer than n compared, the shorter sorts first. -1, 0, 1.
  int32_t Compare(const tString& other, int32_t n, bool strict) const;
  int32_t CompareStrict(const tString& other, int32_t n) const { return Compare(other, n, true); }
  // Positive when this string sorts first (blanks skipped, table B).
  int32_t CompareSkippingBlanks(const tString& other) const;
  // Runs of digits compare by value. -1, 0, 1.
  int32_t CompareNatural(const tString& other) const;

  // Chart texts in the chart format's substitution encoding: a selector
  // "|d|" (d a digit) switches the alphabet for the characters that follow;
  // each character maps through the selected alphabet, characters without an
  // entry become U+001F. The selectors themselves are dropped. A text
  // without selectors stays as it is.
  void UnscrambleChartText();

  // Case.
  void ToUpper();
  void ToLower();
  void CapitalizeWords();

  // The string's own array for code that fills units directly.
  const tUnit* Data() const { return units_; }

private:
  int32_t CompareUnits(const tString& other) const;
  // Replaces the array by one of n units (contents not kept); false when no
  // memory was left (the string is then unchanged).
  bool NewArray(int32_t n);
  // Grows the array to at least n units keeping the contents.
  bool GrowTo(int32_t n);
  void Release();
  void MergeFlags(int32_t other);

  tUnit* units_ = nullptr;
  int16_t size_ = 0;
  int16_t room_ = 0;
  int32_t flags_ = 0;
};

// The display form of a text: right-to-left runs laid out by the graphics
// package's layout (when one is installed); Flags become 1 when still 0.
tString PrepareTextForDisplay(const tString& text, bool flag);

// The graphics package installs its right-to-left test and layout here; the
// kernel never includes graphics headers. Without them texts display as they
// stand.
using tRightToLeftTest = bool (*)(const tUnit* unit);
using tRightToLeftLayout = tString (*)(const tString& text, bool flag);
void SetRightToLeftLayout(tRightToLeftTest test, tRightToLeftLayout layout);

// The stream form: int32 UTF-8 byte count 0..1024, then the bytes.
void WriteString(tSerialize& stream, const tString& text);
void ReadString(tSerialize& stream, tString& text);

// The chart reader supplies the substitution alphabets of its format: 256
// code points per selector digit 0..9, 0 meaning no entry. Without a table
// for a selector its characters keep their 8-bit values.
void SetChartTextAlphabet(int32_t selector, const uint16_t* table256);

// Case of one unit through the case tables (the high byte never changes).
tUnit ToUpperUnit(tUnit unit);
tUnit ToLowerUnit(tUnit unit);
