#pragma once
// Chart notices: the {code, text} list a library of format version 6 or
// later may carry, collected over the loaded libraries (at most 40) and
// shown to the user once per run as one alarm text.
//
// Thread ownership: plain values of the caller (the scan, on the database
// task).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernel/String.h"

class tSerialize;

inline constexpr std::size_t kMostChartNotices = 40;

struct tChartNotice {
  uint16_t Code = 0;
  tString Text;
};

// Reads a notice list at the stream's position (a compact count, then
// {16-bit code, chart string} entries) onto notices until it holds limit
// entries or the list ends. A count the stream cannot hold reads nothing.
void ReadChartNotices(tSerialize& stream, std::vector<tChartNotice>& notices, std::size_t limit);

// The alarm text: the notices by code, highest first, joined by "\n"; each
// text appears once (at its highest code), empty texts not at all.
tString JoinChartNotices(std::vector<tChartNotice> notices);
