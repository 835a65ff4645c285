#pragma once
// A chart set of the second format drawn as the chart page draws it: the
// set (its cells and its station components) opened in a data set of its
// own, the layer states, the view and its rotation given to a NavDraw, and
// the draw kinds asked for one after the other into its raster, as a frame
// asks for them (3, then 4, then 1; kind 1 ends with the symbols of the
// ports and stations in view). The render tool writes the result as a PNG;
// the drawing's goldens are made by the same call.
//
// The set's files must lie in a folder the flash store lists as a chart
// folder (the tool makes one). Uses the process's chart cache and library
// settings; one call at a time.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

struct tRenderRequest {
  std::string SetPath;  // the main component (".nv2")
  // Library Mercator metres; all 0: the set's extent, widened to the
  // raster's proportions.
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int32_t Width = 1280, Height = 768;
  int32_t Rotation = 0;  // whole degrees
  // The rotation centre; the view's middle unless given.
  bool CentreGiven = false;
  int32_t CentreX = 0, CentreY = 0;
  std::vector<int32_t> Kinds = {3, 4, 1};
  int32_t ColourScheme = 1;  // 1..3
  int32_t DepthUnit = 1;     // 1 metres, 2 feet, 3 fathoms
  int32_t OutlineMode = 3;
  bool AllLayers = false;  // every layer on, the outlines' among them
};

struct tRenderResult {
  bool Ok = false;
  std::string Error;
  int32_t Width = 0, Height = 0;
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // the view drawn
  std::vector<int32_t> CellCounts;         // list 0's count, per kind asked
  std::vector<uint16_t> Pixels;            // RGB565, rows from the top
};

tRenderResult RenderChartSet(const tRenderRequest& request);

// RGB565 widened to 8-bit RGB (the top bits repeated below).
std::vector<uint8_t> WidenRgb565(const std::vector<uint16_t>& pixels);

}  // namespace orvane
