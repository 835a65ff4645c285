#pragma once
// One job of the chart database's map drawing: a chart layer of a plotter
// frame (queued by the "Database" task, drawn by "DatabaseDrawing") or one
// map object drawn at once for a page (tDatabase::DrawView). It carries
// the layer canvas and its view, where the answer goes, and the renderer's
// colour remap; the renderer's entry points draw through it.
//
// LEAST VERSION of the renderer: the view preparation chooses between the
// Orvane and the DA5 charts for the view and clears its coverage flags; the
// drawing passes and the map objects draw nothing yet. Every entry point
// leaves an aborted job undrawn.
//
// Thread ownership: a queued job's abort flag and links change only under
// the database's drawing lock; a job taken by the drawing task (or made on
// a page's stack by DrawView) belongs to that thread, which draws it under
// its view slot's lock.

#include <cstdint>

#include "graphics/PackageGraphics.h"
#include "kernel/MailAddress.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "plotter/Viewport.h"
#include "plotter/da5/ColourRemap.h"

// What the drawing task sets in a job made from a layer request.
inline constexpr int16_t kJobFromLayerRequest = 2;

class tMapDrawJob {
public:
  tMapDrawJob() : ColourRemap(kStandardColourRemap) {}
  tMapDrawJob(const tMapDrawJob&) = delete;
  tMapDrawJob& operator=(const tMapDrawJob&) = delete;

  // Layer -1: decides whether the view slot is drawn from Orvane charts and
  // clears its coverage flags.
  void PrepareView();
  // The DA5 drawing passes of the job's layer kind.
  void DrawPasses();
  // One map object at a screen offset (DrawView).
  void DrawMapObject(const tResourceID& object, tScreenPoint offset, int32_t extra);

  tResourceID Canvas;  // emptied when the job completes
  int16_t LayerJobNumber = 0;
  int16_t LayerKind = 0;
  int16_t ViewSlot = 0;
  tResourceID ExtraResource;
  int16_t JobState = 0;
  uint8_t PerspectiveFlag = 0;
  uint8_t FrameFlag = 0;
  int32_t FrameValue = 0;
  int32_t Language = 0;
  tViewport Viewport;
  tMailAddress ReplyAddress;
  uint8_t Aborted = 0;
  tRef<tPackageGraphics> Graphics;
  tRef<tMapDrawJob> Next;
  tRef<tMapDrawJob> Previous;
  tColourRemap ColourRemap;
};
