/*
 * Turns the current reading of one data item into the texts a field shows. FormatDataValue keeps
 * the raw reading beside a copy in display units, and a switch on the unit class fills the texts
 * from one or the other. The branches also set a few flags, and the code after the switch uses
 * them to decide what an invalid reading shows. FormatPositionLines handles a whole position, with
 * a formatting context that the caller keeps between calls. The event generator's lock is held
 * only inside the branches that read navigation state.
 */
#include "format/DataFormat.h"

#include <cmath>

#include "events/EventGenerator.h"
#include "format/DataCatalogue.h"
#include "format/DataLookup.h"
#include "format/Units.h"
#include "gps/Grids.h"
#include "gps/PositionFormat.h"
#include "gps/Positions.h"
#include "kernel/CriticalSection.h"
#include "kernel/DateTime.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"
#include "storage/values/DataValue.h"
#include "windows/AngleFormat.h"

namespace {

// An id of zero or below means no phrase and gives an empty text, so a unit without a name shows
// nothing.
tString DataFormatPhrase(int32_t id, int32_t selector) {
  return id > 0 ? tString(GetPhrase(id, selector)) : tString();
}

// The long unit name a class shows for the selector value the options hold.
tString UnitName(int32_t unitClass, const tFormatOptions& options) {
  const int32_t value = GetUnitSelectorValue(options.Units, UnitClasses[unitClass].Selector);
  return DataFormatPhrase(GetUnitNamePhrase(unitClass, value, false), options.Selector);
}

tDateTime CalendarTime(double seconds) {
  tDateTime time;
  // Converting a double outside the int32 range is undefined, so it is clamped first: 3e9 becomes
  // 2147483647. NaN and the infinities become 0.
  const double clamped =
      std::isfinite(seconds) ? std::fmax(-2147483648.0, std::fmin(2147483647.0, seconds)) : 0.0;
  time.FromSeconds(static_cast<int32_t>(clamped));
  return time;
}

// A reading that rounds to nothing at the decimals shown reads as 0, not
// -0: the sign of a value too small to show says nothing to the user.
tString NumberText(double value, int32_t digits, int32_t decimals) {
  tString text = FormatDoubleClamped(value, digits, decimals);
  // For example, -0.04 at one decimal is formatted "-0.0"; only zeros and the separator follow the
  // sign, so it becomes "0.0". "-0.1" stops the scan at the 1 and keeps its sign.
  if (value < 0.0 && text.Length() > 1 && text.CodeAt(0) == '-') {
    bool zero = true;
    for (int32_t i = 1; i < text.Length() && zero; ++i) {
      const uint16_t c = text.CodeAt(i);
      zero = c == '0' || c == uint16_t(GetDecimalSeparator());
    }
    if (zero) text.Delete(0, 0);
  }
  return text;
}

}  // namespace

void FormatDataValue(tFormattedValue& result, const tFormatOptions& options, uint8_t* shortDistance) {
  if (shortDistance != nullptr) *shortDistance = 0;
  // The raw reading stays in internal units, because the short distance test and the angle of type
  // 59 need it unconverted.
  const tDataValue raw = GetDataValue(options.Ident, false);
  tDataValue reading = raw;
  ConvertToDisplayUnits(reading);
  result = tFormattedValue();
  result.Caption = reading.GetCaption(options.Selector, options.ShortCaptions, false);

  int32_t digits = 0;
  int32_t decimals = 0;
  FormatPrecision(reading, digits, decimals);
  const int32_t type = reading.Ident.DataType;
  const int32_t unitClass = GetDataTypeUnitClass(type);
  // Read once, so that the whole call works with one mode even if the setting changes meanwhile.
  const int32_t angleMode = AngleMode.load(std::memory_order_relaxed);
  double v = reading.Value;
  bool valid = reading.IsValid();
  tString placeholder;
  bool placeholderSet = false;
  bool placeholderFinal = false;  // also: the invalid reading shows the same text
  // The value text is a measurement (a number or an angle): one the unit
  // does not have reads as no data, never as the number left behind.
  bool measurement = false;
  // The value text is made from the reading's number: a reading that holds
  // no value (no source gave one) reads as no data too.
  bool fromReading = false;

  // The captures are by reference, so a branch must finish its changes to v, digits and decimals
  // before it calls this.
  auto number = [&]() {
    result.ValueText = NumberText(v, digits, decimals);
    measurement = true;
  };

  switch (unitClass) {
    case 0:
      // The test uses the raw distance without its sign: 0.05 takes the short unit without
      // decimals, 0.1 the long one. Angle mode 2 stays with the long unit at any distance.
      if (std::fabs(raw.Value) < 0.1 && angleMode != 2) {
        result.UnitText = UnitName(1, options);
        decimals = 0;
        if (shortDistance != nullptr) *shortDistance = 1;
      } else {
        result.UnitText = UnitName(0, options);
      }
      // A side only for a cross-track error the unit has.
      if (type == 9 && valid && (options.Mode == 1 || options.Mode == 3)) {
        result.UnitText.AppendChar(' ');
        // The sign turns into a side text, so it is dropped from the number afterwards: -0.25
        // gives phrase 1410 and 0.25. Zero counts as the 1410 side.
        result.UnitText.Append(DataFormatPhrase(v > 0.0 ? 1411 : 1410, options.Selector));
        v = std::fabs(v);
      }
      result.LayoutKind = type == 12 ? 2 : 0;
      number();
      break;
    case 1:
    case 2:
    case 6:
    case 9:
    case 11:
    case 12:
    case 18:
      result.UnitText = UnitName(unitClass, options);
      number();
      break;
    case 4: {
      // The placeholder is only prepared here; a valid reading returns before it is used. The lock
      // ends with this block, so the angle is formatted without it.
      if (type == 6 || type == 8) {
        tLockScope lock(EventGenerator().Lock);
        if (!EventGenerator().Navigation.Navigating) {
          placeholder = DataFormatPhrase(kNoDataCaptionPhrase, options.Selector);
          placeholderSet = placeholderFinal = true;
        }
      }
      if (angleMode != 1) result.UnitText = UnitName(4, options);
      // v is already in shown degrees while FormatDegrees takes radians, hence the division.
      result.ValueText = FormatDegrees(v / kShownDegreesPerRadian, angleMode, tString());
      measurement = true;
      break;
    }
    case 5:
    case 17:
      result.UnitText = UnitName(unitClass, options);
      // Selector value 1 replaces the digits and decimals that FormatPrecision chose.
      if (GetUnitSelectorValue(options.Units, UnitClasses[unitClass].Selector) == 1) {
        digits = 6;
        decimals = 2;
      }
      number();
      break;
    case 7:
      result.UnitText = DataFormatPhrase(1142, options.Selector);
      result.UnitText.Append(UnitName(7, options));
      number();
      break;
    case 8:
      result.UnitText = DataFormatPhrase(175, options.Selector);
      number();
      break;
    case 13:
      result.UnitText = DataFormatPhrase(type == 55 ? 1750 : 1821, options.Selector);
      number();
      break;
    case 14:
      result.UnitText = DataFormatPhrase(1749, options.Selector);
      number();
      break;
    case 15:
      // The unit is put together as distance unit, slash and class 11 unit. Only distance selector
      // 0 with V[1] at 1 has a ready phrase of its own.
      if (options.Units.S[kDistanceSelector] != 0 || options.Units.V[1] != 1) {
        result.UnitText = UnitName(0, options);
        result.UnitText.AppendChar('/');
        result.UnitText.Append(
            DataFormatPhrase(GetUnitNamePhrase(11, options.Units.V[1], false), options.Selector));
      } else {
        result.UnitText = DataFormatPhrase(1797, options.Selector);
      }
      number();
      break;
    case 16:
      result.UnitText = DataFormatPhrase(1141, options.Selector);
      // The reading in radians: the converted one may already be degrees.
      if (type == 59) {
        result.ValueText = FormatDegrees(raw.Value, angleMode, tString());
        measurement = true;
      } else {
        number();
      }
      break;
    case 20:
    case 29: {
      // Types 15, 18 and 25 ignore the user's time style and always use style 0.
      const int32_t style = type == 15 || type == 18 || type == 25 ? 0 : options.TimeStyle;
      result.ValueText = CalendarTime(v).FormatTimeOfDay(style, 0, unitClass == 20);
      if (style == tDateTime::kStyle12Hour) {
        const int32_t n = result.ValueText.Length();
        // The day half moves to the unit text: "3:45 PM" gives "PM" there and leaves "3:45". It
        // must be copied out before the value is cut at the blank.
        if (n >= 2) result.UnitText = result.ValueText.SubString(n - 2, n - 1);
        const int32_t blank = result.ValueText.Find(MakeUnit(' '));
        if (blank >= 0) result.ValueText = blank > 0 ? result.ValueText.SubString(0, blank - 1) : tString();
      }
      result.LayoutKind = 2;
      placeholder = DataFormatPhrase(210, options.Selector);
      placeholderSet = placeholderFinal = true;
      // The day half belongs to a time the unit has.
      if (!valid) result.UnitText.Clear();
      break;
    }
    case 21: {
      result.ValueText = CalendarTime(v).FormatTimeOfDay(tDateTime::kStyleDuration, 0, true);
      // Drops a leading zero hour, so "0:12:34" reads "12:34".
      if (result.ValueText.Length() > 2 && result.ValueText.CodeAt(0) == '0' &&
          result.ValueText.CodeAt(1) == ':')
        result.ValueText.Delete(0, 1);
      result.LayoutKind = 2;
      placeholder = DataFormatPhrase(210, options.Selector);
      placeholderSet = placeholderFinal = true;
      break;
    }
    case 22:
    case 28: {
      tLockScope lock(EventGenerator().Lock);
      const tGPSKV& nav = EventGenerator().Navigation;
      // With the navigation date, validity depends on the clock alone and the item's reading is
      // ignored. The lock is held to the end of the case, since both the date and ClockKnown
      // belong to the navigation state.
      if (options.UseNavigationDate) {
        result.ValueText = nav.CurrentDate.FormatDate(options.DateOrder, unitClass == 22);
        valid = nav.ClockKnown;
      } else {
        // The sources keep a date as days since 2000; the reading's own
        // validity says whether it is today's.
        result.ValueText = CalendarTime(v * kDateItemDaySeconds).FormatDate(options.DateOrder, true);
        valid = valid && nav.ClockKnown;
        fromReading = true;
      }
      result.LayoutKind = 2;
      break;
    }
    case 23:
      result.ValueText = FormatDoubleClamped(v, digits, 2);
      result.LayoutKind = 2;
      // No placeholder text is set, so an invalid reading that still holds a value shows that
      // value, marked invalid. One without a value gets the no-data phrase below.
      placeholderFinal = true;
      fromReading = true;
      break;
    case 24:
    case 25:
      result.UnitText = tString("%");
      number();
      break;
    case 26:
      result.ValueText = FormatDoubleClamped(v, 5, 3);
      placeholderFinal = true;
      fromReading = true;
      break;
    case 27:
      result.LayoutKind = 1;
      placeholderFinal = true;
      if (type == 2 || type == 3) {
        tPositionFormatSettings settings;
        ReadPositionFormatSettings(settings);
        tPositionFormat context;
        // The reset sets Kind and DatumRow to -1, so it has to come before the settings are copied
        // in.
        ResetPositionFormatContext(context);
        context.Kind = settings.Kind;
        FormatKindToGridIndex(context.Kind, &context.GridIndex);
        context.DatumRow = settings.DatumRow;
        // Only the coordinate asked for is filled in; the formatter writes both lines and the
        // matching one is picked.
        tLatLon position;
        (type == 2 ? position.latitude : position.longitude) = reading.Value;
        tString line1, line2, line3;
        uint8_t flag = 0;
        FormatPosition(context, position, line1, line2, line3, flag, 32, context.Kind);
        result.ValueText = type == 2 ? line1 : line2;
        fromReading = true;
      } else if (type == 7) {
        // empty
      } else if (type == 10) {
        tLockScope lock(EventGenerator().Lock);
        const tGPSKV& nav = EventGenerator().Navigation;
        // The name and the validity come from the same locked look at the navigation state, not
        // from the reading. When not navigating, "---" stays as the value because placeholderFinal
        // is set.
        result.ValueText = nav.Navigating ? nav.GetDestinationName() : tString("---");
        if (options.ShortCaptions) {
          result.Caption = DataFormatPhrase(1345, options.Selector);
        } else {
          result.Caption = DataFormatPhrase(nav.SteerSide > 0.0 ? 1386 : 1387, options.Selector);
          result.Caption.AppendChar(':');
        }
        valid = nav.Navigating;
        result.Destination = 1;
      } else if (type == 114) {
        result.ValueText = DataFormatPhrase(v == 0.0 ? 37 : v == 1.0 ? 966 : 225, options.Selector);
        fromReading = true;
      } else if (type == 119) {
        result.ValueText = DataFormatPhrase(v == 0.0 ? 255 : 504, options.Selector);
        fromReading = true;
      } else {
        result.Caption.Clear();
      }
      break;
    case 30: valid = false; break;
    default: break;
  }

  if (valid) return;
  // Sets the no-data phrase unless a branch has already chosen its own text.
  if (!placeholderSet && (measurement || (fromReading && !raw.HasValue()))) {
    // Steady, in both blink phases: a field that came and went with the
    // blink read as a value the unit sometimes had.
    placeholder = DataFormatPhrase(kNoDataCaptionPhrase, options.Selector);
    placeholderSet = placeholderFinal = true;
  }
  if (!placeholderSet) placeholder = result.ValueText;
  // What is not final by now is a date, class 30 or a class the switch does not name. For these
  // ShowPlaceholders decides between the text already made and a blank field with HasValue 0.
  if (placeholderFinal) {
    result.ValueText = placeholder;
  } else if (options.ShowPlaceholders) {
    result.ValueText = placeholder;
    if (placeholder.IsEmpty() && options.Mode != 3) result.UnitText.Clear();
  } else {
    result.ValueText.Clear();
    result.HasValue = 0;
  }
  result.Invalid = 1;
}

// Sets only the two flags of the result and leaves its texts alone. When there is nothing to show,
// it returns before the context is used.
void FormatPositionLines(const tDeviceDataIdent& ident, tFormattedValue& result, tPositionFormat& context,
                         tString& line1, tString& line2, bool force, int32_t formatKind, bool* hasValue) {
  tLatLon position;
  bool valid = false;
  bool given = false;
  GetPositionValue(ident, position.latitude, position.longitude, valid, &given);
  if (hasValue != nullptr) *hasValue = given;
  // Forced (the blink's on phase), an invalid position shows the last one
  // its source gave; never a number that stands for none.
  if (!valid && !(force && given)) {
    line1.Clear();
    line2.Clear();
    result.Invalid = 1;
    result.HasValue = 0;
    return;
  }
  tString line3;
  uint8_t flag = 0;
  FormatPosition(context, position, line1, line2, line3, flag, 32, formatKind);
  if (!line3.IsEmpty()) {
    // A third line means the first two share one row. The width is taken before line1 grows: five
    // characters plus the blank give 6, the column where the second part starts, and the lower
    // line is padded to that.
    const int32_t width = line1.Length() + 1;
    line1.AppendChar(' ');
    line1.Append(line2);
    line2 = line3;
    line2.PadToLength(width);
  }
  result.HasValue = 1;
  result.Invalid = valid ? 0 : 1;
}

void ResetPositionFormatContext(tPositionFormat& context) {
  // The grid index is saved across the assignment that resets all the other fields.
  const int32_t grid = context.GridIndex;
  context = tPositionFormat();
  context.Kind = -1;
  context.GridIndex = grid;
  context.DatumRow = -1;
  context.Reference.y = 1073741824;
  context.Reference.x = 39940651;
  context.Scale = 0;
  context.OffsetUnit = 0;
  context.LoranChain = 0;
  context.FirstSecondary = 0;
  context.SecondSecondary = 0;
  context.Language = 0;
}
