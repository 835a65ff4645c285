/*
 * Builds GIF files in memory, decodes them and checks the composed frames, their timing and the
 * treatment of damaged input. Compose hands back the first frame as Record, with the later ones
 * chained through NextFrame, each a picture of the full canvas and not just its own patch. Pixels
 * are 15-bit colours in which the value 255 marks transparency, so several tests check where that
 * marker appears and that no real colour turns into it. One test plays a chain on a fake clock,
 * another decodes in four threads and compares with results made beforehand.
 */
#include "images/GifImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ImageFixtures.h"
#include "graphics/Canvas.h"
#include "graphics/PackageGraphics.h"
#include "images/SkinFolder.h"
#include "images/SkinImage.h"
#include "kernel/StartupFlags.h"
#include "kernel/Time.h"

namespace {

using fixtures::tGifFrameLayout;
using fixtures::tGifLayout;
using fixtures::tRgb;

// At takes canvas coordinates for every frame, since all of them share Width. A frame number must
// be below Frames(), because the walk follows NextFrame without looking for the end.
struct tComposed {
  bool Ok = false;
  tSkinImage Record;
  int32_t RequestedWidth = -1, RequestedHeight = -1, Width = -1, Height = -1;
  // Frame n of the chain.
  const tSkinImage& Frame(int n) const {
    const tSkinImage* f = &Record;
    while (n-- > 0) f = f->NextFrame.Get();
    return *f;
  }
  uint16_t At(int frame, int x, int y) const { return Frame(frame).Image->Pixels16()[y * Width + x]; }
  int Frames() const {
    // The record itself is counted whether or not it holds a picture, so a refused file also gives
    // 1. Check Ok first.
    int n = 0;
    for (const tSkinImage* f = &Record; f; f = f->NextFrame.Get()) ++n;
    return n;
  }
};

// The last argument, 255, is the pixel value that transparent places receive.
tComposed Compose(const fixtures::tBytes& bytes) {
  tComposed c;
  c.Ok = LoadGifFromMemory(c.Record, bytes.data(), bytes.size(), c.RequestedWidth, c.RequestedHeight, c.Width,
                           c.Height, 255);
  return c;
}

// Index 1 is red, 2 green and 3 blue. Index 0 serves as the transparent one where a test sets
// Transparent to 0.
const std::vector<tRgb> kColours = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
constexpr uint16_t kRed = 0x7C00, kGreen = 0x03E0, kBlue = 0x001F;

tGifFrameLayout Filled(int left, int top, int w, int h, uint8_t index) {
  tGifFrameLayout f;
  f.Left = left, f.Top = top, f.Width = w, f.Height = h;
  f.Indices.assign(size_t(w * h), index);
  return f;
}

// Time stands still until a test moves this value.
uint32_t FakeNow = 0;
uint32_t FakeClock() { return FakeNow; }

}  // namespace

TEST(GifImageTest, TwoFramesLoopThreeTimesThenStayOnTheLast) {
  tGifLayout layout;
  layout.ScreenWidth = 4, layout.ScreenHeight = 2;
  layout.GlobalTable = kColours;
  layout.LoopCount = 3;
  layout.Frames = {Filled(0, 0, 4, 2, 1), Filled(0, 0, 4, 2, 2)};
  layout.Frames[0].Delay = 10;
  layout.Frames[1].Delay = 50;
  const tComposed c = Compose(fixtures::MakeGif(layout));
  ASSERT_TRUE(c.Ok);
  EXPECT_EQ(c.Frames(), 2);
  EXPECT_EQ(c.Record.LoopCount, 3);
  // The file counts delays in hundredths of a second, the record in milliseconds: 10 becomes 100.
  EXPECT_EQ(c.Frame(0).FrameDelayMs, 100);
  EXPECT_EQ(c.Frame(1).FrameDelayMs, 500);
  EXPECT_EQ(c.At(0, 3, 1), kRed);
  EXPECT_EQ(c.At(1, 0, 0), kGreen);
  EXPECT_EQ(c.Frame(1).RequestedWidth, 4);

  // Play it: each draw 1 ms after a frame's delay has run out moves on.
  SetMillisecondSourceForTest(FakeClock);
  FakeNow = 0;
  GetMilliseconds();
  tSkinImage record = c.Record;
  record.Generation = GetSkinGeneration();  // current, so nothing reloads
  tRef<tCanvas> canvas = tRef<tCanvas>::New(PackSize(4, 2), 0, 0, 0);
  tPackageGraphics graphics(canvas);
  std::string shown;
  record.LastFrameChange = 0;
  for (int step = 0; step < 12; ++step) {
    // CurrentFrame is empty until the first change, and the record itself is then the frame being
    // shown.
    const tSkinImage& now = record.CurrentFrame ? *record.CurrentFrame : record;
    FakeNow += uint32_t(now.FrameDelayMs) + 1;
    // Draw moves to the next frame before it paints, so the first letter recorded is already G.
    record.Draw(graphics, 0, 0, 0);
    shown += canvas->ReadPixel(0, 0) == kRed ? 'R' : 'G';
  }
  // The red frame of the first play is over before anything is recorded. The three plays therefore
  // read G, RG, RG, and the remaining seven draws repeat the last frame.
  EXPECT_EQ(shown, "GRGRGGGGGGGG");  // three plays, then the last frame stays
  // Takes the fake clock away, so later tests do not run on its frozen time.
  SetMillisecondSourceForTest(nullptr);
}

TEST(GifImageTest, DisposalDecidesWhatTheNextFrameStartsFrom) {
  // Frame 0 fills the 4 x 1 canvas red; frame 1 is a 2 x 1 blue patch at x 1
  // whose second pixel is transparent. What shows under it depends on frame
  // 0's disposal.
  struct tCase {
    int Disposal;
    uint16_t Expected[4];
  };
  // Each row lists x 0 to 3 of frame 1. The blue pixel is at x 1, x 2 lets the ground show
  // through, and x 0 and 3 lie outside the patch. Value 5, which the format leaves undefined, is
  // expected to act like 2.
  const tCase cases[] = {
      {0, {kRed, kBlue, kRed, kRed}},                               // no disposal given: treated as "leave"
      {1, {kRed, kBlue, kRed, kRed}}, {2, {255, kBlue, 255, 255}},  // erased to transparent first
      {3, {kRed, kBlue, 255, kRed}},  // restored to the first canvas, transparent pixels as the marker
      {5, {255, kBlue, 255, 255}},
  };
  for (const tCase& c : cases) {
    tGifLayout layout;
    layout.ScreenWidth = 4, layout.ScreenHeight = 1;
    layout.GlobalTable = kColours;
    layout.Frames = {Filled(0, 0, 4, 1, 1), Filled(1, 0, 2, 1, 3)};
    layout.Frames[0].Disposal = c.Disposal;
    // Makes the patch's second pixel, canvas x 2, the transparent one.
    layout.Frames[1].Indices[1] = 0;
    layout.Frames[1].Transparent = 0;
    const tComposed composed = Compose(fixtures::MakeGif(layout));
    ASSERT_TRUE(composed.Ok);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(composed.At(1, x, 0), c.Expected[x]) << c.Disposal << " x " << x;
  }
  // The first frame's transparent pixels are the marker; the canvas spans
  // every frame.
  tGifLayout layout;
  layout.GlobalTable = kColours;
  layout.Frames = {Filled(0, 0, 2, 2, 0), Filled(3, 1, 1, 1, 2)};
  layout.Frames[0].Transparent = 0;
  const tComposed composed = Compose(fixtures::MakeGif(layout));
  ASSERT_TRUE(composed.Ok);
  // The second frame starts at 3 and is 1 wide, so the canvas must be 4 wide; its row 1 fits the
  // height 2 of the first frame.
  EXPECT_EQ(composed.Width, 4);
  EXPECT_EQ(composed.Height, 2);
  EXPECT_EQ(composed.At(0, 0, 0), 255);
  // This pixel lies outside the 2 x 2 first frame, so it holds the marker without any transparent
  // index there.
  EXPECT_EQ(composed.At(0, 3, 1), 255);
  EXPECT_EQ(composed.At(1, 3, 1), kGreen);
}

TEST(GifImageTest, InterlacedEqualsPlainAndLargePicturesDecodeExactly) {
  std::vector<tRgb> table;
  for (int i = 0; i < 256; ++i) table.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
  // Small heights leave interlace passes empty: with 2 rows just the first and the last pass carry
  // one.
  for (const auto& [w, h] : {std::pair{3, 1}, {5, 2}, {7, 5}, {9, 9}, {13, 17}, {257, 203}}) {
    tGifLayout layout;
    layout.GlobalTable = table;
    tGifFrameLayout frame = Filled(0, 0, w, h, 0);
    // Noisy indices fill the code table to 4096 entries on the large picture.
    for (size_t i = 0; i < frame.Indices.size(); ++i) frame.Indices[i] = uint8_t((i * 2654435761u) >> 13);
    layout.Frames = {frame};
    const tComposed plain = Compose(fixtures::MakeGif(layout));
    // The indices stay in plain row order here; MakeGif reorders them while writing, so both files
    // must decode to the same picture.
    layout.Frames[0].Interlaced = true;
    const tComposed interlaced = Compose(fixtures::MakeGif(layout));
    ASSERT_TRUE(plain.Ok && interlaced.Ok) << w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const tRgb c = table[frame.Indices[size_t(y * w + x)]];
        uint16_t want = uint16_t((c.R >> 3) << 10 | (c.G >> 3) << 5 | c.B >> 3);
        // The values 253 to 255, which are red 0, green 7 and blue 29 to 31, are expected as 252
        // to keep clear of the marker.
        if (want >= 253 && want <= 255) want = 252;
        ASSERT_EQ(plain.At(0, x, y), want) << w << " " << x << "," << y;
        ASSERT_EQ(interlaced.At(0, x, y), want) << w << " " << x << "," << y;
      }
  }
}

TEST(GifImageTest, ColoursNeverBecomeTheTransparentMarker) {
  tGifLayout layout;
  // The second colour packs to 7 << 5 | 31 = 255, the marker itself, and must come out as 252. The
  // third loses its low bits and lands on the same value. The first, 31, and the last, 1 << 10,
  // are far from it and stay exact.
  layout.GlobalTable = {{0, 0, 255}, {0, 56, 248}, {0, 60, 255}, {8, 0, 0}};
  tGifFrameLayout frame = Filled(0, 0, 4, 1, 0);
  frame.Indices = {0, 1, 2, 3};
  layout.Frames = {frame};
  const tComposed c = Compose(fixtures::MakeGif(layout));
  ASSERT_TRUE(c.Ok);
  EXPECT_EQ(c.At(0, 0, 0), 31);
  EXPECT_EQ(c.At(0, 1, 0), 252);  // 0x00FF
  EXPECT_EQ(c.At(0, 2, 0), 252);  // 0x00FF too
  EXPECT_EQ(c.At(0, 3, 0), 0x0400);
}

TEST(GifImageTest, BadFilesGiveNoPictureTruncatedOnesKeepTheirFrames) {
  tGifLayout layout;
  layout.ScreenWidth = 8, layout.ScreenHeight = 8;
  layout.GlobalTable = kColours;
  layout.Frames = {Filled(0, 0, 8, 8, 1), Filled(0, 0, 8, 8, 2), Filled(0, 0, 8, 8, 3)};
  const fixtures::tBytes good = fixtures::MakeGif(layout);
  ASSERT_EQ(Compose(good).Frames(), 3);

  layout.Version = "GIF88a";
  fixtures::tBytes shortTable = good;
  // The header takes 13 bytes and the table of four colours 12, so 5 bytes end inside the second
  // colour.
  shortTable.resize(13 + 5);
  for (const fixtures::tBytes& bytes :
       {fixtures::MakeGif(layout), shortTable, fixtures::tBytes(good.begin(), good.begin() + 5),
        fixtures::tBytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0x3B}, fixtures::tBytes{}}) {
    const tComposed c = Compose(bytes);
    EXPECT_FALSE(c.Ok) << bytes.size();
    EXPECT_FALSE(c.Record.Image);
    EXPECT_EQ(c.Width | c.Height | c.RequestedWidth | c.RequestedHeight, 0);
  }
  // Cut inside the second image: the first frame and part of the second.
  const tComposed cut = Compose(fixtures::tBytes(good.begin(), good.end() - 30));
  ASSERT_TRUE(cut.Ok);
  EXPECT_EQ(cut.Frames(), 2);
  EXPECT_EQ(cut.At(0, 7, 7), kRed);
  // Garbage codes after a valid start end the image without harm.
  fixtures::tBytes garbage = good;
  // Starts behind the 13-byte header and 12-byte colour table and leaves the last byte, the
  // trailer, alone.
  for (size_t i = 40; i < garbage.size() - 1; i += 3) garbage[i] = uint8_t(i * 37);
  // No result is expected here; the decoder just has to come back from the damaged data.
  Compose(garbage);
}

TEST(GifImageTest, SeveralTasksDecodeAtOnce) {
  ThreadsStarted = 1;
  std::vector<tRgb> table;
  for (int i = 0; i < 256; ++i) table.push_back({uint8_t(i), uint8_t(i), uint8_t(255 - i)});
  std::vector<fixtures::tBytes> files;
  for (int t = 0; t < 4; ++t) {
    tGifLayout layout;
    layout.GlobalTable = table;
    tGifFrameLayout frame = Filled(0, 0, 120, 90, 0);
    // The factor t + 3 gives each file its own picture: pixel 4 has index 3, 4, 5 or 6. Decoder
    // state shared between threads would thus show as wrong pixels.
    for (size_t i = 0; i < frame.Indices.size(); ++i) frame.Indices[i] = uint8_t(i * (t + 3) >> 2);
    layout.Frames = {frame, frame};
    files.push_back(fixtures::MakeGif(layout));
  }
  // The reference pictures are decoded one after the other before a thread starts, and the threads
  // then only read them.
  std::vector<tComposed> expected;
  for (const auto& f : files) expected.push_back(Compose(f));
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 15; ++round) {
        const tComposed c = Compose(files[size_t(t)]);
        // Compares the second frame, which is reached only after the first has been decoded too.
        for (int i = 0; i < 120 * 90; ++i)
          if (c.Frame(1).Image->Pixels16()[i] != expected[size_t(t)].Frame(1).Image->Pixels16()[i])
            ++mismatches;
      }
    });
  // The threads use files, expected and mismatches by reference, so they must end before the count
  // is read and the vectors go away.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}
