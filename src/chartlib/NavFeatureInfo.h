#pragma once
// The chart library's feature information objects, least version: the class
// tree and its destructors only. The chart database owns the detailed forms
// (port, tide and current information) inside its map features and deletes
// them through these virtual destructors; reading ports and stations comes
// with the chart library's information Parts.
//
// Thread ownership: an object belongs to the map feature that owns it.

#include <cstdint>

namespace Orvane {

// The light form: what a feature is (URL, texts, position, details flag).
class NavFeatureInfo {
public:
  NavFeatureInfo() = default;
  NavFeatureInfo(const NavFeatureInfo&) = delete;
  NavFeatureInfo& operator=(const NavFeatureInfo&) = delete;
  virtual ~NavFeatureInfo() = default;
};

// The heavy forms derive from this one.
class NavFeatureDetailedInfo : public NavFeatureInfo {};

// A tide or current station of a chart.
class NavStation : public NavFeatureDetailedInfo {};

class NavTideInfo : public NavStation {};

class NavCurrentInfo : public NavStation {};

// A port's texts and services.
class NavPortInfo : public NavFeatureDetailedInfo {};

}  // namespace Orvane
