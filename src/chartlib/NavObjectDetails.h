#pragma once
// What the host's port and object pages list: a port's services with the
// values of its "Hookups" and "Lift" services, and an extra chart object's
// attribute texts, either as text lines or as pairs of attribute name and
// value with their codes. Also the class filter the host hands to the point
// query.
//
// The port readers work on an opened station context and a port's record
// code; NavPortInfo binds them to its chart. The object readers work on a
// data set's file slot and the object's blank-separated URLs.
//
// Thread ownership: the caller's (the host's database task); no lock.

#include <cstdint>
#include <string>
#include <vector>

#include "chartlib/NavFeatureInfo.h"

namespace Orvane {

class NavChartDataSet;
struct NavStationContext;

// The value fields of a port, asked for by name in this order.
inline constexpr const char* kNavPortValueFields[] = {"Power", "Maximum Amps", "Crane",
                                                      "Lift",  "Rail",         "Trailer"};
inline constexpr int32_t kNavMaxServicePairs = 512;

// The class filter of the point query: object class bytes by base class
// ((byte >> 2) & 63) and by geometry (byte & 3).
class NavCodeMask {
public:
  explicit NavCodeMask(uint32_t options = 0) { SetOptions(options); }
  // Stores the options and clears both sets; bit 0 adds class byte 121,
  // bit 1 adds 25 and 26.
  void SetOptions(uint32_t options);
  void Add(uint8_t classByte);

  uint32_t Options() const { return options_; }
  uint64_t BaseClasses() const { return baseClasses_; }
  uint8_t Geometries() const { return geometries_; }

private:
  uint32_t options_ = 0;
  [[maybe_unused]] uint32_t reserved_ = 0;  // carried, never read
  uint64_t baseClasses_ = 0;
  uint8_t geometries_ = 0;  // bits 0..3
};

// The port's services in the context's record language, those the unit
// does not show left out. False when the record or its services cannot be
// read.
bool NavReadPortServices(NavStationContext& context, int32_t port, NavServiceEntries& out);
// The sub-services of a service, then its value lines.
bool NavReadPortSubServices(NavStationContext& context, int32_t port, const NavServiceEntry& service,
                            NavServiceEntries& out);
// The value lines of a service named exactly "Hookups" or "Lift": one per
// value of each value field the port has, in field order.
void NavAppendPortValues(NavStationContext& context, int32_t port, const NavServiceEntry& service,
                         NavServiceEntries& out);

// The texts of the objects the URLs name: mode 1 one text line per feature
// (a light group as one line), mode 0 pairs of attribute name and value
// with the codes. The first values of OBJNAM, VERDAT and abrchr are shown
// once, at the front. False when a feature cannot be read or nothing came.
bool NavReadXF2ObjectTexts(NavChartDataSet& dataSet, int32_t slot, int32_t mode, const std::string& url,
                           std::vector<std::string>& texts, std::vector<uint16_t>& codes);
// The first text line of the object in firstLine; true when that line says
// more than the kind text and the name (case, blanks, dots, quotes and
// brackets aside).
bool NavXF2ObjectHasMoreText(NavChartDataSet& dataSet, int32_t slot, const std::string& url,
                             const std::string& kindText, const std::string& name, std::string& firstLine);

}  // namespace Orvane
