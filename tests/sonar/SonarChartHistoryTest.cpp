// The display views the sonar pages show, made and drawn again as pages
// come and go (a half-height page zooms the package, a full one does not),
// held column by column against the history the data views stored: every
// shown column has its own bottom on the row its depth gives.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "graphics/GraphicsState.h"
#include "sonar/SonarChartFixture.h"

namespace {

constexpr float kLower = 122.29f;  // the demo's 60 ft range: 2 x 60 x 480 / 471
// The event generator's data views: twice the screen less 53 columns.
constexpr int16_t kRingWidth = 1547;

class SonarChartHistoryTest : public SonarChartTest {
protected:
  void SetUp() override {
    SonarChartTest::SetUp();
    WriteChart(0.0f, kLower);
    // Every colour index its own colour, so an echo never reads as water.
    for (auto& bank : GraphicsState.Banks)
      for (int32_t i = 0; i < 256; ++i) bank[i] = uint16_t(i);
    for (int32_t slot = 0; slot < 4; ++slot) {
      const bool imaging = slot >= 2;
      EXPECT_EQ(tPackageSonar().CreateChart({kRingWidth, 1920}, 2, 0, 1, slot, imaging ? 3 : 0, imaging,
                                            imaging, 0, 0, data_[slot]),
                0);
    }
  }
  // A slot's k-th column: water, then the bottom from a cell that moves
  // with k, so that a column drawn from another's rows shows.
  static int32_t BottomCell(int32_t slot, int32_t k) { return 100 + (k * 37 + slot * 101) % 900; }
  void FeedColumn(int32_t slot) {
    const int32_t k = fed_[slot]++;
    std::vector<uint8_t> cells(kSonarColumnCells, 0);
    for (int32_t i = BottomCell(slot, k); i < kSonarColumnCells; ++i) cells[size_t(i)] = 250;
    Sonar().SetCurrentSlotForTest(slot);
    const tSonarChart& data = View(data_[slot]);
    const int32_t next = data.NextColumnId;
    Feed(slot, cells, kLower);
    // A slot's first column only starts its count.
    if (data.NextColumnId != next) columnOf_[slot][data.IdAt(data.WriteX - 1)] = k;
  }
  // The 200 and 455 kHz slots take turns.
  void FeedRounds(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      FeedColumn(0);
      FeedColumn(2);
    }
  }
  // A page's display view of the slot, as the page makes it.
  static tResourceID PageView(int32_t slot, int16_t width, int16_t height) {
    tResourceID view;
    const bool imaging = slot >= 2;
    EXPECT_EQ(tPackageSonar().CreateChart({width, height}, 0, 0, 0, slot, imaging ? 3 : 0, imaging, imaging,
                                          0, 0, view),
              0);
    Sonar().ScrollChartToNewest(view);
    tPackageSonar().DrawChart(view, 0);
    return view;
  }
  // Shown columns whose bottom is not on their depth's row (within 2), in
  // a word: o right, x wrong, newest first; the checked count.
  std::string Misdrawn(const tResourceID& display, int32_t slot, int32_t& checked) {
    const tSonarChart& v = View(display);
    const tRef<tCanvas> canvas = CanvasOf(display);
    const uint16_t water = GraphicsState.Banks[slot >= 2 ? 2 : 0][LevelTableByteAt(Sonar().Palette(slot), 1)];
    const int32_t H = canvas->GetHeight(), W = canvas->GetWidth();
    std::string word;
    checked = 0;
    for (int32_t back = 0; back < v.RequestedWidth; ++back) {
      const int32_t x = ((v.DisplayX - back) % W + W) % W;
      const auto found = columnOf_[slot].find(v.Columns[size_t(x)].Id);
      if (found == columnOf_[slot].end()) continue;
      const double depth = BottomCell(slot, found->second) * (double(kLower) / kSonarColumnCells);
      const int32_t row = int32_t(depth / v.MetresPerRow) - v.DisplayY;
      if (row < 3 || row > v.RequestedHeight - 3) continue;
      ++checked;
      int32_t first = -1;
      for (int32_t y = 0; y < v.RequestedHeight && first < 0; ++y)
        if (canvas->ReadPixel(x, (v.DisplayY + y) % H) != water) first = y;
      word += std::abs(first - row) <= 2 ? 'o' : 'x';
    }
    return word;
  }
  void ExpectHistoryShown(const tResourceID& display, int32_t slot) {
    int32_t checked = 0;
    const std::string word = Misdrawn(display, slot, checked);
    EXPECT_EQ(word.find('x'), std::string::npos) << "slot " << slot << ": " << word;
    EXPECT_GT(checked, 60) << "slot " << slot;
  }
  tResourceID data_[4];
  int32_t fed_[4] = {};
  std::map<int32_t, int32_t> columnOf_[4];
};

TEST_F(SonarChartHistoryTest, ViewsMadeAgainOverPageChangesShowEachColumnOnItsOwnDepth) {
  FeedRounds(300);
  struct tPage {
    const char* what;
    bool halfHeight;
  };
  for (const tPage& page : {tPage{"full height", false}, tPage{"half height: the package zooms", true},
                            tPage{"full height again", false}}) {
    SCOPED_TRACE(page.what);
    const int16_t height = page.halfHeight ? 236 : 478;
    Sonar().SetZoomed(page.halfHeight, 0);
    const tResourceID first = PageView(0, 397, height), second = PageView(2, 397, height);
    ExpectHistoryShown(first, 0);
    ExpectHistoryShown(second, 2);
    // The views scroll on with new columns.
    FeedRounds(40);
    ExpectHistoryShown(first, 0);
    ExpectHistoryShown(second, 2);
  }
  Sonar().SetZoomed(false, 0);
}

// A full-width pane opened after a narrower one shows every column the
// history keeps, not only as many as the narrower pane showed; left of the
// oldest (a unit that has not pinged long enough to fill it) is the slot's
// background, as a fresh history is.
TEST_F(SonarChartHistoryTest, AWiderViewShowsEveryKeptColumnAndTheBackgroundBeyondThem) {
  FeedRounds(500);
  ExpectHistoryShown(PageView(0, 397, 478), 0);
  const tResourceID wide = PageView(0, 765, 478);
  ExpectHistoryShown(wide, 0);
  const tSonarChart& v = View(wide);
  const tRef<tCanvas> canvas = CanvasOf(wide);
  const uint16_t background = GraphicsState.Banks[0][LevelTableByteAt(Sonar().Palette(0), 1)];
  const int32_t W = canvas->GetWidth(), H = canvas->GetHeight();
  int32_t kept = 0, empty = 0;
  for (int32_t back = 0; back < v.RequestedWidth; ++back) {
    const int32_t x = ((v.DisplayX - back) % W + W) % W;
    if (columnOf_[0].count(v.Columns[size_t(x)].Id) != 0) {
      ++kept;
      continue;
    }
    bool plain = true;
    for (int32_t y = 0; y < v.RequestedHeight && plain; ++y)
      plain = canvas->ReadPixel(x, (v.DisplayY + y) % H) == background;
    empty += plain ? 1 : 0;
  }
  EXPECT_EQ(kept, int32_t(columnOf_[0].size())) << "every kept column shown";
  EXPECT_GT(kept, 397);
  EXPECT_EQ(empty, v.RequestedWidth - kept) << "the rest in the slot's background";
}

}  // namespace
