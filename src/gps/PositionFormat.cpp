#include "gps/PositionFormat.h"

#include <cmath>

#include "gps/Positions.h"
#include "kernel/Phrase.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "kernel/StringNumbers.h"
#include "storage/datastorage/InterfaceDataStorage.h"

void ReadPositionFormatSettings(tPositionFormatSettings& settings) {
  settings = tPositionFormatSettings();
  tPackedOptions record;
  int32_t id = 17;
  tInterfaceDataStorage storage;
  if (storage.ReadObject(id, 0, record) != 0 || record.Size() < 22) return;
  tReadStream stream(record.Bytes(), record.Size());
  int16_t kind = 1, second = 3, datum = 0, chain = 9610;
  int32_t y = 0, x = 0, scale = 0;
  char first = 'X', secondLetter = 'Y';
  stream.ReadInt16(kind).ReadInt16(second).ReadInt16(datum).ReadInt32(y).ReadInt32(x).ReadInt32(scale);
  stream.ReadInt16(chain).ReadChar(first).ReadChar(secondLetter);
  settings.Kind = kind;
  settings.SecondValue = second;
  settings.DatumRow = datum;
  settings.Reference.y = y;
  settings.Reference.x = x;
  settings.Scale = scale;
  settings.LoranChain = static_cast<uint16_t>(chain);
  settings.FirstSecondary = first;
  settings.SecondSecondary = secondLetter;
}

namespace {

// "N  12°34.567'" and the like: hemisphere letter, blank, degrees in
// degreeWidth places, then the kind's fields.
tString FormatAngle(double radians, int32_t kind, int32_t degreeWidth, int32_t positiveLetter,
                    int32_t negativeLetter) {
  const double degrees = std::fabs(radians) * (180.0 / M_PI);
  tString text(GetPhrase(radians < 0.0 ? negativeLetter : positiveLetter, CurrentLanguageIndex()));
  if (text.IsEmpty()) text = tString(radians < 0.0 ? "S" : "N");
  text.AppendChar(' ');
  const tString degreeSign(GetPhrase(1141, CurrentLanguageIndex()));
  const tUnit separator = MakeUnit(static_cast<uint8_t>(GetDecimalSeparator()));
  const tUnit zero = MakeUnit('0');
  if (kind == 0) {
    const int64_t total = std::llround(degrees * 100000.0);
    text.AppendIntegerPadded(static_cast<int32_t>(total / 100000), degreeWidth, MakeUnit(' '));
    text.AppendUnit(separator);
    text.AppendIntegerPadded(static_cast<int32_t>(total % 100000), 5, zero);
    text.Append(degreeSign);
  } else if (kind == 1) {
    const int64_t total = std::llround(degrees * 60000.0);
    text.AppendIntegerPadded(static_cast<int32_t>(total / 60000), degreeWidth, MakeUnit(' '));
    text.Append(degreeSign);
    text.AppendIntegerPadded(static_cast<int32_t>(total % 60000 / 1000), 2, zero);
    text.AppendUnit(separator);
    text.AppendIntegerPadded(static_cast<int32_t>(total % 1000), 3, zero);
    text.AppendChar('\'');
  } else {
    const int64_t total = std::llround(degrees * 36000.0);
    text.AppendIntegerPadded(static_cast<int32_t>(total / 36000), degreeWidth, MakeUnit(' '));
    text.Append(degreeSign);
    text.AppendIntegerPadded(static_cast<int32_t>(total % 36000 / 600), 2, zero);
    text.AppendChar('\'');
    text.AppendIntegerPadded(static_cast<int32_t>(total % 600 / 10), 2, zero);
    text.AppendUnit(separator);
    text.AppendNumber(static_cast<int32_t>(total % 10));
    text.AppendChar('"');
  }
  return text;
}

}  // namespace

int32_t FormatPosition(tPositionFormat& context, const tLatLon& position, tString& line1, tString& line2,
                       tString& line3, uint8_t& flag, int32_t width, int32_t kind) {
  if (kind == kSelectedPositionFormat) kind = context.Kind;
  line1.Clear();
  line2.Clear();
  line3.Clear();
  flag = 0;
  if (kind < 0 || kind > 17) return 1;
  const bool finite = std::isfinite(position.latitude) && std::isfinite(position.longitude);
  if (kind <= 2 && finite && std::fabs(position.latitude) <= M_PI / 2 &&
      std::fabs(position.longitude) <= M_PI) {
    line1 = FormatAngle(position.latitude, kind, 3, 213, 214);
    line2 = FormatAngle(position.longitude, kind, 3, 215, 216);
    return 0;
  }
  line1 = tString("---------");
  line2 = tString("---------");
  return 1;
}
