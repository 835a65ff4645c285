// Drawing the chart views for the sonar pages: a display view's window
// rendered from its data view in the slot's colour bank (the split view's
// second picture over it when record 7 asks), the fish symbols over the
// drawn columns, and a page's layer: the display canvas copied onto the
// page with the waypoint marks. Everything runs under the package lock;
// the renderer takes the canvas copy lock inside it.

#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/GraphicsState.h"
#include "graphics/PackageGraphics.h"
#include "kernel/CriticalSection.h"
#include "kernel/Maths.h"
#include "sonar/Sonar.h"
#include "sonar/SonarDrawing.h"
#include "sonar/SonarTables.h"

namespace {

constexpr int32_t kImagingBank = 2;
constexpr int32_t kConventionalBank = 0;
// Waypoint marks of a layer: colours, font, text flags, the name's place.
constexpr int32_t kMarkFont = 7;
constexpr uint32_t kMarkTextFlags = 0x442;
constexpr int32_t kMarkNameLeft = 21;
constexpr int32_t kWaypointImageSet = 0;

int32_t WrapRow(int32_t row, int32_t height) {
  row %= height;
  return row < 0 ? row + height : row;
}

// One history drawn onto a display canvas: count canvas columns from first,
// the newest id at the display x.
struct tHistoryJob {
  tCanvas* Display = nullptr;
  tSonarChart* DisplayView = nullptr;
  tCanvas* Levels = nullptr;             // the data view canvas the levels come from
  const tSonarChart* Records = nullptr;  // the data view whose column records apply
  int32_t First = 0;
  int32_t Count = 0;
  float Upper = 0.0f;  // the chart's upper limit
  int32_t FirstRow = 0;
  tSonarPalette* Palette = nullptr;
  tSonarDrawParameters Parameters;
  uint8_t Background = 0;
  const uint16_t* Colours = nullptr;
};

// The rows a column with limits u..l, written with a row shift, gives the
// window, shared by a run of columns with the same limits and shift.
struct tColumnRows {
  float Upper = 0.0f, Lower = 0.0f;
  int32_t Shift = 0;
  bool Made = false;
  bool Inside = false;  // some rows show the column
  tRowRun Destination;
  int32_t AbsoluteFirst = 0, AbsoluteLast = 0;
  int32_t FirstCell = 0;
  uint8_t TopEdge = 0;
  std::vector<int32_t> Rows;   // the data-view row of each destination row
  std::vector<int32_t> Cells;  // the cell of each destination row
  int32_t Count = 0;
};

void MakeRows(const tHistoryJob& job, int32_t levelsHeight, const tChartColumn& column, tColumnRows& rows) {
  const float u = column.Upper, l = column.Lower;
  const int32_t shift = std::clamp<int32_t>(column.RowShift, 0, 11);
  rows.Upper = u;
  rows.Lower = l;
  rows.Shift = column.RowShift;
  rows.Made = true;
  rows.Inside = false;
  const int32_t H = job.Display->GetHeight();
  const double m = job.Parameters.MetresPerRow;
  const double U = job.Upper;
  const double T = U + job.FirstRow * m, B = T + H * m;
  // A column without a positive span shows nothing (never divided by).
  if (!(l > u) || !(m > 0.0) || levelsHeight <= 0 || T > l) return;
  const double a = std::max<double>(u, T), b = std::min<double>(l, B);
  if (!(a < b)) return;
  const double c = (double(l) - u) / kSonarColumnCells;
  const int32_t s0 = std::clamp(TruncateSonarValue((a - u) / c), 0, kSonarColumnCells - 1);
  const int32_t s1 = std::clamp(TruncateSonarValue((b - u) / c + 1.0), 0, kSonarColumnCells - 1);
  const int32_t lastRow = job.FirstRow + H - 1;
  const int32_t d0 = std::clamp(TruncateSonarValue((a - U) / m), job.FirstRow, lastRow);
  const int32_t d1 = std::clamp(TruncateSonarValue((b - U) / m + 1.0), job.FirstRow, lastRow);
  const tRowRun source{std::min(s0 >> shift, levelsHeight - 1), std::min(s1 >> shift, levelsHeight - 1)};
  rows.Destination = {WrapRow(d0, H), WrapRow(d1, H)};
  rows.AbsoluteFirst = d0;
  rows.AbsoluteLast = d1;
  rows.FirstCell = s0;
  rows.TopEdge = s0 == 0 ? 1 : 0;
  rows.Rows.resize(size_t(H));
  rows.Cells.resize(size_t(H));
  rows.Count = StretchRows(source, levelsHeight, rows.Destination, H, rows.Rows.data());
  for (int32_t j = 0; j < rows.Count; ++j)
    rows.Cells[size_t(j)] = std::min(rows.Rows[size_t(j)] << shift, kSonarColumnCells - 1);
  rows.Inside = rows.Count > 0;
}

// The column renderer: every canvas column of the job from the data-view
// column whose id it shows.
void DrawSonarHistory(tHistoryJob& job) {
  tLockScope lock(CanvasCopyLock());
  tCanvas& display = *job.Display;
  const int32_t W = display.GetWidth(), H = display.GetHeight();
  tPixelBuffer& out = display.GetPixels();
  const int32_t levelsHeight = job.Levels != nullptr ? job.Levels->GetHeight() : 0;
  const tPixelBuffer* in = job.Levels != nullptr ? &job.Levels->GetPixels() : nullptr;
  const bool haveLevels = in != nullptr && in->HasPixels() && job.Levels->IsEightBit();
  const uint16_t background = job.Colours[job.Background];
  const tSonarChart& records = *job.Records;
  tSonarChart& view = *job.DisplayView;
  const int32_t newest = view.WindowRight;
  tColumnRows rows;
  for (int32_t i = 0; i < job.Count; ++i) {
    const int32_t x = WrapRow(job.First + i, W);
    const tPixelColumn<uint16_t> column{out.Pixels16() + x, out.GetPitch(), H};
    const int32_t id = newest - WrapRow(view.DisplayX - x, W);
    const int32_t index = records.IndexOf(id);
    if (x < int32_t(view.Columns.size())) view.Columns[size_t(x)].Id = index >= 0 ? id : -1;
    const tChartColumn* record = index >= 0 ? &records.Columns[size_t(index)] : nullptr;
    if (record == nullptr || !haveLevels || (record->Upper == 0.0f && record->Lower == 0.0f)) {
      FillColumnRun(column, {0, H - 1}, background);
      continue;
    }
    if (!rows.Made || rows.Upper != record->Upper || rows.Lower != record->Lower ||
        rows.Shift != record->RowShift)
      MakeRows(job, levelsHeight, *record, rows);
    if (!rows.Inside) {
      FillColumnRun(column, {0, H - 1}, background);
      continue;
    }
    // The window's rows outside the column's limits.
    if (rows.AbsoluteFirst > job.FirstRow)
      FillColumnRun(column, {WrapRow(job.FirstRow, H), WrapRow(rows.AbsoluteFirst - 1, H)}, background);
    if (rows.AbsoluteLast < job.FirstRow + H - 1)
      FillColumnRun(column, {WrapRow(rows.AbsoluteLast + 1, H), WrapRow(job.FirstRow + H - 1, H)},
                    background);
    const tPixelColumn<const uint8_t> levels{in->Pixels8() + index, in->GetPitch(), levelsHeight};
    CopyColumnStretched(column, levels, rows.Destination, rows.Rows.data(), rows.Count);
    tSonarDrawParameters p = job.Parameters;
    p.TopEdge = rows.TopEdge;
    ColourDisplayColumn(column, rows.Destination, rows.Cells.data(), rows.Count, rows.FirstCell, *record,
                        *job.Palette, p, job.Colours);
  }
}

}  // namespace

tSonarDrawParameters tSonar::DrawParameters(const tSonarChart& view, int32_t slot) {
  const int32_t sub = slot >= 2 ? 1 : 0;
  const tSonarGainSettings& gain = copies_.Gain[slot];
  tSonarDrawParameters p;
  p.AutoSensitivity = gain.AutoSensitivity ? 1 : 0;
  p.SensitivityOffset = chartState_.SensitivityOffset(slot, sub);
  p.Sensitivity = chartState_.Sensitivity(slot, sub);
  p.AutoScale = slot >= 2 && gain.SecondAutoFlag ? 1 : 0;
  p.ScaleOffset = chartState_.Adjustment(5, slot, sub);
  p.FrequencySlot = view.ValueF;
  p.MetresPerRow = view.MetresPerRow;
  p.GainRamp = gainRamps_[slot];
  p.WaterFill =
      slot < 2 && copies_.Channels.Conventional.FishSymbols && copies_.TestOptions.Bytes[1] == 0 ? 1 : 0;
  return p;
}

void tSonar::DrawDisplayColumns(tSonarChart& view, int32_t first, int32_t count) {
  tLockScope lock(lock_);
  if (count <= 0 || view.IsDataView()) return;
  const tRef<tCanvas> display = tCanvas::Find(view.Canvas);
  if (!display || display->IsEightBit() || !display->GetPixels().HasPixels() || display->GetHeight() <= 0)
    return;
  const int32_t slot = std::clamp<int32_t>(view.Slot, 0, kSonarChartSlotCount - 1);
  tSonarChart& data = view.DataView();
  const tRef<tCanvas> levels = tCanvas::Find(data.Canvas);
  count = std::min<int32_t>(count, display->GetWidth());
  tInterfaceGraphics graphics;
  int32_t bank = 0;
  graphics.GetPaletteMode(bank);
  const int32_t own = slot >= 2 ? kImagingBank : kConventionalBank;
  graphics.SetPaletteMode(own);
  UpdateGainRamp(slot);
  // The renderer changes its copy of the palette, never the slot's own.
  tSonarPalette palette = palettes_[slot];
  tHistoryJob job;
  job.Display = display.Get();
  job.DisplayView = &view;
  job.Levels = levels.Get();
  job.Records = &data;
  job.First = first;
  job.Count = count;
  job.Upper = copies_.Chart.UpperLimit;
  job.FirstRow = view.DisplayY;
  job.Palette = &palette;
  job.Parameters = DrawParameters(view, slot);
  job.Background = LevelTableByteAt(palette, 1);
  uint16_t colours[256];
  GraphicsState.CopyBank(own, colours);
  job.Colours = colours;
  {
    tLockScope copies(CanvasCopyLock());
    tPixelBuffer& out = display->GetPixels();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t x = WrapRow(first + i, display->GetWidth());
      FillColumnRun({out.Pixels16() + x, out.GetPitch(), display->GetHeight()}, {0, display->GetHeight() - 1},
                    job.Colours[job.Background]);
    }
  }
  DrawSonarHistory(job);
  tSonarChart* fourth = viewCount_ > 3 ? views_[3].Get() : nullptr;
  if (copies_.Chart.LastFlag && slot == 0 && fourth != nullptr && fourth->IsDataView()) {
    // The split view's second picture: the imaging columns the scroll step
    // copies into the fourth view, at the first view's places.
    const tRef<tCanvas> split = tCanvas::Find(fourth->Canvas);
    tSonarPalette splitPalette = palettes_[3];
    job.Levels = split.Get();
    job.Palette = &splitPalette;
    job.Background = LevelTableByteAt(splitPalette, 1);
    job.Parameters.AutoScale = copies_.Gain[2].SecondAutoFlag ? 1 : 0;
    job.Parameters.ScaleOffset = chartState_.Adjustment(5, 2, 0);
    DrawSonarHistory(job);
  }
  graphics.SetPaletteMode(bank);
  if (slot < 2 && copies_.Channels.Conventional.FishSymbols) {
    tPackageGraphics drawing;
    drawing.SetTarget(view.Canvas);
    DrawFishOfColumns(view, drawing, first, count);
  }
}

void tSonar::DrawFishOfColumns(tSonarChart& view, tPackageGraphics& graphics, int32_t first, int32_t count) {
  tSonarChart& data = view.DataView();
  const int32_t W = view.Width;
  if (W <= 0) return;
  const int32_t firstId = view.WindowRight - WrapRow(view.DisplayX - first, W);
  const int32_t lastId = firstId + count - 1;
  tFishDrawRequest request;
  request.Graphics = &graphics;
  request.FirstColumnId = firstId - data.UsedColumnBase;
  request.LastColumnId = lastId - data.UsedColumnBase;
  request.OriginX = WrapRow(first, W);
  request.OriginY = 0;
  request.TopOffset = view.DisplayY;
  request.Height = view.Height;
  request.DepthPerPixel = view.MetresPerRow * (zoomed_ ? 2.0f : 1.0f);
  detectors_[std::clamp<int32_t>(view.Slot, 0, kSonarChartSlotCount - 1)].Draw(request);
}

void tSonar::DrawChart(const tResourceID& id, int32_t firstRow) {
  tLockScope lock(lock_);
  tSonarChart* view = FindView(id);
  if (view == nullptr || view->IsDataView()) return;
  view->DisplayY = int16_t(std::clamp(firstRow, -32768, 32767));
  view->DisplayX = int16_t(view->Wrap(view->DisplayX));
  tSonarChart& data = view->DataView();
  data.DisplayX = int16_t(data.Wrap(data.DisplayX));
  if (view->WindowRight < 0 || view->WindowLeft < 0) {
    // No window yet: the whole canvas shows the slot's background.
    DrawDisplayColumns(*view, 0, view->Width);
    view->DrawnRight = view->WindowRight;
    view->DrawnLeft = view->WindowLeft;
    return;
  }
  RedrawDisplayView(*view);
}

void tSonar::DrawChartLayer(const tResourceID& target, int16_t x, int16_t y, int16_t width, int16_t height,
                            int32_t shift, const tResourceID& id, int32_t extraOffset, float upper,
                            float lower) {
  tLockScope lock(lock_);
  if (width <= 0 || height <= 0) return;
  tPackageGraphics graphics;
  graphics.SetTarget(target);
  tSonarChart* view = FindView(id);
  if (view == nullptr) {
    graphics.SetColourDirect(5, LevelTableByteAt(palettes_[currentSlot_], 1));
    graphics.DrawBox(x, y, x + width - 1, y + height - 1, 0);
    return;
  }
  view->DisplayX = int16_t(view->Wrap(view->DisplayX));
  const int16_t left = int16_t(view->Wrap(view->DisplayX - width + 1 - shift));
  graphics.CopyFromCanvasTiled({x, y}, {width, height}, view->Canvas, {left, view->DisplayY}, 0);
  tSonarChart& data = view->DataView();
  if (data.Marks.empty() || data.Width <= 0) return;
  graphics.SetColour(0, 3);
  graphics.SetColour(2, 15);
  graphics.SetColour(1, 0);
  graphics.SelectFont(kMarkFont);
  graphics.SelectImageSet(kWaypointImageSet);
  graphics.SetClipRect({x, y, int16_t(x + width - 1), int16_t(y + height - 1)});
  const double span = double(lower) - upper;
  for (const tSonarChartMark& mark : data.Marks) {
    int32_t d = data.Wrap(data.DisplayX - mark.RingPosition);
    if (d == 0) d = data.Width;
    // The shift shows older columns: the mark moves with its column.
    const int32_t mx = x + width - d - 1 + shift;
    if (mx < x || !(span > 0.0)) continue;
    const double f = (double(mark.Depth) - upper) / span;
    // Only depths inside the range: a fraction of 1 or more lies below it.
    if (!(f >= 0.0 && f < 1.0)) continue;
    const int32_t my = y + int32_t(f * height) + (upper > 0.0f ? extraOffset : 0);
    graphics.DrawText(mx - kMarkNameLeft, my, mark.Name, kMarkTextFlags, 0);
    graphics.DrawImage(mx, my, mark.Icon, true);
  }
}
