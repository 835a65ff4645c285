/*
 * Gathers version texts from several sources into one multi-line string and shows it in a
 * one-button pop-up. A small line collector joins the pieces and puts "unknown" where most empty
 * values would stand. Which lines appear depends on whether the product has a chart or a sonar.
 * The text is built once, as the box opens, so later changes in the sources do not reach an open
 * box.
 */
#include "groups/SystemInformation.h"

#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "diagnostics/PackageTests.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSState.h"
#include "kernel/Phrase.h"
#include "kernel/String.h"
#include "sonar/PackageSonar.h"
#include "windows/WndPopupBox.h"

namespace {

// Ids for GetPhrase; the words themselves come from the phrase table in the requested language.
enum : int32_t {
  kPhraseSoftwareVersion = 774,
  kPhraseSecondVersion = 33,
  kPhraseBuild = 564,
  kPhrasePlatform = 39,
  kPhraseSonarVersion = 845,
  kPhraseChartVersion = 559,
  kPhraseUnknown = 225,
  kPhraseTitle = 889,
  kSystemInformationPhraseOk = 1397,
  kPhraseCloseHelp = 1021,
};

constexpr int32_t kInformationIcon = 72;
// The platform line's value, as the unit's own software names it.
constexpr const char* kPlatformText = "WIN32";
// The version text the event generator keeps while no file gave one.
constexpr const char* kNoVersionText = "0.0";

tString SystemInformationPhrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

// Collects lines into one string, with the separator put before each line but the first, so the
// text never ends in a line break added here.
class tLines {
public:
  explicit tLines(int32_t language) : language_(language) {}

  void Add(const tString& line) {
    // Counts calls, not characters: an empty first line still holds its place, so adding "" and
    // then "B" gives "\nB".
    if (count_++ > 0) text_.AppendChar('\n');
    text_.Append(line);
  }
  void AddLabelled(int32_t label, const tString& value) {
    tString line = SystemInformationPhrase(label, language_);
    line.Append(tString(": "));
    line.Append(value);
    Add(line);
  }
  // An empty value is shown as "unknown".
  void AddLabelledOrUnknown(int32_t label, const tString& value) {
    AddLabelled(label, value.Length() > 0 ? value : SystemInformationPhrase(kPhraseUnknown, language_));
  }
  const tString& Text() const { return text_; }

private:
  int32_t language_;
  int32_t count_ = 0;
  tString text_;
};

}  // namespace

// Five lines are common to every unit: product, two versions, build and platform. A chart adds two
// and a sonar one, so a unit with both shows eight.
tString BuildSystemInformationText(int32_t language) {
  tString product, secondName, version, buildStamp;
  int32_t major = 0, minor = 0;
  GetSoftwareVersionInfo(product, major, minor, secondName, version, buildStamp);

  tLines lines(language);
  lines.Add(product);
  lines.AddLabelledOrUnknown(kPhraseSoftwareVersion, version);
  lines.AddLabelledOrUnknown(kPhraseSecondVersion, secondName);
  // No "unknown" here: an empty build label would leave just the label and its colon.
  lines.AddLabelled(kPhraseBuild, tString(GetBuildLabel()));
  if (ProductHasChart()) {
    tString receiver("GPS: ");
    receiver.Append(GetGPSState().GetReceiverVersion());
    lines.Add(receiver);
  }
  lines.AddLabelled(kPhrasePlatform, tString(kPlatformText));
  if (ProductHasSonar()) lines.AddLabelledOrUnknown(kPhraseSonarVersion, FormatCSMSoftwareInfo());
  if (ProductHasChart()) {
    tString chartVersion;
    tPackageEventGenerator().GetVersionText(chartVersion);
    // Emptied so that the placeholder version reads as "unknown" and not as a real 0.0.
    if (chartVersion == tString(kNoVersionText)) chartVersion = tString();
    lines.AddLabelledOrUnknown(kPhraseChartVersion, chartVersion);
  }
  return lines.Text();
}

tRef<tWndPopupBox> ShowSystemInformation(tWindow* parent, int32_t language) {
  // Slots of buttons and helps match by index; only slot 0 is filled, which leaves the box a
  // single button.
  const tString buttons[kPopupButtonSlots] = {SystemInformationPhrase(kSystemInformationPhraseOk, language),
                                              tString(), tString(), tString()};
  const tString helps[kPopupButtonSlots] = {SystemInformationPhrase(kPhraseCloseHelp, language), tString(),
                                            tString(), tString()};
  return NewChildWindow<tWndPopupBox>(parent, SystemInformationPhrase(kPhraseTitle, language),
                                      BuildSystemInformationText(language), kInformationIcon, 0, true,
                                      int16_t(1), buttons, false, false, helps);
}
