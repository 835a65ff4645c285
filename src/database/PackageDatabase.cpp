/*
 * Carries chart database calls along two routes. Drawing, feature lookups, selection and the
 * Orvane close and option calls run directly on the caller's thread through GetDatabase(), while
 * the two Orvane information queries and the rescan go out as messages. Both queries fill a
 * request, wait for the matching return message, then copy the answer out or reset outputs and
 * pass the code back.
 */
#include "database/PackageDatabase.h"

#include <atomic>

#include "database/Database.h"

namespace {

constexpr int32_t kRequestTimeout = 1000;

// Shared by all proxy objects, so the count outlives each one; atomic because any task may ask for
// a rescan.
std::atomic<int32_t> scanRequests{0};

}  // namespace

int32_t tPackageDatabase::DrawView(int16_t viewSlot, const tResourceID& canvas, tScreenPoint offset,
                                   const tViewport& viewport, const tResourceID& object, int32_t extra) {
  return GetDatabase().DrawView(viewSlot, canvas, offset, viewport, object, extra);
}

int32_t tPackageDatabase::GetObjectKind(const tResourceID& object, int32_t& kind) {
  return GetDatabase().GetObjectKind(object, kind);
}

int32_t tPackageDatabase::GetFeatureInfo(const tResourceID& object, tMapFeatureInfo& info) {
  // Any nonzero database code becomes kFeatureMissing, so callers see just two outcomes.
  return GetDatabase().GetFeatureInfo(object, info) == 0 ? kFeatureFound : kFeatureMissing;
}

int32_t tPackageDatabase::SetSelectedFeatures(int32_t count, const tRef<tResourceID>& features) {
  GetDatabase().SetSelectedFeatures(count, features);
  return 0;
}

int32_t tPackageDatabase::GetOrvanePortInformation(const tResourceID& port,
                                                   tOrvanePortInformation& information) {
  tRef<tMsgDBGetOrvanePortInformation> request = tRef<tMsgDBGetOrvanePortInformation>::New();
  if (request) request->Feature = port;
  tMessageRef reply;
  int32_t result = SendAndWait(tRef<tCertifiedMessage>(std::move(request)),
                               kMsgDBGetOrvanePortInformationReturn, &reply, kRequestTimeout);
  const auto* answer = result == kMailOk ? MessageAs<tMsgDBGetOrvanePortInformationReturn>(reply) : nullptr;
  // Once an answer arrives, the database's own result replaces the exchange code, so one return
  // value reports both kinds of failure.
  if (answer) result = answer->Result;
  if (result != 0) {
    // Name and Sections keep their earlier contents here, so after a failure SectionCount, not
    // Sections, tells whether there is anything to read.
    information.Position = {};
    information.SectionCount = 0;
    return result;
  }
  information.Name.Assign(answer->Information.Name);
  information.Position = answer->Information.Position;
  information.SectionCount = answer->Information.SectionCount;
  information.Sections = answer->Information.Sections;
  return 0;
}

int32_t tPackageDatabase::GetOrvanePointInformation(const tResourceID& point,
                                                    tRef<tOrvanePointInformation>& entries, int32_t& count) {
  tRef<tMsgDBGetOrvanePointInformation> request = tRef<tMsgDBGetOrvanePointInformation>::New();
  if (request) request->Feature = point;
  tMessageRef reply;
  int32_t result = SendAndWait(tRef<tCertifiedMessage>(std::move(request)),
                               kMsgDBGetOrvanePointInformationReturn, &reply, kRequestTimeout);
  const auto* answer = result == kMailOk ? MessageAs<tMsgDBGetOrvanePointInformationReturn>(reply) : nullptr;
  if (answer) result = answer->Result;
  if (result != 0) {
    entries.Clear();
    count = 0;
    return result;
  }
  entries = answer->Entries;
  count = answer->Count;
  return 0;
}

void tPackageDatabase::CloseOrvaneObjects() { GetDatabase().CloseOrvaneObjects(); }

void tPackageDatabase::SetOrvaneDataSetOption(uint8_t option) {
  GetDatabase().SetOrvaneDataSetOption(option);
}

int32_t tPackageDatabase::ScanFiles() {
  // Counted before the send, so a request that fails to go out still counts.
  scanRequests.fetch_add(1);
  return Send(tRef<tMsgDBScanFiles>::New(), kRequestTimeout);
}

int32_t tPackageDatabase::ScanRequestCount() { return scanRequests.load(); }
