// Point features: the style for the view's scale and pass, the symbol and
// text set-up, each position of a record placed (or collected for a
// perspective view), the labels, and the tide and current stations.

#include <cmath>
#include <vector>

#include "database/Database.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "database/da5/PointAttributes.h"
#include "gps/GPSState.h"
#include "graphics/Colours.h"
#include "graphics/GlyphSets.h"
#include "graphics/GraphicsState.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/PointStyle.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"

namespace {

// Each label starts from these flags. The style's bits and the box flags are only added to them,
// so neither can take a base flag away.
constexpr uint32_t kBaseTextFlags = 0x408;
// Style text-flag bits and the drawing flags they add.
constexpr struct {
  // Bits 0x10 and 0x80 have no entry and add no flag, though they still make the style count as
  // having text. Text flags of 0x5 give 0x408 | 0x800 | 0x2 = 0xC0A.
  uint8_t Bit;
  uint32_t Flag;
} kTextFlagBits[] = {{0x1, 0x800}, {0x2, 0x80}, {0x4, 0x2}, {0x8, 0x100}, {0x20, 0x40}, {0x40, 0x1}};
constexpr uint32_t kBoxFlag = 0x1000, kFramedBoxFlag = 0x2000;
constexpr float kStationScale = 10.0f;  // metres per pixel below which stations show live values
// Compared with metres per pixel: from 1000 up the highlight list is not searched, and a
// highlighted point is drawn like the others.
constexpr int32_t kHighlightScaleLimit = 1000;
constexpr int32_t kNumberedExitPhrase = 2341, kMileMarkerPhrase = 2342;

// Rounds a style's text size to one of four font numbers: 12 gives 13, 13 and 14 give 14, 15 to 18
// give 15, and 19 or more gives 16.
int32_t FontForSize(int32_t size) {
  if (size < 13) return 13;
  if (size <= 14) return 14;
  if (size <= 18) return 15;
  return 16;
}

// Drops the fraction towards zero and saturates, because casting an out-of-range double is
// undefined. NaN fails the first comparison and comes out as INT32_MIN.
int32_t Truncated(double value) {
  if (!(value > -2147483648.0) || !(value < 2147483647.0)) return value > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(value);
}

// Saturates where a plain cast would wrap: 40000 becomes 32767, not -25536, so a far offset stays
// on its own side of the screen.
int16_t Short(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

}  // namespace

// Returns the first entry, in table order, whose scale band holds ViewScale and whose Byte suits
// the pass. The final pass accepts any Byte, and an entry marked with the final pass is accepted
// in every pass. The result points into the caller's table, and is null when no entry fits.
const tPointStyleHeader* tMapDrawJob::SelectStyleForScale(const tPointStyleHeader* styles,
                                                          int32_t count) const {
  if (!styles || count <= 0) return nullptr;
  const float s = ViewScale;
  // Only the first entry's FirstScale is read. Later entries take their upper limit from the
  // entries before them, so the table's order matters.
  float upper = styles[0].FirstScale;
  for (int32_t i = 0; i < count; ++i) {
    const tPointStyleHeader& entry = styles[i];
    // The upper limit belongs to the band and the lower one does not, so a scale lying exactly on
    // a boundary goes to the next band down.
    if (upper >= s && s > entry.SecondScale &&
        (Pass == kFinalPass || entry.Byte == Pass || entry.Byte == kFinalPass))
      return &entry;
    // A higher Byte in the next entry means the same band for another pass, so the limit stays.
    // Otherwise a new band begins where this one ends: with Bytes 1, 2, 1 and lower limits 50, 50,
    // 20 under a top of 100, the third entry covers 20 to 50.
    if (i + 1 < count && styles[i + 1].Byte <= entry.Byte) upper = entry.SecondScale;
  }
  return nullptr;
}

// Returns the symbol and the text flags, but leaves the font and colours in the job's Label
// members, which ApplyLabelState and DrawPointLabel read later. With applyNow false the canvas is
// untouched and the caller must call ApplyLabelState before drawing.
tMapDrawJob::tPointText tMapDrawJob::SetupPointText(const tDA5Library* library, int16_t code,
                                                    const tPointStyleHeader& header, bool applyNow) {
  const tPointStyleFields style{header};
  tPointText text;
  text.HasText = style.TextFlags() != 0;
  text.HasSymbol = style.SymbolIndex() != -1;
  text.Symbol = library ? library->GetIconIndex(static_cast<int16_t>(style.SymbolIndex()), code) : kNoSymbol;
  text.Flags = kBaseTextFlags;
  for (const auto& bit : kTextFlagBits)
    if (style.TextFlags() & bit.Bit) text.Flags |= bit.Flag;
  LabelFont = FontForSize(style.TextSize());
  // At night text colour 0 is replaced by 15 and its outline forced to 0, whatever outline the
  // style asks for. Other text colours keep the style's pair.
  if (GraphicsState.ColourTheme == kNightTheme && style.TextColour() == 0) {
    LabelTextColour = 15;
    LabelOutlineColour = 0;
  } else {
    LabelTextColour = style.TextColour();
    LabelOutlineColour = style.OutlineColour();
  }
  if (applyNow) ApplyLabelState();
  return text;
}

// Passes the Label members to the canvas. The font is selected only when it differs, while both
// colours are set on each call.
void tMapDrawJob::ApplyLabelState() {
  tCanvas* canvas = Graphics ? Graphics->GetCanvas() : nullptr;
  if (!canvas) return;
  // A font this job selected is still current unless something else has
  // selected another since (station values, map objects).
  if (appliedFont_ != LabelFont || canvas->GetFontId() != LabelFont) {
    canvas->SelectFont(LabelFont);
    appliedFont_ = LabelFont;
  }
  canvas->SetColour(kSlotText, LabelColour(LabelTextColour));
  canvas->SetColour(2, LabelColour(LabelOutlineColour));
}

uint16_t tMapDrawJob::LabelColour(uint8_t index) {
  // Resolved once a job: a frame's labels take the theme of its start.
  if (resolvedColours_.empty()) resolvedColours_.assign(256, -1);
  // Entries are wider than a colour so that -1 can mean "not resolved yet" while 0 remains a valid
  // cached colour. The 8-bit index cannot leave the 256 entries.
  int32_t& colour = resolvedColours_[index];
  if (colour < 0) colour = GraphicsState.ResolveColourIndex(index);
  return uint16_t(colour);
}

// Handles one record at the stream's position. The definition supplies the styles and default
// attributes, the record is read over a copy of them, and the result goes either to the search or
// to DrawPointPositions.
void tMapDrawJob::DrawPointFeatures(tDA5Library& library, tFileRead& stream, int16_t code, int32_t,
                                    const tFeatureDefinition& definition) {
  // The cast is repeated only when the definition's address changes, as runs of records share one
  // definition. A definition of another attribute type leaves null here and its records are
  // skipped.
  if (pointDefinition_ != &definition) {
    pointDefinition_ = &definition;
    pointAttributes_ = dynamic_cast<const tPointAttributes*>(definition.Attributes.Get());
  }
  const tPointAttributes* attributes = pointAttributes_;
  if (!attributes) return;
  if (Searching) {
    // Name and category searches take the style of the finest band; the
    // hit test only what the view's scale draws.
    const tPointStyleHeader* style = nullptr;
    if (Search.Category || Search.NameCompare) {
      for (int32_t i = 0; i < attributes->Styles.Count; ++i)
        if (!style || attributes->Styles.Elements[i].FirstScale < style->FirstScale)
          style = &attributes->Styles.Elements[i];
    } else {
      if (!(FeatureFlags(GetDatabase(), library, code) & 0x2)) return;
      style = SelectStyleForScale(attributes->Styles.Elements.Get(), attributes->Styles.Count);
      if (!style) return;
    }
    // The copy keeps this record's values out of the shared definition, which the following
    // records start from.
    tPointAttributes record = *attributes;
    record.LibraryNumber = static_cast<uint16_t>(library.LibraryNumber);
    // An exit is told by where its record lies: the exit index names it so.
    const int64_t recordOffset = stream.GetPosition();
    ReadFeatureAttributes(stream, record);
    SearchPointRecord(library, stream, definition, record, code, recordOffset, style);
    return;
  }
  const tPointStyleHeader* style =
      SelectStyleForScale(attributes->Styles.Elements.Get(), attributes->Styles.Count);
  if (!style) return;
  // The canvas takes the label's font and colours only once a position of
  // the record is drawn: most records of a dense tile lie outside the view.
  tPointSetup& setup = pointSetup_;
  // Library, code and style together decide the set-up, so all three must match before it is
  // reused.
  if (setup.Library != &library || setup.Code != code || setup.Style != style) {
    setup.Text = SetupPointText(&library, code, *style, false);
    setup.Library = &library;
    setup.Code = code;
    setup.Style = style;
    setup.Font = LabelFont;
    setup.TextColour = LabelTextColour;
    setup.OutlineColour = LabelOutlineColour;
  } else {
    // A reused set-up must also restore these members, since the label code reads them from the
    // job and not from the set-up.
    LabelFont = setup.Font;
    LabelTextColour = setup.TextColour;
    LabelOutlineColour = setup.OutlineColour;
  }
  const tPointText text = setup.Text;
  tPointAttributes record = *attributes;
  record.LibraryNumber = static_cast<uint16_t>(library.LibraryNumber);
  ReadFeatureAttributes(stream, record);
  int32_t symbol = text.Symbol;
  // A record's own icon replaces the style's, even where the style has no symbol; -1 keeps the
  // style's.
  if ((record.Flags & tPointAttributes::kSymbolIcon) && record.SymbolIcon != -1)
    symbol = library.GetIconIndex(static_cast<int16_t>(record.SymbolIcon), code);
  DrawPointPositions(library, record, *style, symbol, text);
}

// Takes each position through the threshold, view and highlight tests, shifts it by the anchor
// offset, then draws a station or a symbol with its label. Label text and canvas state are
// prepared at most once a record, and only when a position gets that far.
void tMapDrawJob::DrawPointPositions(tDA5Library& library, tPointAttributes& record,
                                     const tPointStyleHeader& header, int32_t symbol,
                                     const tPointText& text) {
  const tShapePointList& points = record.Points;
  if (points.Count <= 0 || !points.Positions) return;
  std::vector<tMercatorPoint>& positions = positions_;
  // The buffer is kept between records and only grows, so its size may exceed this record's count.
  // Loops must run to points.Count.
  if (positions.size() < size_t(points.Count)) positions.resize(size_t(points.Count));
  points.MapPositions(positions.data());
  const tPointStyleFields style{header};
  const bool perByte = !points.Bytes.IsEmpty();
  const bool angles = !points.Values.IsEmpty();
  tString label;
  bool labelBuilt = false;
  bool stateApplied = false;
  const int32_t depthUnit = Units.S[kDepthSelector];
  for (int32_t i = 0; i < points.Count; ++i) {
    // Positions rated below the style's threshold are left out. A record without these bytes keeps
    // all its positions.
    if (perByte && points.GetOptionalByte(i) < style.Threshold()) continue;
    tScreenPoint screen;
    if (!Viewport.ContainsPoint(positions[size_t(i)], screen)) continue;
    if (LeftToRegionsOver(&positions[size_t(i)], screen)) continue;
    if (Viewport.perspective) {
      // The tilted point serves only as a test. Symbol and label are still collected at the flat
      // screen position.
      tScreenPoint32 tilted{screen.x, screen.y};
      if (!Viewport.FlatToPerspective(tilted)) continue;
    }
    int32_t dx = 0, dy = 0;
    if (style.Placement() & kAnchorOffset) {
      dx = style.AnchorDx();
      dy = style.AnchorDy();
    }
    // An offset in metres replaces the one in pixels when both are present. 30 metres at 4 metres
    // per pixel give 7 pixels, as the fraction is dropped.
    if ((style.Placement() & kAnchorMetres) && Viewport.groundMetresPerPixel > 0) {
      dx = Truncated(style.AnchorMetresX() / Viewport.groundMetresPerPixel);
      dy = Truncated(style.AnchorMetresY() / Viewport.groundMetresPerPixel);
    }
    if (!(style.Placement() & kTextOffset)) {
      const double cos = Viewport.rotationCos, sin = Viewport.rotationSin;
      // Both results are computed before either is stored, because each needs the old dx and dy.
      // With cosine 0 and sine 1, (10, 0) becomes (0, 10).
      const int32_t turnedX = Truncated(dx * cos - dy * sin), turnedY = Truncated(dx * sin + dy * cos);
      dx = turnedX;
      dy = turnedY;
    }
    // Offsets count y upwards and screen rows run downwards, hence the minus: dy 5 at row 100
    // gives row 95.
    const tScreenPoint anchor{Short(screen.x + dx), Short(screen.y - dy)};
    if (!labelBuilt) {
      label = (record.Flags & kPointExit) ? BuildExitLabel(record, Language) : record.GetLabelText(depthUnit);
      labelBuilt = true;
    }
    if (Viewport.metresPerPixelX < kHighlightScaleLimit && IsHighlighted(positions[size_t(i)], label))
      continue;
    if (!stateApplied) {
      ApplyLabelState();
      stateApplied = true;
    }
    // Stations leave the loop before the symbol and label steps. A record carrying both station
    // flags is treated as a tide station.
    if (record.Flags & kPointTideStation) {
      DrawStation(library, record, anchor, true);
      continue;
    }
    if (record.Flags & kPointCurrentStation) {
      DrawStation(library, record, anchor, false);
      continue;
    }
    // The symbol must come before its label: when labels are collected, DrawPointLabel adds the
    // text to the symbol placed just before it.
    if (symbol != kNoSymbol) PlaceSymbol(anchor, symbol, kLibraryIconImageSet);
    if (text.HasText && !label.IsEmpty())
      DrawPointLabel(label, header, anchor, text.Flags, angles,
                     angles ? Truncated(points.GetOptionalDouble(i)) : 0);
    // Cleared so that the next position's text cannot attach itself to this symbol.
    SymbolInProgress = 0;
  }
}

// In perspective, or while labels are collected, the symbol is queued in Labels; otherwise it is
// drawn at once. SymbolInProgress is set only when the queue accepted it, so a refused symbol
// leaves its text to stand alone.
void tMapDrawJob::PlaceSymbol(tScreenPoint point, int32_t symbol, int32_t imageSet) {
  if (Viewport.perspective || CollectsLabels) {
    if (Labels && Labels->Add(tMapLabel(point.x, point.y, symbol, imageSet))) SymbolInProgress = 1;
    return;
  }
  if (!Graphics) return;
  // Another image set is selected for this one image only, and the library's set is put back
  // because library icons are drawn without selecting theirs.
  if (imageSet != kLibraryIconImageSet) Graphics->SelectImageSet(imageSet);
  Graphics->DrawImage(point.x, point.y, symbol, true);
  if (imageSet != kLibraryIconImageSet) Graphics->SelectImageSet(kLibraryIconImageSet);
}

// At 10 metres per pixel and coarser the station is a fixed symbol. Closer in, its value is
// predicted for the current time, and nothing is drawn when the prediction fails.
void tMapDrawJob::DrawStation(tDA5Library& library, tPointAttributes& record, tScreenPoint point, bool tide) {
  if (Viewport.groundMetresPerPixel >= kStationScale) {
    PlaceSymbol(point, tide ? kTideStationSymbol : kCurrentStationSymbol, kStationImageSet);
    return;
  }
  const tStationTables station{library.FileIndex, library.AtlasHeader.StationOffset,
                               tide ? record.Value2000 : record.Value4000};
  // Stations predict on standard time: the clock less daylight saving.
  tGPSState& gps = GetGPSState();
  const int32_t time = gps.GetTimeSeconds() - gps.GetDstOffset();
  if (tide) {
    tTideValue value;
    value.Known = ComputeTideHeightAtTime(station, time, value.Height, value.Low, value.High);
    if (value.Known) DrawTideStation(point, value, 1);
  } else {
    tCurrentValue value;
    double slack = 0, maximum = 0;
    value.Known = ComputeCurrentAtTime(station, time, value.Speed, value.Direction, slack, maximum);
    if (value.Known) DrawCurrentArrow(point, value, false);
  }
}

// Works out the text's offset, angle and box, then queues or draws it. The font and colours come
// from the job's Label members, which must already belong to this style.
void tMapDrawJob::DrawPointLabel(const tString& source, const tPointStyleHeader& header, tScreenPoint point,
                                 uint32_t flags, bool rotate, int32_t angle) {
  const tPointStyleFields style{header};
  int32_t dx = 0, dy = 0;
  if (style.Placement() & kTextOffset) {
    dx = style.TextDx();
    dy = style.TextDy();
  }
  if ((style.Placement() & kTextMetres) && Viewport.groundMetresPerPixel > 0) {
    dx = RoundToInt(style.TextMetresX() / Viewport.groundMetresPerPixel);
    dy = RoundToInt(style.TextMetresY() / Viewport.groundMetresPerPixel);
  }
  // Only labels with an angle of their own turn with the map. The rest arrive with angle 0 and
  // stay level.
  if (rotate) angle += Viewport.rotationDegrees;
  // Folds an angle into -90..90 by half turns, so that text never reads upside down: 135 becomes
  // -45 and 270 becomes 90.
  const auto readable = [](int32_t a) {
    while (a > 90) a -= 180;
    while (a < -90) a += 180;
    return a;
  };
  // The fold comes before the offset is turned, so the offset follows the text as it is read.
  // UpsideDown styles fold afterwards: at 180 degrees an offset of (10, 0) stays (10, 0) here but
  // becomes (-10, 0) for them.
  if (!style.UpsideDown()) angle = readable(angle);
  if (dx != 0 || dy != 0) {
    // Sine and cosine are scaled by 65536, so the products are formed in 64 bits and shifted back
    // by 16. At 90 degrees (10, 0) becomes (0, -10), which is upwards on the screen.
    const int64_t cos = IntCos(angle), sin = IntSin(angle);
    const auto turnedY = static_cast<int32_t>((cos * dy - sin * dx) >> 16);
    const auto turnedX = static_cast<int32_t>((sin * dy + cos * dx) >> 16);
    dx = turnedX;
    dy = turnedY;
  }
  if (style.UpsideDown()) angle = readable(angle);
  // Most labels hold no line break: those are drawn from the source itself.
  tString broken;
  const bool hasBreak = source.Find(MakeUnit('\r')) >= 0;
  if (hasBreak) {
    broken = source;
    broken.ReplaceUnit(MakeUnit('\r'), MakeUnit('\n'));
  }
  const tString& text = hasBreak ? broken : source;
  uint8_t box = 0, frame = 0;
  // Only level text gets a box. The angle is tested after folding, so a label at 180 degrees still
  // has one.
  if (angle == 0 && (style.Placement() & kBoxedLabel)) {
    flags |= (style.BoxColour() & 0x80) ? kFramedBoxFlag : kBoxFlag;
    // The top bit has already chosen the framed kind and must be masked off: 0x85 means framed,
    // with colour entry 5.
    box = ColourRemap[style.BoxColour() & 0x7F];
    frame = ColourRemap[style.FrameColour()];
  }
  if (Viewport.perspective || CollectsLabels) {
    if (text.IsEmpty() || !Labels) return;
    // The symbol placed just before is the last entry of the queue. Its text joins that entry, so
    // the two remain one label.
    tMapLabel* last = SymbolInProgress ? Labels->At(Labels->Count - 1) : nullptr;
    if (last) {
      last->Text = text;
      last->TextDx = Short(dx);
      last->TextDy = Short(dy);
      last->Font = LabelFont;
      last->TextColour = LabelTextColour;
      last->OutlineColour = LabelOutlineColour;
      last->BoxColour = box;
      last->FrameColour = frame;
      last->TextFlags = int32_t(flags);
      last->Angle = angle;
    } else {
      Labels->Add(tMapLabel(point.x, point.y, Short(dx), Short(dy), text, int32_t(flags), angle, LabelFont,
                            LabelTextColour, LabelOutlineColour, box, frame));
    }
    return;
  }
  if (!Graphics) return;
  if (flags & (kBoxFlag | kFramedBoxFlag)) {
    Graphics->SetColourDirect(kSlotFill, box);
    Graphics->SetColourDirect(kSlotDraw, frame);
  }
  Graphics->DrawText(point.x + dx, point.y + dy, text, flags, angle);
}

// Uses the exit's number, or the mile marker when the number is empty. In the English wording
// "12A" gives "Exit 12A", and no number with marker 88 gives "Mile 88".
tString BuildExitLabel(const tString& number, int32_t mileMarker, int32_t language) {
  const bool numbered = !number.IsEmpty();
  const tString value = numbered ? number : tString(mileMarker, false);
  tString label(GetPhrase(numbered ? kNumberedExitPhrase : kMileMarkerPhrase, language));
  // Without a phrase table (no translation file read) the exit keeps the
  // English wording: a name of its number alone would no longer find the
  // points made at it.
  if (label.IsEmpty()) label = tString(numbered ? "Exit [number]" : "Mile [number]");
  ReplacePhraseToken(label, tString("[number]"), value);
  return label;
}

tString BuildExitLabel(const tPointAttributes& exit, int32_t language) {
  return BuildExitLabel(exit.DetailText1, exit.DetailValue1, language);
}

// Position and name must both match exactly, so another point at the same place is still drawn.
// The name is compared with the built label, which for exits depends on the language.
bool tMapDrawJob::IsHighlighted(const tMercatorPoint& position, const tString& label) const {
  for (int32_t i = 0; i < Highlighted.Count; ++i) {
    const tRef<tDBMapFeature> feature = MapFeatureOf(Highlighted.Elements[i]);
    const auto* point = dynamic_cast<const tDBPointFeature*>(feature.Get());
    if (point && point->Position == position && point->Name.Equals(label)) return true;
  }
  return false;
}
