/*
 * Cuts the rectangle at the covers' x edges into slabs, takes the uncovered rows of each slab and
 * widens the previous slab's parts while the rows stay the same. A cover 4..6 by 4..6 in a
 * rectangle 0..10 by 0..10 leaves four parts: one on the left, two in the middle, one on the
 * right.
 */
#include "plotter/da5/UncoveredParts.h"

#include <algorithm>
#include <utility>

std::vector<tPlainRect> UncoveredParts(const tPlainRect& rect, const std::vector<tPlainRect>& covers) {
  if (rect.IsEmpty()) return {};
  std::vector<tPlainRect> meeting;
  for (const tPlainRect& c : covers) {
    // Trimmed to rect, so no cut edge lies outside it.
    const tPlainRect cut{std::max(c.x1, rect.x1), std::max(c.y1, rect.y1), std::min(c.x2, rect.x2),
                         std::min(c.y2, rect.y2)};
    if (!cut.IsEmpty()) meeting.push_back(cut);
  }
  if (meeting.empty()) return {rect};
  std::vector<int64_t> xs{rect.x1, rect.x2};
  for (const tPlainRect& c : meeting) xs.insert(xs.end(), {c.x1, c.x2});
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  std::vector<tPlainRect> parts;
  std::vector<std::pair<int64_t, int64_t>> previousRows;
  std::vector<size_t> previousParts;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const int64_t x1 = xs[i], x2 = xs[i + 1];
    // The covers across this slab, as row intervals, merged.
    std::vector<std::pair<int64_t, int64_t>> covered;
    // A slab lies between neighbouring edges, so a cover spans it wholly or not at all.
    for (const tPlainRect& c : meeting)
      if (c.x1 <= x1 && c.x2 >= x2) covered.emplace_back(c.y1, c.y2);
    std::sort(covered.begin(), covered.end());
    std::vector<std::pair<int64_t, int64_t>> rows;
    int64_t y = rect.y1;
    for (const auto& [a, b] : covered) {
      if (a > y) rows.emplace_back(y, a);
      // The maximum keeps a short cover inside a longer one from moving y back.
      y = std::max(y, b);
    }
    if (y < rect.y2) rows.emplace_back(y, rect.y2);
    std::vector<size_t> slabParts;
    if (rows == previousRows) {
      for (size_t p : previousParts) parts[p].x2 = x2;
      slabParts = previousParts;
    } else {
      for (const auto& [a, b] : rows) {
        slabParts.push_back(parts.size());
        parts.push_back({x1, a, x2, b});
      }
    }
    previousRows = std::move(rows);
    previousParts = std::move(slabParts);
  }
  return parts;
}
