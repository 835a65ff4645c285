#pragma once
// The chart library's feature information objects. The light form says what
// a feature is: its URL text, the text naming its kind, its name, position
// and whether it has details. The chart database owns the detailed forms
// (port, tide and current information) inside its map features and deletes
// them through the virtual destructors.
//
// LEAST VERSION of the detailed forms: the class tree only; loading ports,
// stations and extra objects comes with the feature information reading.
//
// Thread ownership: an object belongs to the list or map feature that owns it.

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

private:
  std::string url_;
  std::string kindText_;  // what the feature is, shown under the name
  std::string name_;      // the name, or the kind text when it has none
  NavGeoPoint position_;
  uint8_t details_ = 1;
};

// What a search under the cursor or in an area hands back, in order.
using NavFeatureInfoList = std::vector<std::unique_ptr<NavFeatureInfo>>;

// The heavy forms derive from this one.
class NavFeatureDetailedInfo : public NavFeatureInfo {};

// A tide or current station of a chart.
class NavStation : public NavFeatureDetailedInfo {};

class NavTideInfo : public NavStation {};

class NavCurrentInfo : public NavStation {};

// A port's texts and services.
class NavPortInfo : public NavFeatureDetailedInfo {};

// A chart text made readable: control bytes dropped, each word capitalised
// after a blank or one of "(+-./[\_ and lower case elsewhere (Latin-1 too):
// "PORT OF SAN-JUAN (PR)" gives "Port Of San-Juan (Pr)". A dropped byte
// still counts as the byte before the next one.
void NavCleanText(const std::string& source, std::string& destination);
// The parts between single blanks: two blanks give an empty part between
// them, a trailing blank an empty last part.
void NavSplitAtBlanks(const std::string& text, std::vector<std::string>& parts);

}  // namespace Orvane
