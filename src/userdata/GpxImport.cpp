#include "userdata/GpxImport.h"

#include <fcntl.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gps/Positions.h"
#include "kernel/DateTime.h"
#include "kernel/HostFile.h"
#include "kernel/Maths.h"
#include "kernel/PathsConfig.h"
#include "kernel/String.h"
#include "kernel/UnitFactors.h"
#include "kernel/XmlReader.h"
#include "platform/HostFileIo.h"
#include "platform/HostPath.h"
#include "search/PoiIcons.h"
#include "search/UserDataTransfer.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/datastorage/UserDataRecords.h"
#include "storage/flash/PackageFlash.h"
#include "userdata/NewWaypoint.h"
#include "userdata/UserDataFormat.h"
#include "userdata/WaypointDeletion.h"

namespace {
constexpr uint16_t kTrackStyleWord = 0xFFFF;
constexpr uint8_t kTrackStyleByte = 13;
constexpr int16_t kTrackPointLimit = kMaxTrailPoints;

// One import's state; it lives on the importing call's stack.
struct tGpxImport {
  int32_t Result = kUserDataDone;
  tMailAddress Requester;
  int32_t LastPercent = -1;
  // The point being read (waypoint or route point).
  tWaypointRecord Point;
  bool HasLatitude = false;
  bool HasLongitude = false;
  int16_t Route = -1;  // -1: no route open
  int16_t Trail = -1;  // -1: no trail open
  tTrailPoints Batch;
  int32_t Filled = 0;
  bool NextConnected = true;
  tMercatorPoint TrackPoint;
  bool TrackHasLatitude = false;
  bool TrackHasLongitude = false;
  // What this import stored, so that a file found unreadable after all
  // takes it away again.
  std::vector<int16_t> AddedWaypoints;
  std::vector<int16_t> KeptRoutes;
  std::vector<int16_t> KeptTrails;
};

tGpxImport& StateOf(void* context) { return *static_cast<tGpxImport*>(context); }

void Fail(tGpxImport& state) { state.Result = kUserDataStorageFailed; }

// A coordinate in degrees within its range; false for anything else.
bool ParseDegrees(const char* text, double limit, double& degrees) {
  char* end = nullptr;
  degrees = std::strtod(text, &end);
  if (end == text || !std::isfinite(degrees) || std::fabs(degrees) > limit) return false;
  return true;
}

int32_t MercatorY(double latitudeDegrees) {
  return LatLonToMercator(tLatLon{latitudeDegrees * kRadiansPerDegree, 0.0}).y;
}

int32_t MercatorX(double longitudeDegrees) {
  return LatLonToMercator(tLatLon{0.0, longitudeDegrees * kRadiansPerDegree}).x;
}

// The handlers' texts: CDATA taken as it stands, other text with its
// entities expanded, then decoded from UTF-8.
tString TextOf(const char* raw) {
  char buffer[tXmlReader::kTextSize + 1];
  std::strncpy(buffer, raw, sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  char* text = StripCdata(buffer);
  if (text == buffer) ExpandXmlEntities(text);
  return tString(text);
}

// A point's coordinate from its attribute: degrees within range become the
// point's Mercator value and mark the coordinate as given; anything else
// leaves both alone. Waypoints and track points share them.
void TakeLatitude(const char* text, tMercatorPoint& point, bool& given) {
  double degrees = 0.0;
  if (!ParseDegrees(text, 90.0, degrees)) return;
  point.y = MercatorY(degrees);
  given = true;
}

void TakeLongitude(const char* text, tMercatorPoint& point, bool& given) {
  double degrees = 0.0;
  if (!ParseDegrees(text, 180.0, degrees)) return;
  point.x = MercatorX(degrees);
  given = true;
}

bool StoreMatchingWaypoint(tGpxImport& state, const tWaypointRecord& record, int16_t& slot) {
  if (FindMatchingWaypoint(record, slot)) return true;
  if (DataStorage.AddWaypoint(record, slot) != 0) return false;
  state.AddedWaypoints.push_back(slot);
  return true;
}

// --- Points -------------------------------------------------------------------

void* StartPoint(const char*, void* context) {
  tGpxImport& state = StateOf(context);
  // Every point starts empty: nothing of the previous one carries over.
  state.Point = tWaypointRecord();
  state.Point.Depth = kNoDepth;
  state.Point.Elevation = 0;
  state.Point.Symbol = kDefaultWaypointSymbol;
  state.Point.Kind = 0;
  state.Point.CreationTime = WaypointCreationTimeNow();
  state.HasLatitude = false;
  state.HasLongitude = false;
  return context;
}

void* SetLatitude(const char* text, void* context) {
  tGpxImport& state = StateOf(context);
  TakeLatitude(text, state.Point.Position, state.HasLatitude);
  return context;
}

void* SetLongitude(const char* text, void* context) {
  tGpxImport& state = StateOf(context);
  TakeLongitude(text, state.Point.Position, state.HasLongitude);
  return context;
}

// GPX gives metres; the record holds feet.
void* SetElevation(const char* text, void* context) {
  char* end = nullptr;
  const double metres = std::strtod(text, &end);
  if (end == text || !std::isfinite(metres)) return context;
  double feet = std::round(metres * kFeetPerMetre);
  if (feet > INT32_MAX) feet = INT32_MAX;
  if (feet < INT32_MIN) feet = INT32_MIN;
  StateOf(context).Point.Elevation = static_cast<int32_t>(feet);
  return context;
}

void* SetName(const char* text, void* context) {
  StateOf(context).Point.Name = TextOf(text);
  return context;
}

void* SetComment(const char* text, void* context) {
  StateOf(context).Point.Comment = TextOf(text);
  return context;
}

// count decimal digits at p into value; p moves past them.
bool ReadDigits(const char*& p, int32_t count, int32_t& value) {
  value = 0;
  for (int32_t i = 0; i < count; ++i, ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
  }
  return true;
}

bool Take(const char*& p, char c) {
  if (*p != c) return false;
  ++p;
  return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A GPX time, "2024-05-01T12:30:00Z" (a fraction of a second and a zone
// offset "+hh:mm" allowed, no zone read as UTC), as seconds since 2000 UTC;
// false for any other text or a date before 2000.
bool ParseGpxTime(const char* text, int64_t& utcSeconds) {
  const char* p = text;
  while (IsXmlSpace(*p)) ++p;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!ReadDigits(p, 4, year) || !Take(p, '-') || !ReadDigits(p, 2, month) || !Take(p, '-') ||
      !ReadDigits(p, 2, day) || !Take(p, 'T') || !ReadDigits(p, 2, hour) || !Take(p, ':') ||
      !ReadDigits(p, 2, minute) || !Take(p, ':') || !ReadDigits(p, 2, second))
    return false;
  if (Take(p, '.')) {
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  int32_t zone = 0;
  if (*p == '+' || *p == '-') {
    const int32_t sign = *p++ == '-' ? -1 : 1;
    int32_t zoneHours = 0, zoneMinutes = 0;
    if (!ReadDigits(p, 2, zoneHours) || !Take(p, ':') || !ReadDigits(p, 2, zoneMinutes) || zoneHours > 14 ||
        zoneMinutes > 59)
      return false;
    zone = sign * (zoneHours * 3600 + zoneMinutes * 60);
  } else {
    Take(p, 'Z');
  }
  while (IsXmlSpace(*p)) ++p;
  if (*p != '\0' || year < 2000) return false;
  // A field out of its range (month 13, 30 February, 24:00) does not come
  // back the same from the seconds.
  tDateTime time;
  time.Year = static_cast<int16_t>(year);
  time.Month = static_cast<int16_t>(month);
  time.Day = static_cast<int16_t>(day);
  time.Hour = static_cast<int16_t>(hour);
  time.Minute = static_cast<int16_t>(minute);
  time.Second = static_cast<int16_t>(second);
  const int32_t seconds = time.ToSeconds();
  tDateTime back;
  back.FromSeconds(seconds);
  if (seconds < 0 || back.Year != year || back.Month != month || back.Day != day || back.Hour != hour ||
      back.Minute != minute || back.Second != second)
    return false;
  utcSeconds = int64_t(seconds) - zone;
  return true;
}

// The point's time in the file is its creation time; a time that cannot be
// read leaves the import's.
void* SetTime(const char* text, void* context) {
  int64_t utc = 0;
  int32_t creation = 0;
  if (ParseGpxTime(text, utc) && WaypointCreationTimeFromUtc(utc, creation))
    StateOf(context).Point.CreationTime = creation;
  return context;
}

void* SetSymbol(const char* text, void* context) {
  ApplyIconFromTypeText(TextOf(text), StateOf(context).Point);
  return context;
}

// The stored or matched slot; -1 when the point is incomplete or refused.
int16_t StorePoint(tGpxImport& state) {
  if (!state.HasLatitude || !state.HasLongitude) return -1;
  int16_t slot = -1;
  if (!StoreMatchingWaypoint(state, state.Point, slot)) {
    Fail(state);
    return -1;
  }
  return slot;
}

void StoreWaypoint(void* context) { StorePoint(StateOf(context)); }

// --- Routes -------------------------------------------------------------------

void* StartRoute(const char*, void* context) {
  tGpxImport& state = StateOf(context);
  state.Route = -1;
  int16_t slot = -1;
  if (DataStorage.AddRoute(0, slot) != 0) {
    Fail(state);
    return context;
  }
  tString name;
  DataStorage.GetNextRouteName(0, name);
  if (DataStorage.SetRouteName(slot, name) != 0) Fail(state);
  state.Route = slot;
  return context;
}

void* SetRouteName(const char* text, void* context) {
  tGpxImport& state = StateOf(context);
  if (state.Route >= 0 && DataStorage.SetRouteName(state.Route, TextOf(text)) != 0) Fail(state);
  return context;
}

void StoreRoutePoint(void* context) {
  tGpxImport& state = StateOf(context);
  const int16_t slot = StorePoint(state);
  if (slot < 0 || state.Result != kUserDataDone || state.Route < 0) return;
  int16_t legs = 0;
  DataStorage.GetRouteLegCount(state.Route, legs);
  // A route full at 100 legs refuses the rest: the import says so.
  if (DataStorage.InsertRouteLeg(state.Route, legs, slot) != 0) Fail(state);
}

void FinishRoute(void* context) {
  tGpxImport& state = StateOf(context);
  if (state.Route < 0) return;
  if (IsDuplicateRoute(state.Route))
    DataStorage.DeleteRoute(state.Route);
  else if (DataStorage.SaveRoute(state.Route) != 0)
    Fail(state);
  else
    state.KeptRoutes.push_back(state.Route);
  state.Route = -1;
}

// --- Tracks -------------------------------------------------------------------

void* StartTrack(const char*, void* context) {
  tGpxImport& state = StateOf(context);
  state.Trail = -1;
  state.Filled = 0;
  state.NextConnected = true;
  int16_t slot = -1;
  if (DataStorage.AddTrail(slot) != 0) {
    Fail(state);
    return context;
  }
  if (DataStorage.SetTrailStyle(slot, kTrackStyleWord, kTrackStyleByte) != 0) Fail(state);
  if (DataStorage.SetTrailFlag(slot, 1) != 0) Fail(state);
  if (DataStorage.SetTrailPointLimit(slot, kTrackPointLimit) != 0) Fail(state);
  state.Trail = slot;
  if (state.Batch.GetRoom() != kTrailChunkPoints) state.Batch.Resize(kTrailChunkPoints);
  if (state.Batch.GetRoom() != kTrailChunkPoints) {
    Fail(state);
    state.Trail = -1;
  }
  return context;
}

void* SetTrailName(const char* text, void* context) {
  tGpxImport& state = StateOf(context);
  if (state.Trail >= 0 && DataStorage.SetTrailName(state.Trail, TextOf(text)) != 0) Fail(state);
  return context;
}

void* StartSegment(const char*, void* context) {
  StateOf(context).NextConnected = false;
  return context;
}

void* StartTrackPoint(const char*, void* context) {
  tGpxImport& state = StateOf(context);
  state.TrackPoint = tMercatorPoint();
  state.TrackHasLatitude = false;
  state.TrackHasLongitude = false;
  return context;
}

void* SetTrackLatitude(const char* text, void* context) {
  tGpxImport& state = StateOf(context);
  TakeLatitude(text, state.TrackPoint, state.TrackHasLatitude);
  return context;
}

void* SetTrackLongitude(const char* text, void* context) {
  tGpxImport& state = StateOf(context);
  TakeLongitude(text, state.TrackPoint, state.TrackHasLongitude);
  return context;
}

void AppendBatch(tGpxImport& state) {
  if (state.Filled == 0) return;
  state.Batch.SetCountInRoom(state.Filled);
  if (DataStorage.AddTrailPoints(state.Trail, state.Batch) != 0) Fail(state);
  state.Filled = 0;
}

void StoreTrackPoint(void* context) {
  tGpxImport& state = StateOf(context);
  if (state.Trail < 0 || !state.TrackHasLatitude || !state.TrackHasLongitude) return;
  state.Batch.PointAt(state.Filled) = state.TrackPoint;
  state.Batch.SetConnected(state.Filled, state.NextConnected);
  ++state.Filled;
  if (state.Filled == kTrailChunkPoints) AppendBatch(state);
  state.NextConnected = true;
}

void FinishTrack(void* context) {
  tGpxImport& state = StateOf(context);
  if (state.Trail < 0) return;
  AppendBatch(state);
  if (IsDuplicateTrail(state.Trail))
    DataStorage.DeleteTrail(state.Trail);
  else if (DataStorage.SaveTrail(state.Trail) != 0)
    Fail(state);
  else
    state.KeptTrails.push_back(state.Trail);
  state.Trail = -1;
}

// --- Tables ---------------------------------------------------------------------

const tXmlElement kPointTable[] = {
    {"lat", nullptr, SetLatitude, nullptr},  {"lon", nullptr, SetLongitude, nullptr},
    {"name", nullptr, SetName, nullptr},     {"desc", nullptr, SetComment, nullptr},
    {"type", nullptr, SetSymbol, nullptr},   {"time", nullptr, SetTime, nullptr},
    {"ele", nullptr, SetElevation, nullptr}, {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kLocNameTable[] = {
    {"id", nullptr, SetName, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kCoordTable[] = {
    {"lat", nullptr, SetLatitude, nullptr},
    {"lon", nullptr, SetLongitude, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kLocPointTable[] = {
    {"lat", nullptr, SetLatitude, nullptr},    {"lon", nullptr, SetLongitude, nullptr},
    {"name", kLocNameTable, nullptr, nullptr}, {"desc", nullptr, SetComment, nullptr},
    {"type", nullptr, SetSymbol, nullptr},     {"time", nullptr, SetTime, nullptr},
    {"coord", kCoordTable, nullptr, nullptr},  {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kLabelTable[] = {
    {"label_text", nullptr, SetRouteName, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kRouteExtensionsTable[] = {
    {"label", kLabelTable, nullptr, nullptr},
    {"name", nullptr, SetRouteName, nullptr},
    {"rtept", kPointTable, StartPoint, StoreRoutePoint},
    {"extensions", kRouteExtensionsTable, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kRouteTable[] = {
    {"name", nullptr, SetRouteName, nullptr},
    {"rtept", kPointTable, StartPoint, StoreRoutePoint},
    {"extensions", kRouteExtensionsTable, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kTrackPointTable[] = {
    {"lat", nullptr, SetTrackLatitude, nullptr},
    {"lon", nullptr, SetTrackLongitude, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kSegmentTable[] = {
    {"trkpt", kTrackPointTable, StartTrackPoint, StoreTrackPoint},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kTrackTable[] = {
    {"name", nullptr, SetTrailName, nullptr},
    {"trkseg", kSegmentTable, StartSegment, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kGpxTable[] = {
    {"wpt", kPointTable, StartPoint, StoreWaypoint},
    {"rte", kRouteTable, StartRoute, FinishRoute},
    {"trk", kTrackTable, StartTrack, FinishTrack},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kLocTable[] = {
    {"waypoint", kLocPointTable, StartPoint, StoreWaypoint},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kRootTable[] = {
    {"gpx", kGpxTable, nullptr, nullptr},
    {"loc", kLocTable, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// The reader reports after every token; the requester hears each percent
// once.
void ReportProgress(int32_t percent, void* argument) {
  tGpxImport& state = StateOf(argument);
  if (percent == state.LastPercent) return;
  state.LastPercent = percent;
  PostLoadProgress(1, 0, percent, state.Requester);
}

// Takes away what an import stored: the routes and trails it made, then
// its new waypoints that no route uses (a route made meanwhile on another
// task may have taken one up; it keeps it).
void TakeBack(tGpxImport& state) {
  if (state.Route >= 0) DataStorage.DeleteRoute(state.Route);
  if (state.Trail >= 0) DataStorage.DeleteTrail(state.Trail);
  state.Route = state.Trail = -1;
  for (const int16_t route : state.KeptRoutes) DataStorage.DeleteRoute(route);
  for (const int16_t trail : state.KeptTrails) DataStorage.DeleteTrail(trail);
  for (const int16_t waypoint : state.AddedWaypoints)
    if (CountRoutesUsingWaypoint(waypoint) == 0) DataStorage.DeleteWaypoint(waypoint);
}

int32_t ParseOpened(tXmlReader& reader, bool isXml, tMailAddress requester) {
  if (!isXml) {
    reader.Close();
    return kUserDataDamaged;
  }
  tGpxImport state;
  state.Requester = requester;
  reader.Parse(kRootTable, &state, ReportProgress, &state);
  // A file that could not be read whole (a read error, an element too long
  // to hold) is reported as unreadable, so nothing of it stays: the user
  // is not left to find out which part of it made it into the store.
  const bool whole = reader.IsWhole();
  const bool endedEarly = reader.EndedInsideElement();
  reader.Close();
  if (!whole) {
    TakeBack(state);
    return kUserDataDamaged;
  }
  // A document that ends inside a route or track leaves it open, the reader
  // having ended nothing the end of the file cut through: it is closed here
  // with the points read whole, and a point it cut is not stored.
  if (state.Route >= 0) FinishRoute(&state);
  if (state.Trail >= 0) FinishTrack(&state);
  // A file cut short keeps what it held, and the user hears that it ended
  // early unless the store refused something, which says more.
  if (state.Result == kUserDataDone && endedEarly) return kUserDataEndedEarly;
  return state.Result;
}

// Imports are serialised: the state of one must not meet another's.
std::mutex& ImportLock() {
  static std::mutex lock;
  return lock;
}

// The host path of a plain file name in the card folder; empty when the
// name is refused (empty, too long, a path of its own, a dot name).
std::string CardPathOf(const tString& fileName) {
  const tCharRef utf8 = fileName.ToUtf8();
  const std::string name(utf8.Get(), static_cast<size_t>(utf8.Length()));
  if (name.empty() || name.size() + 1 > static_cast<size_t>(kMaxImportNameBytes)) return {};
  if (name.find_first_of("/\\:") != std::string::npos || name == "." || name == "..") return {};
  std::string folder = GetCard0Directory();
  if (folder.empty()) return {};
  if (folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder + name;
}

// Imports from a host file the caller opened; closes it.
int32_t ImportOpened(int32_t file, tMailAddress requester) {
  tXmlReader reader;
  const bool isXml = reader.Open(file);
  const int32_t result = ParseOpened(reader, isXml, requester);
  PosixClose(file);
  return result;
}

}  // namespace

int32_t ImportGpxOrLoc(int32_t device, const tString& fileName, tMailAddress requester) {
  (void)device;  // the file is read from the card folder by its name
  std::lock_guard<std::mutex> serial(ImportLock());
  const std::string path = CardPathOf(fileName);
  if (path.empty()) return kUserDataNotOpened;
  // Only a regular file that lies in the card folder once its links are
  // followed: a named pipe there would hold the task for ever, a link could
  // lead anywhere.
  const std::string hostPath = TranslateHostPath(path.c_str());
  const std::string folder = HostResolvedPath(TranslateHostPath(GetCard0Directory()).c_str());
  if (hostPath.empty() || folder.empty()) return kUserDataNotOpened;
  const int32_t file = HostOpenRegularFile(hostPath.c_str(), folder.c_str());
  if (file < 0) return kUserDataNotOpened;
  return ImportOpened(file, requester);
}

int32_t ImportListedGpxOrLoc(int32_t fileId, tMailAddress requester) {
  std::lock_guard<std::mutex> serial(ImportLock());
  // The device opens the bytes its scan found under the listed name, with
  // the same care as above: a regular file inside its folder, no waiting.
  const int32_t file = tInterfaceFlash().OpenHostFile(fileId);
  if (file < 0) return kUserDataNotOpened;
  return ImportOpened(file, requester);
}

int32_t ImportGpxOrLocBuffer(const void* data, int32_t size, tMailAddress requester) {
  std::lock_guard<std::mutex> serial(ImportLock());
  tXmlReader reader;
  const bool isXml = reader.OpenBuffer(data, size);
  return ParseOpened(reader, isXml, requester);
}

void ApplyIconFromTypeText(const tString& text, tWaypointRecord& record) {
  const int32_t icon = IconForTypeText(text);
  if (icon != kNoIconForType) record.Symbol = icon;
}

char* StripCdata(char* text) {
  static constexpr char kOpen[] = "<![CDATA[";
  constexpr size_t kOpenLength = sizeof kOpen - 1;
  if (std::strncmp(text, kOpen, kOpenLength) != 0) return text;
  char* body = text + kOpenLength;
  if (char* close = std::strchr(body, ']')) *close = '\0';
  return body;
}

namespace {

// UTF-8 of a code point into out (at most 4 bytes); the bytes written.
int32_t EncodeUtf8(uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

struct tNamedEntity {
  const char* Name;
  char Value;
};
constexpr tNamedEntity kNamedEntities[] = {
    {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''},
};

// The entity at text (after its '&'): its UTF-8 in out and the characters
// it spans after the '&', or 0 when it is not one.
int32_t DecodeEntity(const char* text, char* out, int32_t& written) {
  for (const tNamedEntity& entity : kNamedEntities) {
    const size_t length = std::strlen(entity.Name);
    if (std::strncmp(text, entity.Name, length) == 0) {
      out[0] = entity.Value;
      written = 1;
      return static_cast<int32_t>(length);
    }
  }
  if (text[0] != '#') return 0;
  const bool hex = text[1] == 'x' || text[1] == 'X';
  const char* digits = text + (hex ? 2 : 1);
  uint32_t code = 0;
  int32_t count = 0;
  for (; count < 8; ++count) {
    const char c = digits[count];
    int32_t value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (hex && c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) break;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
  }
  if (count == 0 || digits[count] != ';' || code == 0 || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  written = EncodeUtf8(code, out);
  return static_cast<int32_t>(digits + count + 1 - text);
}

}  // namespace

void ExpandXmlEntities(char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0';) {
    if (*in == '&') {
      char decoded[4];
      int32_t written = 0;
      const int32_t spanned = DecodeEntity(in + 1, decoded, written);
      // Every entity is longer than its UTF-8, so out never passes in.
      if (spanned > 0) {
        std::memcpy(out, decoded, static_cast<size_t>(written));
        out += written;
        in += 1 + spanned;
        continue;
      }
    }
    *out++ = *in++;
  }
  *out = '\0';
}
