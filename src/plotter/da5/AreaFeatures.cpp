// Area features: filled in batches of one library, colour and pattern
// through the canvas polygon mask, outlined in the second sweep after
// every fill of the layer; searching, the area around the search point.

#include <algorithm>

#include "database/Database.h"
#include "database/MapFeatures.h"
#include "database/da5/AreaAttributes.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LabelText.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "plotter/da5/AreaClipper.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/StyleSelection.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr uint8_t kNoFill = 255;
constexpr uint8_t kThemedFill = 16;
constexpr int32_t kThemedFillColour = 49;
constexpr uint8_t kAreaSearchable = 0x2;

// The abbreviations of the depth units (feet, fathoms, metres).
constexpr int32_t kDepthUnitPhrases[] = {1294, 1297, 116};

// An outline that was not read counts as none, whatever its width holds.
bool HasOutline(const tAreaStyleAttributes& style) {
  return style.Outline.IsRead() && style.Outline.Width > 0;
}

// The ring count after the record's fields; 0 when the rings cannot all
// lie before the end (each is at least its 10-byte header).
int32_t ReadRingCount(tFileRead& stream, int32_t recordEnd) {
  int32_t rings = 0;
  stream.ReadCompactInt32(rings);
  // Thirty bytes left allow at most three rings. The product is formed in 64 bits so that a huge
  // count cannot overflow and pass the test.
  if (rings <= 0 || int64_t{rings} * 10 > recordEnd - stream.GetPosition()) return 0;
  return rings;
}

}  // namespace

// A depth area without a name is labelled with the depths its water lies
// between, in the user's depth unit as the soundings are: a name such as
// "5 - 10 m" written into the chart would stay in metres.
tString tMapDrawJob::DepthRangeLabel(const tAreaAttributes& record) const {
  constexpr int32_t kRange = tAreaAttributes::kValue | tAreaAttributes::kSecondValue;
  tString label;
  // Both depths must be present; with one of them missing the label stays empty.
  if ((record.Flags & kRange) != kRange) return label;
  // The clamp keeps the unit within the three entries of kDepthUnitPhrases.
  const int32_t unit = std::clamp(Units.S[kDepthSelector], 0, 2);
  AppendDepthRangeText(label, record.Value, record.SecondValue, unit);
  label.AppendChar(' ');
  label.Append(tString(GetPhrase(kDepthUnitPhrases[unit], Language)));
  return label;
}

// The result depends on the view scale and the current pass, and may be null; DrawAreaFeatures
// handles that case.
const tAreaStyleHeader* tMapDrawJob::SelectAreaStyle(const tAreaStyleHeader* styles, int32_t count) const {
  return SelectStyleByScale(styles, count, ViewScale, Pass);
}

void tMapDrawJob::FlushFillBatch() {
  if (!FillBatchOpen) return;
  FillBatchOpen = 0;
  // The batch is counted even without Graphics, so a run without a canvas keeps the same count.
  ++BatchFills;
  if (Graphics) Graphics->FillPolygon();
}

void tMapDrawJob::CloseFillBatch() {
  // Noted before the flush, which clears FillBatchOpen. Closing when no batch is open changes
  // nothing.
  if (FillBatchOpen) SweepAfterEarlyFill = 1;
  FlushFillBatch();
}

// Handles one area record in one of three ways: as a search candidate, as an outline in the second
// sweep, or as a fill or early outline in the first. The stream must stand at the record's
// attributes, because these, the ring count and the rings are read in that order.
void tMapDrawJob::DrawAreaFeatures(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                                   const tFeatureDefinition& definition, bool textureArea) {
  const auto* attributes = dynamic_cast<const tAreaAttributes*>(definition.Attributes.Get());
  if (!attributes) return;
  if (Searching) {
    // Points, lines, exits and stations found earlier come first.
    const int32_t kind = Search.FoundKind();
    if (!(definition.Byte3 & kAreaSearchable) || kind == 1 || kind == 2 || kind == 8 || kind == 10 ||
        kind == 11)
      return;
  }
  const tAreaStyleHeader* style =
      SelectAreaStyle(attributes->Styles.Elements.Get(), attributes->Styles.Count);
  // A search goes on without a style, so an area not drawn at this scale can still be found; its
  // feature then keeps its default style.
  if (!style && !Searching) {
    CloseFillBatch();  // left out at this scale (see DrawRecords)
    return;
  }
  // The record's fields are read into a copy, so the definition's attributes stay unchanged for
  // other records that share them.
  tAreaAttributes record = *attributes;
  ReadFeatureAttributes(stream, record);
  const int32_t rings = ReadRingCount(stream, recordEnd);
  if (rings == 0) return;
  if (Searching) {
    // The rings are tested before the name is built, so a label is made only for an area that
    // contains the point.
    if (!AreaContainsSearchPoint(stream, recordEnd, rings)) return;
    tString name = record.Name;
    if (name.IsEmpty()) name = DepthRangeLabel(record);
    // Line breaks become spaces before the name is compared, so the filter matches the same
    // one-line text that is stored in the feature.
    name.ReplaceUnit(MakeUnit('\r'), MakeUnit(' '));
    name.ReplaceUnit(MakeUnit('\n'), MakeUnit(' '));
    if (Search.NameCompare && !CompareNamePrefix(name, Search.NameFilter, Search.WholeName, true)) return;
    tRef<tDBAreaFeature> feature = tRef<tDBAreaFeature>::New();
    if (!feature) return;
    feature->Name = name;
    feature->RecordValue = code;
    if (style) feature->Style = style->Style;
    Search.Feature = feature;
    Search.Found = 1;
    return;
  }
  const tAreaStyleAttributes& fill = style->Style;
  // A pattern alone is enough to make an area filled, even with no fill colour.
  const bool filled = fill.FillColour != kNoFill || fill.FillPattern != -1;
  // No fill is drawn in this sweep, so outlines drawn here cannot be covered by a later fill of
  // the same sweep.
  if (SecondSweep) {
    if (HasOutline(fill)) DrawAreaOutline(*style, stream, recordEnd, rings);
    return;
  }
  // With the fill left out there is nothing to wait for, so the outline is drawn at once.
  if (textureArea) {
    CloseFillBatch();  // its fill is left out (see DrawRecords)
    if (HasOutline(fill)) DrawAreaOutline(*style, stream, recordEnd, rings);
  } else if (filled) {
    // The outline of a filled area waits for the second sweep, since its batch may not have
    // reached the canvas yet. An unfilled area is outlined now only when no batch is open;
    // otherwise the pending fill could paint over the line.
    FillAreaFeature(style, stream, recordEnd, library, code, rings);
  } else if (!FillBatchOpen && HasOutline(fill)) {
    DrawAreaOutline(*style, stream, recordEnd, rings);
  }
}

// Adds the area's rings to the open batch, or starts a new one when library, colour or pattern
// differs. Nothing is painted here for the current area; that happens when FlushFillBatch runs, so
// whoever ends the drawing must flush the last batch.
bool tMapDrawJob::FillAreaFeature(const tAreaStyleHeader* style, tFileRead& stream, int32_t recordEnd,
                                  tDA5Library& owner, int16_t code, int32_t rings) {
  const int16_t library = owner.LibraryNumber;
  const tAreaStyleAttributes& fill = style->Style;
  // The no-fill value skips the remap table. Other colours are remapped first, so the themed fill
  // below is recognised by its remapped value.
  const uint8_t colour = fill.FillColour == kNoFill ? kNoFill : ColourRemap[fill.FillColour];
  const auto pattern = static_cast<int16_t>(fill.FillPattern);
  const int32_t fillMode = pattern != -1 ? 1 : 0;
  // The library is part of the key because a pattern number is looked up through its owner, so
  // equal numbers in two libraries may mean different icons.
  if (!(FillBatchOpen && FillBatchLibrary == library && FillBatchColour == colour &&
        FillBatchPattern == pattern)) {
    FlushFillBatch();
    if (Graphics) {
      Graphics->BeginPolygon();
      if (colour == kThemedFill)
        Graphics->SetColour(kSlotFill, kThemedFillColour);
      else if (colour != kNoFill)
        Graphics->SetColourDirect(kSlotFill, colour);
      if (pattern != -1) Graphics->SetFillPattern(owner.GetIconIndex(pattern, code));
    }
    // The key is recorded even without Graphics, so batches open and close the same way with or
    // without a canvas.
    FillBatchLibrary = library;
    FillBatchColour = colour;
    FillBatchPattern = pattern;
    FillBatchOpen = 1;
  }
  const tStepTerms terms = StepTerms();
  for (int32_t r = 0; r < rings; ++r) {
    tStepHeader header;
    // A bad header ends the area, but rings already added stay in the open batch and are painted
    // with it.
    if (!ReadStepHeader(stream, recordEnd, header)) return false;
    const tScreenPoint32 start = ProjectViewPoint(header.First);
    BeginClippedArea(Projection.ToPixels(start), fillMode);
    // The walk goes on from the unconverted start and each point is turned into pixels separately,
    // so rounding does not build up along the ring.
    WalkSteps(stream, header, terms, Projection.Shift, start, true, false,
              [&](tScreenPoint32, tScreenPoint32 to, bool) { ClippedAreaLineTo(Projection.ToPixels(to)); });
    // Each ring is closed as an outline of its own before the next begins, so no line joins two
    // rings.
    EndClippedArea(fillMode);
  }
  return true;
}

void tMapDrawJob::DrawAreaOutline(const tAreaStyleHeader& style, tFileRead& stream, int32_t recordEnd,
                                  int32_t rings) {
  tLineDrawStyle line;
  if (!SetupLineStyle(style.Style.Outline, line)) return;
  const tStepTerms terms = StepTerms();
  for (int32_t r = 0; r < rings; ++r) {
    tStepHeader header;
    if (!ReadStepHeader(stream, recordEnd, header)) return;
    const tScreenPoint32 start = ProjectViewPoint(header.First);
    WalkSteps(
        stream, header, terms, Projection.Shift, start, true, false,
        [&](tScreenPoint32 from, tScreenPoint32 to, bool) {
          const tScreenPoint32 p = Projection.ToPixels(from), q = Projection.ToPixels(to);
          const auto draw = [&](tScreenPoint32 a, tScreenPoint32 b) {
            // Clipping to the canvas comes before the perspective mapping, which accepts only
            // -1999..1999; a long segment would otherwise be lost for its far end. A segment is
            // dropped when either end has no image.
            if (!Viewport.ClipScreenSegment(a, b)) return;
            if (Viewport.perspective && (!Viewport.ClampToPerspective(a) || !Viewport.ClampToPerspective(b)))
              return;
            ++SegmentsDrawn;
            if (Graphics) Graphics->DrawLine(a.x, a.y, b.x, b.y, line.CanvasStyle, true);
          };
          // False means the segment is drawn whole; true means that just the pieces left in
          // coverPieces_ are drawn.
          if (!SplitOutsideCovers(p, q)) return draw(p, q);
          for (const auto& [a, b] : coverPieces_) draw(a, b);
        });
  }
}

// Counts ray crossings over all rings together, in flat pixels without the perspective mapping.
bool tMapDrawJob::AreaContainsSearchPoint(tFileRead& stream, int32_t recordEnd, int32_t rings) {
  if (!Search.PerspectiveOk) return false;
  const tScreenPoint32 point = Search.Point;
  int32_t crossings = 0;
  const tStepTerms terms = StepTerms();
  for (int32_t r = 0; r < rings; ++r) {
    tStepHeader header;
    if (!ReadStepHeader(stream, recordEnd, header)) return false;
    const tScreenPoint32 start = ProjectViewPoint(header.First);
    tScreenPoint32 last = Projection.ToPixels(start);
    // Kept for the closing edge. When a ring repeats its first point that edge has no length, and
    // EdgeCrossesRay does not count it.
    const tScreenPoint32 first = last;
    WalkSteps(stream, header, terms, Projection.Shift, start, true, false,
              [&](tScreenPoint32, tScreenPoint32 to, bool) {
                const tScreenPoint32 p = Projection.ToPixels(to);
                if (EdgeCrossesRay(point.x, point.y, last.x, last.y, p.x, p.y)) ++crossings;
                last = p;
              });
    // Rings are closed whether or not they repeat their first point.
    if (EdgeCrossesRay(point.x, point.y, last.x, last.y, first.x, first.y)) ++crossings;
  }
  // A point inside a hole crosses the outer ring once and the hole's ring once; two is even, so it
  // is outside the area.
  return (crossings & 1) != 0;
}
