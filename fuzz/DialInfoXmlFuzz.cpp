// A dial description from a card's .gdx file or an overlay file through the
// <dialinfo> reader: every choice stays in its range, and what is written
// back reads back to the same numbers.

#include <cstddef>
#include <cstdint>
#include <string>

#include "windows/DialInfo.h"

namespace {

bool Within(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Values are compared exactly, without a tolerance, so the XML text must carry each number closely
// enough to give the same value back.
bool SameNumbers(const tDialInfo& a, const tDialInfo& b) {
  for (int32_t k = 0; k < kDialThresholds; ++k)
    if (a.ThresholdShown[k] != b.ThresholdShown[k] || a.ThresholdMinimum[k] != b.ThresholdMinimum[k] ||
        a.ThresholdMaximum[k] != b.ThresholdMaximum[k])
      return false;
  return a.AngleStart == b.AngleStart && a.AngleEnd == b.AngleEnd && a.Minimum == b.Minimum &&
         a.Maximum == b.Maximum && a.MinorStep == b.MinorStep && a.MajorStep == b.MajorStep &&
         a.ShowBezel == b.ShowBezel && a.ShowTicks == b.ShowTicks && a.ShowUnits == b.ShowUnits &&
         a.TickStyle == b.TickStyle && a.NeedleDirection == b.NeedleDirection &&
         a.NeedleType == b.NeedleType && a.DialStyle == b.DialStyle && a.Transparency == b.Transparency &&
         a.ColourScheme == b.ColourScheme && a.TextPlacement == b.TextPlacement;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer input is cut to 1048576 bytes, not refused, so the reader can also see XML that stops
  // in mid-element.
  const int32_t length = size > 1 << 20 ? 1 << 20 : static_cast<int32_t>(size);
  tDialInfo info;
  // Refused input ends the run here; the range checks and the round trip apply only to a
  // description the reader accepted.
  if (!ReadDialInfoXml(data, length, info)) return 0;
  if (!Within(info.TickStyle, 0, 4) || !Within(info.NeedleDirection, 0, 2) ||
      !Within(info.NeedleType, 0, 3) || !Within(info.DialStyle, 0, 1) || !Within(info.Transparency, 0, 100) ||
      !Within(info.ColourScheme, 0, 4) || !Within(info.TextPlacement, 0, 3))
    __builtin_trap();
  std::string xml = "<?xml version=\"1.0\"?>\n";
  char line[4096];
  for (int32_t i = 0; FormatDialInfoXmlLine(info, i, line, sizeof line) >= 0; ++i) xml += line;
  tDialInfo back;
  // The text comes from the formatter, so here a refusal is a trap and not an early return.
  if (!ReadDialInfoXml(xml.data(), int32_t(xml.size()), back)) __builtin_trap();
  if (!SameNumbers(info, back)) __builtin_trap();
  return 0;
}
