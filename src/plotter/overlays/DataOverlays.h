#pragma once
// The data boxes drawn over a view: each view keeps its boxes in a counted
// tDataBoxOptionsArray and a drawing context (tDataOverlay) beside it,
// loads them with LoadDataOverlays, gives the context its drawing interface
// with SetDataOverlayContext and draws them with DrawDataOverlays.
//
// Record 153 (whether the boxes show) is read through plotter/PackagePlotter.h.
//
// LEAST VERSION: the declarations the chart page calls; no boxes are
// loaded or drawn until the data box library is built here.
//
// Views, arrays and contexts belong to the group manager's task.

#include <cstdint>

#include "kernel/Ref.h"
#include "plotter/overlays/DataBoxOptions.h"

class tPackageGraphics;

struct tDataOverlay {
  tDataOverlay();
  ~tDataOverlay();
  tDataOverlay(const tDataOverlay&) = delete;
  tDataOverlay& operator=(const tDataOverlay&) = delete;

  tRef<tPackageGraphics> Graphics;
  int32_t PhraseSelector = 0;
};

void SetDataOverlaysShown(bool shown);
bool DataOverlaysShown();
int32_t GetDataOverlaySetIndex();
void LoadDataOverlays(tDataBoxOptionsArray& array, int32_t setIndex);
void SetDataOverlayContext(tDataOverlay& context, int32_t phraseSelector,
                           const tRef<tPackageGraphics>& graphics);
void DrawDataOverlays(tDataBoxOptionsArray& array, int32_t corners, tDataOverlay& context);
void PublishEditedDataOverlays(const tRef<tDataBoxOptionsArray>& array);
void WithdrawEditedDataOverlays(const tDataBoxOptionsArray* array);
