#pragma once
// The chart database's messages (package 4) and the information records
// its replies and direct calls hand back: an Orvane port's or chart
// point's titled text sections, and the copy of a map feature's fields.
//
// Values; built by the sender, read by the receiver. A reply's arrays are
// shared by handle, so the caller's copy outlives the reply message.

#include <cstdint>

#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

inline constexpr int32_t kDatabasePackageId = 4;

enum : int16_t {
  kMsgDBGetOrvanePortInformationReturn = 9,
  kMsgDBGetOrvanePointInformationReturn = 10,
  kMsgDBScanFiles = 11,
  kMsgDBGetOrvanePortInformation = 10008,
  kMsgDBGetOrvanePointInformation = 10009,
};

// The result of an information request: 0 filled, 1 no such feature or no
// data from the chart library.
enum eInformationResult : int32_t { kInformationFilled = 0, kInformationMissing = 1 };

// A titled block of text lines (a port's section: 16-bit line count).
struct tOrvaneInformationSection {
  tString Title;
  int16_t LineCount = 0;
  tRef<tString> Lines;
};

// The same with a 32-bit line count (a chart point's section).
struct tOrvanePointSection {
  tString Title;
  int32_t LineCount = 0;
  tRef<tString> Lines;
};

struct tOrvanePortInformation {
  tString Name;
  tMercatorPoint Position;  // stays {0, 0}: a port's sections say where it is
  int16_t SectionCount = 0;
  tRef<tOrvaneInformationSection> Sections;
};

// One object at the chosen point.
struct tOrvanePointInformation {
  tString Name;
  tMercatorPoint Position;
  int32_t SectionCount = 0;
  tRef<tOrvanePointSection> Sections;
};

// The information entries of one chart point feature (MapFeatures.h).
struct tOrvanePointEntries {
  int32_t Count = 0;
  tRef<tOrvanePointInformation> Entries;
};

// What GetFeatureInfo copies out of a map feature: every field for points
// and exits; for the other kinds the position becomes {0, 0}, the name, the
// two source texts and the id are copied and the rest is left as it was.
struct tMapFeatureInfo {
  tString Name;
  tMercatorPoint Position;
  int32_t Category = 0;
  int32_t Symbol = 0;  // 20000: no symbol
  tString Texts[5];
  tString Source1;
  tString Source2;
  uint16_t Flags = 0;
  tString MoreTexts[3];
  float Value = 0.0f;
  int32_t Id = 0;
};

// A chart object of the built-in city layers: its source text 1 or 2 starts
// with "Cities", case and all.
bool HasCitiesPrefix(const tString& a, const tString& b);
bool IsCitiesFeature(const tMapFeatureInfo& info);

class tMsgDBGetOrvanePortInformationReturn : public tMessage {
public:
  tMsgDBGetOrvanePortInformationReturn()
      : tMessage(kDatabasePackageId, kMsgDBGetOrvanePortInformationReturn) {}
  tOrvanePortInformation Information;
  int32_t Result = kInformationFilled;
};

class tMsgDBGetOrvanePointInformationReturn : public tMessage {
public:
  tMsgDBGetOrvanePointInformationReturn()
      : tMessage(kDatabasePackageId, kMsgDBGetOrvanePointInformationReturn) {}
  int32_t Count = 0;
  tRef<tOrvanePointInformation> Entries;
  int32_t Result = kInformationFilled;
};

// Asks the "Database" task for a full rescan of the chart files.
class tMsgDBScanFiles : public tMessage {
public:
  tMsgDBScanFiles() : tMessage(kDatabasePackageId, kMsgDBScanFiles) {}
};

class tMsgDBGetOrvanePortInformation : public tCertifiedMessage {
public:
  tMsgDBGetOrvanePortInformation() : tCertifiedMessage(kDatabasePackageId, kMsgDBGetOrvanePortInformation) {}
  tResourceID Feature;  // a tDBOrvanePortFeature
};

class tMsgDBGetOrvanePointInformation : public tCertifiedMessage {
public:
  tMsgDBGetOrvanePointInformation()
      : tCertifiedMessage(kDatabasePackageId, kMsgDBGetOrvanePointInformation) {}
  tResourceID Feature;  // a tDBOrvanePointFeature
};
