// Line features: the style for the scale, the canvas set up for it, each
// record's steps walked with sub-pixel moves merged, drawn clipped to the
// screen grown by half its size; road shields placed along the drawn
// length and left for the final pass; and, searching, each emitted segment
// measured against the search point.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "database/Database.h"
#include "database/MapFeatures.h"
#include "database/da5/DA5Library.h"
#include "database/da5/LabelText.h"
#include "database/da5/LineAttributes.h"
#include "database/da5/PointAttributes.h"
#include "database/da5/RecordReaders.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/Trace.h"
#include "plotter/da5/MapDrawJob.h"
#include "plotter/da5/PointStyle.h"
#include "plotter/da5/StyleSelection.h"
#include "search/NamedRecordLookup.h"
#include "storage/flash/FileRead.h"

namespace {

constexpr int32_t kWidestLine = 400;
constexpr uint16_t kDashedStyle = 0x20;
constexpr uint16_t kShapeStyle = 0x200;
// Pixels beyond each screen edge within which a shield is still kept.
constexpr int32_t kShieldMargin = 100;
// Metres per pixel from which SetStreetAddress builds no address.
constexpr double kAddressScale = 100;
// Definition flags (the definition's third byte).
constexpr uint8_t kDefinitionSearchable = 0x2;
// Street name phrases by the kinds byte's nibbles.
constexpr int32_t kFirstPrefixPhrase = 356, kPrefixCount = 12;
constexpr int32_t kFirstSuffixPhrase = 368, kSuffixCount = 8;
constexpr int32_t kContourUnitPhrases[] = {1294, 1297, 116};
// The bit of a road's street-index flag word that spaces its labels a
// whole screen width apart instead of half of one.
constexpr uint32_t kWideLabelSpacing = 0x2;

// The shield sources traced: once per library load and definition.
std::mutex TracedMutex;
// The key pairs the library's load serial with the code in the high 16 bits and the source in the
// low 16, so code 3 with source 2 gives 0x30002.
std::set<std::pair<uint32_t, int32_t>> TracedSources;

// The inner block ends the lock before the trace is printed, so the mutex covers the set alone.
void TraceShieldSource(const tDA5Library& library, int16_t code, int32_t source, int32_t feature,
                       int32_t atlas) {
  {
    std::lock_guard<std::mutex> lock(TracedMutex);
    if (!TracedSources.insert({library.LoadSerial, int32_t(code) << 16 | (source & 0xFFFF)}).second) return;
  }
  DebugPrint("DrawLineFeatures RuntimePoint(%i) => FeatureIndex(%i) => Altas(%i)\n", source, feature, atlas);
}

int64_t LineClamp(int64_t v, int64_t lo, int64_t hi) { return std::clamp(v, lo, hi); }

}  // namespace

// WidthMode 0 takes Width as pixels. Other modes divide it by the ground scale, make it odd and
// raise it to the minimum, after which mode 2 takes off the inset and mode 3 keeps two thirds.
// Width 20 at 2 metres per pixel gives 10, then 11, and in mode 3 22 / 3 = 7, if the minimum is no
// larger than 11.
bool LineStyleAtScale(const tLineStyleAttributes& style, float groundMetresPerPixel, tLineDrawStyle& out) {
  out = {};
  int32_t width = style.Width;
  if (style.WidthMode != 0) {
    width = groundMetresPerPixel > 0 ? RoundToInt(style.Width / double(groundMetresPerPixel)) : 0;
    // A width that rounds to 0 stays 0 here, so the minimum width alone decides whether so thin a
    // line still shows.
    if (width != 0 && width % 2 == 0) ++width;
    width = std::max<int32_t>(width, style.MinimumWidth);
    // The inset comes off both sides: 11 with an inset of 4 leaves 3. A width of exactly twice the
    // inset leaves 0 and is refused below, while a narrower one keeps its full width.
    if (style.WidthMode == 2 && width >= 2 * style.Inset) width -= 2 * style.Inset;
    if (style.WidthMode == 3) {
      width = 2 * width / 3;
      if (width < 2) return false;
      if (width % 2 == 0) --width;
    }
  }
  if (width <= 0) return false;
  width = std::min(width, kWidestLine);
  out.Width = width;
  // Narrow widths have canvas styles of their own and leave Scale at 0; wider ones share a style
  // and pass their width through Scale. Kind 2 sets Scale and Offset at every width, with styles 9
  // to 11, and kinds 3 to 5 take styles 12 to 14.
  switch (style.LineKind) {
    case 2:
      out.Offset = width;
      out.Scale = width;
      out.CanvasStyle = width <= 3 ? width + 8 : 11;
      break;
    case 3:
    case 4:
    case 5:
      out.Scale = width;
      out.CanvasStyle = 12 + (style.LineKind - 3);
      break;
    default:
      // Dashed widths 1 to 4 take styles 4 to 7, and wider ones style 12 with half the width as
      // Scale, so width 9 gives Scale 4. Solid widths 1 to 4 take styles 0 to 3, and wider ones
      // style 8.
      if (style.FlagsRead & kDashedStyle) {
        out.Dashed = true;
        if (width < 5) {
          out.CanvasStyle = width + 3;
        } else {
          out.Scale = width / 2;
          out.CanvasStyle = 12;
        }
      } else if (width < 5) {
        out.CanvasStyle = width - 1;
      } else {
        out.Scale = width;
        out.CanvasStyle = 8;
      }
  }
  return true;
}

// Half a turn is added or taken off so that a shield is not upside down on a line running
// leftwards: dx -10, dy -10 gives 135, then -45. Angles within 4 degrees of an axis snap to it; a
// vertical segment gives 90 or -90 by its direction.
int32_t ShieldAngle(int32_t dx, int32_t dy) {
  // Screen y grows downwards: the angle counts counter-clockwise on the
  // screen.
  int32_t angle = IntAtan2Coarse(-dy, dx);
  if (angle > 90) angle -= 180;
  if (angle < -90) angle += 180;
  if (std::abs(angle) <= 4) return 0;
  if (angle >= 86) return 90;
  if (angle < -85) return -90;
  return angle;
}

// Projects p on the segment's line and clamps the result to its ends; a segment of no length uses
// a. For a (0,0), b (10,0), p (5,7) and a half width of 2, nearest is (5,0) and the result is (7 -
// 2) squared, 25.
int64_t SegmentDistance(tScreenPoint32 p, tScreenPoint32 a, tScreenPoint32 b, int32_t halfWidth,
                        tScreenPoint32& nearest) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length = dx * dx + dy * dy;
  double t = length > 0 ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length : 0;
  t = std::clamp(t, 0.0, 1.0);
  nearest = {int32_t(std::lround(a.x + t * dx)), int32_t(std::lround(a.y + t * dy))};
  // The offsets are taken from the rounded nearest point, and each axis is reduced on its own, so
  // the zero zone around it is a square rather than a circle.
  const int64_t ox = std::max<int64_t>(std::llabs(int64_t{p.x} - nearest.x) - halfWidth, 0);
  const int64_t oy = std::max<int64_t>(std::llabs(int64_t{p.y} - nearest.y) - halfWidth, 0);
  return ox * ox + oy * oy;
}

// Numbers 100 to 200 over a length of 120 give 125 at 30. Clamping lengthBefore keeps the result
// between First and Last, and the product is formed in 64 bits.
int32_t InterpolateHouseNumber(const tHouseNumbers& numbers, int64_t lengthBefore, int64_t length) {
  // A street of no length has its first number everywhere.
  if (length <= 0) return numbers.First;
  const int64_t range = int64_t{numbers.Last} - numbers.First;
  int64_t number = numbers.First + range * std::clamp<int64_t>(lengthBefore, 0, length) / length;
  // On a one-sided street the number must differ from First by an even amount. The correction
  // steps back towards First, so it cannot pass Last: 125 becomes 124, and on a street falling
  // from 200 to 100, 175 becomes 176.
  if (numbers.OneSided && ((number - numbers.First) & 1)) number += range >= 0 ? -1 : 1;
  return int32_t(LineClamp(number, INT32_MIN, INT32_MAX));
}

const tLineStyleHeader* tMapDrawJob::SelectLineStyle(const tLineStyleHeader* styles, int32_t count) const {
  return SelectStyleByScale(styles, count, ViewScale, Pass);
}

// Without a canvas the style is still worked out and accepted, which gives MeasureLineSegment its
// line width and lets segments be counted.
bool tMapDrawJob::SetupLineStyle(const tLineStyleAttributes& style, tLineDrawStyle& out) {
  if (!LineStyleAtScale(style, Viewport.groundMetresPerPixel, out)) return false;
  if (!Graphics) return true;
  // Width and offset are set even when they are 0, so that values from the line style before do
  // not carry over.
  Graphics->SetLineWidth(out.Scale);
  Graphics->SetLineOffset(out.Offset);
  if (out.Dashed) {
    Graphics->SetLineStyle(style.DashPattern, style.DashLength);
    Graphics->SetColourDirect(kSlotDashGap, ColourRemap[style.SecondColour]);
  }
  Graphics->SetColourDirect(kSlotDraw, ColourRemap[style.Colour]);
  return true;
}

// Follows the street's 4-byte index entry to its road record and joins prefix, name, second name
// and suffix with spaces. An index outside the table, or an offset outside the file, gives an
// empty name.
tString tMapDrawJob::BuildStreetName(tDA5Library& library, tFileRead& stream, int32_t street) {
  tString name;
  if (street < 0 || street >= library.AtlasHeader.StreetIndexCount) return name;
  const int64_t back = stream.GetPosition();
  stream.Seek(library.AtlasHeader.StreetIndexOffset + 4 * street);
  int32_t offset = 0;
  ReadStreetIndexEntry(stream, offset);
  // The sum is made in 64 bits, so a large offset fails the file size test instead of wrapping
  // round.
  const int64_t at = int64_t{library.DataBase} + offset;
  if (offset >= 0 && at < stream.FileSize) {
    stream.Seek(int32_t(at));
    tRoadRecord road;
    ReadRoadRecord(stream, road);
    // A byte of 0x23 means prefix 2, phrase 357, and suffix 3, phrase 370. A nibble of 0 or above
    // its count adds nothing.
    const int32_t prefix = road.Byte >> 4, suffix = road.Byte & 0x0F;
    if (prefix >= 1 && prefix <= kPrefixCount) {
      name = tString(GetPhrase(kFirstPrefixPhrase + prefix - 1, Language));
      name.AppendChar(' ');
    }
    name.Append(road.Name);
    if (!road.SecondName.IsEmpty()) {
      name.AppendChar(' ');
      name.Append(road.SecondName);
    }
    if (suffix >= 1 && suffix <= kSuffixCount) {
      name.AppendChar(' ');
      name.Append(tString(GetPhrase(kFirstSuffixPhrase + suffix - 1, Language)));
    }
  }
  // MeasureLineSegment calls this in the middle of WalkSteps, which reads its steps from the same
  // stream, so the position must be put back.
  stream.Seek(int32_t(back));
  return name;
}

tStepTerms tMapDrawJob::StepTerms() const {
  return {Projection.Kxc, Projection.Kxs, Projection.Kys, Projection.Kyc};
}

// Chooses between drawing, measuring and skipping a record. Drawing needs a style for this scale
// and pass; a search goes on without one, so lines can be found where they are not drawn.
void tMapDrawJob::DrawLineFeatures(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                                   const tFeatureDefinition& definition) {
  const auto* attributes = dynamic_cast<const tLineAttributes*>(definition.Attributes.Get());
  if (!attributes) return;
  const tLineStyleHeader* style =
      SelectLineStyle(attributes->Styles.Elements.Get(), attributes->Styles.Count);
  const bool searchable = (definition.Byte3 & kDefinitionSearchable) != 0;
  if (Searching) {
    // A point, exit, tide or current station found earlier comes first.
    const int32_t kind = Search.FoundKind();
    if (!searchable || kind == 1 || kind == 8 || kind == 9 || kind == 10 || kind == 11) return;
    // A search by category or name passes over lines, unless it is the street search.
    if ((Search.Category || Search.NameCompare) && !Search.Streets) return;
  } else if (!style) {
    return;
  }
  // Streets are measured in chart coordinates, without projection or line style, so they leave
  // before the drawing path.
  if (Searching && Search.Streets) {
    MeasureStreet(library, stream, recordEnd, *attributes);
    return;
  }
  DrawLineRecord(library, stream, code, recordEnd, *attributes, style, searchable);
}

// Resolves the shield symbols, reads the record's attributes and then its step header, and walks
// the steps, drawing or measuring each segment. The stream must stand at the record's attributes
// on entry, as both reads follow on from there.
void tMapDrawJob::DrawLineRecord(tDA5Library& library, tFileRead& stream, int16_t code, int32_t recordEnd,
                                 const tLineAttributes& definitionAttributes, const tLineStyleHeader* style,
                                 bool) {
  tLineDrawStyle drawStyle;
  // A search carries on with a style refused at this scale. LineStyleAtScale refuses before it
  // stores a width, so such a line is measured with width 0.
  if (style && !SetupLineStyle(style->Style, drawStyle) && !Searching) return;
  // The shield sources: point definitions, perhaps of other libraries.
  struct tSource {
    int32_t Library;
    int16_t Code;
    int32_t Icon;
  };
  std::vector<tSource> sources;
  const tDatabase& database = GetDatabase();
  // Searches gather no sources, so they look up no road label and place no shields.
  for (int32_t i = 0; !Searching && i < definitionAttributes.ShortList.Count; ++i) {
    const int16_t feature = definitionAttributes.ShortList.Elements[i];
    const int16_t atlas = library.GetFeatureProperty(feature);
    TraceShieldSource(library, code, i, feature, atlas);
    // The property is used as an index into the database's library list. A source is skipped when
    // that library is absent, or when it has no information, point definition or style for this
    // scale.
    const txDA5Library owner =
        atlas >= 0 && atlas < database.Libraries.Count ? database.Libraries.At(atlas) : txDA5Library();
    if (!owner) continue;
    tFeatureCachedInfo info;
    if (!owner->GetFeatureCachedInfo(feature, info)) continue;
    const tRef<tFeatureDefinition> point = owner->GetFeatureDefinition(feature);
    const auto* pointAttributes =
        point ? dynamic_cast<const tPointAttributes*>(point->Attributes.Get()) : nullptr;
    if (!pointAttributes) continue;
    const tPointStyleHeader* pointStyle =
        SelectStyleForScale(pointAttributes->Styles.Elements.Get(), pointAttributes->Styles.Count);
    if (!pointStyle) continue;
    const tPointStyleFields fields{*pointStyle};
    sources.push_back({atlas, feature, fields.SymbolIndex()});
  }
  // The record's values are read into a copy, because the definition's attributes are shared by
  // its other records.
  tLineAttributes record = definitionAttributes;
  record.LibraryNumber = static_cast<uint16_t>(library.LibraryNumber);
  ReadFeatureAttributes(stream, record);
  tStepHeader header;
  if (!ReadStepHeader(stream, recordEnd, header)) return;
  tStepTerms terms = StepTerms();
  // A shape keeps a size given by the style's Value instead of following the map scale; only its
  // start point is projected from the chart.
  const bool shape = style && (style->Style.FlagsRead & kShapeStyle) && header.ShapeMode() != 0;
  if (shape) {
    // Brings Value from 16 fraction bits to the projection's: a Shift of 10 moves it right by 6
    // bits, and a Shift of 16 or more leaves it as it is.
    const int32_t shift = std::clamp(16 - Projection.Shift, 0, 16);
    const int64_t scale = int64_t{style->Style.Value} >> shift;
    // Mode 1 has no cross terms, so the shape stays upright on the screen; the other modes turn it
    // with the view.
    if (header.ShapeMode() == 1) {
      terms = {scale, 0, 0, scale};
    } else {
      const double cos = Viewport.rotationCos, sin = Viewport.rotationSin;
      const auto turned = [](double v) { return int64_t(std::llround(v)); };
      terms = {turned(scale * cos), turned(scale * sin), turned(scale * sin), turned(scale * cos)};
    }
  }
  const tScreenPoint32 start = ProjectViewPoint(header.First);
  std::vector<tShieldPosition> shields;
  bool taken = false;
  tStreetAlong along;
  // The road's name rides on its shields: a road named as a state of the
  // street index takes that state's spacing.
  tString label;
  int32_t spacing = Viewport.screenSize.first / 2;
  // The label and its flags are looked up only for lines that can carry shields. On a screen 800
  // wide the spacing is 400, or 800 with the flag.
  if (!sources.empty()) {
    label = record.GetLabelText(-1);
    if (NamedRecordFlags(label) & kWideLabelSpacing) spacing = Viewport.screenSize.first;
  }
  WalkSteps(
      stream, header, terms, Projection.Shift, start, false, shape,
      [&](tScreenPoint32 from, tScreenPoint32 to, bool drawn) {
        if (!drawn) return;
        tScreenPoint32 p = Projection.ToPixels(from), q = Projection.ToPixels(to);
        if (Searching) {
          MeasureLineSegment(p, q, drawStyle.Width, library, stream, code, record, taken, along);
          return;
        }
        // Shields are placed on the whole segment before clipping, so lengths off the screen count
        // towards the spacing too.
        if (!sources.empty() && spacing > 0) PlaceShields(p, q, spacing, shields);
        const auto draw = [&](tScreenPoint32 a, tScreenPoint32 b) {
          if (!Viewport.ClipScreenSegmentExtended(a, b)) return;
          // In a tilted view a segment is dropped when either end cannot be brought into it.
          if (Viewport.perspective && (!Viewport.ClampToPerspective(a) || !Viewport.ClampToPerspective(b)))
            return;
          ++SegmentsDrawn;
          if (Graphics) Graphics->DrawLine(a.x, a.y, b.x, b.y, drawStyle.CanvasStyle, true);
        };
        // False means no cover meets the segment. When it is true the pieces may be none, and then
        // nothing is drawn.
        if (!SplitOutsideCovers(p, q)) return draw(p, q);
        for (const auto& [a, b] : coverPieces_) draw(a, b);
      });
  // The address waits for the end of the walk, because the share of the street before the nearest
  // point needs the full length.
  if (taken) SetStreetAddress(library, stream, record, along);
  // Returning here keeps ShieldRun, so short records of a road add up. With a spacing of 400, two
  // records of 250 pixels give one shield, 150 pixels into the second.
  if (shields.empty()) return;
  // Every source gets a symbol at every position, so a line with two sources has two symbols at
  // each point.
  for (const tSource& source : sources)
    for (const tShieldPosition& shield : shields) {
      // The shields are drawn after a clipped region's clip is gone.
      if (LeftToRegionsOver(nullptr, shield.Point)) continue;
      AddDeferredSymbol(label, source.Library, source.Icon, source.Code, shield.Point,
                        uint16_t(shield.Angle));
    }
  // Once a record has placed shields, the next one starts counting from zero.
  ShieldRun = 0;
}

// Results of 0 are kept as well, so a name without flags is not looked up again.
uint32_t tMapDrawJob::NamedRecordFlags(const tString& name) {
  if (name.IsEmpty()) return 0;
  for (const auto& [known, flags] : namedRecords_)
    if (known.Equals(name)) return flags;
  const uint32_t flags = LookUpNamedRecord(name);
  namedRecords_.emplace_back(name, flags);
  return flags;
}

// Lengths are |dx| + |dy|, which counts a diagonal as longer than it is. From (0,0) to (300,100)
// with a spacing of 300 and no earlier run, the length is 400, the shield stands 300 along it, at
// (225,75), and 100 is left in ShieldRun.
void tMapDrawJob::PlaceShields(tScreenPoint32 from, tScreenPoint32 to, int32_t spacing,
                               std::vector<tShieldPosition>& shields) {
  const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
  const int64_t length = std::llabs(dx) + std::llabs(dy);
  spacing = std::max(spacing, 1);
  if (length <= 0) return;
  int64_t run = int64_t{ShieldRun} + length;
  const int32_t w = Viewport.screenSize.first, h = Viewport.screenSize.second;
  while (run >= spacing && int32_t(shields.size()) < kShieldLimit) {
    run -= spacing;
    // The shield stands where the run passed the spacing.
    const int64_t along = length - run;
    const int64_t x = from.x + dx * along / length, y = from.y + dy * along / length;
    // A position too far outside is dropped but has used up its spacing, so the shields that
    // remain stand where they would on a larger screen. It does not count towards the limit.
    if (x < -kShieldMargin || x > w + kShieldMargin || y < -kShieldMargin || y > h + kShieldMargin) continue;
    shields.push_back({{int16_t(x), int16_t(y)}, int16_t(ShieldAngle(int32_t(dx), int32_t(dy)))});
  }
  // When the shield limit ends the loop early, the run may still be many spacings long; it is cut
  // to one.
  ShieldRun = int32_t(std::min<int64_t>(run, spacing));
}

// Measures one segment against the search point. Along.Length grows with each segment, whether or
// not it is the nearest, since SetStreetAddress needs the total.
void tMapDrawJob::MeasureLineSegment(tScreenPoint32 from, tScreenPoint32 to, int32_t width,
                                     tDA5Library& library, tFileRead& stream, int16_t code,
                                     tLineAttributes& record, bool& taken, tStreetAlong& along) {
  if (!Search.PerspectiveOk || Search.Cancelled()) return;
  tScreenPoint32 nearest;
  const int64_t distance = SegmentDistance(Search.Point, from, to, width / 2, nearest);
  const int64_t before = along.Length;
  along.Length += std::llabs(int64_t{to.x} - from.x) + std::llabs(int64_t{to.y} - from.y);
  const bool valued = (record.Flags & tLineAttributes::kValue) != 0;
  if (valued) {
    // Bit 0 is set when the nearest point is left of the search point, bit 1 when it is above:
    // (90,120) against (100,100) is quadrant 1. This comes before the best-distance test, so a
    // contour that is not the nearest line still serves the depth estimate.
    const int32_t quadrant = (nearest.x < Search.Point.x ? 1 : 0) + (nearest.y < Search.Point.y ? 2 : 0);
    tContourQuadrant& q = Search.Quadrants[quadrant];
    if (distance < q.Distance) {
      q.Distance = int32_t(std::min<int64_t>(distance, INT32_MAX - 1));
      // The value is kept in 256ths, so 12.5 becomes 3200.
      q.Value = RoundToInt(record.Value * 256);
    }
  }
  // Equal distances pass, so of two lines equally near, the later one is taken.
  if (distance > Search.BestLineDistance) return;
  Search.BestLineDistance = int32_t(distance);
  // Uses the same |dx| + |dy| measure as Length, so that the two can be divided by one another.
  along.Nearest = before + std::llabs(int64_t{nearest.x} - from.x) + std::llabs(int64_t{nearest.y} - from.y);
  // A line with a value answers with its text and makes no feature, so taken stays false and no
  // address follows.
  if (valued) {
    const int32_t unit = std::clamp(Units.S[kDepthSelector], 0, 2);
    tString text;
    AppendValueText(text, record.Value, record.Version, 0, unit);
    text.Append(tString(GetPhrase(kContourUnitPhrases[unit], Language)));
    Search.ValueText = text;
    return;
  }
  // The feature is built once per record. Nearer segments of the same record still update the
  // distance and the place along the street above.
  if (taken) return;
  taken = true;
  tRef<tDBLineFeature> feature = tRef<tDBLineFeature>::New();
  if (!feature) return;
  if (record.Flags & tLineAttributes::kNumber) {
    feature->Name = BuildStreetName(library, stream, record.Number);
  } else if (record.Flags & tLineAttributes::kValueList) {
    for (int32_t i = 0; i < record.ValueList.Count; ++i) {
      if (i > 0) feature->Name.Append(tString(", "));
      feature->Name.Append(BuildStreetName(library, stream, record.ValueList.Elements[i]));
    }
  } else {
    feature->Name = record.GetLabelText(-1);
  }
  feature->RecordValue = code;
  if (!record.Styles.Elements.IsEmpty() && record.Styles.Count > 0)
    feature->Style = record.Styles.Elements[0].Style;
  Search.Feature = feature;
  Search.Found = 1;
}

void tMapDrawJob::SetStreetAddress(const tDA5Library& library, tFileRead& stream,
                                   const tLineAttributes& record, const tStreetAlong& along) {
  // An address needs a pair of house numbers, a view finer than 100 metres per pixel and a found
  // feature.
  if (!(record.Flags & tLineAttributes::kTwoValues) || Viewport.metresPerPixelX >= kAddressScale ||
      !Search.Feature)
    return;
  // The numbers run along the whole street, not along one of its segments.
  const tHouseNumbers numbers{record.TwoValues[0], record.TwoValues[1], false};
  // The street is the record's own number or else the first of its list; -1 stands for none.
  const int32_t street = (record.Flags & tLineAttributes::kNumber) ? record.Number
                         : (record.Flags & tLineAttributes::kValueList) && record.ValueList.Count > 0
                             ? record.ValueList.Elements[0]
                             : -1;
  Search.Feature->SourceText1 =
      StreetAddressText(library, stream, street, InterpolateHouseNumber(numbers, along.Nearest, along.Length),
                        Search.Feature->Name);
}

// Keeps the nearest street in Search. The starting StreetDistance acts as the search radius, since
// a street farther away changes nothing.
void tMapDrawJob::MeasureStreet(tDA5Library& library, tFileRead& stream, int32_t recordEnd,
                                const tLineAttributes& definitionAttributes) {
  tLineAttributes record = definitionAttributes;
  ReadFeatureAttributes(stream, record);
  tStepHeader header;
  if (!ReadStepHeader(stream, recordEnd, header)) return;
  const int64_t px = Search.Position.x, py = Search.Position.y, e = Search.StreetStep;
  int64_t x = header.First.x, y = header.First.y;
  bool better = false;
  for (int32_t i = 0; i < header.Count && !Search.Cancelled(); ++i) {
    int32_t dx = 0, dy = 0;
    ReadStep(stream, header.Wide(), dx, dy);
    const int64_t x2 = x + dx * e, y2 = y + dy * e;
    int64_t distance = 0;
    // The offset is taken along one axis, not at a right angle: for (0,0) to (100,40) and a
    // position of (50,30), the line is at 20 and the distance is 10. Testing x2 != x keeps a step
    // of no length from dividing by zero; it goes to the last branch.
    if (std::llabs(x2 - x) >= std::llabs(y2 - y) && x2 != x && std::min(x, x2) <= px &&
        px <= std::max(x, x2)) {
      // Along a mostly east-west segment: the north-south offset at px.
      distance = std::llabs(y + (y2 - y) * (px - x) / (x2 - x) - py);
    } else if (std::llabs(y2 - y) > std::llabs(x2 - x) && std::min(y, y2) <= py && py <= std::max(y, y2)) {
      distance = std::llabs(x + (x2 - x) * (py - y) / (y2 - y) - px);
    } else {
      // Beside the segment: the larger axis distance to its nearer end.
      distance = std::min(std::max(std::llabs(x - px), std::llabs(y - py)),
                          std::max(std::llabs(x2 - px), std::llabs(y2 - py)));
    }
    if (distance <= Search.StreetDistance) {
      Search.StreetDistance = distance;
      better = true;
    }
    x = x2, y = y2;
  }
  if (!better) return;
  Search.StreetLibrary = library.LibraryNumber;
  // The names are replaced as a whole, so they belong to the same street as StreetLibrary and
  // StreetDistance.
  Search.StreetNames.clear();
  if (record.Flags & tLineAttributes::kValueList) {
    for (int32_t i = 0; i < record.ValueList.Count; ++i)
      Search.StreetNames.push_back(record.ValueList.Elements[i]);
  } else {
    Search.StreetNames.push_back(record.Number);
  }
}
