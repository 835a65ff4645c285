#pragma once
// The attribute-block encoder of our component writer: a feature's
// attributes, given in any order, become its presence pair (bit i, from the
// most significant bit of the first word, for the class's i-th attribute)
// and its block (the values in class order, each in its type's encoding;
// see chartlib/core/NavAttributes.h). The class orders and types come from
// the catalogue the reader uses.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// One level of a per-level (type D) value; Repeat writes the single byte 255.
struct tLevel {
  uint8_t E = 0;
  uint16_t Value = 0;
  uint8_t First = 0, Second = 0;
  bool Repeat = false;
};

struct tAttribute {
  uint16_t Code = 0;
  int64_t Number = 0;          // the stored integer of a number, enumeration or text-id type
  std::vector<uint8_t> Bytes;  // a text or a list
  std::vector<tLevel> Levels;  // type D
  int Special = 0;             // 1 unknown, 2 undefined: the type's marker is written
};

tAttribute Number(uint16_t code, int64_t stored);
tAttribute Text(uint16_t code, const std::string& text);
tAttribute List(uint16_t code, const std::vector<uint8_t>& items);
tAttribute Levels(uint16_t code, const std::vector<tLevel>& levels);
tAttribute Unknown(uint16_t code);
tAttribute Undefined(uint16_t code);

struct tAttributeBlock {
  uint32_t First = 0, Second = 0;  // the presence pair
  std::vector<uint8_t> Bytes;
};

// Throws std::invalid_argument for a code that is not in the class, one
// given twice, a type the format cannot carry, or a text or list over 253
// bytes.
tAttributeBlock EncodeAttributes(uint8_t featureClass, std::vector<tAttribute> attributes);

}  // namespace orvane
