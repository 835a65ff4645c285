// Both zoom keys: a man-overboard waypoint at the vessel, navigation back
// to it and the navigation page, with a short notice; without a fix an
// error box instead. Also the error box the navigation questions share.

#include "device/ModelTable.h"
#include "groups/InterfaceGroupManager.h"
#include "groups/MenuServer.h"
#include "kernel/Phrase.h"
#include "plotter/MapSettings.h"
#include "sonar/PackageSonar.h"
#include "sonarpages/SonarPageOptions.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/NewWaypoint.h"
#include "windows/NavigationCommands.h"
#include "windows/PackageWindowFactory.h"
#include "windows/WndPopupBox.h"

namespace {

constexpr int32_t kPhraseError = 1444;
constexpr int32_t kPhraseOk = 683;
constexpr int32_t kPhraseInformation = 237;
constexpr int32_t kPhraseNoFix = 1491;
constexpr int32_t kPhraseManOverboardName = 1492;
constexpr int32_t kPhraseManOverboardNotice = 1493;
constexpr int32_t kPhraseMemoryFull = 555;
constexpr int32_t kPhraseNoWaypointSlot = 1564;
constexpr int32_t kIconError = 73;
constexpr int32_t kIconInformation = 72;
constexpr int32_t kNoticeTimeoutMs = 3000;
constexpr int32_t kManOverboardSymbol = 10019;
constexpr int32_t kNavigationMode = 13;
constexpr float kNoDepthFeet = 99999.0f;

tString Phrase(int32_t id, int32_t language) { return tString(GetPhrase(id, language)); }

// The man-overboard preparation: sonar page 0 and every chart view leave
// the options that would hide the mark.
void ClearPageOptionsForManOverboard() {
  // Both settings are read, changed in one field and written back, so the other options the user
  // has chosen survive.
  tSonarPageOptions sonar;
  ReadSonarPageOptions(kSonarPageKindConventional, sonar);
  sonar.FullRangeOnly = false;
  WriteSonarPageOptions(kSonarPageKindConventional, sonar);
  for (int32_t view = 0; view < kChartViewInstances; ++view) {
    tMapSettings chart;
    // A view whose settings cannot be read is skipped; writing it back would store a
    // default-constructed record instead.
    if (!GetMapSettings(view, chart)) continue;
    chart.mode = 0;
    PutMapSettings(view, chart);
  }
}

}  // namespace

// Opens the box as a child of this window with OK as its one filled button slot. It passes 0 where
// the man-overboard notice passes its 3000 ms timeout.
void tWindow::ShowErrorBox(const tString& message) {
  const tString buttons[kPopupButtonSlots] = {Phrase(kPhraseOk, Language), tString(), tString(), tString()};
  const tString helps[kPopupButtonSlots];
  NewChildWindow<tWndPopupBox>(this, Phrase(kPhraseError, Language), message, kIconError, 0, true, int16_t(1),
                               buttons, false, false, helps);
}

// Acts on the press; the release just clears FlutterGiven. The two product checks come before
// anything is changed, so a refused key leaves pages, menus and windows as they were.
void tWindow::OnBothZoomKeys(bool pressed) {
  if (!pressed) {
    FlutterGiven = 0;
    return;
  }
  if (!ProductHasChart()) {
    FlutterKey();
    return;
  }
  tWindowFactorySettings settings;
  tPackageWindowFactory::LoadSettings(settings);
  if (settings.SonarFirst) {
    FlutterKey();
    return;
  }
  // From here the screen is cleared whatever follows: the options are reset and menus and windows
  // closed before the fix is read, so the no-fix box also appears over a cleared screen.
  ClearPageOptionsForManOverboard();
  tMenuServer::CloseAllMenus();
  tInterfaceGroupManager().CloseAllWindows();

  // Starts false, so an uninstalled ReadVesselFix hook ends in the same error box as a lost fix.
  bool valid = false;
  tMercatorPoint position;
  int32_t altitude = 0;
  if (NavigationCommands().ReadVesselFix) NavigationCommands().ReadVesselFix(valid, position, altitude);
  // The waypoint carries this marker value unless the product has sonar and the sonar reports its
  // depth as valid.
  float depth = kNoDepthFeet;
  if (ProductHasSonar()) {
    float sonarDepth = 0.0f;
    uint8_t depthValid = 0;
    tPackageSonar().GetDepth(sonarDepth, depthValid);
    if (depthValid) depth = sonarDepth;
  }
  if (!valid) {
    ShowErrorBox(Phrase(kPhraseNoFix, Language));
    return;
  }

  int16_t slot = -1;
  tWaypointRecord record;
  // StoreNewWaypoint picks the slot and fills the record. The name and symbol are changed
  // afterwards and the record is stored a second time in the same slot, before navigation is
  // started by slot number.
  switch (StoreNewWaypoint(Language, position, altitude, depth, slot, record)) {
    case kNewWaypointStored: {
      record.Name = Phrase(kPhraseManOverboardName, Language);
      record.Symbol = kManOverboardSymbol;
      tInterfaceDataStorage().StoreWaypoint(slot, record);
      if (NavigationCommands().GotoWaypointFlagged) NavigationCommands().GotoWaypointFlagged(slot);
      tInterfaceGroupManager().OpenGroup(kNavigationMode, 0);
      const tString none[kPopupButtonSlots];
      NewChildWindow<tWndPopupBox>(this, Phrase(kPhraseInformation, Language),
                                   Phrase(kPhraseManOverboardNotice, Language), kIconInformation,
                                   kNoticeTimeoutMs, true, int16_t(0), none, false, false, none);
      break;
    }
    case kNewWaypointNoMemory: ShowErrorBox(Phrase(kPhraseMemoryFull, Language)); break;
    case kNewWaypointNoSlot: ShowErrorBox(Phrase(kPhraseNoWaypointSlot, Language)); break;
    // Other results end without a box, although the menus and windows are already closed.
    default: break;
  }
}
