#include "chartpages/WndGPSSimulatorKeys.h"

#include <algorithm>

#include "chartpages/GPSPageValues.h"
#include "events/EventGenerator.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "gps/PackageNavigation.h"
#include "graphics/PackageGraphics.h"
#include "kernel/Maths.h"
#include "kernel/Phrase.h"
#include "windows/ControlTemplates.h"
#include "windows/MaskEdit.h"

namespace {
constexpr int32_t kMagneticReference = 1;

// One caption per language index of the phrase tables; a language without
// its own caption shows the first. A caption stands above its field and
// shows whole only within the field's width, on one line in the field's
// font (a wider one is wrapped under the field): each language names them
// with its boat owners' own short terms, abbreviated where the word is
// wider than the field.
constexpr int32_t kCaptionSlots = kNoLanguageChosen + 1;
constexpr const char* const kSpeedCaptions[kCaptionSlots] = {"Speed",  "Speed",
                                                             "Vit.",   "Vel.",
                                                             "Fahrt",  "Vel.",
                                                             "Fart",   "Fart",
                                                             "Snelh.", "Nop.",
                                                             nullptr,  "Fart",
                                                             "Vel.",   "Rychlost",
                                                             nullptr,  nullptr,
                                                             nullptr,  nullptr,
                                                             nullptr,  nullptr,
                                                             nullptr,  "\u03a4\u03b1\u03c7."};
constexpr const char* const kCourseCaptions[kCaptionSlots] = {"Track", "Track",
                                                              "Cap",   "Rbo.",
                                                              "Kurs",  "Rotta",
                                                              "Spor",  "COG",
                                                              "Krs.",  "COG",
                                                              nullptr, "Spor",
                                                              "Rota",  "Stopa",
                                                              nullptr, nullptr,
                                                              nullptr, nullptr,
                                                              nullptr, nullptr,
                                                              nullptr, "\u03a0\u03bf\u03c1."};
constexpr const char* const kNoTitle[kCaptionSlots] = {""};

// {kind, index, up, down, left, right, format, font, caption width, x, y,
// width, height, captions, help texts}. Each value's field ends short of
// its arrows (kArrows): the black arrows drawn on the black field vanished
// but for the edge past it. The captions and three digits still fit.
constexpr tControlTemplate kTemplate[tWndGPSSimulatorKeys::kControlCount] = {
    {kControlNumberEdit, 1, -1, -1, -1, -1, 0, 7, 0, 106, 9, 69, 53, kSpeedCaptions, nullptr},
    {kControlNumberEdit, 0, -1, -1, -1, -1, 0, 7, 0, 14, 9, 60, 53, kCourseCaptions, nullptr},
    {kTemplateWindowTitle, 2, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, kNoTitle, nullptr},
};

// The arrows drawn beside the values: {image, x, y} from the window's corner.
// The course's two stand two pixels right of 73 and 85: its field keeps the
// width its caption needs and ends at 73.
struct tArrowImage {
  int32_t Image;
  int16_t X, Y;
};
constexpr tArrowImage kArrows[] = {{17, 75, 34}, {16, 87, 34}, {14, 177, 31}, {15, 177, 42}};

}  // namespace

tWndGPSSimulatorKeys::tWndGPSSimulatorKeys(const tWindowCreationRecord& record) : tWindow(record) {
  X = int16_t((CanvasWidth > 0 ? CanvasWidth : 800) - kWidth);
  Y = 0;
  Width = kWidth;
  Height = kHeight;
  Right = int16_t(X + kWidth - 1);
  Bottom = int16_t(kHeight - 1);
  UpdateCoversScreen();
  LoadUnitOptions(Units);
}

tWndGPSSimulatorKeys::~tWndGPSSimulatorKeys() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndGPSSimulatorKeys::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndGPSSimulatorKeys>::New(record));
}

tNumberEdit* tWndGPSSimulatorKeys::Edit(int16_t index) const {
  return index >= 0 && index < kControlCount ? dynamic_cast<tNumberEdit*>(controls_[index].Get()) : nullptr;
}

void tWndGPSSimulatorKeys::CreateControls() {
  Controls = controls_;
  ControlCount = kControlCount;
  Navigation = nullptr;
  CreateControlsFromTable(kTemplate);
  // Three digits: courses end at 359 and speeds at 999.
  for (int16_t index : {kCourse, kSpeed})
    if (tNumberEdit* edit = Edit(index)) edit->SetRange(0, kSimulatorMaxSpeed, 0, false);
}

void tWndGPSSimulatorKeys::OnOpen() {
  // No focus and no navigation: the arrows come to the window's own keys.
  Focus = -1;
  Navigation = nullptr;
}

void tWndGPSSimulatorKeys::OnOptionsChanged() { LoadUnitOptions(Units); }

// --- Keys ---------------------------------------------------------------------

void tWndGPSSimulatorKeys::OnUpKey(bool pressed) {
  if (pressed)
    ChangeSpeed(true);
  else
    SpeedPresses = 0;
}

void tWndGPSSimulatorKeys::OnDownKey(bool pressed) {
  if (pressed)
    ChangeSpeed(false);
  else
    SpeedPresses = 0;
}

void tWndGPSSimulatorKeys::OnLeftKey(bool pressed) {
  if (pressed)
    Turn(false);
  else
    CoursePresses = 0;
}

void tWndGPSSimulatorKeys::OnRightKey(bool pressed) {
  if (pressed)
    Turn(true);
  else
    CoursePresses = 0;
}

void tWndGPSSimulatorKeys::ChangeSpeed(bool up) {
  tPackageGPS gps;
  tSimulatorSettings settings;
  gps.ReadSimulatorSettings(settings);
  const double factor = SpeedFactor(Units.S[kDistanceSelector]);
  const int32_t step = SpeedStep(SpeedPresses);
  const int32_t speed = RoundToInt(factor * settings.Speed);
  settings.Speed = (up ? SpeedUp(speed, step) : SpeedDown(speed, step)) / factor;
  settings.FreeRun = true;
  gps.WriteSimulatorSettings(settings);
  Redraw();
  if (SpeedPresses < kMaxPresses) ++SpeedPresses;
}

void tWndGPSSimulatorKeys::Turn(bool right) {
  // The user steers: any steering by a route ends.
  tPackageNavigation().SetNavigationMode(0);
  tPackageGPS gps;
  tSimulatorSettings settings;
  gps.ReadSimulatorSettings(settings);
  const int32_t step = CourseStep(CoursePresses);
  const int32_t degrees = RoundToInt(settings.Course * kDegreesPerRadian);
  settings.Course = TurnCourse(degrees, right ? step : -step) * kRadiansPerDegree;
  settings.FreeRun = true;
  gps.WriteSimulatorSettings(settings);
  Redraw();
  if (CoursePresses < kMaxPresses) ++CoursePresses;
}

// --- Drawing ------------------------------------------------------------------

int32_t tWndGPSSimulatorKeys::ShownSpeed() const {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  return std::min(RoundToInt(SpeedFactor(Units.S[kDistanceSelector]) * settings.Speed), kSimulatorMaxSpeed);
}

int32_t tWndGPSSimulatorKeys::ShownCourse() const {
  tSimulatorSettings settings;
  tPackageGPS().ReadSimulatorSettings(settings);
  double course = settings.Course;
  if (Units.S[kHeadingReferenceSelector] == kMagneticReference) {
    if (Units.VariationAutomatic) {
      tEventGenerator& generator = EventGenerator();
      tLockScope lock(generator.Lock);
      course = generator.Navigation.AutomaticVariation.Subtract(course);
    } else {
      course = WrapAngle2Pi(course - Units.Variation * kRadiansPerDegree);
    }
  }
  const int32_t degrees = RoundToInt(course * kDegreesPerRadian);
  return degrees == 360 ? 0 : degrees;
}

void tWndGPSSimulatorKeys::Draw() {
  if (Hidden || DrawingSuppressed || !Graphics) return;
  if (tNumberEdit* course = Edit(kCourse)) course->SetValue(ShownCourse());
  if (tNumberEdit* speed = Edit(kSpeed)) speed->SetValue(ShownSpeed());
  tWindow::Draw();
  tPackageGraphics& g = *Graphics;
  g.SetClipRect({X, Y, Right, Bottom});
  for (const tArrowImage& arrow : kArrows) g.DrawImage(X + arrow.X, Y + arrow.Y, arrow.Image);
}
