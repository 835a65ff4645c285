/*
 * Draws a chart column in two passes over the same 16-bit pixels: raw levels are copied in through
 * a row map, then each is read back and replaced by its colour. Colouring must therefore follow
 * each copy exactly once, as a second pass would take colours for levels.
 */
#include "sonar/SonarDrawing.h"

#include <algorithm>

#include "kernel/Maths.h"
#include "sonar/SonarChart.h"
#include "sonar/SonarPalette.h"
#include "sonar/SonarTables.h"

// With height 100, the run 90..9 counts 9 - 90 + 1 + 100 = 20 rows.
int32_t RowCount(const tRowRun& run, int32_t height) {
  return run.First > run.Last ? run.Last - run.First + 1 + height : run.Last - run.First + 1;
}

int32_t StretchRows(const tRowRun& source, int32_t sourceHeight, const tRowRun& destination,
                    int32_t destinationHeight, int32_t* rows) {
  const int32_t n = RowCount(source, sourceHeight);
  const int32_t m = RowCount(destination, destinationHeight);
  if (n <= 0 || m <= 0 || sourceHeight <= 0) return 0;
  // 100 source rows on 200 give a step of 32768, so each row shows twice. The step rounds down, so
  // the offset stays below n and one subtraction of the height is enough to wrap.
  const int64_t step = (int64_t(n) << 16) / m;
  int64_t at = 0;
  for (int32_t j = 0; j < m; ++j, at += step) {
    const int32_t row = source.First + int32_t(at >> 16);
    rows[j] = row >= sourceHeight ? row - sourceHeight : row;
  }
  return m;
}

void CopyColumnStretched(const tPixelColumn<uint16_t>& display, const tPixelColumn<const uint8_t>& data,
                         const tRowRun& destination, const int32_t* sourceRows, int32_t count) {
  int32_t row = destination.First;
  for (int32_t j = 0; j < count; ++j) {
    display[row] = data[sourceRows[j]];
    if (++row == display.Height) row = 0;
  }
}

void ColourDisplayColumn(const tPixelColumn<uint16_t>& display, const tRowRun& destination,
                         const int32_t* cells, int32_t count, int32_t firstCell, const tChartColumn& column,
                         tSonarPalette& palette, const tSonarDrawParameters& p, const uint16_t* colours) {
  int32_t g = p.Sensitivity;
  if (p.AutoSensitivity) {
    // The cap of 100 comes first, so a larger ValueA still wins.
    g = std::min(column.ValueB + p.SensitivityOffset, 100);
    g = std::max<int32_t>(g, column.ValueA);
  }
  const int32_t L = ComputeColorLineLevel(g, p.FrequencySlot);
  if (p.AutoScale) palette.SetScale(std::max(0, int32_t(double(column.Fill) - 5.0 * p.ScaleOffset)));
  palette.Refresh(L, L);
  // In float, as the column's limits and the metres per row are kept.
  const float s = (column.Lower - column.Upper) / float(kSonarColumnCells) / p.MetresPerRow;
  const int32_t n = column.Position2 == 0 ? kSonarColumnCells : column.Position2;
  // Cell 0 and cell n as rows counted from the run's start. With s 0.5, firstCell 200 and n 1000
  // they are -100 and 400: drawing starts in band 1 and enters band 2 at row 400.
  int32_t r1 = TruncateSonarValue(float(-firstCell) * s);
  const int32_t r2 = TruncateSonarValue(float(n - firstCell) * s);
  int32_t band = 0;
  if (r1 < 0) band = 1;
  if (r2 < 0) {
    band = 2;
    r1 = r2;
  }
  int32_t w = palette.EdgeWidth(band) / 2;
  // A window starting inside the column counts as already in an echo, so no false edge is drawn at
  // its top.
  bool echo = !p.TopEdge;
  int32_t edgeLeft = 0;
  int32_t row = destination.First;
  for (int32_t j = 0; j < count; ++j) {
    uint16_t& pixel = display[row];
    const int32_t ramp =
        p.GainRamp != nullptr ? p.GainRamp[std::clamp(cells[j], 0, kSonarColumnCells - 1)] : 0;
    // The pixel still holds its level here; the clamp keeps it a valid index into the band's
    // table.
    const int32_t v = std::clamp(int32_t(pixel) - ramp, 0, 255);
    const int32_t advance = (j == r1 ? 1 : 0) + (j == r2 ? 1 : 0);
    if (advance > 0) {
      band = std::min(band + advance, 2);
      w = palette.EdgeWidth(band) / 2;
    }
    const tSonarBand& b = palette.Band(band);
    uint8_t index;
    if (p.WaterFill && r2 > 0 && j < r2) {
      index = b.Background;
    } else if (v < L) {
      index = b.Background;
      echo = false;
    } else if (!echo && w != 0) {
      index = b.Edge;
      // This row is the first of w edge rows.
      edgeLeft = w - 1;
      echo = true;
    } else if (edgeLeft > 0) {
      index = b.Edge;
      --edgeLeft;
    } else {
      index = b.Table[v];
    }
    pixel = colours[index];
    if (++row == display.Height) row = 0;
  }
}

void FillColumnRun(const tPixelColumn<uint16_t>& display, const tRowRun& run, uint16_t colour) {
  const int32_t count = RowCount(run, display.Height);
  int32_t row = run.First;
  for (int32_t j = 0; j < count; ++j) {
    display[row] = colour;
    // Wraps only on equality, so First must lie within 0..Height - 1.
    if (++row == display.Height) row = 0;
  }
}
