// The database's direct operations: the raster part a view shows, the
// line-scaling of a view, the copy of a map feature's fields, and the small
// containers and defaults the package hands around.

#include <gtest/gtest.h>

#include "chartlib/NavDraw.h"
#include "database/Database.h"
#include "database/DatabaseMessages.h"
#include "database/MapFeatures.h"
#include "database/PackageDatabase.h"
#include "graphics/PixelBuffer.h"
#include "plotter/da5/MapDrawJob.h"

namespace {

// The raster point RasterAnchorX/Y is laid on the view's anchor, which this viewport puts at pixel
// (320, 240). The source corner is therefore the raster anchor minus (320, 240), and whatever
// falls outside the raster is cut from the width and height.
TEST(DatabaseStateTest, TheRasterPartAViewShows) {
  tDatabase database;
  database.OrvaneDraw = new Orvane::NavDraw(nullptr, 0, 0, 20, 1);
  tMapDrawJob job;
  // 641 x 481 pixels over 640 x 480 metres, anchored at its centre.
  job.Viewport =
      tViewport(1000000, 2000000, 1000480, 2000640, PackSize(641, 481), 0, 1000240, 2000320, 1.0f, false, {});
  // For (100, 50), 100 - 320 = -220 and 50 - 240 = -190: the source starts at 0, the destination
  // moves to (220, 190) and 641 x 481 shrinks to 421 x 291. For (1200, 700) the source starts at
  // (880, 460), leaving 1280 - 880 = 400 by 768 - 460 = 308. The last row gives 641 - 720 = -79:
  // the width is not clamped at zero, so whoever reads the rectangle has to expect a negative
  // size.
  struct tCase {
    int32_t rasterX, rasterY;
    tViewRasterRect expected;
  } cases[] = {
      // Inside the raster: nothing cut.
      {640, 384, {320, 144, 641, 481, 0, 0, 320, 240}},
      // Before its corner: the view's start is left undrawn.
      {100, 50, {0, 0, 421, 291, 220, 190, 320, 240}},
      // Past its far edges: cut at 1280 x 768.
      {1200, 700, {880, 460, 400, 308, 0, 0, 320, 240}},
      // An anchor more than the view's width beyond the raster: nothing left.
      {-400, 384, {0, 144, -79, 481, 720, 0, 320, 240}},
  };
  for (const tCase& c : cases) {
    database.OrvaneDraw->RasterAnchorX = c.rasterX;
    database.OrvaneDraw->RasterAnchorY = c.rasterY;
    tViewRasterRect rect;
    database.GetViewRasterRect(rect, job);
    const tViewRasterRect& e = c.expected;
    // Compared as lists, so that a mismatch prints all eight values together.
    EXPECT_EQ((std::vector<int32_t>{rect.SourceX, rect.SourceY, rect.Width, rect.Height, rect.DestinationX,
                                    rect.DestinationY, rect.AnchorX, rect.AnchorY}),
              (std::vector<int32_t>{e.SourceX, e.SourceY, e.Width, e.Height, e.DestinationX, e.DestinationY,
                                    e.AnchorX, e.AnchorY}))
        << c.rasterX << ", " << c.rasterY;
  }
}

// Mode 1 doubles the size whatever the keep argument says, mode 3 halves it unless keep is set,
// and modes 0 and 2 leave it alone. A slot outside 0..3 also gets its size back unchanged.
TEST(DatabaseStateTest, LinesScaleByTheViewsMode) {
  tDatabase database;
  struct tCase {
    int16_t mode;
    int16_t slot;
    uint8_t keep;
    float size;
  } cases[] = {{1, 0, 0, 8.0f}, {1, 1, 1, 8.0f}, {3, 2, 0, 2.0f}, {3, 3, 1, 4.0f},
               {2, 0, 0, 4.0f}, {0, 1, 0, 4.0f}, {1, 4, 0, 4.0f}, {1, -1, 0, 4.0f}};
  for (const tCase& c : cases) {
    // Every slot gets the mode, so slots 4 and -1 stay unscaled because of their number and not
    // because of an option left unset.
    for (tPlotterOptions32& options : database.ViewOptions) options.chartOption1 = c.mode;
    EXPECT_EQ(database.ScaleForView(4.0f, c.slot, c.keep), c.size) << c.mode << " slot " << c.slot;
  }
}

// CopyViewLabels appends to the caller's array and does not replace it: one label held before plus
// two from slot 2 make three. A caller that wants the slot's labels alone must pass an empty
// array.
TEST(DatabaseStateTest, APageTakesASlotsLabelsAndTheSelectedFeaturesThroughTheDatabase) {
  tDatabase database;
  database.Labels[2].Add(tMapLabel(1, 2, 30, 4));
  database.Labels[2].Add(tMapLabel(5, 6, 70, 8));
  tMapLabelArray labels;
  labels.Add(tMapLabel(9, 9, 9, 9));  // what the caller held stays first
  database.CopyViewLabels(2, labels);
  ASSERT_EQ(labels.Count, 3);
  EXPECT_EQ(labels.Elements[1].Symbol, 30);
  EXPECT_EQ(labels.Elements[2].X, 5);
  EXPECT_EQ(database.Labels[2].Count, 2) << "the slot keeps its own list";
  // Slot 1 is valid but has no labels, while -1 and 4 lie outside the slots. None of them may add
  // to the list or clear it.
  for (int32_t slot : {-1, 1, 4}) database.CopyViewLabels(slot, labels);
  EXPECT_EQ(labels.Count, 3);

  tRef<tResourceID> features;
  ASSERT_TRUE(features.Create(2));
  database.SetSelectedFeatures(2, features);
  tRef<tResourceID> read;
  // The count comes back as the return value and the features through the parameter, the same
  // reference that was stored.
  EXPECT_EQ(database.GetSelectedFeatures(read), 2);
  EXPECT_TRUE(read == features);
}

// A record whose every field is marked, to see what a copy changes.
tMapFeatureInfo Marked() {
  tMapFeatureInfo info;
  info.Name = tString("old");
  info.Position = {7, 8};
  info.Category = 77;
  info.Symbol = 5;
  for (tString& text : info.Texts) text = tString("old");
  info.Flags = 9;
  info.MoreTexts[2] = tString("old");
  info.Value = 1.5f;
  info.Id = 3;
  return info;
}

// GetFeatureInfo writes only the fields that the feature's kind supplies, so a record reused for
// another feature can still hold older values. Each lookup here starts from Marked() to tell a
// field that was written from one that was left alone.
TEST(DatabaseStateTest, AFeaturesFieldsAreCopiedByItsKind) {
  tPackageDatabase database;
  tRef<tDBLineFeature> line = tRef<tDBLineFeature>::New();
  line->Name = tString("Channel");
  line->SourceText1 = tString("Cities 2");
  line->SourceText2 = tString("Roads");
  line->RecordValue = 42;
  line->Category = 12;
  tResourceID lineId;
  ASSERT_EQ(AttachMapFeature(lineId, tRef<tDBMapFeature>(line)), 0);
  tMapFeatureInfo info = Marked();
  ASSERT_EQ(database.GetFeatureInfo(lineId, info), kFeatureFound);
  EXPECT_TRUE(info.Name == tString("Channel"));
  EXPECT_EQ(info.Position, (tMercatorPoint{0, 0}));
  EXPECT_TRUE(info.Source1 == tString("Cities 2") && info.Source2 == tString("Roads"));
  // Id is filled from the feature's RecordValue, not from the resource id used for the lookup.
  EXPECT_EQ(info.Id, 42);
  // The rest keeps what the caller had.
  EXPECT_EQ(info.Category, 77);
  // The line's own Category of 12 is not copied either, which is why 77 is still there above.
  EXPECT_EQ(info.Symbol, 5);
  EXPECT_TRUE(info.Texts[0] == tString("old") && info.MoreTexts[2] == tString("old"));
  EXPECT_EQ(info.Flags, 9);
  EXPECT_EQ(info.Value, 1.5f);
  // One matching source text is enough: "Cities 2" has the prefix, "Roads" does not.
  EXPECT_TRUE(IsCitiesFeature(info));
  int32_t kind = 0;
  EXPECT_EQ(database.GetObjectKind(lineId, kind), 0);
  EXPECT_EQ(kind, 2);

  tRef<tDBExitMapFeature> exit = tRef<tDBExitMapFeature>::New();
  exit->Name = tString("Exit 4");
  exit->Position = {100, 200};
  exit->Category = 3;
  exit->Symbol = 17;
  exit->Texts[4] = tString("north");
  exit->Flags = 0x21;
  exit->MoreTexts[0] = tString("ramp");
  exit->Value = 2.5f;
  exit->RecordValue = 6;
  tResourceID exitId;
  ASSERT_EQ(AttachMapFeature(exitId, tRef<tDBMapFeature>(exit)), 0);
  info = Marked();
  ASSERT_EQ(database.GetFeatureInfo(exitId, info), kFeatureFound);
  EXPECT_EQ(info.Position, (tMercatorPoint{100, 200}));
  EXPECT_EQ(info.Category, 3);
  EXPECT_EQ(info.Symbol, 17);
  // For an exit the text arrays are replaced as a whole: Texts[0] and MoreTexts[2], which the exit
  // never set, come back empty instead of "old".
  EXPECT_TRUE(info.Texts[0].Length() == 0 && info.Texts[4] == tString("north"));
  EXPECT_EQ(info.Flags, 0x21);
  EXPECT_TRUE(info.MoreTexts[0] == tString("ramp") && info.MoreTexts[2].Length() == 0);
  EXPECT_EQ(info.Value, 2.5f);
  EXPECT_EQ(info.Id, 6);
  EXPECT_FALSE(IsCitiesFeature(info));

  // No object: no position, no name, category 0, no symbol, the first four
  // texts empty and the fifth as it was.
  info = Marked();
  EXPECT_EQ(database.GetFeatureInfo(tResourceID(), info), kFeatureMissing);
  EXPECT_EQ(info.Position, (tMercatorPoint{0, 0}));
  EXPECT_EQ(info.Name.Length(), 0);
  EXPECT_EQ(info.Category, 0);
  EXPECT_EQ(info.Symbol, kNoMapSymbol);
  EXPECT_EQ(info.Texts[3].Length(), 0);
  EXPECT_TRUE(info.Texts[4] == tString("old"));
  // The variable still holds 2 from the line feature, so reading 0 afterwards shows that a missing
  // object overwrites the output as well as answering 1.
  EXPECT_EQ(database.GetObjectKind(tResourceID(), kind), 1);
  EXPECT_EQ(kind, 0);
}

// The prefix may stand in either text. It is case-sensitive and has to be complete: "cities" and
// "Citie" both fail.
TEST(DatabaseStateTest, TheCitiesPrefix) {
  EXPECT_TRUE(HasCitiesPrefix(tString("Cities"), tString()));
  EXPECT_TRUE(HasCitiesPrefix(tString("x"), tString("Cities of Europe")));
  EXPECT_FALSE(HasCitiesPrefix(tString("cities"), tString("City")));
  EXPECT_FALSE(HasCitiesPrefix(tString("Citie"), tString("")));
}

// The array grows only when it is full, and the capacities seen fit c + c / 2 + 1: 1, 2, 4, 7, 11.
// The fourth and sixth additions find room, so the capacity repeats there.
TEST(DatabaseStateTest, AGrowingArrayMayTakeOneOfItsOwnElements) {
  tStringArray texts;
  std::vector<int32_t> capacities;
  for (int32_t i = 0; i < 6; ++i) {
    ASSERT_TRUE(texts.Add(tString("t") + tString(std::to_string(i).c_str())));
    capacities.push_back(texts.Capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int32_t>{1, 2, 4, 4, 7, 7}));
  // The seventh fills the array; the eighth, taken from the old elements,
  // makes it grow.
  ASSERT_TRUE(texts.Add(*texts.At(0)));
  // Count and capacity are both 7 here, so the argument lies in the storage about to be replaced.
  // Its value has to be taken before the old elements go.
  ASSERT_TRUE(texts.Add(*texts.At(5)));
  EXPECT_EQ(texts.Capacity, 11);
  EXPECT_TRUE(*texts.At(6) == tString("t0"));
  EXPECT_TRUE(*texts.At(7) == tString("t5"));
  // Index 8 is inside the capacity of 11 but past the eight elements: At checks against the count.
  EXPECT_EQ(texts.At(8), nullptr);
  // Copies share the elements.
  const tStringArray copy = texts;
  // Equal addresses mean that copying the array does not duplicate its strings.
  EXPECT_EQ(copy.At(3), texts.At(3));
}

TEST(DatabaseStateTest, PackageDefaults) {
  tFlagSet8 flags;
  flags.Reset();
  // Fatal on purpose, since the next check reads eight bytes through the pointer.
  ASSERT_EQ(flags.Flags.Length(), 8);
  EXPECT_EQ(std::vector<uint8_t>(flags.Flags.Bytes(), flags.Flags.Bytes() + 8),
            (std::vector<uint8_t>{1, 0, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(flags.Value1 + flags.Value2, 0);

  // A new job's colour remap.
  const tMapDrawJob job;
  // Pairs of an index and its expected entry. 0, 31, 253 and 255 map to themselves, while 32, 249
  // and 252 all become 5, so the remap cannot be reversed.
  const std::pair<int, int> remap[] = {{0, 0},    {31, 31},  {32, 5},  {40, 32}, {44, 9},    {64, 97},
                                       {125, 73}, {248, 90}, {249, 5}, {252, 5}, {253, 253}, {255, 255}};
  for (const auto& [from, to] : remap) EXPECT_EQ(job.ColourRemap[size_t(from)], to) << from;
  EXPECT_EQ(job.LayerKind + job.JobState + job.Aborted, 0);
  EXPECT_FALSE(job.Canvas.IsSet());
}

}  // namespace
