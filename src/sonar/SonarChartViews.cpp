// The chart views: creating and removing them, their rings of column ids,
// the display windows (follow the newest columns, keep a frozen window,
// clamp to what the ring still holds, scroll back and forth), zoom, and the
// exchange that gives slot 0 the widest history when the channels change.
// Every operation takes the package lock.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "graphics/BuiltInImages.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "sonar/Sonar.h"

namespace {

// Keeps a packed table of views, views_[0] to views_[viewCount_ - 1], in which display views
// address their data view's ring by column id rather than by position. UpdateDisplayView first
// moves the id window, following the newest column or holding a frozen window inside what the ring
// still has, and then draws only the columns the canvas lacks; DrawnRight and DrawnLeft remember
// what it shows. Scrolling changes just the window, and the drawing waits for the next update. A
// slot's data view has to exist before a display view of that slot can be created.
constexpr int32_t kDisplayExtraWidth = 43;
constexpr int32_t kDisplayExtraHeight = 25;
constexpr int32_t kDisplayCanvasMode = 2;
constexpr int32_t kDataCanvasMode = 0;
constexpr int32_t kSecondaryDataCanvasMode = 5;

// Every pixel of an 8-bit or 16-bit canvas to one level.
void FillCanvas(const tResourceID& id, uint8_t level) {
  const tRef<tCanvas> canvas = tCanvas::Find(id);
  if (!canvas || !canvas->GetPixels().HasPixels()) return;
  tPixelBuffer& pixels = canvas->GetPixels();
  // The pitch rather than the width is used, so any padding at the row ends is filled too. It
  // counts pixels, not bytes: the 16-bit branch fills this many 16-bit values.
  const int32_t count = pixels.GetPitch() * canvas->GetHeight();
  if (canvas->IsEightBit())
    std::memset(pixels.Pixels8(), level, size_t(count));
  else
    std::fill_n(pixels.Pixels16(), count, uint16_t(level));
}

// Gives the top pixel of column x; the pixel one row down lies one pitch further on. Null for a
// 16-bit canvas, one without pixels or an x outside it, so callers have to test the result.
uint8_t* Column8(tCanvas& canvas, int32_t x) {
  tPixelBuffer& pixels = canvas.GetPixels();
  if (!canvas.IsEightBit() || !pixels.HasPixels() || x < 0 || x >= canvas.GetWidth()) return nullptr;
  return pixels.Pixels8() + x;
}

}  // namespace

// The remainder of a negative number is negative in C++, hence the correction: with Width 100, -1
// becomes 99 and 205 becomes 5. A view without width gives 0 instead of dividing by zero.
int32_t tSonarChart::Wrap(int32_t index) const {
  if (Width <= 0) return 0;
  index %= Width;
  return index < 0 ? index + Width : index;
}

int32_t tSonarChart::IdAt(int32_t index) const {
  if (Width <= 0 || int32_t(Columns.size()) < Width) return -1;
  return Columns[size_t(Wrap(index))].Id;
}

int32_t tSonarChart::IndexOf(int32_t id) const {
  if (Width <= 0 || int32_t(Columns.size()) < Width) return -1;
  // Ids run up by one along the ring, so the place is known; a ring whose
  // records were exchanged is searched.
  const int32_t newest = Wrap(WriteX - 1);
  // Widened to 64 bits so the difference cannot overflow. With Width 100, the newest id 510 at
  // index 10 and id 495 wanted, back is 15 and the guess is Wrap(-5) = 95. The record there must
  // still carry the id, or the search below decides.
  const int64_t back = int64_t(Columns[size_t(newest)].Id) - id;
  if (back >= 0 && back < Width) {
    const int32_t guess = Wrap(int32_t(newest - back));
    if (Columns[size_t(guess)].Id == id) return guess;
  }
  for (int32_t i = 0; i < Width; ++i)
    if (Columns[size_t(i)].Id == id) return i;
  return -1;
}

void tSonarChart::OnLastClient() { Sonar().RemoveChart(this); }

// Null when the id names no object or an object that is not a chart view.
tSonarChart* tSonar::FindView(const tResourceID& id) { return dynamic_cast<tSonarChart*>(id.Object()); }

// Returns 0 when the view is made, 1 when the arguments, the table or an allocation rule it out,
// and 2 when a display view finds no data view for its slot. On failure out is left empty.
int32_t tSonar::CreateChart(const tShortPair& size, int16_t scaleStep, bool dataView, int32_t slot,
                            int16_t valueF, uint8_t valueD, int32_t valueC, uint8_t flagG, uint8_t flagH,
                            tResourceID& out) {
  tLockScope lock(lock_);
  out = tResourceID();
  if (viewCount_ >= kSonarMaxViews || size.first < 1 || size.second < 1) return 1;
  // The slot indexes the package's per-slot tables.
  if (slot < 0 || slot >= kSonarChartSlotCount) return 1;
  tRef<tSonarChart> view = tRef<tSonarChart>::New();
  if (!view) return 1;
  // A data canvas has the size asked for; a display canvas gets 43 more columns and 25 more rows,
  // while RequestedWidth keeps the plain size that the window arithmetic uses.
  const tShortPair canvasSize = dataView ? size
                                         : tShortPair{int16_t(size.first + kDisplayExtraWidth),
                                                      int16_t(size.second + kDisplayExtraHeight)};
  int32_t mode = dataView ? (slot != 0 ? kSecondaryDataCanvasMode : kDataCanvasMode) : kDisplayCanvasMode;
  // Remembered separately, so the test after CreateCanvas does not depend on what that call does
  // with mode.
  const int32_t requestedMode = mode;
  tInterfaceGraphics graphics;
  if (graphics.CreateCanvas(canvasSize, 0, mode, dataView ? 1 : 0, view->Canvas) != 0) return 1;
  if (requestedMode == kSecondaryDataCanvasMode) {
    tPackageGraphics drawing;
    drawing.SetTarget(view->Canvas);
    drawing.SetCanvasEnabled(chartsEnabled_);
  }
  tShortPair made{0, 0};
  graphics.GetCanvasSize(view->Canvas, made);
  tResourceServer::Attach(tRef<tResourceObject>(view), out);
  if (!out.IsSet()) return 1;
  tSonarChart& v = *view;
  v.ValueC = valueC;
  v.ValueD = valueD;
  v.Slot = slot;
  // Width and Height come from the canvas actually made. The ring needs one record per canvas
  // column, so its size follows Width and not the request.
  v.Width = made.first;
  v.Height = made.second;
  v.ScaleStep = scaleStep;
  v.RequestedWidth = size.first;
  v.RequestedHeight = size.second;
  v.FlagG = flagG;
  v.FlagH = flagH;
  v.ValueF = valueF;
  if (!v.Columns.assign(size_t(std::max<int16_t>(v.Width, 0)), tChartColumn())) {
    out = tResourceID();
    return 1;
  }
  const tSonarChartSettings& chart = copies_.Chart;
  if (dataView) {
    // A new ring counts as full: its blank columns carry ids 0 to Width - 1 and the next column
    // gets id Width. Ids therefore run on without a gap from the first real column.
    for (int32_t i = 0; i < v.Width; ++i) {
      v.Columns[size_t(i)].Id = i;
      v.Columns[size_t(i)].WaterTemperature = kSonarNoTemperature;
    }
    v.NextColumnId = v.Width;
    StoreFishImages();
    views_[viewCount_++] = view;
    v.MetresPerRow = (chart.LowerLimit - chart.UpperLimit) / float(v.Height);
    FillCanvas(v.Canvas, LevelTableByteAt(palettes_[slot], 1));
    return 0;
  }
  for (tChartColumn& column : v.Columns) column.Id = -1;
  v.NextColumnId = -1;
  for (int32_t i = 0; i < viewCount_ && !v.Source; ++i)
    if (views_[i] && views_[i]->IsDataView() && views_[i]->Slot == slot) v.Source = views_[i];
  if (!v.Source) {
    // Dropping the only id runs RemoveChart, which finds nothing to remove.
    out = tResourceID();
    return 2;
  }
  const tSonarChart& data = *v.Source;
  // Scales by two to the power of the difference in scale steps, then halves: 0.125 with steps 3
  // and 1 gives 0.125 * 4 * 0.5 = 0.25.
  v.MetresPerRow = float(std::ldexp(double(data.MetresPerRow), data.ScaleStep - v.ScaleStep) * 0.5);
  views_[viewCount_++] = view;
  // The window still holds its starting values, -100 and -101, and these become the drawn range.
  // The first real window lies wholly above it, so UpdateDisplayView then redraws everything.
  RedrawDisplayView(v);
  return 0;
}

void tSonar::RemoveChart(tSonarChart* view) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < viewCount_; ++i) {
    if (views_[i].Get() != view) continue;
    // The last entry fills the hole, which keeps the table packed but changes the order, so an
    // index passed to ViewAt may name another view after a removal. A view that is not in the
    // table leaves it untouched.
    views_[i] = views_[viewCount_ - 1];
    views_[--viewCount_] = tRef<tSonarChart>();
    break;
  }
  tKeyedList& list = lists_[kSonarChartUpdateList];
  for (int32_t i = 0; i < list.Count(); ++i) {
    const tChartInfo* info = list.At(i)->object.As<tChartInfo>();
    // The index goes by address, so RemoveAt can adjust it while the loop runs.
    if (info != nullptr && info->View.Get() == view) list.RemoveAt(&i);
  }
}

void tSonar::SubscribeChartUpdates(int16_t key, tMailAddress address, const tResourceID& id) {
  tLockScope lock(lock_);
  tSonarChart* view = FindView(id);
  if (view == nullptr) return;
  tRef<tChartInfo> info = tRef<tChartInfo>::New();
  if (!info) return;
  // The subscription holds the view itself, which is how RemoveChart later finds the entries to
  // drop.
  info->View = tRef<tSonarChart>(view);
  Subscribe(kSonarChartUpdateList, key, address, tAnyRef(info));
}

void tSonar::RemoveSubscriber(int16_t key) {
  tLockScope lock(lock_);
  // Keys are compared as unsigned 16-bit values: a key of -2 matches a stored 65534.
  for (tKeyedList& list : lists_)
    for (int32_t i = 0; i < list.Count(); ++i)
      if (list.At(i)->key == int32_t(uint16_t(key))) list.RemoveAt(&i);
}

// Slots 0 and 1 share one freeze flag; the higher slots share the other.
bool tSonar::IsFrozen(const tSonarChart& view) const { return viewFlags_[view.Slot < 2 ? 0 : 1] != 0; }

void tSonar::ClampWindow(const tSonarChart& view, int32_t& right, int32_t& left) const {
  const tSonarChart& source = view.Source ? *view.Source : view;
  const int32_t newest = source.IdAt(source.WriteX - 1);
  // WriteX itself is the next position to be overwritten, so the window stops one column short of
  // it. With 200 columns and newest id 999, the oldest id allowed is 801: for a requested width of
  // 100, a window of 790 to 890 moves to 801 to 901, and one ending at 1010 moves to 899 to 999.
  const int32_t oldest = source.IdAt(source.WriteX + 1);
  const int32_t w = view.RequestedWidth;
  if (newest < right) {
    right = newest;
    left = newest - w;
  } else if (left < oldest) {
    right = oldest + w;
    left = oldest;
  }
}

void tSonar::FollowNewestColumns(tSonarChart& view) {
  const tSonarChart& source = view.DataView();
  const int32_t i = source.Wrap(source.WriteX - 1);
  // The left edge lies RequestedWidth + 1 columns behind the newest: for a width of 100 and newest
  // id 999, at id 898.
  const int32_t j = source.Wrap(i - view.RequestedWidth - 1);
  int32_t right = source.IdAt(i), left = source.IdAt(j);
  ClampWindow(view, right, left);
  view.WindowRight = right;
  view.WindowLeft = left;
}

void tSonar::KeepWindow(tSonarChart& view) {
  tSonarChart& source = view.DataView();
  int32_t right = view.WindowRight, left = view.WindowLeft;
  // A window not yet set has a negative right edge and is not clamped, which would otherwise turn
  // it into a real one.
  if (right > 0) ClampWindow(view, right, left);
  const int32_t r = source.IndexOf(right), l = source.IndexOf(left);
  // If either end is no longer in the ring, the view keeps its old window and the source its
  // DisplayX.
  if (r < 0 || l < 0) return;
  source.DisplayX = int16_t(r);
  view.WindowRight = right;
  view.WindowLeft = left;
}

void tSonar::UpdateDisplayView(tSonarChart& view) {
  if (!IsFrozen(view)) FollowNewestColumns(view);
  KeepWindow(view);
  const int32_t r = view.WindowRight, l = view.WindowLeft;
  if (r < 0 || l < 0 || r == view.DrawnRight) return;
  // The new window and the drawn one share no column, so nothing on the canvas can be reused.
  if (r < view.DrawnLeft || view.DrawnRight < l) {
    RedrawDisplayView(view);
    return;
  }
  if (r > view.DrawnRight) {
    // Moving to newer columns: from 100..200 to 105..205, n is 5, DisplayX goes from 50 to 55 and
    // positions 51 to 55 are drawn.
    const int32_t n = r - view.DrawnRight;
    view.DisplayX = int16_t(view.Wrap(view.DisplayX + n));
    DrawDisplayColumns(view, view.Wrap(view.DisplayX - n + 1), n);
  } else {
    // Moving to older columns: from 100..200 to 90..190, n is 10 and DisplayX goes from 50 to 40.
    // The ten new columns start at the left edge, 40 - 100, wrapped into the canvas ring.
    const int32_t n = view.DrawnLeft - l;
    view.DisplayX = int16_t(view.Wrap(view.DisplayX - n));
    DrawDisplayColumns(view, view.Wrap(view.DisplayX - (r - l)), n);
  }
  view.DrawnRight = r;
  view.DrawnLeft = l;
}

void tSonar::RedrawDisplayView(tSonarChart& view) {
  // Both ends count, so a window of 100..200 is 101 columns, drawn to end at the unchanged
  // DisplayX.
  const int32_t count = view.WindowRight - view.WindowLeft + 1;
  if (count > 0) DrawDisplayColumns(view, view.Wrap(view.DisplayX - count + 1), count);
  view.DrawnRight = view.WindowRight;
  view.DrawnLeft = view.WindowLeft;
}

void tSonar::RedrawSlotViews(int32_t slot) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < viewCount_; ++i)
    if (views_[i] && !views_[i]->IsDataView() && views_[i]->Slot == slot) RedrawDisplayView(*views_[i]);
}

void tSonar::ScrollChartView(const tResourceID& id, int16_t n) {
  tLockScope lock(lock_);
  ShiftDisplayWindow(FindView(id), n);
}

void tSonar::ShiftDisplayWindow(tSonarChart* view, int16_t n) {
  tLockScope lock(lock_);
  if (view == nullptr || view->IsDataView()) return;
  // A positive n moves towards older columns. With a ring of 200 and a requested width of 100 the
  // limit is 101; a larger step is ignored, not shortened.
  const int32_t b = view->Source->Width - view->RequestedWidth + 1;
  if (n < -b || n > b) return;
  int32_t right = view->WindowRight - n, left = view->WindowLeft - n;
  ClampWindow(*view, right, left);
  view->WindowRight = right;
  view->WindowLeft = left;
}

void tSonar::ScrollChartToNewest(const tResourceID& id) {
  tLockScope lock(lock_);
  tSonarChart* view = FindView(id);
  if (view != nullptr && !view->IsDataView()) FollowNewestColumns(*view);
}

void tSonar::SetZoomed(bool zoomed, int32_t index) {
  tLockScope lock(lock_);
  const uint8_t flag = zoomed ? 1 : 0;
  // Without this return, a repeated call would recompute the span and redraw for nothing.
  if (flag == zoomed_) return;
  if (index == 0 || index == 1) {
    const tSonarChartSettings& chart = copies_.Chart;
    const float middle = (chart.LowerLimit - chart.UpperLimit) * 0.5f + chart.UpperLimit;
    // With limits 0 and 60 the middle is 30, so the span becomes 60 on zooming in and 15 on
    // leaving. Any other index leaves both spans alone, but the zoom still changes.
    zoomSpans_[index] = middle * (zoomed ? 2.0f : 0.5f);
  }
  zoomed_ = flag;
  for (int32_t i = 0; i < viewCount_; ++i)
    if (views_[i] && !views_[i]->IsDataView()) RedrawDisplayView(*views_[i]);
}

uint8_t tSonar::GetZoomed() {
  tLockScope lock(lock_);
  return zoomed_;
}

int32_t tSonar::GetColumnIdAt(const tResourceID& id, int16_t x) {
  tLockScope lock(lock_);
  const tSonarChart* view = FindView(id);
  // x indexes the view's own column records, whereas FindColumnIndex looks in the ring of its data
  // view.
  if (view == nullptr || x < 0 || x >= int32_t(view->Columns.size())) return -1;
  return view->Columns[size_t(x)].Id;
}

int32_t tSonar::FindColumnIndex(const tResourceID& id, int32_t columnId) {
  tLockScope lock(lock_);
  tSonarChart* view = FindView(id);
  return view != nullptr ? view->DataView().IndexOf(columnId) : -1;
}

void tSonar::SetChartsEnabled(bool enable) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < viewCount_; ++i) {
    tSonarChart* view = views_[i].Get();
    if (view == nullptr) continue;
    // Data canvases are blanked only on the change from off to on, so enabling twice keeps the
    // history. That is why chartsEnabled_ is updated after the loop.
    if (enable && !chartsEnabled_ && view->IsDataView())
      FillCanvas(view->Canvas, LevelTableByteAt(palettes_[view->Slot], 1));
    if (const tRef<tCanvas> canvas = tCanvas::Find(view->Canvas)) canvas->Enabled = enable ? 1 : 0;
  }
  chartsEnabled_ = enable ? 1 : 0;
}

uint8_t tSonar::GetChartStatus() {
  tLockScope lock(lock_);
  return chartFrozenStatus_;
}

void tSonar::SetChartFrozenStatus(uint8_t flag) {
  tLockScope lock(lock_);
  chartFrozenStatus_ = flag ? 0 : 1;
}

int32_t tSonar::ViewCount() {
  tLockScope lock(lock_);
  return viewCount_;
}

tRef<tSonarChart> tSonar::ViewAt(int32_t index) {
  tLockScope lock(lock_);
  return index >= 0 && index < viewCount_ ? views_[index] : tRef<tSonarChart>();
}

void tSonar::ClearChartView(tSonarChart& view) {
  tLockScope lock(lock_);
  FillCanvas(view.Canvas, LevelTableByteAt(palettes_[currentSlot_], 1));
  // Ids go back to 0 with the rest, so until new columns are written IndexOf finds nothing but id
  // 0.
  std::fill(view.Columns.begin(), view.Columns.end(), tChartColumn());
}

void tSonar::RescaleChartView(tSonarChart& view, float middle, float referenceDepth) {
  tLockScope lock(lock_);
  // Written as a negated comparison so that a NaN depth is refused as well as zero and negative
  // ones.
  if (!(referenceDepth > 0.0f) || view.Height <= 0) return;
  const int32_t h = view.Height;
  // The number of rows the old picture will fill: 480 rows, middle 30 and reference depth 60 give
  // 240.
  const int32_t b = std::clamp(RoundToInt(double(h) * middle / referenceDepth), 0, 32767);
  const uint8_t background = LevelTableByteAt(palettes_[currentSlot_], 1);
  if (const tRef<tCanvas> canvas = tCanvas::Find(view.Canvas)) {
    const int32_t pitch = canvas->GetPixels().GetPitch();
    // Each column is rewritten in place, so its old levels are copied out first. With h 480 and b
    // 240, row 100 takes old row 200, and rows from 240 down become background.
    std::vector<uint8_t> rows(static_cast<size_t>(h));
    for (int32_t x = 0; x < canvas->GetWidth(); ++x) {
      uint8_t* column = Column8(*canvas, x);
      if (column == nullptr) break;
      for (int32_t y = 0; y < h; ++y) rows[size_t(y)] = column[y * pitch];
      for (int32_t y = 0; y < h; ++y)
        column[y * pitch] = y < b ? rows[size_t(int64_t(y) * h / std::max(b, 1))] : background;
    }
  }
  for (tChartColumn& c : view.Columns) {
    if (c.Height <= 0) continue;
    if (c.Position2 != 0) {
      const double scaled = std::ceil(double(c.Position2) * b / h);
      // A stored 0 stands for 1920, so it is skipped above, and a scaled value is held to at least
      // 1 to keep it from taking on that meaning.
      c.Position2 = int16_t(std::clamp(scaled, 1.0, 32767.0));
    }
    c.Position1 = int16_t(b);
    c.Height = int16_t(std::min(b, h));
  }
}

void tSonar::DrawViewsWithoutColumns(void (*draw)(tPackageGraphics& graphics, tSonarChart& view)) {
  tLockScope lock(lock_);
  for (int32_t i = 0; i < viewCount_; ++i) {
    tSonarChart* view = views_[i].Get();
    if (view == nullptr || view->HasColumnData()) continue;
    tPackageGraphics graphics;
    graphics.SetTarget(view->Canvas);
    draw(graphics, *view);
  }
}

// Takes no lock itself; ApplyChannelSelection calls it with lock_ held. Display views need no
// change, because they reach the ring through Source and the view objects stay in place.
void tSonar::SwapSlotZeroHistory() {
  tSonarChart* widest = nullptr;
  tSonarChart* first = nullptr;
  for (int32_t i = 0; i < viewCount_; ++i) {
    tSonarChart* view = views_[i].Get();
    if (view == nullptr || !view->IsDataView()) continue;
    if (widest == nullptr || view->Width > widest->Width) widest = view;
    if (first == nullptr && view->Slot == 0) first = view;
  }
  if (widest == nullptr || first == nullptr || first->Width >= widest->Width) return;
  tSonarChart& w = *widest;
  tSonarChart& v = *first;
  const tRef<tCanvas> big = tCanvas::Find(w.Canvas), small = tCanvas::Find(v.Canvas);
  const int32_t n = v.Width;
  const int32_t rows = big && small ? std::min(big->GetHeight(), small->GetHeight()) : 0;
  const int32_t bigPitch = big ? big->GetPixels().GetPitch() : 0;
  const int32_t smallPitch = small ? small->GetPixels().GetPitch() : 0;
  std::vector<bool> kept(size_t(w.Width), false);
  // Pairs the columns newest with newest. For widths 1000 and 300, the wide view's latest 300
  // columns go into the small ring and slot 0's 300 into the wide one; the wide view's older 700
  // are dropped below.
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t wi = w.Wrap(w.WriteX - k), vi = v.Wrap(v.WriteX - k);
    kept[size_t(wi)] = true;
    std::swap(w.Columns[size_t(wi)], v.Columns[size_t(vi)]);
    uint8_t* a = big ? Column8(*big, wi) : nullptr;
    uint8_t* c = small ? Column8(*small, vi) : nullptr;
    if (a != nullptr && c != nullptr)
      for (int32_t y = 0; y < rows; ++y) std::swap(a[y * bigPitch], c[y * smallPitch]);
  }
  // The rest of the wide canvas becomes slot 0's empty history.
  const uint8_t background = LevelTableByteAt(palettes_[0], 1);
  for (int32_t x = 0; x < w.Width; ++x) {
    if (kept[size_t(x)]) continue;
    w.Columns[size_t(x)] = tChartColumn();
    if (uint8_t* a = big ? Column8(*big, x) : nullptr)
      for (int32_t y = 0; y < big->GetHeight(); ++y) a[y * bigPitch] = background;
  }
  // The positions go with the columns, so each view writes on after its own
  // newest column.
  std::swap(w.Canvas, v.Canvas);
  std::swap(w.Width, v.Width);
  std::swap(w.Height, v.Height);
  std::swap(w.RequestedWidth, v.RequestedWidth);
  std::swap(w.RequestedHeight, v.RequestedHeight);
  w.Columns.Swap(v.Columns);
  std::swap(w.WriteX, v.WriteX);
  std::swap(w.WriteY, v.WriteY);
  std::swap(w.DisplayX, v.DisplayX);
  std::swap(w.DisplayY, v.DisplayY);
  std::swap(w.MetresPerRow, v.MetresPerRow);
}
