#pragma once
// The chart library's feature information objects. The light form says what
// a feature is: its URL text, the text naming its kind, its name, position
// and whether it has details. The chart database owns the detailed forms
// (port, tide and current information) inside its map features and deletes
// them through the virtual destructors.
//
// The URL text is the only link between the two forms: it names the file,
// the category and code and, for extra chart objects, the record offsets.
//
// Thread ownership: an object belongs to the list or map feature that owns
// it and is used by one thread at a time (the host's database task); the
// chart cache's mutex guards opening and closing its chart.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/NavPositions.h"

namespace Orvane {

// The light form: what a feature is (URL, texts, position, details flag).
class NavFeatureInfo {
public:
  NavFeatureInfo() = default;
  NavFeatureInfo(const NavFeatureInfo&) = delete;
  NavFeatureInfo& operator=(const NavFeatureInfo&) = delete;
  virtual ~NavFeatureInfo() = default;

  const std::string& GetURL() const { return url_; }
  const std::string& GetText2() const { return kindText_; }
  const std::string& GetName() const { return name_; }
  void SetURL(std::string text) { url_ = std::move(text); }
  void SetText2(std::string text) { kindText_ = std::move(text); }
  void SetName(std::string text) { name_ = std::move(text); }
  int32_t GetX() const { return position_.X; }
  int32_t GetY() const { return position_.Y; }
  void SetPosition(int32_t x, int32_t y) { position_ = NavGeoPoint{x, y}; }
  uint8_t GetDetailsFlag() const { return details_; }
  void SetDetailsFlag(uint8_t flag) { details_ = flag; }

  // The URL's category (0 for an empty URL) and code (-1 for an empty URL);
  // the first URL answers when the text holds several.
  int32_t GetCategory() const;
  int32_t GetCode() const;
  // 0 point, 1 line, 2 area; a port or station (category 257 on) is a point.
  int32_t GetGeometryKind() const;
  // Never for category 261, nor for a chart feature class without details;
  // otherwise the details flag.
  bool HasDetails() const;

private:
  std::string url_;
  std::string kindText_;  // what the feature is, shown under the name
  std::string name_;      // the name, or the kind text when it has none
  NavGeoPoint position_;
  uint8_t details_ = 1;
};

// What a search under the cursor or in an area hands back, in order.
using NavFeatureInfoList = std::vector<std::unique_ptr<NavFeatureInfo>>;

class NavChartDataSet;
struct NavStationContext;

// Feature categories of a URL beside the chart feature classes 0..255.
inline constexpr int32_t kNavNoDetailsCategory = 215;
inline constexpr int32_t kNavPortCategory = 257;
inline constexpr int32_t kNavTideCategory = 258;
inline constexpr int32_t kNavCurrentCategory = 259;
inline constexpr int32_t kNavPortCategoryFirst = 260;
inline constexpr int32_t kNavPortCategoryLast = 265;
inline constexpr int32_t kNavServicesOnlyCategory = 261;  // a port that never has details

// Whether the chart feature class (0..255) has details; 256 and above none.
bool NavClassHasDetails(int32_t category);

// The heavy forms derive from this one: each reads its feature from its own
// private data set (open-file limit 1), which the destructor drops after the
// derived part has closed its chart.
class NavFeatureDetailedInfo : public NavFeatureInfo {
public:
  NavFeatureDetailedInfo();
  ~NavFeatureDetailedInfo() override;
  // Reads the feature that the URL text names; true when it was found and
  // this object filled. Exceptions of the chart cache or core are caught.
  virtual bool Load(const std::string& url) = 0;

protected:
  NavChartDataSet& DataSet() { return *dataSet_; }

private:
  std::unique_ptr<NavChartDataSet> dataSet_;
};

// A tide or current station of a chart's station component.
class NavStation : public NavFeatureDetailedInfo {
public:
  NavStation();
  ~NavStation() override;
  bool Load(const std::string& url) override;
  void ReleaseChart();
  NavStationContext* StationContext() const { return context_; }
  int32_t UtcOffset() const { return utcOffset_; }
  int32_t ChartIndex() const { return chartIndex_; }

private:
  bool LoadChecked(const std::string& url);

  NavStationContext* context_ = nullptr;  // the data set's; not owned
  int32_t utcOffset_ = 0;                 // minutes, when constructed
  int32_t chartIndex_ = -1;
};

class NavDateTime;

// One tide sample or event for the host: metres at a minute of the day.
struct NavTideEntry {
  double Height = 0;
  int32_t Minutes = 0;
};
// One current sample or event: knots (negative while the current sets in
// the station's second direction, in a curve only), degrees and the minute.
struct NavCurrentEntry {
  double Speed = 0;
  double Direction = 0;
  int32_t Minutes = 0;
};

// The tide of a station. Every operation takes a UTC date-time and
// answers on the station's local day (the UTC offset the object was built
// with added); false when unbound or when the core cannot predict, and an
// exception releases the chart, so later calls answer false.
class NavTideInfo : public NavStation {
public:
  // The height at the moment and whether the water is rising (not falling
  // over the next three minutes).
  bool HeightAt(const NavDateTime& moment, double& height, uint8_t& rising);
  // 480 samples of the local day from 00:00, 3 minutes apart; the indices
  // of the first lowest and the first highest sample.
  bool GetCurve(const NavDateTime& moment, std::vector<NavTideEntry>& curve, int32_t& minimum,
                int32_t& maximum);
  // The day's low waters, then its high waters.
  bool GetEvents(const NavDateTime& moment, std::vector<NavTideEntry>& lows,
                 std::vector<NavTideEntry>& highs);
};

// The current of a station.
class NavCurrentInfo : public NavStation {
public:
  // {speed, direction} at the moment; the speed is never negative.
  bool ValueAt(const NavDateTime& moment, double value[2]);
  // 480 samples of the local day; indices of the first slowest and first
  // fastest over the signed speed.
  bool GetCurve(const NavDateTime& moment, std::vector<NavCurrentEntry>& curve, int32_t& minimum,
                int32_t& maximum);
  // The strongest currents in the first direction (floods), in the second
  // (ebbs), and the slack waters.
  bool GetEvents(const NavDateTime& moment, std::vector<NavCurrentEntry>& floods,
                 std::vector<NavCurrentEntry>& ebbs, std::vector<NavCurrentEntry>& slacks);
};

// One line of a port's service list: a service (code, sub-code, name) or a
// value line (-1, -1, the formatted value).
struct NavServiceEntry {
  int32_t Code = -1;
  int32_t SubCode = -1;
  std::array<uint8_t, 1028> Value = {};
  std::string Name;
};
using NavServiceEntries = std::vector<NavServiceEntry>;

// An extra chart object: one or more features of a chart file's main,
// ".pp" or ".psg" component, named by blank-separated URLs.
class NavXF2Object : public NavFeatureDetailedInfo {
public:
  ~NavXF2Object() override;
  // Once loaded, every later Load answers true without reading the text.
  bool Load(const std::string& url) override;
  void ReleaseChart();
  bool IsLoaded() const { return loaded_ != 0; }
  int32_t ComponentKind() const { return kind_; }

  // Every text line of the object, each followed by "\n".
  bool GetText(std::string& text);
  // Pairs of attribute name and value, with the attribute codes.
  bool GetServices(std::vector<std::string>& texts, std::vector<uint16_t>& codes);

private:
  bool LoadChecked(const std::string& url);
  int32_t SlotOrNone();

  uint8_t loaded_ = 0;
  int32_t kind_ = 0;  // 0 main file, 1 ".pp", 2 ".psg"
  int32_t chartIndex_ = -1;
};

// A port of a chart's station component (".nv2", ".bp2" or ".bp3").
class NavPortInfo : public NavFeatureDetailedInfo {
public:
  ~NavPortInfo() override;
  bool Load(const std::string& url) override;
  void ReleaseChart();
  NavStationContext* PortContext() const { return context_; }

  // The port's services, named in the record language.
  bool ReadServiceEntries(NavServiceEntries& out);
  // The sub-services of one service, then its value lines.
  bool ReadServiceEntriesFor(const NavServiceEntry& service, NavServiceEntries& out);
  // The value lines of a "Hookups" or "Lift" service.
  void AppendServiceValues(const NavServiceEntry& service, NavServiceEntries& out);

private:
  bool LoadChecked(const std::string& url);

  int32_t chartIndex_ = -1;
  NavStationContext* context_ = nullptr;  // the data set's; not owned
};

// The detailed form the URL names (a port, a station or an extra object),
// loaded; null for category 215 or when loading fails. The caller owns it.
NavFeatureDetailedInfo* NavCreateDetailedInfo(const std::string& url);

// Reads the extra object's first feature that the URL names from the file
// slot into info: position, kind text, name and URL. False when the feature
// or the slot's texts cannot be read.
bool NavReadXF2ObjectInfo(NavChartDataSet& dataSet, int32_t slot, const std::string& url,
                          NavFeatureInfo& info);

// Appends one blank and the text to the info's URL, for each text in order.
void NavAppendToFeatureURL(NavFeatureInfo& info, const std::vector<std::string>& texts);

// A chart text made readable: control bytes dropped, each word capitalised
// after a blank or one of "(+-./[\_ and lower case elsewhere (Latin-1 too):
// "PORT OF SAN-JUAN (PR)" gives "Port Of San-Juan (Pr)". A dropped byte
// still counts as the byte before the next one.
void NavCleanText(const std::string& source, std::string& destination);
// The parts between single blanks: two blanks give an empty part between
// them, a trailing blank an empty last part.
void NavSplitAtBlanks(const std::string& text, std::vector<std::string>& parts);

}  // namespace Orvane
