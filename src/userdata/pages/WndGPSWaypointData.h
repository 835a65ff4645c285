#pragma once
// The data window {1, 2024} about one place: a stored waypoint or a chart
// feature (possibly one of the recent places). A scrolling text with the
// name, comments, position, elevation, depth, creation time and the range
// and bearing from the vessel, and the buttons go to, show on chart, edit,
// delete and close.
//
// Thread ownership: the group manager's task under the window lock; the
// vessel position and the variation are read under the event generator's
// lock.

#include <cstdint>

#include "kernel/ResourceID.h"
#include "storage/datastorage/UserDataRecords.h"
#include "userdata/pages/WaypointPages.h"
#include "windows/Window.h"

class tViewBox;
struct tMapFeatureInfo;

// A chart feature's texts by the role the window gives them. The chart
// database hands them out in its feature record; FeatureDetailsOf says
// which of its fields plays which role.
struct tFeatureDetails {
  tString Name;
  // Shown in brackets under the name, or as a paragraph of its own at the
  // end of the feature's block when TypeParagraph is set.
  tString TypeText;
  bool TypeParagraph = false;
  tString Description;
  tString FurtherText;
  float Elevation = 0.0f;  // 0: none
  tString Street;
  tString City;
  tString County;
  tString State;
  tString Country;
  tString Trailing;  // the postal code, after the place line
  tString Closing[2];
  tMercatorPoint Position;
};

// The roles of a point feature's record: the long name (with the further
// names a flagged record appends) is the type text and flag bit 0 of the
// record's flags makes it a paragraph; the phone text is the further text;
// the address line is the street line; the four place texts are city,
// county, state and country and the address entry's postal text trails
// them; the numeric value is the elevation; the two source texts close the
// window. The records carry no description text.
tFeatureDetails FeatureDetailsOf(const tMapFeatureInfo& info);

// The address text of a feature: the street line when asked, then the
// place line (the county only when there is no street line, the city only
// when there is one), then a blank and the trailing part.
void FormatAddressLines(tString& out, const tFeatureDetails& address, bool withStreet);

class tWndGPSWaypointData : public tWindow {
public:
  enum eControl : int16_t {
    kText = 0,
    kGoto = 1,
    kShowOnChart = 2,
    kEdit = 3,
    kDelete = 4,
    kClose = 5,
    kControlCount = 6
  };

  tWndGPSWaypointData(tWindow* parent, bool storedWaypoint, int32_t slot, const tResourceID& feature,
                      bool recentPlace, const tWaypointPickRequest& request, bool showOnChart = true,
                      bool showGoto = true);
  ~tWndGPSWaypointData() override;

  void OnDialogResult(int32_t result) override;
  void OnUpKey(bool pressed) override;
  void OnDownKey(bool pressed) override;
  void OnOptionsChanged() override;
  void OnControlSelected(int32_t index) override;
  void CreateControls() override;
  void OnOpen() override;
  void OnEvent(int32_t event) override;

  tViewBox* Text() const;
  // The lines the text was last built of.
  const tString& Lines() const { return lines_; }
  bool ButtonShown(int32_t control) const;

  bool StoredWaypoint = true;
  int16_t Slot = -1;
  tResourceID Feature;
  bool RecentPlace = false;
  tWaypointPickRequest Request;
  bool ShowOnChartShown = true;
  bool GotoShown = true;
  bool Editable = false;
  tWaypointRecord Record;
  tFeatureDetails Details;
  int32_t FeatureKind = 0;
  tString DistanceText;
  tString BearingText;
  uint32_t LastRefresh = 0;

  // The last window this one opened (a question, a notice, the editor).
  tRef<tWindow> LastChild;
  // The delete question is open. Only its answer deletes: the editor's
  // notice over this window (the store full) answers 1 for OK as well.
  bool DeleteAsked = false;

private:
  void AddLine(const tString& line);
  void RangeAndBearing(const tMercatorPoint& place);
  void AddFeatureLines();
  tString ElevationText(double value, bool featureStyle) const;
  tMercatorPoint Place() const { return StoredWaypoint ? Record.Position : Details.Position; }

  tRef<tControl> controls_[kControlCount];
  int16_t navigation_[kControlCount][4];
  tString lines_;
};
