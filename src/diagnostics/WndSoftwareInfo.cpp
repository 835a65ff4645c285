/*
 * Shows a centred column of version lines for the product, its system and its data. Layout gathers
 * the texts afresh and decides by product features which lines exist, their fonts and how far each
 * moves down; Draw calls it at each paint and turns those steps into pixels. Nothing is cached
 * between paints, so a value that arrives late, such as the receiver version, appears at the next
 * redraw.
 */
#include "diagnostics/WndSoftwareInfo.h"

#include "device/ModelTable.h"
#include "device/ProductStubs.h"
#include "diagnostics/PackageTests.h"
#include "diagnostics/WndTestPage.h"
#include "events/PackageEventGenerator.h"
#include "gps/GPSState.h"
#include "graphics/PackageGraphics.h"
#include "graphics/TextFlags.h"
#include "sonar/PackageSonar.h"
#include "windows/DialogPlacement.h"

namespace {

constexpr int32_t kLineFont = 15;
constexpr int32_t kSmallFont = 14;
constexpr int32_t kNoChartVersionPhrase = 225;
constexpr const char* kNoChartVersion = "0.0";
constexpr int32_t kPageCentreX = 400;
constexpr int32_t kBottomEdge = 479;
constexpr int32_t kMargins = 10;

// An empty value reads "Unknown" here, while Joined leaves the label bare.
tString Labelled(const char* label, const tString& value) {
  tString text(label);
  text.Append(value.IsEmpty() ? tString("Unknown") : value);
  return text;
}

tString Joined(const char* label, const tString& value) {
  tString text(label);
  text.Append(value);
  return text;
}

}  // namespace

tWndSoftwareInfo::tWndSoftwareInfo(tWndTestPage& page) : tFactoryStepWindow(page, kSoftwareInfoId) {}

tWndSoftwareInfo::~tWndSoftwareInfo() {
  Controls = nullptr;
  ControlCount = 0;
}

void tWndSoftwareInfo::OnOpen() { Title = tString("Software Information"); }

tWndSoftwareInfo::tLayout tWndSoftwareInfo::Layout() {
  tString product, secondName, version, buildStamp;
  int32_t major = 0, minor = 0;
  GetSoftwareVersionInfo(product, major, minor, secondName, version, buildStamp);
  const bool sonar = ProductHasSonar() != 0;
  const bool chart = ProductHasChart() != 0;
  const bool serialLine = GetProductSizeClass() != 0;

  tLayout layout;
  // Appends at Count with no check, so Lines and Advance must have room for the longest page, nine
  // lines with serial number, sonar and chart.
  auto add = [&](const tString& text, int32_t font, bool shown, int32_t advance) {
    tSoftwareInfoLine& line = layout.Lines[layout.Count];
    line.Text = text;
    line.Font = font;
    line.Shown = shown;
    layout.Advance[layout.Count] = advance;
    ++layout.Count;
  };
  if (serialLine) add(tString("Serial #: WIN32"), kLineFont, true, 1);
  add(product, kLineFont, true, 1);
  add(Labelled("Product Version: ", version), kLineFont, true, 1);
  add(Labelled("OS Version: ", secondName), kLineFont, true, 1);
  add(Joined("Build: ", tString(GetBuildLabel())), kLineFont, true, 1);
  // Without sonar the line is still added, empty and not shown, so it keeps its row as a blank
  // one.
  add(sonar ? Labelled("CSM Version: ", FormatCSMSoftwareInfo()) : tString(), kLineFont, sonar, 1);
  // An advance of 2 leaves one empty row before the lines that follow.
  add(buildStamp, kLineFont, true, 2);
  if (chart) add(Labelled("GPS: ", GetGPSState().GetReceiverVersion()), kSmallFont, true, 1);
  tString chartVersion;
  tPackageEventGenerator().GetVersionText(chartVersion);
  // A version of "0.0" is replaced by a phrase from the phrase table.
  if (chartVersion == tString(kNoChartVersion)) chartVersion = PhraseText(kNoChartVersionPhrase, 0);
  add(Joined("Tembra chart version: ", chartVersion), chart ? kSmallFont : kLineFont, true, 1);

  // Not the number of lines: with serial number, sonar and chart it is 7 while Count is 9. Draw
  // uses it just for the starting height, so adding a line above does not shift the column by
  // itself.
  layout.CentredFor = (chart ? 5 : 4) + (serialLine ? 1 : 0) + (sonar ? 1 : 0);
  return layout;
}

void tWndSoftwareInfo::Draw() {
  DrawFrame(true, 1, -1, 0, false, 0, 0, false);
  DrawControls(true, 0);
  if (!Graphics) return;
  const tLayout layout = Layout();
  tPackageGraphics& g = *Graphics;
  g.SaveState();
  g.SelectFont(kLineFont);
  g.SetClipRect(tRect{X, Y, Right, Bottom});
  tShortPair size;
  tInterfaceGraphics().GetTextWidth(kLineFont, layout.Lines[GetProductSizeClass() != 0 ? 1 : 0].Text, false,
                                    size);
  // Without a product name (no version information) the height of a digit
  // keeps the lines apart.
  if (size.second <= 0) tInterfaceGraphics().GetTextWidth(kLineFont, tString("0"), false, size);
  const int32_t h = size.second;
  // With h = 20 and CentredFor = 7 this gives (479 - 10 - 160) / 2 = 154 for the top line.
  int32_t y = (kBottomEdge - kMargins - h * (layout.CentredFor + 1)) / 2;
  for (int32_t i = 0; i < layout.Count; ++i) {
    const tSoftwareInfoLine& line = layout.Lines[i];
    g.SelectFont(line.Font);
    if (line.Shown && !line.Text.IsEmpty()) g.DrawText(kPageCentreX, y, line.Text, kTextCentre, 0, 0);
    // Rows advance even when nothing was drawn, and by the height measured in kLineFont even for
    // lines in the small font, so the spacing stays even.
    y += h * layout.Advance[i];
  }
  g.RestoreState();
}

namespace {
tRef<tWindow> BuildSoftwareInfo(tWndTestPage& page) {
  return tRef<tWindow>(NewChildWindow<tWndSoftwareInfo>(page));
}
}  // namespace

void RegisterSoftwareInfoStep() { SetFactoryTestBuilder(kStepSoftwareInfo, &BuildSoftwareInfo); }
