/*
 * Lets the user set up a simulated run and hands it to the GPS and sonar packages. The constructor
 * fixes the window's place, CreateControls builds the rows, and OnOpen fills them from the stored
 * settings, so the three must run in that order. While the page is open, Settings holds the
 * working copy: the start question changes its position in memory, and Accept adds the typed
 * values before writing it out. The chosen kind steers both Relayout, which resizes the window,
 * and Accept, which decides whether the GPS simulation is switched on.
 */
#include "settings/WndSimulatorOptions.h"

#include <cmath>

#include "device/ModelTable.h"
#include "events/EventGenerator.h"
#include "events/PackageEventGenerator.h"
#include "format/Units.h"
#include "gps/PackageGPS.h"
#include "gps/PackageNavigation.h"
#include "gps/Positions.h"
#include "graphics/Layout.h"
#include "kernel/Maths.h"
#include "kernel/UnitFactors.h"
#include "settings/CardFilePages.h"
#include "settings/WndStartupWizard.h"
#include "sonar/PackageSonar.h"
#include "storage/flash/PackageFlash.h"
#include "windows/Button.h"
#include "windows/DialogPlacement.h"
#include "windows/DropDown.h"
#include "windows/Label.h"
#include "windows/MaskEdit.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int16_t kSimulatorScreenWidth = 800, kSimulatorWidth = 330, kSimulatorScreenBottom = 480;
// The halves add up to a full row: 240 + 158 leaves a gap of 4 before the right column at 402, and
// 402 + 158 ends at 560, just as 240 + 320 does.
constexpr int16_t kSimulatorLeft = 240, kSimulatorRowWidth = 320, kSimulatorHalfWidth = 158;
constexpr int16_t kSimulatorRightColumn = 402, kSimulatorRowHeight = 24, kSimulatorButtonHeight = 32;
// Rows are 29 apart, 24 for the control and 5 between; a new row has to shift these and the window
// heights in the header together.
constexpr int16_t kSimulatorFileY = 271, kSimulatorKindY = 300, kSimulatorSpeedY = 329,
                  kSimulatorCourseY = 358;
constexpr int16_t kSimulatorStartY = 395;
// The edit accepts 360, but 359 is the last course that passes without a notice.
constexpr int32_t kSimulatorMaxShown = 999, kSimulatorMaxCourse = 360, kSimulatorLastCourse = 359;

constexpr int32_t kSimulatorTitlePhrase = 1080;
constexpr int32_t kAcceptPhrase = 732, kAcceptHelpPhrase = 1158;
constexpr int32_t kCancelPhrase = 1416, kCancelHelpPhrase = 1149;
constexpr int32_t kStartPhrase = 1072, kStartHelpPhrase = 1157;
constexpr int32_t kCoursePhrase = 937, kTruePhrase = 42, kCourseHelpPhrase = 1035;
constexpr int32_t kSpeedPhrase = 742, kSpeedHelpPhrase = 1037;
constexpr int32_t kKindPhrase = 971, kFileHelpPhrase = 1156, kFilePhrase = 1394;
constexpr int32_t kKindCourseHelpPhrase = 1163, kKindOtherHelpPhrase = 1099;
constexpr int32_t kRangeTitlePhrase = 978, kRangeMessagePhrase = 111, kRangeButtonPhrase = 683;
constexpr int32_t kStartQuestionPhrase = 901, kCursorPhrase = 1070, kVesselPhrase = 1036,
                  kNoChangePhrase = 1020;
// The start question's answers, in the order of its buttons; its Cancel
// answers 3 and EXIT 0.
constexpr int32_t kStartAtCursor = 1, kStartAtVessel = 2;
constexpr int32_t kRefusedTitlePhrase = 1444, kNotOpenedPhrase = 2150;
constexpr int32_t kSimulatorErrorIcon = 20000;
constexpr int32_t kSimulatorQuestionIcon = 74;

double SpeedFactor(int32_t selector) { return UnitsPerKnot(selector); }

int32_t RoundHalfAway(double value) { return int32_t(std::lround(value)); }

}  // namespace

// The limit is applied while the value is still a double, so a huge speed is cut to 999 before the
// conversion to an integer. With a factor of 1.852, 10 knots gives 18.52 and shows as 19.
int32_t ShownSimulatorSpeed(double knots, int32_t speedSelector) {
  const double shown = std::round(knots * SpeedFactor(speedSelector));
  return shown > kSimulatorMaxShown ? kSimulatorMaxShown : int32_t(shown);
}

// Works from the whole number shown, not from the speed it was rounded from: with a factor of
// 1.852, 19 comes back as about 10.26 knots.
double SimulatorSpeedKnots(int32_t shown, int32_t speedSelector) {
  return shown / SpeedFactor(speedSelector);
}

tWndSimulatorOptions::tWndSimulatorOptions(const tWindowCreationRecord& record) : tSettingsDialog(record) {
  HasSonar = ProductHasSonar() != 0;
  PlaceDialog(*this, int16_t((kSimulatorScreenWidth - kSimulatorWidth) / 2),
              int16_t(kSimulatorScreenBottom - kFullHeight), kSimulatorWidth, kFullHeight);
  // Without sonar the two drop-downs are not created, so the focus starts on the first edit
  // instead of an empty slot.
  Focus = HasSonar ? kFileList : kSpeedEdit;
  ControlCount = kControlCount;
  Controls = controls_;
  Navigation = navigation_;
  // Matches the full height set above; Relayout measures its first change of kind from this pair.
  ShownKind = 1;
}

// The base class holds a pointer into controls_, which is destroyed before the base destructor
// runs. Clearing the pointer and the count here keeps the base from reaching a dead array.
tWndSimulatorOptions::~tWndSimulatorOptions() {
  for (tRef<tControl>& control : controls_) control = nullptr;
  Controls = nullptr;
  ControlCount = 0;
}

tRef<tWindow> tWndSimulatorOptions::Create(const tWindowCreationRecord& record, const tDeviceDataIdent&) {
  return tRef<tWindow>(tRef<tWndSimulatorOptions>::New(record));
}

// Null on a unit without sonar, where this slot stays empty, so callers test the result. The same
// goes for KindList.
tDropDownBox* tWndSimulatorOptions::FileList() const {
  return dynamic_cast<tDropDownBox*>(controls_[kFileList].Get());
}
tDropDownBox* tWndSimulatorOptions::KindList() const {
  return dynamic_cast<tDropDownBox*>(controls_[kKindList].Get());
}
tNumberEdit* tWndSimulatorOptions::SpeedEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kSpeedEdit].Get());
}
tNumberEdit* tWndSimulatorOptions::CourseEdit() const {
  return dynamic_cast<tNumberEdit*>(controls_[kCourseEdit].Get());
}

// Loads the units itself because the speed label names the unit. Control positions are screen
// coordinates, not offsets from the window.
void tWndSimulatorOptions::CreateControls() {
  LoadUnitOptions(Units);
  const int32_t font = StandardControlFont();
  // A button that could not be created leaves its slot null, and later code tests the slot before
  // using it.
  auto button = [&](int16_t index, int16_t x, int16_t y, int16_t w, int16_t h, int32_t caption,
                    int32_t help) {
    tRef<tButton> made = tRef<tButton>::New(PackPoint(x, y), PackPoint(w, h), Graphics);
    if (made) {
      SetControlText(*made, SettingsPhrase(caption, Language));
      made->SetHelpText(SettingsPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(made);
  };
  // The rectangles are relative to the window, hence the added X and Y, and their far edges are
  // inclusive: x1 = 10 and x2 = 109 make a width of 100.
  for (int16_t i = 0; i < 2; ++i) {
    tRect rect;
    GetBottomButtonRect(uint32_t(i), rect, uint16_t(Width), uint16_t(Height));
    button(i == 0 ? kAcceptButton : kCancelButton, int16_t(X + rect.x1), int16_t(Y + rect.y1),
           int16_t(rect.x2 - rect.x1 + 1), int16_t(rect.y2 - rect.y1 + 1),
           i == 0 ? kAcceptPhrase : kCancelPhrase, i == 0 ? kAcceptHelpPhrase : kCancelHelpPhrase);
  }
  button(kStartButton, kSimulatorLeft, kSimulatorStartY, kSimulatorRowWidth, kSimulatorButtonHeight,
         kStartPhrase, kStartHelpPhrase);

  auto label = [&](int16_t index, int16_t y, const tString& text) {
    tRef<tLabel> made = tRef<tLabel>::New(PackPoint(kSimulatorLeft, y),
                                          PackPoint(kSimulatorHalfWidth, kSimulatorRowHeight), Graphics);
    if (made) SetControlText(*made, text);
    controls_[index] = tRef<tControl>(made);
  };
  auto edit = [&](int16_t index, int16_t y, int32_t help) {
    tRef<tNumberEdit> made = tRef<tNumberEdit>::New(PackPoint(kSimulatorRightColumn, y),
                                                    PackPoint(kSimulatorHalfWidth, kSimulatorRowHeight),
                                                    Graphics, false, 1, this, tRef<tControl>());
    if (made) {
      made->SetFont(font);
      made->SetHelpText(SettingsPhrase(help, Language));
    }
    controls_[index] = tRef<tControl>(made);
  };
  tString course = SettingsPhrase(kCoursePhrase, Language);
  course += " (";
  course += SettingsPhrase(kTruePhrase, Language);
  course += ")";
  label(kCourseLabel, kSimulatorCourseY, course);
  edit(kCourseEdit, kSimulatorCourseY, kCourseHelpPhrase);
  tString speed = SettingsPhrase(kSpeedPhrase, Language);
  speed += " (";
  speed += SettingsPhrase(SpeedUnitPhrase(Units.S[kSpeedSelector]), Language);
  speed += ")";
  label(kSpeedLabel, kSimulatorSpeedY, speed);
  edit(kSpeedEdit, kSimulatorSpeedY, kSpeedHelpPhrase);

  // Slots 0 and 1 are filled on sonar units alone. The neighbours form a vertical ring from the
  // file list down to the bottom buttons and back; a control that names itself has no move in that
  // direction.
  if (HasSonar) {
    tRef<tDropDownBox> kind =
        tRef<tDropDownBox>::New(PackPoint(kSimulatorLeft, kSimulatorKindY),
                                PackPoint(kSimulatorRowWidth, kSimulatorRowHeight), Graphics, 0);
    if (kind) {
      SetControlText(*kind, SettingsPhrase(kKindPhrase, Language));
      // Half the row, or the little more that shows the caption whole.
      kind->SetCaptionWidthPercent(CaptionPercentToFit(*kind, 50));
    }
    controls_[kKindList] = tRef<tControl>(kind);
    tRef<tDropDownBox> file =
        tRef<tDropDownBox>::New(PackPoint(kSimulatorLeft, kSimulatorFileY),
                                PackPoint(kSimulatorRowWidth, kSimulatorRowHeight), Graphics, 0);
    if (file) {
      file->SetHelpText(SettingsPhrase(kFileHelpPhrase, Language));
      SetControlText(*file, SettingsPhrase(kFilePhrase, Language));
      file->SetCaptionWidthPercent(30);
    }
    controls_[kFileList] = tRef<tControl>(file);
    SetControlNeighbours(kFileList, kCancelButton, kKindList, kFileList, kFileList);
    SetControlNeighbours(kKindList, kFileList, kSpeedEdit, kKindList, kKindList);
    SetControlNeighbours(kSpeedEdit, kKindList, kCourseEdit, kSpeedEdit, kSpeedEdit);
    SetControlNeighbours(kCourseEdit, kSpeedEdit, kStartButton, kCourseEdit, kCourseEdit);
    SetControlNeighbours(kStartButton, kCourseEdit, kAcceptButton, kStartButton, kStartButton);
    SetControlNeighbours(kAcceptButton, kStartButton, kFileList, kAcceptButton, kCancelButton);
    SetControlNeighbours(kCancelButton, kStartButton, kFileList, kAcceptButton, kAcceptButton);
  } else {
    // The speed edit heads the ring here, and the empty drop-down slots must not be named as
    // neighbours.
    SetControlNeighbours(kSpeedEdit, kCancelButton, kCourseEdit, kSpeedEdit, kSpeedEdit);
    SetControlNeighbours(kCourseEdit, kSpeedEdit, kStartButton, kCourseEdit, kCourseEdit);
    SetControlNeighbours(kStartButton, kCourseEdit, kAcceptButton, kStartButton, kStartButton);
    SetControlNeighbours(kAcceptButton, kStartButton, kSpeedEdit, kAcceptButton, kCancelButton);
    SetControlNeighbours(kCancelButton, kStartButton, kSpeedEdit, kAcceptButton, kAcceptButton);
  }
}

// The stored settings are read first, because the selections and edit values below come from them.
void tWndSimulatorOptions::OnOpen() {
  Title = SettingsPhrase(kSimulatorTitlePhrase, Language);
  LoadUnitOptions(Units);
  tPackageGPS().ReadSimulatorSettings(Settings);
  if (HasSonar) {
    tDropDownBox* files = FileList();
    tInterfaceFlash flash;
    int16_t count = 0;
    flash.GetFileCount(&count);
    const bool imaging = ProductHasImaging() != 0;
    // Unreadable entries and unsuitable kinds are skipped, so a list position is not a flash
    // index: if entries 0 and 2 pass, they stand at positions 0 and 1. The full name travels as
    // the item's second text, and Accept finds the file again by it.
    for (int32_t i = 0; files && i < count; ++i) {
      tFlashFileInfo info;
      if (flash.GetFileInfo(i, info) != 0 || !IsSimulatorSonarFile(info.FileKind, imaging)) continue;
      files->AddItemEx(info.Name.GetFileName(), info.Name, tString());
    }
    if (files) {
      if (count > 0)
        files->SelectItem(Settings.PageValue2);
      else
        files->AddItemEx(tString(), tString(), tString());
    }
    // The order of these items defines the kind: 0 replays the file, 1 sails the course. The index
    // is stored in PageValue1 and compared in Relayout and Accept, so the items cannot be
    // reordered alone.
    if (tDropDownBox* kinds = KindList()) {
      kinds->AddItem(SettingsPhrase(kFilePhrase, Language), tString());
      kinds->AddItem(SettingsPhrase(kCoursePhrase, Language), tString());
      kinds->SelectItem(Settings.PageValue1);
    }
  }
  const int32_t selector = Units.S[kSpeedSelector];
  if (tNumberEdit* speed = SpeedEdit()) {
    speed->SetRange(0, kSimulatorMaxShown, 0, false);
    speed->SetValue(ShownSimulatorSpeed(Settings.Speed, selector));
  }
  if (tNumberEdit* course = CourseEdit()) {
    course->SetRange(0, kSimulatorMaxCourse, 0, false);
    // The course is kept in radians and shown in whole degrees. Rounding matters: a stored 90
    // degrees that comes back as 89.9999 must show 90, not 89.
    course->SetValue(RoundHalfAway(Settings.Course * kDegreesPerRadian));
  }
  // Called directly so that the window's size and visible rows agree with the kind just read.
  OnControlChanged(kKindList);
}

// The kind is the one control that alters the layout; the other values are collected in Accept.
void tWndSimulatorOptions::OnControlChanged(int32_t index) {
  if (index == kKindList) Relayout();
}

// Fits the window to the selected kind. Its bottom edge stays put, so a change of height moves the
// top edge and the drop-downs below it.
void tWndSimulatorOptions::Relayout() {
  // Relies on the speed, course and start controls being consecutive in eControl, from 2 to 6.
  auto showGpsRows = [&](bool shown) {
    for (int16_t i = kSpeedLabel; i <= kStartButton; ++i)
      if (controls_[i]) controls_[i]->SetVisible(shown);
  };
  // Height 237 puts the top at 243 and height 150 puts it at 330; Bottom is the last row inside
  // the window, 479.
  auto place = [&](int16_t height) {
    Y = int16_t(kSimulatorScreenBottom - height);
    Height = height;
    Bottom = int16_t(kSimulatorScreenBottom - 1);
    UpdateCoversScreen();
  };
  // Height 179 puts the top at 301, which leaves the speed row at 329 the same 28 below it as the
  // file row has in the full window. Nothing needs to move.
  if (!HasSonar) {
    place(kPlainHeight);
    showGpsRows(true);
    return;
  }
  tDropDownBox* kinds = KindList();
  const int16_t kind = kinds ? kinds->GetSelectedIndex() : -1;
  // With neither kind selected, the present height and row visibility are kept.
  int16_t height = Height;
  if (kind == 1) {
    height = kFullHeight;
    showGpsRows(true);
  } else if (kind == 0) {
    height = kDropDownsHeight;
    showGpsRows(false);
  }
  // The shift is relative, so it may be applied just once for each change of kind. Going from 1 to
  // 0 gives 237 - 150 = 87 downwards, and going back gives -87. It has to be worked out before
  // place() overwrites Height.
  if (kind != ShownKind) {
    // The bottom rows keep their places: the drop-downs follow the title.
    const int16_t shift = int16_t(Height - height);
    for (int16_t i : {kFileList, kKindList})
      if (controls_[i]) controls_[i]->MoveVertically(shift);
    place(height);
    ShownKind = kind;
  }
  if (kinds)
    kinds->SetHelpText(SettingsPhrase(kind == 1 ? kKindCourseHelpPhrase : kKindOtherHelpPhrase, Language));
}

// Checks the course before the base class handles the key, while the edit still reports that it is
// being edited. 359 passes quietly, 360 brings up the notice; the value itself is left alone, and
// the key goes on to the base either way.
bool tWndSimulatorOptions::OnEnterKey(bool pressed) {
  tNumberEdit* course = CourseEdit();
  if (pressed && Focus == kCourseEdit && course && course->Editing) {
    const int32_t degrees = course->GetIntValue();
    if (degrees < 0 || degrees > kSimulatorLastCourse) {
      const tString buttons[kPopupButtonSlots] = {SettingsPhrase(kRangeButtonPhrase, Language)};
      const tString helps[kPopupButtonSlots] = {};
      NewChildWindow<tWndPopupBox>(this, SettingsPhrase(kRangeTitlePhrase, Language),
                                   SettingsPhrase(kRangeMessagePhrase, Language), kSimulatorErrorIcon, 0,
                                   true, int16_t(1), buttons, false, true, helps);
    }
  }
  tWindow::OnEnterKey(pressed);
  return true;
}

void tWndSimulatorOptions::AskStartPosition() {
  const tString buttons[kPopupButtonSlots] = {SettingsPhrase(kCursorPhrase, Language),
                                              SettingsPhrase(kVesselPhrase, Language),
                                              SettingsPhrase(kNoChangePhrase, Language)};
  const tString helps[kPopupButtonSlots] = {};
  // Set before the box opens, so that OnDialogResult can tell this answer from the OK of a notice.
  StartAsked = true;
  NewChildWindow<tWndPopupBox>(this, SettingsPhrase(kStartPhrase, Language),
                               SettingsPhrase(kStartQuestionPhrase, Language), kSimulatorQuestionIcon, 0,
                               true, int16_t(1), buttons, false, true, helps);
}

void tWndSimulatorOptions::OnDialogResult(int32_t answer) {
  if (!StartAsked) return;
  // Cleared before the answer is examined, so one question accounts for one answer, whichever it
  // is.
  StartAsked = false;
  // Cancel and EXIT keep the start where it was.
  if (answer != kStartAtCursor && answer != kStartAtVessel) return;
  // The lock is held just long enough to copy both coordinates, which keeps them from the same
  // fix.
  tLatLon vessel{};
  {
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    vessel = {generator.Navigation.Current.Fix.Latitude, generator.Navigation.Current.Fix.Longitude};
  }
  tLatLon start = vessel;
  // An inactive chart cursor has no position to offer, so the vessel's is used. The result stays
  // in Settings until Accept writes it.
  if (answer == kStartAtCursor) {
    const tChartCursor chart = tPackageEventGenerator::GetChartCursor();
    if (chart.Active) start = MercatorToLatLon(chart.Position);
  }
  Settings.Latitude = start.latitude;
  Settings.Longitude = start.longitude;
}

void tWndSimulatorOptions::OnControlSelected(int32_t index) {
  if (index == kStartButton)
    AskStartPosition();
  else if (index == kAcceptButton)
    Accept();
  else if (index == kCancelButton)
    Close();
}

// Writes the GPS settings in two stages: first with the simulation off, then, for a course, with
// it on once the sonar source has been accepted.
void tWndSimulatorOptions::Accept() {
  // The page can stay open after a refused file, so the result of an earlier attempt must not
  // carry over.
  FileChosen = false;
  if (HasSonar) {
    const tDropDownBox* files = FileList();
    // The list position is stored for the next opening; the replay needs the file's id, which the
    // search by name below supplies.
    Settings.PageValue2 = files ? files->GetSelectedIndex() : int16_t(0);
    const tString wanted = files && files->GetItemCount() > 0 ? files->GetSelectedSecondText() : tString();
    if (wanted.Length() != 0) {
      tInterfaceFlash flash;
      int16_t count = 0;
      flash.GetFileCount(&count);
      for (int32_t i = 0; i < count && !FileChosen; ++i) {
        tFlashFileInfo info;
        if (flash.GetFileInfo(i, info) == 0 && info.Name == wanted) {
          ChosenFile = info;
          FileChosen = true;
        }
      }
    }
  }
  const tDropDownBox* kinds = KindList();
  // A unit without sonar has no kind list and always sails a course.
  const int16_t kind = HasSonar ? (kinds ? kinds->GetSelectedIndex() : int16_t(-1)) : int16_t(1);
  Settings.PageValue1 = kind;
  if (const tNumberEdit* speed = SpeedEdit())
    Settings.Speed = SimulatorSpeedKnots(speed->GetIntValue(), Units.S[kSpeedSelector]);
  Settings.FreeRun = true;
  const int32_t degrees = CourseEdit() ? CourseEdit()->GetIntValue() : 0;
  tPackageNavigation().SetNavigationMode(0);
  // Stored as typed: a course outside 0..359 was reported, not corrected.
  Settings.Course = degrees * kRadiansPerDegree;
  // This first write leaves the simulation off, and that state remains if the source is refused or
  // the file replay is chosen.
  Settings.Simulate = false;
  tPackageGPS gps;
  gps.WriteSimulatorSettings(Settings);
  if (HasSonar) {
    // With no kind selected, the chart source is left untouched.
    if (kind != 0 && kind != 1) {
      Close();
      return;
    }
    // Without a file the replay stays off, rather than replaying no file.
    tSonarChartSource source;
    source.Replay = FileChosen;
    source.ReplayFileId = FileChosen ? ChosenFile.FileId : 0xFFFFFFFFu;
    source.GpsFlag = kind == 0;
    if (!tPackageSonar().ChooseChartSource(source)) {
      // Not a log the replay can read: the page says so and stays, for
      // another file or Cancel.
      LastChild = CardMessageBox(this, SettingsPhrase(kRefusedTitlePhrase, Language),
                                 SettingsPhrase(kNotOpenedPhrase, Language), false);
      return;
    }
    // The file replay needs no simulated course, so the second write is skipped.
    if (kind == 0) {
      Close();
      return;
    }
  }
  // Reached for a course alone, with or without sonar. Speed, course and start position are still
  // in Settings from above, so the second write repeats them with the simulation on.
  Settings.Simulate = true;
  Settings.FreeRun = false;
  Settings.Altitude = 0.0;
  gps.WriteSimulatorSettings(Settings);
  Close();
}
