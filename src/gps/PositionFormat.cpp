/*
 * Formats positions as text by kind and keeps the format selection in storage. FormatPosition
 * shifts the position from WGS 84 into the context's datum, and FormatKind hands it to one
 * formatter per family of kinds. A formatter that returns false makes BlankKind write the kind's
 * dashed template instead, so a failed position keeps the kind's layout. The two-line variants
 * build the three texts first and let JoinTwoLines lay them out. The formatters append to strings
 * that must already be empty, and the column widths they produce are the ones ParsePosition cuts
 * its fields from, so a change of layout has to be made in both.
 */
#include "gps/PositionFormat.h"

#include <algorithm>
#include <cmath>

#include "gps/Datums.h"
#include "gps/Grids.h"
#include "gps/LoranC.h"
#include "gps/PositionFormatPrivate.h"
#include "gps/Positions.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/StringNumbers.h"
#include "kernel/UnitOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kPositionFormatRecord = 17;
// Three 16-bit values, three 32-bit values, one more 16-bit value and two characters: 6 + 12 + 2 +
// 2 = 22 bytes.
constexpr int32_t kPositionFormatRecordSize = 22;
constexpr int32_t kFirstLetterPhrase = 213;
constexpr int32_t kDegreeSignPhrase = 1141;

}  // namespace

// The defaults go in before the read, so the early return leaves the caller with a complete set of
// settings, and that same set is what gets stored. A record longer than 22 bytes is accepted and
// its tail is not read.
void ReadPositionFormatSettings(tPositionFormatSettings& settings) {
  settings = tPositionFormatSettings();
  tPackedOptions record;
  int32_t id = kPositionFormatRecord;
  tInterfaceDataStorage storage;
  if (storage.ReadObject(id, 0, record) != 0 || record.Size() < kPositionFormatRecordSize) {
    WritePositionFormatSettings(settings);
    return;
  }
  tReadStream stream(record.Bytes(), record.Size());
  int16_t kind = 1, second = 3, datum = 0, chain = 9610;
  int32_t y = 0, x = 0, scale = 0;
  char first = 'X', secondLetter = 'Y';
  // The fields come in the order WritePositionFormatSettings writes them. The stream carries no
  // tags here, so a field added or moved on one side shifts every later one.
  stream.ReadInt16(kind).ReadInt16(second).ReadInt16(datum).ReadInt32(y).ReadInt32(x).ReadInt32(scale);
  stream.ReadInt16(chain).ReadChar(first).ReadChar(secondLetter);
  // The kind and the datum row index tables: a damaged record must not
  // reach past them.
  settings.Kind = kind >= 0 && kind < kPositionFormatKindCount ? kind : int32_t{kPositionDegreesMinutes};
  settings.SecondValue = second;
  settings.DatumRow = datum >= 0 && datum < kDatumCount ? datum : kWGS84Datum;
  settings.Reference.y = y;
  settings.Reference.x = x;
  settings.Scale = scale;
  // The chain is stored as a signed 16-bit value. Going through uint16_t keeps a value above 32767
  // from turning negative in the settings.
  settings.LoranChain = static_cast<uint16_t>(chain);
  settings.FirstSecondary = first;
  settings.SecondSecondary = secondLetter;
}

// Narrows the 32-bit kind, second value and datum row to 16 bits, so they must fit in that range.
// The order of the writes is the record's layout and must stay in step with the reader.
void WritePositionFormatSettings(const tPositionFormatSettings& settings) {
  tPackedOptions record;
  record.WriteInt16(static_cast<int16_t>(settings.Kind))
      .WriteInt16(static_cast<int16_t>(settings.SecondValue))
      .WriteInt16(static_cast<int16_t>(settings.DatumRow))
      .WriteInt32(settings.Reference.y)
      .WriteInt32(settings.Reference.x)
      .WriteInt32(settings.Scale)
      .WriteInt16(static_cast<int16_t>(settings.LoranChain))
      .WriteChar(settings.FirstSecondary)
      .WriteChar(settings.SecondSecondary);
  int32_t id = kPositionFormatRecord;
  tInterfaceDataStorage storage;
  storage.WriteObject(id, 0, record);
}

// Copies the settings instead of referring to them, so a context does not follow later changes to
// the record. The kind and the datum row are taken over unchecked; FormatPosition and
// PositionDatumRow check them when they are used.
tPositionFormat PositionFormatFrom(const tPositionFormatSettings& settings, const tUnitOptions& units,
                                   int32_t language) {
  tPositionFormat context;
  context.Kind = settings.Kind;
  FormatKindToGridIndex(settings.Kind, &context.GridIndex);
  context.DatumRow = settings.DatumRow;
  context.Reference = settings.Reference;
  context.Scale = settings.Scale;
  context.OffsetUnit = units.S[kPositionOffsetSelector];
  context.LoranChain = int16_t(settings.LoranChain);
  context.FirstSecondary = settings.FirstSecondary;
  context.SecondSecondary = settings.SecondSecondary;
  context.Language = language;
  return context;
}

uint16_t GetCompassLetter(int32_t letter, int32_t language) {
  // The letter is added to a phrase number, so a value outside the eight letters would fetch an
  // unrelated phrase. Letter 3, west, reads phrase 216.
  if (letter < kLetterNorth || letter > kLetterRight) return 0;
  const tString text(GetPhrase(kFirstLetterPhrase + letter, language));
  return text.IsEmpty() ? 0 : text.CodeAt(0);
}

int32_t PositionDatumRow(const tPositionFormat& context) {
  return context.DatumRow >= 0 && context.DatumRow < kDatumCount ? context.DatumRow : kWGS84Datum;
}

// The scale is a divisor in the chart-offset formulas, so zero must be turned away before they
// run. The formatter and the parser both ask here first, which keeps them agreed on which
// references work.
bool ChartReferenceUsable(const tPositionFormat& context) {
  return context.Scale != 0 && context.Reference.y <= kMercatorPoleY &&
         context.Reference.x <= kMercatorCircumference;
}

double ChartOffsetFactor(const tPositionFormat& context) {
  // One metre is 100 cm or 1 / 0.0254 = 39.37 inches. Any unit other than centimetres counts as
  // inches, as it does in AppendOffsetUnit.
  return context.OffsetUnit == kOffsetCentimetres ? 100.0 : 39.37007874015748;
}

tString DegreeSign(const tPositionFormat& context) {
  return tString(GetPhrase(kDegreeSignPhrase, context.Language));
}

namespace {

// Holds references, so the struct can be passed by value and the formatters still write into the
// caller's strings.
struct tTexts {
  tString& t1;
  tString& t2;
  tString& t3;
};

// The separator table is read for languages 0 to 32; any other language gets a point.
char Separator(const tPositionFormat& context) {
  return context.Language >= 0 && context.Language < 33 ? DecimalSeparatorTable[context.Language] : '.';
}

// Writes the letter over column column (a text too short keeps its units;
// an empty phrase keeps the template's letter).
void PutLetter(const tPositionFormat& context, tString& text, int32_t column, int32_t letter) {
  const uint16_t code = GetCompassLetter(letter, context.Language);
  if (code != 0 && column < text.Length()) *text.UnitAt(column) = MakeUnit(code);
}

// The value is clamped before the cast because FormatInteger is given 32 bits; a larger value
// shows the limit instead of wrapping around.
void AppendPadded(tString& text, int64_t value, int32_t width, uint16_t fill) {
  tString field;
  FormatInteger(field, static_cast<int32_t>(std::clamp<int64_t>(value, -2147483647, 2147483647)), width,
                MakeUnit(fill));
  text.Append(field);
}

// hundredths / 100 with the context's separator, padded on the left with
// fill to width units.
tString Hundredths(const tPositionFormat& context, int64_t hundredths, int32_t width, uint16_t fill) {
  tString text;
  AppendPadded(text, hundredths / 100, 1, '0');
  text.AppendChar(Separator(context));
  AppendPadded(text, hundredths % 100, 2, '0');
  tString padded;
  for (int32_t i = text.Length(); i < width; ++i) padded.AppendUnit(MakeUnit(fill));
  padded.Append(text);
  return padded;
}

int64_t RoundHalfAway(double value) { return static_cast<int64_t>(value >= 0.0 ? value + 0.5 : value - 0.5); }

// One latitude or longitude in a degree kind: blanks, the degrees in
// degreeWidth places, the kind's fields; the first unit becomes the letter.
tString AngleText(const tPositionFormat& context, double radians, int32_t kind, bool longitude,
                  uint16_t fill) {
  // Units per degree, indexed by kind 0 to 2: 1/100000 of a degree, 1/1000 of a minute and 1/10 of
  // a second. Each is the last digit its kind shows.
  static constexpr int32_t kScales[3] = {100000, 60000, 36000};
  const int32_t scale = kScales[kind];
  // The whole angle is rounded once, before it is split, so a carry reaches the degrees. In
  // degrees and minutes, 47.999999 gives 2879999.94, rounds to 2880000 and shows 48 degrees 00.000
  // minutes; rounding the minutes alone could show 60.000.
  const int64_t v = RoundHalfAway(radians * kDegreesPerRadian * scale);
  const int64_t magnitude = v < 0 ? -v : v;
  const int64_t rest = magnitude % scale;
  const tString degreeSign = DegreeSign(context);
  const char separator = Separator(context);
  // Latitude has two degree digits and longitude three, so the different number of blanks makes
  // both end in column 4. Column 0 is kept for the letter, and ParseDegrees relies on these
  // columns.
  tString text(longitude ? "  " : "   ");
  AppendPadded(text, magnitude / scale, longitude ? 3 : 2, fill);
  if (kind == kPositionDegrees) {
    text.AppendChar(separator);
    AppendPadded(text, rest, 5, '0');
    text.Append(degreeSign);
  } else if (kind == kPositionDegreesMinutes) {
    text.Append(degreeSign);
    AppendPadded(text, rest / 1000, 2, '0');
    text.AppendChar(separator);
    AppendPadded(text, rest % 1000, 3, '0');
    text.AppendChar('\'');
  } else {
    text.Append(degreeSign);
    // The rest is in tenths of a second, 600 to the minute. A rest of 18345 gives 30 minutes and
    // 345 tenths, shown as 34 seconds and 5 tenths.
    AppendPadded(text, rest / 600, 2, '0');
    text.AppendChar('\'');
    AppendPadded(text, rest % 600 / 10, 2, '0');
    text.AppendChar(separator);
    AppendPadded(text, rest % 10, 1, '0');
    text.AppendChar('"');
  }
  // A longitude that rounds to zero shows the west letter.
  const int32_t letter =
      longitude ? (v > 0 ? kLetterEast : kLetterWest) : (v >= 0 ? kLetterNorth : kLetterSouth);
  PutLetter(context, text, 0, letter);
  return text;
}

// An empty phrase adds nothing.
void AppendCode(const tPositionFormat& context, tString& text, int32_t letter) {
  const uint16_t code = GetCompassLetter(letter, context.Language);
  if (code != 0) text.AppendUnit(MakeUnit(code));
}

// The blank is added even when the phrase is empty, so the digits before it stay separated from
// whatever follows.
void AppendLetter(const tPositionFormat& context, tString& text, int32_t letter) {
  text.AppendChar(' ');
  AppendCode(context, text, letter);
}

bool FormatUTM(const tPositionFormat& context, const tLatLon& position, tTexts texts, uint8_t& utmNorth) {
  // Set from the latitude before the projection is tried, so it is written even when the function
  // fails. The text itself does not tell the hemispheres apart: the northing gets the north letter
  // in both, and a caller must keep this flag to parse the text again.
  utmNorth = position.latitude >= 0.0 ? 1 : 0;
  int32_t easting = 0, northing = 0;
  int16_t zone = 0, hemisphere = 0;
  if (!UTMForward(DatumEllipsoid(PositionDatumRow(context)), position.latitude, position.longitude, easting,
                  northing, zone, hemisphere))
    return false;
  AppendPadded(texts.t1, zone, 2, '0');
  // The leading blank makes the six-digit easting as wide as the seven-digit northing. ParseUTM
  // therefore reads the easting from column 1 and the northing from column 0.
  texts.t2.AppendChar(' ');
  AppendPadded(texts.t2, easting, 6, '0');
  AppendLetter(context, texts.t2, kLetterEast);
  AppendPadded(texts.t3, northing, 7, '0');
  AppendLetter(context, texts.t3, kLetterNorth);
  return true;
}

bool FormatMGRS(const tPositionFormat& context, const tLatLon& position, tTexts texts, bool shiftedRows) {
  int32_t easting = 0, northing = 0;
  int16_t zone = 0, hemisphere = 0;
  if (!UTMForward(DatumEllipsoid(PositionDatumRow(context)), position.latitude, position.longitude, easting,
                  northing, zone, hemisphere))
    return false;
  // The letters carry the 100 km square, so the full easting and northing are passed here and just
  // their last five digits are printed below. An easting of 456789 shows as 56789.
  const tMGRSLetters letters = MGRSLetters(position.latitude, zone, easting, northing, shiftedRows);
  AppendPadded(texts.t1, zone, 2, '0');
  texts.t1.AppendChar(letters.band);
  texts.t1.AppendChar(letters.column);
  texts.t1.AppendChar(letters.row);
  AppendPadded(texts.t2, easting % 100000, 5, '0');
  AppendPadded(texts.t3, northing % 100000, 5, '0');
  return true;
}

void AppendOffsetUnit(const tPositionFormat& context, tString& text) {
  text.Append(tString(context.OffsetUnit == kOffsetCentimetres ? " cm" : "\""));
}

bool FormatChartOffsets(const tPositionFormat& context, const tLatLon& position, tTexts texts,
                        uint16_t fill) {
  if (!ChartReferenceUsable(context)) return false;
  // Mercator stretches distances by 1 / cos(latitude), so k turns Mercator metres into metres on
  // paper at the reference's latitude. With the reference at 60 degrees and a scale of 50000, k is
  // 0.5 / 50000 = 0.00001, and 10000 Mercator metres east become 0.1 m, or 10 cm.
  const double k = std::cos(MercatorToLatLon(context.Reference).latitude) / context.Scale;
  const tMercatorPoint point = LatLonToMercator(position);
  const double factor = ChartOffsetFactor(context);
  const double east = k * (static_cast<double>(point.x) - context.Reference.x) * factor;
  const double north = k * (static_cast<double>(point.y) - context.Reference.y) * factor;
  // The limit keeps the number within its six places. The comparisons are negated so that a NaN,
  // which fails every comparison, is rejected too.
  if (!(std::fabs(east) <= 999.99) || !(std::fabs(north) <= 999.99)) return false;
  // The direction is carried by the letter and the number is a magnitude. An offset of exactly
  // zero reads as up or right.
  AppendCode(context, texts.t1, north >= 0.0 ? kLetterUp : kLetterDown);
  texts.t1.Append(tString(": "));
  texts.t1.Append(Hundredths(context, RoundHalfAway(std::fabs(north) * 100.0), 6, fill));
  AppendOffsetUnit(context, texts.t1);
  AppendCode(context, texts.t2, east >= 0.0 ? kLetterRight : kLetterLeft);
  texts.t2.Append(tString(": "));
  texts.t2.Append(Hundredths(context, RoundHalfAway(std::fabs(east) * 100.0), 6, fill));
  AppendOffsetUnit(context, texts.t2);
  return true;
}

void AppendLoranChain(const tPositionFormat& context, tString& text) {
  AppendPadded(text, context.LoranChain, 4, '0');
  text.AppendChar(context.FirstSecondary);
  text.AppendChar(context.SecondSecondary);
}

bool FormatLoran(const tPositionFormat& context, const tLatLon& position, tTexts texts) {
  tLoranSelection selection;
  selection.datumRow = PositionDatumRow(context);
  selection.gri = context.LoranChain;
  selection.firstSecondary = context.FirstSecondary;
  selection.secondSecondary = context.SecondSecondary;
  double td1 = 0.0, td2 = 0.0;
  if (!LoranTimeDifferences(selection, position.latitude, position.longitude, td1, td2)) return false;
  // Eight places hold at most 99999.99, and a negative difference has no form in this text.
  // Written this way, the test also refuses NaN.
  if (!(td1 >= 0.0 && td1 <= 99999.99 && td2 >= 0.0 && td2 <= 99999.99)) return false;
  AppendLoranChain(context, texts.t1);
  // The assignments replace the whole text, unlike the appends used elsewhere.
  texts.t2 = Hundredths(context, RoundHalfAway(td1 * 100.0), 8, '0');
  texts.t3 = Hundredths(context, RoundHalfAway(td2 * 100.0), 8, '0');
  return true;
}

bool FormatGrid(const tPositionFormat& context, const tLatLon& position, tTexts texts, int32_t kind) {
  int32_t easting = 0, northing = 0;
  // Grid numbers start at the British grid: it is 0, the Irish grid is 1 and the last kind, 16, is
  // 8. The parser subtracts the same base for GridInverse.
  if (!GridForward(DatumEllipsoid(PositionDatumRow(context)), kind - kPositionBritishGrid, position.latitude,
                   position.longitude, easting, northing))
    return false;
  if (kind == kPositionBritishGrid || kind == kPositionIrishGrid) {
    int32_t first = 0, second = 0;
    if (kind == kPositionBritishGrid) {
      // The first letter names a 500 km square and the second a 100 km square within it. The 7 is
      // the place of S in kGridLetters, the square at the grid's origin. Easting 530000 and
      // northing 180000 give 0 + 1 + 7 = 8, T, and 5 * 1 + 0 = 5, Q.
      first = 5 * (northing / 500000) + easting / 500000 + 7;
      second = 5 * ((northing / 100000) % 5) + (easting / 100000) % 5;
    } else {
      // The 500 km edges of the Irish box lie past its 25 letters.
      if (easting >= 500000 || northing >= 500000) return false;
      // The Irish grid has one letter: easting 315000 and northing 234000 give 5 * 2 + 3 = 13, O.
      // The -1 marks the second letter as absent.
      first = 5 * (northing / 100000) + easting / 100000;
      second = -1;
    }
    // Guards the table reads below. A point outside the lettered area makes the caller show the
    // blank template.
    if (first < 0 || first >= kGridLetterCount || second >= kGridLetterCount) return false;
    texts.t1.AppendChar(kGridLetters[first]);
    if (second >= 0) texts.t1.AppendChar(kGridLetters[second]);
    AppendPadded(texts.t2, easting % 100000, 5, '0');
    AppendLetter(context, texts.t2, kLetterEast);
    AppendPadded(texts.t3, northing % 100000, 5, '0');
    AppendLetter(context, texts.t3, kLetterNorth);
    return true;
  }
  // The remaining grids have no letters for squares, so the full coordinates go into the first two
  // texts and the third stays empty.
  AppendPadded(texts.t1, easting, 7, '0');
  AppendLetter(context, texts.t1, kLetterEast);
  AppendPadded(texts.t2, northing, 7, '0');
  AppendLetter(context, texts.t2, kLetterNorth);
  return true;
}

bool FormatMercator(const tLatLon& position, tTexts texts) {
  const tMercatorPoint point = LatLonToMercator(position);
  // The northward value comes first, matching the latitude-before-longitude order of the degree
  // kinds; ParsePosition reads the lines back in that order.
  AppendPadded(texts.t1, point.y, 9, ' ');
  AppendPadded(texts.t2, point.x, 9, ' ');
  return true;
}

bool FormatKind(const tPositionFormat& context, const tLatLon& wgs84, const tLatLon& shifted, tTexts texts,
                uint8_t& utmNorth, uint16_t fill, int32_t kind) {
  // Mercator takes the unshifted WGS 84 position, and the parser likewise applies no shift for it.
  // The other kinds use the shifted one.
  if (kind == kPositionMercator) return FormatMercator(wgs84, texts);
  switch (kind) {
    case kPositionDegrees:
    case kPositionDegreesMinutes:
    case kPositionDegreesMinutesSeconds:
      texts.t1 = AngleText(context, shifted.latitude, kind, false, fill);
      texts.t2 = AngleText(context, shifted.longitude, kind, true, fill);
      return true;
    case kPositionUTM: return FormatUTM(context, shifted, texts, utmNorth);
    case kPositionMGRS:
    case kPositionMGRSShiftedRows:
      return FormatMGRS(context, shifted, texts, kind == kPositionMGRSShiftedRows);
    case kPositionChartOffsets: return FormatChartOffsets(context, shifted, texts, fill);
    case kPositionLoranC: return FormatLoran(context, shifted, texts);
    // Reached by kinds 8 to 16, because FormatPosition has already refused anything outside 0 to
    // 17.
    default: return FormatGrid(context, shifted, texts, kind);
  }
}

struct tBlankTemplate {
  const char* t1;
  const char* t2;
  const char* t3;
};

// One row per kind, in the order of ePositionFormat, since the kind is the index. Each D stands
// for the degree sign, and the printed letters remain where the language's phrase is empty. The
// letter columns must match the ones BlankKind overwrites.
constexpr tBlankTemplate kBlankTemplates[kPositionFormatKindCount] = {
    {"N  --.-----D", "W ---.-----D", ""},
    {"N  --D--.---'", "W ---D--.---'", ""},
    {"N  --D--'--.-\"", "W ---D--'--.-\"", ""},
    {"--", " ------ E", "------- N"},
    {"-----", "-----", "-----"},
    {"-----", "-----", "-----"},
    {"U: ---.--", "R: ---.--", ""},
    {"------", "-----.--", "-----.--"},
    {"--", "----- E", "----- N"},
    {"-", "----- E", "----- N"},
    {"------- E", "------- N", ""},
    {"------- E", "------- N", ""},
    {"------- E", "------- N", ""},
    {"------- E", "------- N", ""},
    {"------- E", "------- N", ""},
    {"------- E", "------- N", ""},
    {"------- E", "------- N", ""},
    {"---------", "---------", ""},
};

void BlankKind(const tPositionFormat& context, int32_t kind, tTexts texts) {
  // Clearing comes before the range check, so a kind outside the table leaves three empty texts,
  // not old contents.
  texts.t1.Clear();
  texts.t2.Clear();
  texts.t3.Clear();
  if (kind < 0 || kind >= kPositionFormatKindCount) return;
  const tBlankTemplate& blank = kBlankTemplates[kind];
  texts.t1 = tString(blank.t1);
  texts.t2 = tString(blank.t2);
  texts.t3 = tString(blank.t3);
  if (kind <= kPositionDegreesMinutesSeconds) {
    PutLetter(context, texts.t1, 0, kLetterNorth);
    PutLetter(context, texts.t2, 0, kLetterWest);
  } else if (kind == kPositionUTM) {
    PutLetter(context, texts.t2, 8, kLetterEast);
    PutLetter(context, texts.t3, 8, kLetterNorth);
  } else if (kind == kPositionBritishGrid || kind == kPositionIrishGrid) {
    PutLetter(context, texts.t2, 6, kLetterEast);
    PutLetter(context, texts.t3, 6, kLetterNorth);
  } else if (kind >= kPositionFirstOtherGrid && kind <= kPositionLastGrid) {
    PutLetter(context, texts.t1, 8, kLetterEast);
    PutLetter(context, texts.t2, 8, kLetterNorth);
  } else if (kind == kPositionChartOffsets) {
    PutLetter(context, texts.t1, 0, kLetterUp);
    PutLetter(context, texts.t2, 0, kLetterRight);
    // The unit depends on the context, so it is added here and is not part of the template.
    AppendOffsetUnit(context, texts.t1);
    AppendOffsetUnit(context, texts.t2);
  } else if (kind == kPositionLoranC) {
    // The chain and its secondaries come from the context, not from the position, so they are
    // shown even when the time differences are blank.
    texts.t1.Clear();
    AppendLoranChain(context, texts.t1);
  }
  const tString degreeSign = DegreeSign(context);
  texts.t1.ReplaceFirst(tString("D"), degreeSign);
  texts.t2.ReplaceFirst(tString("D"), degreeSign);
}

// Both callers run this after the last change to the texts, for shown and blank results alike.
void MarkPrepared(tTexts texts) {
  texts.t1.SetShapedFlag(3);
  texts.t2.SetShapedFlag(3);
  texts.t3.SetShapedFlag(3);
}

// Three texts into two lines that end in the same column.
void JoinTwoLines(int32_t kind, const tString& t1, const tString& t2, const tString& t3, tString& line1,
                  tString& line2) {
  // The indent is the length of the first text plus one blank, which puts the third text right
  // under the second. For UTM, two zone digits and a blank give 3; for Loran-C, "9610XY" and a
  // blank give 7. Kinds left at -1 fill just two texts, which are copied as they are.
  int32_t indent = -1;
  switch (kind) {
    case kPositionUTM:
    case kPositionBritishGrid: indent = 3; break;
    case kPositionMGRS:
    case kPositionMGRSShiftedRows: indent = 6; break;
    case kPositionLoranC: indent = 7; break;
    case kPositionIrishGrid: indent = 2; break;
    default: break;
  }
  if (indent < 0) {
    line1 = t1;
    line2 = t2;
  } else {
    line1 = t1;
    line1.AppendChar(' ');
    line1.Append(t2);
    line2.Clear();
    for (int32_t i = 0; i < indent; ++i) line2.AppendChar(' ');
    line2.Append(t3);
  }
  line1.SetShapedFlag(3);
  line2.SetShapedFlag(3);
}

}  // namespace

eFormatPositionResult FormatPosition(const tPositionFormat& context, const tLatLon& position, tString& line1,
                                     tString& line2, tString& line3, uint8_t& utmNorth, uint16_t fill,
                                     int32_t kind) {
  // Must come before the range check, because the value for the selected kind, 18, lies just past
  // the table.
  if (kind == kSelectedPositionFormat) kind = context.Kind;
  tTexts texts{line1, line2, line3};
  line1.Clear();
  line2.Clear();
  line3.Clear();
  if (kind < 0 || kind >= kPositionFormatKindCount) return kPositionBlank;
  // Works on a copy so that the WGS 84 original is still there for the Mercator kind.
  tLatLon shifted = position;
  ShiftDatumFromWGS84(PositionDatumRow(context), shifted);
  // Tested before any formatter runs: rounding converts to an integer, which is undefined for NaN
  // or infinity.
  const bool finite = std::isfinite(position.latitude) && std::isfinite(position.longitude) &&
                      std::isfinite(shifted.latitude) && std::isfinite(shifted.longitude);
  eFormatPositionResult result = kPositionShown;
  if (!finite || !FormatKind(context, position, shifted, texts, utmNorth, fill, kind)) {
    BlankKind(context, kind, texts);
    result = kPositionBlank;
  }
  MarkPrepared(texts);
  return result;
}

eFormatPositionResult FormatPositionTwoLines(const tPositionFormat& context, const tLatLon& position,
                                             tString& line1, tString& line2) {
  tString t1, t2, t3;
  uint8_t utmNorth = 0;
  const eFormatPositionResult result =
      FormatPosition(context, position, t1, t2, t3, utmNorth, ' ', kSelectedPositionFormat);
  // Joins by the context's kind, which is the one the call above resolves to; a different kind
  // here would apply the wrong indent. A kind outside the table gives two empty lines and
  // kPositionBlank.
  JoinTwoLines(context.Kind, t1, t2, t3, line1, line2);
  return result;
}

void FormatBlankPosition(const tPositionFormat& context, tString& line1, tString& line2, tString& line3) {
  tTexts texts{line1, line2, line3};
  BlankKind(context, context.Kind, texts);
  MarkPrepared(texts);
}

// Goes through the same join as a real position, so the dashes stand in the columns where the
// digits would be.
void FormatBlankPositionTwoLines(const tPositionFormat& context, tString& line1, tString& line2) {
  tString t1, t2, t3;
  FormatBlankPosition(context, t1, t2, t3);
  JoinTwoLines(context.Kind, t1, t2, t3, line1, line2);
}
