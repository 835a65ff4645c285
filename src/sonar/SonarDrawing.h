#pragma once
// The column renderer of the sonar chart: a display view's window of
// columns drawn from its data view. Levels are copied from a data-view
// column onto display rows (stretched or squeezed in 16.16 fixed point),
// then turned into colours in place through a copy of the slot's palette
// and the colour table of the current bank; marks go on top (Sonar.h).
//
// Pure functions over pixel columns; the package calls them under its lock
// and the canvas copy lock (SonarDrawingViews.cpp).

#include <cstdint>

class tSonarPalette;
struct tChartColumn;

// What every drawing call takes from the package state and the view.
struct tSonarDrawParameters {
  uint8_t AutoSensitivity = 0;
  int16_t SensitivityOffset = 0;
  int32_t Sensitivity = 100;
  uint8_t AutoScale = 0;
  int16_t ScaleOffset = 0;
  int32_t FrequencySlot = 0;
  float MetresPerRow = 1.0f;          // feet per display row
  const uint8_t* GainRamp = nullptr;  // 1920 rows
  uint8_t TopEdge = 0;                // the window starts at the data view's first row
  uint8_t WaterFill = 0;              // rows above the bottom show open water
};

// A run of rows of a canvas from First to Last, wrapping past the height
// when First > Last.
struct tRowRun {
  int32_t First = 0;
  int32_t Last = 0;
};
int32_t RowCount(const tRowRun& run, int32_t height);

// A column of a canvas: its first pixel, the step to the next row, rows.
template <class T>
struct tPixelColumn {
  T* Pixels = nullptr;
  int32_t Pitch = 0;
  int32_t Height = 0;
  T& operator[](int32_t row) const { return Pixels[row * Pitch]; }
};

// For each destination row of the run, the source row it takes: the step
// is source rows / destination rows in 16.16 fixed point, so a longer
// source is decimated and a shorter one repeats. rows receives one entry
// per destination row (RowCount of the destination); answers that count.
int32_t StretchRows(const tRowRun& source, int32_t sourceHeight, const tRowRun& destination,
                    int32_t destinationHeight, int32_t* rows);
// Copies the levels of the source rows onto the destination run, unchanged.
void CopyColumnStretched(const tPixelColumn<uint16_t>& display, const tPixelColumn<const uint8_t>& data,
                         const tRowRun& destination, const int32_t* sourceRows, int32_t count);
// Turns the copied levels of one display column into colour-table colours.
// column is the data-view column's record; firstCell the cell the run's
// first row shows; cells the cell each destination row took.
void ColourDisplayColumn(const tPixelColumn<uint16_t>& display, const tRowRun& destination,
                         const int32_t* cells, int32_t count, int32_t firstCell, const tChartColumn& column,
                         tSonarPalette& palette, const tSonarDrawParameters& parameters,
                         const uint16_t* colours);
// Paints the run's rows of one column in one colour.
void FillColumnRun(const tPixelColumn<uint16_t>& display, const tRowRun& run, uint16_t colour);
