/*
 * Checks what a tCanvas costs, where its pixels come from and what its drawing state keeps. The
 * first cases build tCanvas objects directly and follow their cost through
 * GraphicsState.CanvasTotal, a total shared by the whole process: it rises when a canvas is made
 * and falls when it is destroyed, so the cases that expect zero again close a scope first. The
 * later cases work through a tTestCanvas: they set one part of the state and read it back with the
 * getters, GetState or a pixel count. Some also write to GraphicsState or to an image set, which
 * outlive the canvas.
 */
#include "graphics/Canvas.h"

#include <gtest/gtest.h>

#include "CanvasFixture.h"
#include "graphics/GraphicsState.h"
#include "graphics/ImageStore.h"

TEST(CanvasTest, AccountedSizes) {
  struct tCase {
    int32_t width, height;
    uint8_t mask;
    int32_t mode;
    uint8_t eightBit;
    int32_t size;
  };
  // The last row leaves the range of int32_t only through its mask: the pixels take 32767 x 32767
  // x 2 = 2147352578, the mask adds 33584127, and the sum is held at 2147483647 instead of
  // wrapping to a negative size.
  const tCase cases[] = {
      {100, 50, 1, 0, 0, 10204},  // 100 x 50 x 2 + (131 x 50) / 32
      {100, 50, 0, 0, 0, 10000}, {100, 50, 0, 0, 1, 5000},
      {100, 50, 1, 0, 1, 5204},  {10, 10, 1, 3, 0, 1966084},  // the shared screen buffer, whatever the size
      {0, 50, 0, 0, 0, 0},       {32767, 32767, 1, 0, 0, 2147483647},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tCanvas::AccountedSize(PackSize(c.width, c.height), c.mask, c.mode, c.eightBit), c.size)
        << c.width << "x" << c.height << " mask " << int(c.mask) << " mode " << c.mode;
}

TEST(CanvasTest, LiveCanvasesAddUpInTheGlobalTotal) {
  // A canvas still alive from an earlier case in the process would shift every sum below.
  EXPECT_EQ(GraphicsState.CanvasTotal, 0);
  {
    tCanvas a(PackSize(100, 50), 1, 0, 0);
    EXPECT_FALSE(a.IsUnusable());
    EXPECT_TRUE(a.HasMask());
    // 100 mask bits a row round up to (100 + 31) / 32 = 4 words.
    EXPECT_EQ(a.GetMaskWordsPerRow(), 4);
    EXPECT_EQ(GraphicsState.CanvasTotal, 10204);
    tCanvas b(PackSize(10, 10), 0, 0, 1);
    EXPECT_TRUE(b.IsEightBit());
    EXPECT_TRUE(b.GetPixels().IsEightBit());
    // An eight-bit canvas without a mask adds one byte a pixel: 10204 + 10 x 10 = 10304.
    EXPECT_EQ(GraphicsState.CanvasTotal, 10304);
    tCanvas empty(PackSize(0, 10), 0, 0, 0);
    EXPECT_TRUE(empty.IsUnusable());
    EXPECT_EQ(empty.GetAccountedSize(), 0);
    EXPECT_EQ(GraphicsState.CanvasTotal, 10304);
  }
  EXPECT_EQ(GraphicsState.CanvasTotal, 0);
}

TEST(CanvasTest, SharedScreenCanvasUsesTheSharedArraysAndFreesTheMark) {
  {
    tCanvas screen(PackSize(800, 480), 1, kCanvasSharedScreen, 0);
    tSharedScreenBuffer& shared = GraphicsState.SharedScreen();
    ASSERT_FALSE(screen.IsUnusable());
    EXPECT_EQ(screen.GetPixels().Pixels16(), shared.Pixels.Get());
    EXPECT_TRUE(screen.HasMask());
    EXPECT_EQ(shared.InUse, 1);
    // The whole shared buffer is counted, not the 800 x 480 x 2 = 768000 bytes of pixels this
    // canvas covers.
    EXPECT_EQ(GraphicsState.CanvasTotal, 1966084);
    // The corners are inclusive, so the fill has to reach pixel (799, 479), the last one.
    screen.FillRect(0, 0, 799, 479, 0x7FFF);
    EXPECT_EQ(screen.ReadPixel(799, 479), 0x7FFF);
  }
  EXPECT_EQ(GraphicsState.SharedScreen().InUse, 0);
  EXPECT_EQ(GraphicsState.CanvasTotal, 0);
}

TEST(CanvasTest, SharedScreenCanvasLargerThanTheSharedArrayGetsNoPixels) {
  tCanvas big(PackSize(2000, 1000), 0, kCanvasSharedScreen, 0);
  EXPECT_TRUE(big.IsUnusable());
  EXPECT_EQ(big.GetAccountedSize(), 0);
  // No result is checked here: the calls only have to return on a canvas that has no pixels.
  big.FillRect(0, 0, 1999, 999, 1);
  big.DrawStyledLine(0, 0, 1999, 999, 0, true);
}

TEST(CanvasTest, ClipRectIsNormalisedAndLimitedToTheCanvas) {
  tTestCanvas canvas(800, 480);
  struct tCase {
    tRect in, out;
  };
  const tCase cases[] = {
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{30, 40, 10, 20}, {10, 20, 30, 40}},
      {{-5, -7, 1000, 600}, {0, 0, 799, 479}},
      {{900, 10, 1000, 20}, {900, 10, 799, 20}},  // wholly outside: stays empty
  };
  for (const tCase& c : cases) {
    canvas->SetClipRect(c.in);
    EXPECT_EQ(canvas->GetClipRect(), c.out);
  }
  // Only the right edge is limited, so left 900 stays greater than right 799 and the rectangle
  // holds no column. Were the left edge limited to 799 as well, column 799 would become drawable
  // and the calls below, which reach it, would leave pixels.
  canvas->SetClipRect({900, 10, 1000, 20});
  canvas->SetColour(0, 0x7FFF);
  canvas->PutPixel(799, 15);
  canvas->DrawHorizontalSpanClipped(0, 15, 799);
  canvas->DrawVerticalSpanClipped(799, 0, 479);
  canvas->DrawStyledLine(0, 0, 799, 479, 3, true);
  canvas->DrawStyledLine(0, 15, 799, 15, 17, true);
  EXPECT_EQ(canvas.Count(0x7FFF), 0);
}

TEST(CanvasTest, ColourSlotsOutsideTheRangeAreIgnored) {
  tTestCanvas canvas(4, 4);
  // Each slot gets a value of its own, so a write that lands in a wrong slot shows up in the loop
  // below.
  for (int32_t slot = 0; slot < kColourSlotCount; ++slot) canvas->SetColour(slot, uint16_t(100 + slot));
  canvas->SetColour(18, 1);
  canvas->SetColour(-1, 1);
  for (int32_t slot = 0; slot < kColourSlotCount; ++slot) EXPECT_EQ(canvas->GetColour(slot), 100 + slot);
}

TEST(CanvasTest, ColoursByTableEntryAndByIndexGoThroughTheCurrentBankAndTheme) {
  tTestCanvas canvas(4, 4);
  GraphicsState.Banks[0][7] = 0x1234;
  GraphicsState.ThemeMaps[1][40] = 7;
  GraphicsState.ColourTheme = 1;
  canvas->SetColourDirect(0, 7);
  EXPECT_EQ(canvas->GetColour(0), 0x1234);
  // Index 40 goes through the map of theme 1 to entry 7, and entry 7 of bank 0 gives 0x1234, the
  // same colour as the direct call.
  canvas->SetColourByIndex(1, 40);
  EXPECT_EQ(canvas->GetColour(1), 0x1234);
  GraphicsState.Banks[0][0] = 0x0042;
  canvas->SetColourByIndex(2, 234);  // past the vocabulary: entry 0
  EXPECT_EQ(canvas->GetColour(2), 0x0042);
}

TEST(CanvasTest, StateStackHoldsTenStatesAndIgnoresOverflowAndUnderflow) {
  tTestCanvas canvas(100, 100);
  // The eleventh push finds ten states stored and is dropped, so the state with colour 11 is never
  // saved.
  for (int32_t i = 0; i < 11; ++i) {
    canvas->SetColour(0, uint16_t(i + 1));
    canvas->SetClipRect({int16_t(i), 0, 99, 99});
    canvas->SetLineStyle(0xF0u + uint32_t(i), 8);
    canvas->SetLineWidth(i + 3);
    canvas->PushState();
    EXPECT_EQ(canvas->GetStackDepth(), std::min(i + 1, 10));
  }
  canvas->SetColour(0, 999);
  // The first pop brings back colour 10 and the tenth colour 1; the eleventh finds the stack empty
  // and changes nothing.
  for (int32_t i = 0; i < 11; ++i) canvas->PopState();
  EXPECT_EQ(canvas->GetStackDepth(), 0);
  EXPECT_EQ(canvas->GetColour(0), 1);  // the state of the first push
  EXPECT_EQ(canvas->GetClipRect(), (tRect{0, 0, 99, 99}));
  EXPECT_EQ(canvas->GetState().DashBits, 0xF0u);
  EXPECT_EQ(canvas->GetState().LineWidth, 3);
  canvas->PopState();
  EXPECT_EQ(canvas->GetColour(0), 1);
}

TEST(CanvasTest, FontIdIsNotPartOfTheSavedState) {
  tTestCanvas canvas(10, 10);
  EXPECT_EQ(canvas->GetState().Metrics, nullptr);
  canvas->SelectFont(7);
  // The pointer leads into the state that holds it, so the metrics belong to this canvas.
  EXPECT_EQ(canvas->GetState().Metrics, &canvas->GetState().FontMetrics);
  canvas->PushState();
  canvas->SelectFont(5);
  canvas->PopState();
  EXPECT_EQ(canvas->GetFontId(), 5);
  canvas->SelectFont(57);  // stored without metrics
  EXPECT_EQ(canvas->GetFontId(), 57);
}

TEST(CanvasTest, FillPatternSharesTheImagePixelsAndTheStackKeepsItAlive) {
  tImageSet* set = GetImageSet(4);
  ASSERT_NE(set, nullptr);
  set->Reserve(2);
  tImageEntry entry;
  entry.Pixels.SetSize(PackSize(8, 8), 0, 0);
  set->SetEntry(0, entry);
  tImageEntry second;
  second.Pixels.SetSize(PackSize(4, 4), 0, 0);
  set->SetEntry(1, second);
  const uint16_t* first = entry.Pixels.Pixels16();
  // The baseline is taken while the local entry and the set already hold the pixels, so later
  // differences count only the handles of the canvas and its stack.
  const int32_t handles = HandleCountOf(first);

  tTestCanvas canvas(10, 10);
  canvas->SetFillPattern(0);  // no image set yet: ignored
  EXPECT_FALSE(canvas->GetState().FillPattern.HasPixels());
  canvas->SelectImageSet(100);
  EXPECT_EQ(canvas->GetState().ImageSet, nullptr);
  canvas->SelectImageSet(4);
  canvas->SetFillPattern(0);
  EXPECT_EQ(canvas->GetState().FillPattern.Pixels16(), first);
  EXPECT_EQ(HandleCountOf(first), handles + 1);
  canvas->PushState();
  EXPECT_EQ(HandleCountOf(first), handles + 2);
  canvas->SetFillPattern(1);
  canvas->SetFillPattern(2);   // equal to the count: ignored
  canvas->SetFillPattern(-1);  // ignored
  EXPECT_EQ(canvas->GetState().FillPattern.Pixels16(), second.Pixels.Pixels16());
  canvas->SetFillPattern(3);  // past the count: the first image
  EXPECT_EQ(canvas->GetState().FillPattern.Pixels16(), first);
  canvas->PopState();
  EXPECT_EQ(canvas->GetState().FillPattern.Pixels16(), first);
  // Popping replaces the current pattern and releases the stack's handle; a slot that kept its
  // copy would leave the count at handles + 2.
  EXPECT_EQ(HandleCountOf(first), handles + 1);
}

TEST(CanvasTest, LongLineStyleKeepsItsRunAndPeriod) {
  tTestCanvas canvas(4, 4);
  canvas->SetLineStyle(0b111, 40);
  // A period of 40 does not fit a 32-bit pattern, so it is kept as a run of 3 set bits and a
  // countdown of 40 - 3 = 37, with no top bit. The period of 3 below uses the top bit instead, 1
  // << 2 = 4, and no countdown.
  EXPECT_EQ(canvas->GetState().DashRun, 3);
  EXPECT_EQ(canvas->GetState().DashLength, 40);
  EXPECT_EQ(canvas->GetState().DashCountdown, 37);
  EXPECT_EQ(canvas->GetState().DashBits, 0b111u);
  EXPECT_EQ(canvas->GetState().DashTopBit, 0u);
  canvas->SetLineStyle(0xFFFFFFFFu, 64);
  EXPECT_EQ(canvas->GetState().DashBits, 0xFFFFFFFFu);
  canvas->SetLineStyle(0b101, 3);
  EXPECT_EQ(canvas->GetState().DashTopBit, 4u);
  EXPECT_EQ(canvas->GetState().DashCountdown, 0);
}

TEST(CanvasTest, SetLineOffsetStoresFourTimesTheValue) {
  tTestCanvas canvas(4, 4);
  canvas->SetLineOffset(3);
  EXPECT_EQ(canvas->GetState().LineOffset, 12);
}
