// Each picture of the PAGES carousel against the page it opens, in the
// running emulator under Xvfb: on a unit with chart, sonar and down-looking
// imaging (all eight positions), each position in turn is selected, its
// large picture read from the screen as panes (where they are divided,
// and whether each shows chart or sonar), opened with ENTER, and the page's
// panes, divided at their frames or a panel's edge, are compared with the
// picture's. The screens are kept beside the build to be looked at.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chartpages/EmulatorSession.h"

namespace carousel_pages_screenshot_test {

using tScreen = std::vector<uint8_t>;

enum class ePaneKind { kChart, kSonar, kOther };

const char* KindName(ePaneKind kind) {
  return kind == ePaneKind::kChart ? "chart" : kind == ePaneKind::kSonar ? "sonar" : "other";
}

// A layout: where the panes are divided (as shares of the width and the
// height) and what each pane between the dividers shows, row by row.
struct tLayout {
  std::vector<double> Columns, Rows;
  std::vector<ePaneKind> Kinds;
};

std::string Describe(const tLayout& layout) {
  std::string text = "  divided at x";
  for (double x : layout.Columns) text += " " + std::to_string(x).substr(0, 4);
  text += ", y";
  for (double y : layout.Rows) text += " " + std::to_string(y).substr(0, 4);
  text += "; panes";
  for (ePaneKind kind : layout.Kinds) text += std::string(" ") + KindName(kind);
  return text + "\n";
}

// Panes stand where the picture puts them (within a sixteenth of the
// screen) and show what it shows.
bool SameLayout(const tLayout& picture, const tLayout& page) {
  auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i] - b[i]) > 1.0 / 16) return false;
    return true;
  };
  return !picture.Kinds.empty() && near(picture.Columns, page.Columns) && near(picture.Rows, page.Rows) &&
         picture.Kinds == page.Kinds;
}

bool Near(const uint8_t* p, int r, int g, int b, int tolerance = 4) {
  return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance &&
         std::abs(p[2] - b) <= tolerance;
}

// The middles of the runs of lines (columns or rows, 0..count-1) that
// `divides`, as shares of count.
template <class tDivides>
std::vector<double> Dividers(int count, tDivides divides) {
  std::vector<double> found;
  for (int i = 0; i < count;) {
    if (!divides(i)) {
      ++i;
      continue;
    }
    const int first = i;
    while (i < count && divides(i)) ++i;
    found.push_back((first + i) / 2.0 / count);
  }
  return found;
}

// The carousel's strip: the bottom of the screen, where the icons stand.
constexpr int kStripTop = 365, kStripBottom = 475;

// Colours of the page pictures (as the screen's 15-bit colours show them):
// the frame and the gaps between panes, chart water and land, sonar water,
// bottom and bottom line, and the dark water of down-looking imaging.
bool PictureFrame(const uint8_t* p) { return Near(p, 41, 41, 41); }
bool PictureChart(const uint8_t* p) {
  return Near(p, 206, 181, 107) || Near(p, 165, 206, 247) || Near(p, 57, 132, 214);
}
bool PictureSonar(const uint8_t* p) {
  // Down-looking bottom bands are bronze: green three quarters, blue a
  // third of red.
  const bool bronze = p[0] > 140 && std::abs(p[1] - p[0] * 3 / 4) < 12 && std::abs(p[2] - p[0] / 3) < 12;
  return Near(p, 8, 16, 57) || Near(p, 165, 90, 41) || Near(p, 255, 222, 57) || Near(p, 24, 16, 8) ||
         Near(p, 16, 8, 0) || bronze;
}

// The large picture of the selected position, read as a layout: the
// widest run of frame grey in the strip is its frame; inside, the lines of
// frame grey divide its panes.
tLayout PictureLayout(const tScreen& s) {
  tLayout layout;
  if (s.size() != size_t(tEmulatorSession::kWidth) * tEmulatorSession::kHeight * 3) return layout;
  int x1 = -1, x2 = -2, y1 = -1, y2 = -1;
  for (int y = kStripTop; y <= kStripBottom; ++y)
    for (int x = 0; x < tEmulatorSession::kWidth;) {
      if (!PictureFrame(tEmulatorSession::Pixel(s, x, y))) {
        ++x;
        continue;
      }
      const int first = x;
      while (x < tEmulatorSession::kWidth && PictureFrame(tEmulatorSession::Pixel(s, x, y))) ++x;
      if (x - first > x2 - x1 + 1) {
        x1 = first, x2 = x - 1, y1 = y2 = y;
      } else if (first == x1 && x - 1 == x2) {
        y2 = y;
      }
    }
  // The frame is two pixels wide; its top and bottom rows are the widest.
  x1 += 2, x2 -= 2, y1 += 2, y2 -= 2;
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  if (w < 40 || h < 20) return layout;
  auto frame = [&](int x, int y) { return PictureFrame(tEmulatorSession::Pixel(s, x1 + x, y1 + y)); };
  layout.Columns = Dividers(w, [&](int x) {
    int n = 0;
    for (int y = 0; y < h; ++y) n += frame(x, y);
    return n * 5 > h * 4;
  });
  layout.Rows = Dividers(h, [&](int y) {
    int n = 0;
    for (int x = 0; x < w; ++x) n += frame(x, y);
    return n * 5 > w * 4;
  });
  std::vector<double> xs{0}, ys{0};
  for (double x : layout.Columns) xs.push_back(x);
  for (double y : layout.Rows) ys.push_back(y);
  xs.push_back(1), ys.push_back(1);
  for (size_t r = 0; r + 1 < ys.size(); ++r)
    for (size_t c = 0; c + 1 < xs.size(); ++c) {
      int chart = 0, sonar = 0, n = 0;
      for (int y = int(ys[r] * h) + 2; y < int(ys[r + 1] * h) - 2; ++y)
        for (int x = int(xs[c] * w) + 2; x < int(xs[c + 1] * w) - 2; ++x, ++n) {
          const uint8_t* p = tEmulatorSession::Pixel(s, x1 + x, y1 + y);
          chart += PictureChart(p);
          sonar += PictureSonar(p);
        }
      layout.Kinds.push_back(chart * 5 > n * 3 ? ePaneKind::kChart
                             : sonar * 2 > n   ? ePaneKind::kSonar
                                               : ePaneKind::kOther);
    }
  return layout;
}

// The page read as a layout: panes are divided where (nearly) every pixel
// of a column or row differs from the one before it, at a pane's frame or
// the edge of a panel; the screen's own edges are no dividers. A sonar pane
// carries its depth scale's dashed line near its right edge, a column that
// changes colour every few pixels (a chart's columns change at a coast or a
// label); a pane mostly dark is neither chart nor sonar.
tLayout PageLayout(const tScreen& s) {
  tLayout layout;
  const int w = tEmulatorSession::kWidth, h = tEmulatorSession::kHeight;
  if (s.size() != size_t(w) * h * 3) return layout;
  auto same = [&](int xa, int ya, int xb, int yb) {
    return std::memcmp(tEmulatorSession::Pixel(s, xa, ya), tEmulatorSession::Pixel(s, xb, yb), 3) == 0;
  };
  const int edge = 12;
  layout.Columns = Dividers(w, [&](int x) {
    if (x < edge || x >= w - edge) return false;
    int n = 0;
    for (int y = 0; y < h; ++y) n += !same(x, y, x - 1, y);
    return n * 20 >= h * 19;
  });
  layout.Rows = Dividers(h, [&](int y) {
    if (y < edge || y >= h - edge) return false;
    int n = 0;
    for (int x = 0; x < w; ++x) n += !same(x, y, x, y - 1);
    return n * 20 >= w * 19;
  });
  // A divider is a frame's two edges, or a panel's; either way one line.
  auto merge = [](std::vector<double> at, double within) {
    std::vector<double> merged;
    for (double a : at) {
      if (!merged.empty() && a - merged.back() < within)
        merged.back() = (merged.back() + a) / 2;
      else
        merged.push_back(a);
    }
    return merged;
  };
  layout.Columns = merge(layout.Columns, 16.0 / w);
  layout.Rows = merge(layout.Rows, 16.0 / h);
  std::vector<int> xs{0}, ys{0};
  for (double x : layout.Columns) xs.push_back(int(x * w));
  for (double y : layout.Rows) ys.push_back(int(y * h));
  xs.push_back(w), ys.push_back(h);
  for (size_t r = 0; r + 1 < ys.size(); ++r)
    for (size_t c = 0; c + 1 < xs.size(); ++c) {
      const int top = ys[r] + 8, bottom = ys[r + 1] - 8, left = xs[c] + 8, right = xs[c + 1] - 8;
      int dark = 0, n = 0, mostChanges = 0;
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x, ++n) {
          const uint8_t* p = tEmulatorSession::Pixel(s, x, y);
          dark += p[0] < 70 && p[1] < 80 && p[2] < 90;
        }
      for (int x = std::max(left, right - 60); x < right; ++x) {
        int changes = 0;
        for (int y = top + 1; y < bottom; ++y) changes += !same(x, y, x, y - 1);
        mostChanges = std::max(mostChanges, changes);
      }
      layout.Kinds.push_back(mostChanges * 6 > (bottom - top) ? ePaneKind::kSonar
                             : dark * 2 > n                   ? ePaneKind::kOther
                                                              : ePaneKind::kChart);
    }
  return layout;
}

TEST(CarouselPagesScreenshotTest, EachPictureOpensAPageLaidOutAsThePictureShows) {
  if (const std::string why = tEmulatorSession::Unavailable(); !why.empty()) GTEST_SKIP() << why;
  tEmulatorSession emulator("Quillonex7");
  ASSERT_TRUE(emulator.Start({{"EMU_N2K_TCP", "127.0.0.1:1"}})) << emulator.Output();
  ASSERT_TRUE(emulator.Settle()) << emulator.Output();
  emulator.Keys({"Escape", "Escape"});
  // RIGHT moves the selection on from the page shown, round all eight
  // positions.
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    emulator.Keys({"p", "Right"}, 800);
    const auto shows_carousel = [](const tScreen& s) { return !PictureLayout(s).Kinds.empty(); };
    tScreen carousel = emulator.ScreenWhen(shows_carousel, tEmulatorSession::kAnswerDeadlineMs);
    // The picture is read once two grabs a second apart agree: on a loaded
    // machine the first grab can still show the position before RIGHT (the
    // pictures are live, so the screen itself never comes to rest).
    for (int again = 0; again < 30; ++again) {
      SleepMilliseconds(1000);
      const tScreen next = emulator.ScreenWhen(shows_carousel, tEmulatorSession::kAnswerDeadlineMs);
      const bool settled = SameLayout(PictureLayout(carousel), PictureLayout(next));
      carousel = next;
      if (settled) break;
    }
    const tLayout picture = PictureLayout(carousel);
    const size_t opened = emulator.Output().size();
    emulator.Keys({"Return"}, 800);
    const tScreen page = emulator.ScreenWhen(
        [&](const tScreen& s) {
          return emulator.Output().find("opened with", opened) != std::string::npos &&
                 SameLayout(picture, PageLayout(s));
        },
        tEmulatorSession::kAnswerDeadlineMs);
    const std::string name = "carousel-position-" + std::to_string(step);
    tEmulatorSession::Save(carousel, name + ".png");
    tEmulatorSession::Save(page, name + "-page.png");
    EXPECT_TRUE(SameLayout(picture, PageLayout(page)))
        << "the picture:\n"
        << Describe(picture) << "the page:\n"
        << Describe(PageLayout(page)) << "see " << name << ".png and " << name << "-page.png";
  }
  const std::string output = emulator.Output();
  EXPECT_TRUE(emulator.Stop()) << output;
}

}  // namespace carousel_pages_screenshot_test
