// The text flags the window framework's controls draw with: the baseline
// placements every caption sits on, the selection colours, the background
// boxes and the alignment of each line of a multi-line text. The checks hold
// for any face of the demo fonts (they look at where the ink lands against
// the anchor, not at glyph shapes).

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <string>

#include "CanvasFixture.h"
#include "FontTestSupport.h"
#include "graphics/FontTable.h"
#include "graphics/TextFlags.h"
#include "graphics/TextMeasure.h"
#include "kernel/String.h"

namespace {

constexpr uint16_t kWhite = 0x7FFF, kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F;

struct tBox {
  int32_t x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
};

// The box of the pixels that are not 0 (or that equal one colour).
tBox InkBox(const tTestCanvas& c, int32_t colour = -1) {
  tBox box;
  for (int32_t y = 0; y < c.Height(); ++y)
    for (int32_t x = 0; x < c.Width(); ++x) {
      const uint16_t p = c.At(x, y);
      if (colour >= 0 ? p != colour : p == 0) continue;
      box.x1 = std::min(box.x1, x), box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x), box.y2 = std::max(box.y2, y);
    }
  return box;
}

class TextFlagsTest : public ::testing::Test {
protected:
  void SetUp() override { fonttest::UseDemoFonts(); }
};

}  // namespace

TEST_F(TextFlagsTest, BaselineFlagsSetTheCapitalsAgainstTheAnchorRow) {
  // 0x100: the capitals stand on row y; 0x200: they are centred on it (to
  // half a pixel); 0x800: they hang from it (their top is y, or the row
  // below where the face's cap height falls short of the size).
  constexpr int32_t y = 60;
  for (int32_t font : {5, 7, 14, 16}) {
    SCOPED_TRACE(font);
    tTestCanvas canvas(200, 120);
    canvas->SelectFont(font);
    canvas->SetColour(1, kWhite);
    auto capitals = [&](uint32_t flags) {
      canvas.Clear();
      canvas->DrawTextEx(10, y, flags, 0, tString("HE"), false);
      return InkBox(canvas);
    };
    EXPECT_EQ(capitals(kTextBaselineBottom).y2, y);
    const tBox middle = capitals(kTextBaselineMiddle);
    EXPECT_LE(std::abs(middle.y1 + middle.y2 - 2 * y), 1) << middle.y1 << ".." << middle.y2;
    const int32_t top = capitals(kTextBaselineTop).y1;
    EXPECT_TRUE(top == y || top == y + 1) << top;
    // Without a baseline flag y is the top of the line, above the capitals.
    EXPECT_LT(y, capitals(0).y1);
  }
}

TEST_F(TextFlagsTest, SelectionFlagsDrawInTheirColourSlots) {
  const std::map<uint32_t, int32_t> slots = {
      {kTextSelectionColour, 10},
      {kTextSelectionColour | kTextShadow, 14},
      {kTextSelectionColour | kTextSelection10, 12},
      {kTextSelectionColour | kTextSelection10 | kTextShadow, 15},
  };
  const uint16_t colours[16] = {0, kWhite, 0,    0x1111, 0x2222, 0, 0,     0,
                                0, 0,      kRed, 0,      kGreen, 0, kBlue, 0x4210};
  for (const auto& [flags, slot] : slots) {
    SCOPED_TRACE(flags);
    tTestCanvas canvas(120, 40);
    canvas->SelectFont(7);
    for (int32_t i = 0; i < 16; ++i) canvas->SetColour(i, colours[i]);
    canvas->DrawTextEx(5, 5, flags, 0, tString("HHH"), false);
    EXPECT_GT(canvas.Count(colours[slot]), 30) << "the stems are in slot " << slot;
    // Neither the text colour nor a shadow pass nor another selection slot.
    for (int32_t other : {1, 3, 4, 10, 12, 14, 15}) {
      if (other != slot) {
        EXPECT_EQ(canvas.Count(colours[other]), 0) << "slot " << other;
      }
    }
  }
}

TEST_F(TextFlagsTest, BackgroundBoxesSpanTheBlockWithOrWithoutTheFrameGap) {
  // The box is a style 22 box: fill in slot 5, a one-pixel frame in slot 0,
  // rows y .. y + line height, columns from the start less one to the start
  // plus the advance width (a centred text: half the width each side and two
  // and one more). Both box flags paint the same box.
  const tString text("Boxed 42");
  tShortPair size;
  MeasureTextWidth(7, text, size, false, false);
  const int32_t width = size.first, lineHeight = GetFontMetricsRecord(7).lineHeight;
  constexpr int32_t x = 100, y = 10;
  struct Case {
    uint32_t flags;
    int32_t x1, x2;
  };
  const Case cases[] = {
      {kTextBox, x - 1, x + width},
      {kTextBoxWithGap, x - 1, x + width},
      {kTextBox | kTextCentre, x - width / 2 - 3, x + width / 2 + 1},
      {kTextBoxWithGap | kTextCentre, x - width / 2 - 3, x + width / 2 + 1},
  };
  std::unique_ptr<tTestCanvas> previous;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const bool withGap = (c.flags & kTextBoxWithGap) != 0;
    auto canvas = std::make_unique<tTestCanvas>(240, 60);
    (*canvas)->SelectFont(7);
    (*canvas)->SetColour(0, kRed);
    (*canvas)->SetColour(5, kGreen);
    (*canvas)->SetColour(1, kBlue);
    (*canvas)->DrawTextEx(x, y, c.flags, 0, text, false);
    const tBox frame = InkBox(*canvas, kRed);
    EXPECT_EQ(frame.x1, c.x1);
    EXPECT_EQ(frame.x2, c.x2);
    EXPECT_EQ(frame.y1, y);
    EXPECT_EQ(frame.y2, y + lineHeight);
    EXPECT_EQ((*canvas).At(c.x1 + 1, y + 1), kGreen);
    EXPECT_GT((*canvas).Count(kBlue), 20) << "the text over the box";
    if (withGap) {
      EXPECT_TRUE(canvas->SameAs(*previous)) << "the gap flag paints the same box";
    }
    previous = std::move(canvas);
  }
}

TEST_F(TextFlagsTest, EachLineOfABlockIsAlignedOnItsOwn) {
  // A block of lines of different widths, centred or right-aligned, puts
  // each line where that line alone would go, one line advance further
  // down each time.
  const char* lines[] = {"Wide first line", "ab", "middle W"};
  tTestCanvas probe(100, 100);
  probe->SelectFont(7);
  probe->SetColour(1, kWhite);
  probe->DrawTextEx(10, 10, 0, 0, tString("H\nH"), false);
  const tBox both = InkBox(probe);
  probe.Clear();
  probe->DrawTextEx(10, 10, 0, 0, tString("H"), false);
  const int32_t advance = both.y2 - InkBox(probe).y2;
  ASSERT_GT(advance, 10);

  for (uint32_t flags : {kTextCentre, kTextRightAlign}) {
    SCOPED_TRACE(flags);
    tTestCanvas block(260, 100), apart(260, 100);
    for (tTestCanvas* c : {&block, &apart}) {
      (*c)->SelectFont(7);
      (*c)->SetColour(1, kWhite);
    }
    block->DrawTextEx(130, 5, flags, 0, tString("Wide first line\nab\nmiddle W"), false);
    for (int32_t i = 0; i < 3; ++i)
      apart->DrawTextEx(130, 5 + i * advance, flags, 0, tString(lines[i]), false);
    EXPECT_TRUE(block.SameAs(apart));
    const tBox ink = InkBox(block);
    if (flags == kTextRightAlign) {
      EXPECT_LE(ink.x2, 130);
    } else {
      EXPECT_LT(ink.x1, 130);
      EXPECT_GT(ink.x2, 130);
    }
  }
}
