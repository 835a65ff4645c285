/*
 * Answers requests for a station's tide or current information. The request's station is looked up
 * as a map feature; one that carries its own information object is passed to the database, while
 * for a DA5 station the tables are loaded from the library file and given to the builder. The
 * builder is also called when nothing could be loaded, with null data, so an unknown station does
 * not end the request silently.
 */
#include "search/StationInformation.h"

#include "database/Database.h"
#include "database/LibraryReadView.h"
#include "database/MapFeatures.h"
#include "gps/GPSState.h"
#include "storage/flash/FileRead.h"
#include "tides/TidePrediction.h"

void GetTideInformationService(const tMsgDRGetTideInformation& request) {
  // Prediction runs on the clock's standard time: the displayed day less
  // the daylight-saving offset (not the zone's offset from UTC, which would
  // move every tide by hours).
  const int32_t offset = GetGPSState().GetDstOffset();
  // This handle holds the feature while the plain station pointer below is in use. A null feature
  // or one of another type makes the cast null, which leads to the builder with an empty name.
  const tRef<tDBMapFeature> feature = MapFeatureOf(request.station);
  const auto* station = dynamic_cast<const tDBTideFeature*>(feature.Get());
  if (station != nullptr && station->TideInfo != nullptr) {
    GetDatabase().GetOrvaneTideInformation(request.station, request.time, request.value,
                                           request.sequenceNumber, request.replyAddress);
    return;
  }
  tTideStationData data;
  // Set only when both the open and the load succeed, so partly filled data is not passed on.
  bool loaded = false;
  if (station != nullptr && station->Station.IsDA5Station) {
    // Opened before the tables are looked up and held until the load is done; the stream, declared
    // later, is destroyed first.
    const tLibraryReadView libraries;
    const tStationTables tables = StationTablesOf(station->Station);
    tFileRead stream;
    loaded = OpenStationFile(tables, stream) &&
             LoadTideStationData(stream, tables.TablesPosition, tables.Station, request.time, data);
  }
  // The request's 16-bit value is the number of curve points.
  BuildTideInformation(loaded ? &data : nullptr, station != nullptr ? station->Name : tString(), request.time,
                       offset, request.value, request.sequenceNumber, request.replyAddress);
}

void GetCurrentInformationService(const tMsgDRGetCurrentInformation& request) {
  const int32_t offset = GetGPSState().GetDstOffset();
  const tRef<tDBMapFeature> feature = MapFeatureOf(request.station);
  const auto* station = dynamic_cast<const tDBCurrentFeature*>(feature.Get());
  if (station != nullptr && station->CurrentInfo != nullptr) {
    GetDatabase().GetOrvaneCurrentInformation(request.station, request.time, request.value,
                                              request.sequenceNumber, request.replyAddress);
    return;
  }
  // Declared outside the block because the builder takes its address after the file and the
  // library view are gone.
  tCurrentStationData data;
  bool loaded = false;
  if (station != nullptr && station->Station.IsDA5Station) {
    const tLibraryReadView libraries;
    const tStationTables tables = StationTablesOf(station->Station);
    tFileRead stream;
    loaded = OpenStationFile(tables, stream) &&
             LoadCurrentStationData(stream, tables.TablesPosition, tables.Station, request.time, data);
  }
  // The request's 16-bit value is the number of curve points.
  BuildCurrentInformation(loaded ? &data : nullptr, station != nullptr ? station->Name : tString(),
                          request.time, offset, request.value, request.sequenceNumber, request.replyAddress);
}
