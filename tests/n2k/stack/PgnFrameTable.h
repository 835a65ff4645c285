#pragma once
// The table of messages we wrote by hand, each beside the record it comes
// from (builders) or goes to (parsers and unpack functions), for every
// layout the stack gives the node. The standard PGNs' rows also say what an
// independent decoder must read from the same bytes, in its own names and
// units (fields in a list as "list.<index>.<name>").

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace n2ktest {

struct tDecoderField {
  std::string Path;
  double Number = 0;
  std::string Text;  // compared instead of the number when not empty
};

struct tFrameRow {
  std::string Name;
  uint32_t Pgn;
  uint8_t Destination;
  uint8_t Priority;
  uint8_t Kind;  // how it goes on the bus: 1 single frame, 2 fast packet
  std::vector<uint8_t> Bytes;
  // Builds or parses and compares; the message sits in a larger buffer of
  // stale bytes, so a parser that reads past its end reads them.
  std::function<::testing::AssertionResult()> Check;
  // What the decoder reads; empty for the rows checked against this table
  // only (the maker's PGNs, and messages cut short).
  std::vector<tDecoderField> Decoded;
};

const std::vector<tFrameRow>& FrameTable();

}  // namespace n2ktest
