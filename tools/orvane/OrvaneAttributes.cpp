/*
 * Turns a feature's attributes into the bytes of an attribute block and the two presence words
 * that go with it. Callers build values with the small factory functions and pass them to
 * EncodeAttributes, which finds each code's position in the class, sets its presence bit, sorts by
 * position and appends each value in the encoding of its catalogue type. The block itself holds no
 * codes, so its values can be told apart only through the presence words and the class order.
 */
#include "orvane/OrvaneAttributes.h"

#include <algorithm>
#include <stdexcept>

#include "chartlib/core/NavAttributeCatalogue.h"

namespace orvane {

namespace {

int ClassPosition(uint8_t featureClass, uint16_t code) {
  const auto& codes = Orvane::kNavClassTable[featureClass].Codes;
  // A zero code ends the class's list early, so code 0 is never found.
  for (int i = 0; i < Orvane::kNavClassCodes && codes[i] != 0; ++i)
    if (codes[i] == code) return i;
  return -1;
}

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  // Low byte first: 0x7FFF in two bytes becomes FF 7F.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The type's width and its unknown marker (undefined is one less, or 2 for
// the text ids and words).
struct tWire {
  int Bytes;
  uint64_t UnknownMark;
  uint64_t UndefinedMark;
};

tWire WireOf(char type) {
  switch (type) {
    case 'E': return {1, 255, 254};
    case 'B':
    case 'T':
    case 'G': return {2, 1, 2};
    case 'H': return {2, 0x7FFF, 0x7FFE};
    case 'J':
    case 'O': return {2, 0xFFFF, 0xFFFE};
    // These marks are never written, as EncodeValue rejects a special value of type N first.
    case 'N': return {2, 0, 0};
    case 'K':
    case 'P': return {4, 0xFFFFFFFF, 0xFFFFFFFE};
    case 'M':
    case 'I': return {4, 0x7FFFFFFF, 0x7FFFFFFE};
    // Width 0 tells EncodeValue that the type cannot be written.
    default: return {0, 0, 0};
  }
}

void EncodeValue(std::vector<uint8_t>& out, char type, const tAttribute& a) {
  if (type == 'A' || type == 'S' || type == 'L') {
    if (a.Special != 0) {
      // The marker takes the place of the length byte, which is why a text or list stops at 253
      // bytes.
      out.push_back(a.Special == 1 ? 255 : 254);
      return;
    }
    if (a.Bytes.size() > 253) throw std::invalid_argument("attribute text over 253 bytes");
    out.push_back(static_cast<uint8_t>(a.Bytes.size()));
    out.insert(out.end(), a.Bytes.begin(), a.Bytes.end());
    return;
  }
  if (type == 'D') {
    if (a.Special != 0) throw std::invalid_argument("per-level values have no special markers");
    for (size_t i = 0; i < a.Levels.size(); ++i) {
      const tLevel& level = a.Levels[i];
      // The first level has nothing before it to repeat, so it is written in full, five bytes,
      // even with Repeat set.
      if (level.Repeat && i > 0) {
        out.push_back(255);
        continue;
      }
      out.push_back(level.E);
      Put(out, level.Value, 2);
      out.push_back(level.First);
      out.push_back(level.Second);
    }
    return;
  }
  const tWire wire = WireOf(type);
  if (wire.Bytes == 0) throw std::invalid_argument(std::string("attribute type cannot be written: ") + type);
  if (a.Special != 0 && type == 'N') throw std::invalid_argument("type N has no special markers");
  // A negative number keeps its low two's complement bytes: -2 in two bytes is FE FF.
  const uint64_t v = a.Special == 1   ? wire.UnknownMark
                     : a.Special == 2 ? wire.UndefinedMark
                                      : static_cast<uint64_t>(a.Number);
  Put(out, v, wire.Bytes);
}

}  // namespace

tAttribute Number(uint16_t code, int64_t stored) {
  tAttribute a;
  a.Code = code;
  a.Number = stored;
  return a;
}

tAttribute Text(uint16_t code, const std::string& text) {
  tAttribute a;
  a.Code = code;
  a.Bytes.assign(text.begin(), text.end());
  return a;
}

tAttribute List(uint16_t code, const std::vector<uint8_t>& items) {
  tAttribute a;
  a.Code = code;
  a.Bytes = items;
  return a;
}

tAttribute Levels(uint16_t code, const std::vector<tLevel>& levels) {
  tAttribute a;
  a.Code = code;
  a.Levels = levels;
  return a;
}

tAttribute Unknown(uint16_t code) {
  tAttribute a;
  a.Code = code;
  a.Special = 1;
  return a;
}

tAttribute Undefined(uint16_t code) {
  tAttribute a;
  a.Code = code;
  a.Special = 2;
  return a;
}

tAttributeBlock EncodeAttributes(uint8_t featureClass, std::vector<tAttribute> attributes) {
  std::vector<std::pair<int, const tAttribute*>> ordered;
  uint64_t set = 0;
  for (const tAttribute& a : attributes) {
    const int position = ClassPosition(featureClass, a.Code);
    if (position < 0)
      throw std::invalid_argument("attribute " + std::to_string(a.Code) + " is not in the class");
    // Position 0 is bit 63, the top of First; position 32 is bit 31, the top of Second.
    const uint64_t bit = uint64_t{1} << (63 - position);
    if ((set & bit) != 0) throw std::invalid_argument("attribute " + std::to_string(a.Code) + " given twice");
    set |= bit;
    // The pointer stays valid because attributes is this function's own copy and is not changed
    // after this.
    ordered.emplace_back(position, &a);
  }
  // Duplicates were rejected above, so positions differ and the pointers never decide the order.
  std::sort(ordered.begin(), ordered.end());
  tAttributeBlock block;
  block.First = static_cast<uint32_t>(set >> 32);
  block.Second = static_cast<uint32_t>(set);
  for (const auto& [position, a] : ordered)
    EncodeValue(block.Bytes, static_cast<char>(Orvane::kNavAttributeTable[a->Code].Type), *a);
  return block;
}

}  // namespace orvane
