/*
 * Prepares the vessel's position as text and paints it from stored strings. OnOptionsChanged picks
 * the format kind from the window's resource id, rebuilds title, captions and line layout, then
 * calls FormatValues; event 12 repeats only that last step. Draw formats nothing: it paints the
 * strings as they stand and reads the fix only to decide whether the values show at this moment.
 * FormatValues depends on Format, so OnOptionsChanged has to run before the first event or draw.
 */
#include "chartpages/WndGPSPosition.h"

#include "events/EventGenerator.h"
#include "format/UnitRecords.h"
#include "format/Units.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Phrase.h"

namespace {

constexpr int32_t kPosWndPositionEvents[] = {1, 12};
constexpr int32_t kPosWndPositionTitlePhrase = 190;
constexpr int32_t kPosWndCaptionFont = 15;
constexpr int32_t kPosWndCaptionFill = 5;
constexpr int32_t kPosWndValueFont = 16;
constexpr int32_t kPosWndValueFill = 6;
// The captions in the window's text colour, the values light on the
// boxes' dark ground.
constexpr int32_t kPosWndCaptionText = 7;
constexpr int32_t kPosWndValueText = 38;
constexpr int32_t kPosWndValueBox = 8;
constexpr uint32_t kPosWndPositionTextFlags = 0x800;
constexpr int32_t kPosWndNoThirdLine = 1328;
constexpr int32_t kPosWndPositionFirstId = 3000;

}  // namespace

// The third phrase also decides the layout. Kind 3 ends in 1329 and so gets three lines; kind 6
// ends in 1328, which OnOptionsChanged takes as a two-line kind. A kind outside 0 to 17 gives
// three zeros, hence empty captions and two lines.
tPositionCaptions PositionCaptionsOf(int32_t kind) {
  switch (kind) {
    case 0:
    case 1:
    case 2:
    case 17: return {{1326, 1327, 1328}};
    case 3: return {{156, 157, 1329}};
    case 4:
    case 5:
    case 8:
    case 9: return {{1330, 157, 1329}};
    case 6: return {{158, 1332, 1328}};
    case 7: return {{1333, 159, 160}};
    default: break;
  }
  if (kind >= 10 && kind <= 16) return {{157, 1329, 1328}};
  return {{0, 0, 0}};
}

tWndGPSPosition::tWndGPSPosition(const tWindowCreationRecord& record) : tWindow(record) {
  InterestList = kPosWndPositionEvents;
  InterestCount = int16_t(std::size(kPosWndPositionEvents));
}

tRef<tWindow> tWndGPSPosition::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSPosition>::New(record));
}

void tWndGPSPosition::OnOptionsChanged() {
  tPositionFormatSettings settings;
  ReadPositionFormatSettings(settings);
  LoadUnitOptions(Units);
  LoadDateTimeOptions(TimeStyle, DateOrder);
  // Id 3000 takes the first kind; any other id takes the second.
  int32_t kind = ResourceId.Second == kPosWndPositionFirstId ? settings.Kind : settings.SecondValue;
  // The second kind is kept unchecked with the record.
  if (kind < 0 || kind >= kPositionFormatKindCount) kind = kPositionDegreesMinutes;
  // PositionFormatFrom gets the whole record, so the chosen kind is written over Kind; otherwise
  // the second window would hand over the first window's kind.
  settings.Kind = kind;
  Format = PositionFormatFrom(settings, Units, Language);
  Title = tString(GetPhrase(kPosWndPositionTitlePhrase, Language));
  Title.Append(tString(" - "));
  // The format names are numbered from 1.
  Title.Append(tString(PhraseOfChoice273(kind + 1)));
  const tPositionCaptions captions = PositionCaptionsOf(kind);
  // A two-line kind still loads phrase 1328 into its third caption, but Draw leaves it out while
  // ThirdLine is false.
  ThirdLine = captions.Phrases[2] != 0 && captions.Phrases[2] != kPosWndNoThirdLine;
  for (int32_t i = 0; i < 3; ++i)
    Captions[i] = captions.Phrases[i] != 0 ? tString(GetPhrase(captions.Phrases[i], Language)) : tString();
  FormatValues();
}

void tWndGPSPosition::FormatValues() {
  tLatLon position;
  {
    tEventGenerator& generator = EventGenerator();
    // The lock covers only the copy; the formatting works on the local position after it is
    // released.
    tLockScope lock(generator.Lock);
    position = generator.Navigation.Current.Position();
  }
  uint8_t north = 1;
  FormatPosition(Format, position, Values[0], Values[1], Values[2], north, 0x20, Format.Kind);
}

void tWndGPSPosition::OnEvent(int32_t event) {
  if (event == 12) FormatValues();
}

void tWndGPSPosition::Draw() {
  if (!Graphics || Hidden || DrawingSuppressed) return;
  tPackageGraphics& g = *Graphics;
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  // Pairs with RestoreState at the end, so no return may be added between the two.
  g.SaveState();
  g.SetClipRect({X, Y, Right, Bottom});
  const int32_t x = X, y = Y, w = Width;
  g.SelectFont(kPosWndCaptionFont);
  g.SetColour(kSlotFill, kPosWndCaptionFill);
  g.SetColour(kSlotText, kPosWndCaptionText);
  g.DrawText(x + 7, y + 30, Captions[0], kPosWndPositionTextFlags, 0);
  // Left edge of the wide boxes. With two lines both start at 3; with three they start at 105,
  // leaving room for the narrow box from 3 to 98.
  int32_t d = 3;
  if (ThreeLines()) {
    g.DrawText(x + 109, y + 30, Captions[1], kPosWndPositionTextFlags, 0);
    g.DrawText(x + 109, y + 90, Captions[2], kPosWndPositionTextFlags, 0);
    g.DrawBox(x + 3, y + 50, x + 98, y + 82, kPosWndValueBox);
    d = 105;
  } else {
    g.DrawText(x + 7, y + 90, Captions[1], kPosWndPositionTextFlags, 0);
  }
  g.DrawBox(x + d, y + 50, x + w - 4, y + 82, kPosWndValueBox);
  g.DrawBox(x + d, y + 110, x + w - 4, y + 142, kPosWndValueBox);
  g.SelectFont(kPosWndValueFont);
  g.SetColour(kSlotFill, kPosWndValueFill);
  g.SetColour(kSlotText, kPosWndValueText);
  bool show = false;
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    const tGPSFix& fix = generator.Navigation.Current.Fix;
    // Without a valid position the old values blink with the generator's phase, while captions and
    // boxes stay.
    show = (fix.PositionValid != 0) || generator.BlinkPhase();
  }
  if (show) {
    g.DrawText(x + 7, y + 58, Values[0], kPosWndPositionTextFlags, 0);
    if (ThreeLines()) {
      g.DrawText(x + 109, y + 58, Values[1], kPosWndPositionTextFlags, 0);
      g.DrawText(x + 109, y + 118, Values[2], kPosWndPositionTextFlags, 0);
    } else {
      g.DrawText(x + 7, y + 118, Values[1], kPosWndPositionTextFlags, 0);
    }
  }
  g.RestoreState();
}
