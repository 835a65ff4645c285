/*
 * Gives the shape of what crosses between the posting packages and the search task. A poster fills
 * a request class and sends it to the task, which picks a handler by the message number, reads the
 * fields back through the same class and sends a reply class to the reply address. The
 * constructors fix package and number, so a class and its number stay paired. Most replies repeat
 * the request's key, by which a requester with several questions open tells the answers apart. The
 * structs ahead of the classes are the values that several messages, or a search and its reply,
 * share.
 */
#pragma once
// The data search package's messages (package 5): the requests other
// packages post to the "DataSearch" task and the replies its searches post
// back. Each class keeps its fields in the order the package's peers rely
// on. Requests end with the reply address; the cancellable ones start with
// the sequence number drawn when they were built. Replies start with the
// request's key, except the user-data progress and results (no key), the
// alphabetic search list (no key) and the tide and current answers (the
// request's sequence number, last).
//
// Lists travel as {count, tRef}: the reply holds the one reference the
// search hands over, nothing is copied element by element, and a list of
// count 0 may carry no array.
//
// Values built by the poster and read by the receiver; nobody waits.

#include <cstdint>

#include "kernel/LatLon.h"
#include "kernel/MailAddress.h"
#include "kernel/MercatorPoint.h"
#include "kernel/Message.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"
#include "plotter/Viewport.h"
#include "search/SearchRecords.h"

// The dispatcher drops a message whose package differs from this, so the classes here hand it to
// tMessage through their common base.
inline constexpr int32_t kDataSearchPackage = 5;

// A request's number is its index in the dispatcher's handler table, which has 106 slots; a new
// request numbered 106 or more needs a larger table. Unused numbers such as 8 and 9 are empty
// slots, and a message carrying one is ignored. Two requests must not share a number, since the
// table has one handler per slot. The sort of a waypoint list is the one number here used both to
// ask and to answer.
enum : int16_t {
  kMsgDRFindSelectedMapFeature = 0,
  kMsgDRMapFeatureSelected = 1,
  kMsgDRFindSelectedWaypoint = 2,
  kMsgDRWaypointSelected = 3,
  kMsgDRFindSelectedRoute = 4,
  kMsgDRRouteSelected = 5,
  kMsgDRFindSelectedIcon = 6,
  kMsgDRIconSelected = 7,
  kMsgDRCalculateTotalRouteDistance = 10,
  kMsgDRTotalRouteDistance = 11,
  kMsgDRCalculateRouteLegLength = 12,
  kMsgDRRouteLegLength = 13,
  kMsgDRSaveUserDataUpdate = 14,
  kMsgDRSaveUserDataDone = 15,
  kMsgDRSaveUserData = 16,
  kMsgDRReceivedUserData = 17,
  kMsgDRSendUserData = 18,
  kMsgDRLoadUserDataUpdate = 19,
  kMsgDRLoadUserDataDone = 20,
  kMsgDRLoadUserData = 21,
  kMsgDRCreateRouteFromTrail = 22,
  kMsgDRRouteCreatedFromTrail = 23,
  kMsgDRNearestWaypointSearch = 24,
  kMsgDRNearestWaypointList = 25,
  kMsgDRNearestSearch = 26,
  kMsgDRNearestOrvaneTidesCurrentsSearch = 27,
  kMsgDRNearestList = 28,
  kMsgDRCreateIntersectionList = 36,
  kMsgDRIntersectionListCreated = 37,
  kMsgDRCreateRoadList = 38,
  kMsgDRRoadListCreated = 39,
  kMsgDRFindMatchingStates = 40,
  kMsgDRMatchingStatesFound = 41,
  kMsgDRFindMatchingCities = 42,
  kMsgDRMatchingCitiesFound = 44,
  kMsgDRFindMatchingRoads = 45,
  kMsgDRMatchingRoadsFound = 47,
  kMsgDRCreateAlphabeticRoadList = 48,
  kMsgDRAlphabeticRoadListCreated = 50,
  kMsgDRCreateAlphabeticStateList = 51,
  kMsgDRAlphabeticStateListCreated = 53,
  kMsgDRCreateAlphabeticCityList = 54,
  kMsgDRAlphabeticCityListCreated = 56,
  kMsgDRFindAddress = 63,
  kMsgDRAddressListFound = 64,
  kMsgDRHighwayExitListFound = 65,
  kMsgDR_GetAlphabeticExitHighwayList = 70,
  kMsgDRGetExitInformation = 74,
  kMsgDRNearestExitHighwayFound = 76,
  kMsgDR_GetNearestExitHighway = 77,
  kMsgDRFirstAlphabeticExitHighwayIndexFound = 78,
  kMsgDR_GetFirstAlphabeticExitHighwayIndex = 79,
  kMsgDRGetExitFromMapFeature = 81,
  kMsgDRFoundExitInformation = 82,
  kMsgDRFoundExitFromMapFeature = 83,
  kMsgDRSaveNamedUserData = 85,
  kMsgDRLoadNamedUserData = 86,
  kMsgDRAlphabeticSearchListAlpha = 87,
  kMsgDRGetAlphabeticSearchListAlpha = 88,
  kMsgDRGetTideInformation = 94,
  kMsgDRTideInformation = 95,
  kMsgDRGetCurrentInformation = 97,
  kMsgDRCurrentInformation = 98,
  kMsgDRFindSelectedTrail = 100,
  kMsgDRTrailSelected = 101,
  kMsgDRAlphaNearestSearch = 104,
  kMsgDRSortWaypointList = 105,
};

// The user-data section flags.
enum : int16_t {
  // Each flag is a bit of its own, so one int16 field can name several sections: 1 + 4 = 5 means
  // waypoints and icons, and 15 means all four.
  kUserDataWaypoints = 1,
  kUserDataRoutes = 2,
  kUserDataIcons = 4,
  kUserDataTrails = 8,
};

// A list in a message: its count beside the one handle to its array.
template <class T, class tCount = int16_t>
struct tResultList {
  // With the default int16 type a list can tell of at most 32767 entries; a longer one needs
  // another tCount.
  tCount Count = 0;
  tRef<T> Items;
  // Count plays no part in this access, so the caller keeps the index from 0 to Count - 1.
  T* At(int32_t index) const { return Items.At(index); }
};

// The place part of a road-list or intersection request; a set flag
// switches that test off.
struct tPlaceKey {
  // Both flags start at 0, so a key left as built applies both tests; set a flag to search without
  // its test, and the field beside it no longer matters.
  uint8_t AnyPlace = 0;
  tNameKey Places;
  uint8_t AnyPostalCode = 0;
  tString PostalCode;
};

// An exit: library index (an int16 value), highway index, exit index.
struct tExitLocation {
  int32_t Library = 0;
  int32_t Highway = 0;
  int32_t Exit = 0;
};

// Starts as an exit without services, with a count of 0 and an empty handle. Read ServiceCount
// before reaching into Services.
struct tExitInformation {
  tString Number;
  tString Text;
  tString MileMarker;
  tResourceID Object;
  tMercatorPoint Position;
  int32_t Kind = 7;
  int32_t ServiceCount = 0;
  tRef<tExitListItem> Services;
};

// The event limits size the arrays below and are also the starting event counts; changing one
// changes the layout of the message that carries the record.
inline constexpr int32_t kTideEvents = 5;
inline constexpr int32_t kCurrentEvents = 11;
// The curves lie inside the records, not behind a handle. A tide point is three 4-byte fields, so
// 800 of them take 9600 bytes; a current point has four, so 800 take 12800. Avoid copying these
// records or putting them on a small stack.
inline constexpr int32_t kCurvePoints = 800;

// One type serves the events, the curve and the two further points.
struct tTidePoint {
  int32_t Kind = 0;
  float Height = 0.0f;
  // As a signed 32-bit count this reaches January 2068; 86400 is the start of 2000-01-02.
  int32_t Time = 0;  // seconds since 2000-01-01 00:00
};

// The counts start differently: all five events are claimed from the outset, but no curve points.
// The code that fills the curve must set PointCount too, or a reader that goes by the count sees
// no curve.
struct tTideInformation {
  tString StationName;
  int32_t EventCount = kTideEvents;
  tTidePoint Events[kTideEvents];
  int32_t PointCount = 0;
  tTidePoint Points[kCurvePoints];
  tTidePoint Further[2];
};

struct tCurrentPoint {
  int32_t Kind = 0;
  float Speed = 0.0f;      // knots; ebb negative on curve points
  // A 0 on a curve point does not mean north: there the sign of Speed tells the way of the flow,
  // so -1.5 is an ebb of 1.5 knots.
  float Direction = 0.0f;  // degrees true; 0 on curve points
  int32_t Time = 0;
};

// Unlike the tide record, this one starts with the full 800 curve points claimed, all zero. Code
// that fills fewer must lower PointCount itself, or the rest reads as slack water at time 0.
struct tCurrentInformation {
  tString StationName;
  int32_t EventCount = kCurrentEvents;
  tCurrentPoint Events[kCurrentEvents];
  int32_t PointCount = kCurvePoints;
  tCurrentPoint Points[kCurvePoints];
  tCurrentPoint Further[2];
};

// A transfer buffer of user data.
struct tUserDataBuffer {
  // Copying this struct copies the handle and not the bytes, so both copies reach the same buffer.
  // ByteCount travels apart from the handle, and whoever fills the buffer has to set it.
  tRef<uint8_t> Buffer;
  int32_t ByteCount = 0;
  int16_t Sections = 0;
};

// ---------------------------------------------------------------------------
// Common shapes

class tMsgDR : public tMessage {
public:
  // Takes the number from the derived class, so a message cannot be built without one.
  explicit tMsgDR(int16_t number) : tMessage(kDataSearchPackage, number) {}
};

// A reply that starts with its request's key.
class tMsgDRKeyed : public tMsgDR {
public:
  // The derived replies let the key default to 0, which is also what a request holds as built. A
  // reply made without its key therefore passes for the answer to a request whose poster set none;
  // pass the key on when building a reply.
  tMsgDRKeyed(int16_t number, int16_t k) : tMsgDR(number), key(k) {}
  // Has no starting value of its own because the constructor must supply it.
  int16_t key;
};

// ---------------------------------------------------------------------------
// Selection at the cursor

class tMsgDRFindSelectedMapFeature : public tMsgDR {
public:
  // Stands apart from the shared selection form below because it carries an offset pair and a
  // second radius, which the other selections lack.
  tMsgDRFindSelectedMapFeature() : tMsgDR(kMsgDRFindSelectedMapFeature) {}
  int16_t key = 0;
  int16_t windowIndex = 0;
  // The cursor is a chart position while the radius is in pixels, so neither means anything
  // without the view that relates them.
  tMercatorPoint cursor;
  tViewport view;
  int16_t offsetX = 0;
  int16_t offsetY = 0;
  int16_t radius = 0;
  int16_t secondRadius = 0;
  tMailAddress replyAddress;
};

// The waypoint, route, icon and trail selections share one form.
template <int16_t Number>
class tMsgDRFindSelected : public tMsgDR {
public:
  // The number is part of the type, so the four aliases are distinct classes although their fields
  // agree, and a waypoint request cannot be taken for a trail request at compile time.
  tMsgDRFindSelected() : tMsgDR(Number) {}
  int16_t key = 0;
  int16_t windowIndex = 0;
  tMercatorPoint cursor;
  tViewport view;
  // In pixels. Left at 0 it still hits a candidate exactly at the cursor, as one on the radius
  // counts.
  int16_t radius = 0;
  tMailAddress replyAddress;
};
using tMsgDRFindSelectedWaypoint = tMsgDRFindSelected<kMsgDRFindSelectedWaypoint>;
using tMsgDRFindSelectedRoute = tMsgDRFindSelected<kMsgDRFindSelectedRoute>;
using tMsgDRFindSelectedIcon = tMsgDRFindSelected<kMsgDRFindSelectedIcon>;
using tMsgDRFindSelectedTrail = tMsgDRFindSelected<kMsgDRFindSelectedTrail>;

// The search writes straight into this reply, so the starting values below are what a requester
// sees wherever the search sets nothing.
class tMsgDRMapFeatureSelected : public tMsgDRKeyed {
public:
  explicit tMsgDRMapFeatureSelected(int16_t k = 0) : tMsgDRKeyed(kMsgDRMapFeatureSelected, k) {}
  uint8_t found = 0;
  tResourceID feature;
  // In order the name, the second name and the value of the feature.
  tString texts[3];
  int32_t featureKind = 15;  // 8: a highway exit
  int32_t value = 1;
};

// Test found and not the slot: a route point that was hit names its waypoint slot too, so waypoint
// can be set while found is 0.
class tMsgDRWaypointSelected : public tMsgDRKeyed {
public:
  explicit tMsgDRWaypointSelected(int16_t k = 0) : tMsgDRKeyed(kMsgDRWaypointSelected, k) {}
  uint8_t found = 0;
  int16_t waypoint = -1;
};

// Answers two requests. The waypoint selection sends it with byLine 0 ahead of its own answer, the
// route selection with byLine 1. It may arrive with found 0, as when the cursor hit a waypoint but
// no route point, so its arrival alone does not mean a route was hit.
class tMsgDRRouteSelected : public tMsgDRKeyed {
public:
  explicit tMsgDRRouteSelected(int16_t k = 0) : tMsgDRKeyed(kMsgDRRouteSelected, k) {}
  uint8_t found = 0;
  int16_t route = -1;
  int16_t waypoint = -1;  // -1 when a route line was hit
  uint8_t byLine = 0;
};

class tMsgDRIconSelected : public tMsgDRKeyed {
public:
  explicit tMsgDRIconSelected(int16_t k = 0) : tMsgDRKeyed(kMsgDRIconSelected, k) {}
  uint8_t found = 0;
  // Index 0 is a real icon as well as the value sent when nothing was hit; only found tells the
  // two apart.
  int16_t icon = 0;
};

class tMsgDRTrailSelected : public tMsgDRKeyed {
public:
  explicit tMsgDRTrailSelected(int16_t k = 0) : tMsgDRKeyed(kMsgDRTrailSelected, k) {}
  uint8_t found = 0;
  // As with icons, slot 0 is ambiguous without found.
  int16_t trail = 0;
  tMercatorPoint point;  // set only when found
};

// ---------------------------------------------------------------------------
// Routes and waypoint lists

class tMsgDRCalculateTotalRouteDistance : public tMsgDR {
public:
  // A route that cannot be read gets no answer at all, so the poster must not block on the reply.
  tMsgDRCalculateTotalRouteDistance() : tMsgDR(kMsgDRCalculateTotalRouteDistance) {}
  int16_t key = 0;
  int16_t route = -1;
  tMailAddress replyAddress;
};

class tMsgDRTotalRouteDistance : public tMsgDRKeyed {
public:
  explicit tMsgDRTotalRouteDistance(int16_t k = 0) : tMsgDRKeyed(kMsgDRTotalRouteDistance, k) {}
  // Starts at 0, but a route that fails to read never shows up as a length of 0, because no reply
  // is sent for it.
  double length = 0.0;  // nautical miles
  int16_t route = -1;
};

class tMsgDRCalculateRouteLegLength : public tMsgDR {
public:
  // Like the total distance, this goes unanswered when the route or leg cannot be read.
  tMsgDRCalculateRouteLegLength() : tMsgDR(kMsgDRCalculateRouteLegLength) {}
  int16_t key = 0;
  int16_t route = -1;
  int16_t leg = 0;
  tMailAddress replyAddress;
};

class tMsgDRRouteLegLength : public tMsgDRKeyed {
public:
  // Names neither the route nor the leg, so a requester that asks for several legs needs a
  // different key for each.
  explicit tMsgDRRouteLegLength(int16_t k = 0) : tMsgDRKeyed(kMsgDRRouteLegLength, k) {}
  double length = 0.0;  // nautical miles
};

class tMsgDRCreateRouteFromTrail : public tMsgDR {
public:
  tMsgDRCreateRouteFromTrail() : tMsgDR(kMsgDRCreateRouteFromTrail) {}
  int16_t key = 0;
  int16_t trail = -1;
  tMailAddress replyAddress;
};

class tMsgDRRouteCreatedFromTrail : public tMsgDRKeyed {
public:
  explicit tMsgDRRouteCreatedFromTrail(int16_t k = 0) : tMsgDRKeyed(kMsgDRRouteCreatedFromTrail, k) {}
  // A trail without points still gets this reply, with a count of 0 and an empty handle.
  tResultList<tMercatorPoint> points;
};

// Request and reply: the reply's count holds the positions scanned and its
// filled field the entries written.
class tMsgDRSortWaypointList : public tMsgDR {
public:
  // The poster supplies the array, the sort writes into it, and the reply carries the same handle
  // back. The poster should leave the array alone between posting and the answer.
  tMsgDRSortWaypointList() : tMsgDR(kMsgDRSortWaypointList) {}
  // Copied into the reply by the handler, since this class is not built on the keyed reply.
  int16_t key = 0;
  tRef<tWaypointListItem> entries;
  // In a request, the number of positions asked for; the sort is also told how many elements the
  // array really has.
  int16_t count = 0;
  int16_t filled = 0;
  uint8_t byName = 0;
  tMailAddress replyAddress;  // not set in the reply
};

// ---------------------------------------------------------------------------
// User data

class tMsgDRSaveUserData : public tMsgDR {
public:
  // Names no file: this request saves to the default one. Progress and result come back as the
  // notices further down, not as a keyed reply.
  tMsgDRSaveUserData() : tMsgDR(kMsgDRSaveUserData) {}
  int16_t sections = 0;
  int16_t device = 0;
  int32_t creationValue = 0;
  tMailAddress replyAddress;
};

class tMsgDRSaveNamedUserData : public tMsgDR {
public:
  // Differs from the default save in naming its file and the version of the format, which is 3
  // unless the poster changes it.
  tMsgDRSaveNamedUserData() : tMsgDR(kMsgDRSaveNamedUserData) {}
  int16_t sections = 0;
  int16_t device = 0;
  tString fileName;
  int32_t creationValue = 0;
  int16_t fileVersion = 3;
  tMailAddress replyAddress;
};

class tMsgDRLoadUserData : public tMsgDR {
public:
  // The counterpart of the default save, again without a file name.
  tMsgDRLoadUserData() : tMsgDR(kMsgDRLoadUserData) {}
  int16_t sections = 0;
  int16_t device = 0;
  tMailAddress replyAddress;
};

class tMsgDRLoadNamedUserData : public tMsgDR {
public:
  // The file can be named in two ways; with fileId left at -1 the name decides.
  tMsgDRLoadNamedUserData() : tMsgDR(kMsgDRLoadNamedUserData) {}
  int16_t sections = 0;
  int16_t device = 0;
  tString fileName;     // a GPX or LOC extension is imported as such
  int32_t fileId = -1;  // the listed file to read, or -1 for the file found by its name
  tMailAddress replyAddress;
};

template <int16_t Number>
class tMsgDRUserDataTransfer : public tMsgDR {
public:
  // The same form serves both directions of a transfer, and the number alone tells them apart.
  // Both are requests to the search task, even the one named as received.
  tMsgDRUserDataTransfer() : tMsgDR(Number) {}
  tUserDataBuffer transfer;
  tMailAddress replyAddress;
};
using tMsgDRReceivedUserData = tMsgDRUserDataTransfer<kMsgDRReceivedUserData>;
using tMsgDRSendUserData = tMsgDRUserDataTransfer<kMsgDRSendUserData>;

// Progress (percent) and result notices carry no key.
template <int16_t Number, class tValue>
class tMsgDRTransferNotice : public tMsgDR {
public:
  // With no key in them, notices from two transfers of the same kind sent to one address cannot be
  // told apart, so a requester should run one at a time. The percentages are int16 and the results
  // int32, which is why the value type is a parameter.
  explicit tMsgDRTransferNotice(tValue v = 0) : tMsgDR(Number), value(v) {}
  tValue value;
};
using tMsgDRSaveUserDataUpdate = tMsgDRTransferNotice<kMsgDRSaveUserDataUpdate, int16_t>;
using tMsgDRSaveUserDataDone = tMsgDRTransferNotice<kMsgDRSaveUserDataDone, int32_t>;
using tMsgDRLoadUserDataUpdate = tMsgDRTransferNotice<kMsgDRLoadUserDataUpdate, int16_t>;
using tMsgDRLoadUserDataDone = tMsgDRTransferNotice<kMsgDRLoadUserDataDone, int32_t>;

// ---------------------------------------------------------------------------
// Nearest searches

class tMsgDRNearestWaypointSearch : public tMsgDR {
public:
  // Has no sequence number, so it is not one of the cancellable searches.
  tMsgDRNearestWaypointSearch() : tMsgDR(kMsgDRNearestWaypointSearch) {}
  int16_t key = 0;
  tLatLon position;
  int16_t maximumCount = 0;
  tMailAddress replyAddress;
};

class tMsgDRNearestWaypointList : public tMsgDRKeyed {
public:
  explicit tMsgDRNearestWaypointList(int16_t k = 0) : tMsgDRKeyed(kMsgDRNearestWaypointList, k) {}
  tResultList<tNearestWaypointItem> entries;
};

class tMsgDRNearestSearch : public tMsgDR {
public:
  // The position here and in the other nearest searches is latitude and longitude, not the
  // Mercator point used by the cursor requests; convert before filling it.
  tMsgDRNearestSearch() : tMsgDR(kMsgDRNearestSearch) {}
  // The constructor leaves 0. The code that builds the request has to store the number it drew, in
  // this and the other requests with such a field.
  uint32_t sequenceNumber = 0;
  int16_t key = 0;
  int32_t listIndex = 0;
  tString category;
  tString subcategory;
  uint8_t subcategoryFlag = 0;
  tString name;
  uint8_t nameFlag = 0;
  tLatLon position;
  int16_t maximumCount = 0;
  tMailAddress replyAddress;
};

class tMsgDRAlphaNearestSearch : public tMsgDR {
public:
  // Close to the nearest search, but it takes a filter text in place of the name and its flag, and
  // adds a limit on the distance.
  tMsgDRAlphaNearestSearch() : tMsgDR(kMsgDRAlphaNearestSearch) {}
  uint32_t sequenceNumber = 0;
  int16_t key = 0;
  int32_t listIndex = 0;
  tString category;
  tString subcategory;
  uint8_t subcategoryFlag = 0;
  tString filter;
  tLatLon position;
  int16_t maximumCount = 0;
  int32_t radiusCap = 0;  // nautical miles
  tMailAddress replyAddress;
};

class tMsgDRNearestOrvaneTidesCurrentsSearch : public tMsgDR {
public:
  // Both kinds start switched on, so a poster that wants one of them clears the other flag.
  tMsgDRNearestOrvaneTidesCurrentsSearch() : tMsgDR(kMsgDRNearestOrvaneTidesCurrentsSearch) {}
  uint32_t sequenceNumber = 0;
  int16_t key = 0;
  uint8_t tides = 1;
  uint8_t currents = 1;
  tLatLon position;
  int16_t maximumCount = 0;
  tMailAddress replyAddress;
};

// A partial list (final 0) while the search runs, then the last one.
class tMsgDRNearestList : public tMsgDRKeyed {
public:
  // Several of these can arrive for one request, all with its key. Keep the request open until one
  // comes with final set.
  explicit tMsgDRNearestList(int16_t k = 0) : tMsgDRKeyed(kMsgDRNearestList, k) {}
  // The word is special in C++ only in certain places, so it can serve as a field name.
  uint8_t final = 0;
  int16_t count = 0;
  tRef<tNearestListItem> entries;
};

// ---------------------------------------------------------------------------
// Alphabetic search list (no key: one list is asked for at a time)

class tMsgDRGetAlphabeticSearchListAlpha : public tMsgDR {
public:
  // A later request cannot be matched to its answer by a key, so the poster has to wait for one
  // list before asking for the next.
  tMsgDRGetAlphabeticSearchListAlpha() : tMsgDR(kMsgDRGetAlphabeticSearchListAlpha) {}
  uint32_t sequenceNumber = 0;
  int32_t listIndex = 0;
  tString category;
  tString subcategory;
  uint8_t subcategoryFlag = 0;
  tString keyText;
  uint16_t length = 0;  // N
  // For a length of 10 the largest value that keeps to this rule is 9; both are unsigned, so
  // subtracting them the wrong way round wraps.
  uint16_t before = 0;  // M, below N
  tMailAddress replyAddress;
};

class tMsgDRAlphabeticSearchListAlpha : public tMsgDR {
public:
  // Takes no key, so the reply is built without arguments.
  tMsgDRAlphabeticSearchListAlpha() : tMsgDR(kMsgDRAlphabeticSearchListAlpha) {}
  int32_t cancelled = 0;
  int16_t count = 0;
  tRef<tAlphaSearchItem> entries;
  int16_t countAgain = 0;
  int16_t selected = 0;
};

// ---------------------------------------------------------------------------
// States, cities and roads

class tMsgDRFindMatchingStates : public tMsgDR {
public:
  // Kept out of the shared form below because it has no sequence number: this search is not
  // cancellable while those for cities and roads are.
  tMsgDRFindMatchingStates() : tMsgDR(kMsgDRFindMatchingStates) {}
  int16_t key = 0;
  int32_t limit = 0;
  tString text;
  tResourceID context;  // not read
  tMailAddress replyAddress;
};

// Cities in a state, roads in a city.
template <int16_t Number>
class tMsgDRFindMatching : public tMsgDR {
public:
  tMsgDRFindMatching() : tMsgDR(Number) {}
  uint32_t sequenceNumber = 0;
  int16_t key = 0;
  // Starts at 0, so the poster has to set how many matches it wants.
  int32_t limit = 0;
  tString text;
  tResourceID context;
  tMailAddress replyAddress;
};
using tMsgDRFindMatchingCities = tMsgDRFindMatching<kMsgDRFindMatchingCities>;
using tMsgDRFindMatchingRoads = tMsgDRFindMatching<kMsgDRFindMatchingRoads>;

template <int16_t Number>
class tMsgDRCreateAlphabeticList : public tMsgDR {
public:
  // One form for roads, states and cities. The key text gives the place in the alphabet and
  // forward the direction to go from there, forward being the default.
  tMsgDRCreateAlphabeticList() : tMsgDR(Number) {}
  uint32_t sequenceNumber = 0;
  int16_t key = 0;
  uint8_t forward = 1;
  int32_t count = 0;
  tString keyText;
  tResourceID context;  // the city for roads, the state for cities
  tMailAddress replyAddress;
};
using tMsgDRCreateAlphabeticRoadList = tMsgDRCreateAlphabeticList<kMsgDRCreateAlphabeticRoadList>;
using tMsgDRCreateAlphabeticStateList = tMsgDRCreateAlphabeticList<kMsgDRCreateAlphabeticStateList>;
using tMsgDRCreateAlphabeticCityList = tMsgDRCreateAlphabeticList<kMsgDRCreateAlphabeticCityList>;

template <int16_t Number>
class tMsgDRMatchesFound : public tMsgDRKeyed {
public:
  // The list is spelt out instead of using tResultList because here the handle comes before the
  // count and the count is 32 bits wide; the order of the fields must stay.
  explicit tMsgDRMatchesFound(int16_t k = 0) : tMsgDRKeyed(Number, k) {}
  tRef<tNameListItem> entries;
  int32_t count = 0;
  // Nonzero when the list does not hold all the matches.
  uint8_t more = 0;
};
using tMsgDRMatchingStatesFound = tMsgDRMatchesFound<kMsgDRMatchingStatesFound>;
using tMsgDRMatchingCitiesFound = tMsgDRMatchesFound<kMsgDRMatchingCitiesFound>;
using tMsgDRMatchingRoadsFound = tMsgDRMatchesFound<kMsgDRMatchingRoadsFound>;

template <int16_t Number>
class tMsgDRAlphabeticListCreated : public tMsgDRKeyed {
public:
  // The same list as in the matches, but without a flag for further entries.
  explicit tMsgDRAlphabeticListCreated(int16_t k = 0) : tMsgDRKeyed(Number, k) {}
  tRef<tNameListItem> entries;
  int32_t count = 0;
};
using tMsgDRAlphabeticRoadListCreated = tMsgDRAlphabeticListCreated<kMsgDRAlphabeticRoadListCreated>;
using tMsgDRAlphabeticStateListCreated = tMsgDRAlphabeticListCreated<kMsgDRAlphabeticStateListCreated>;
using tMsgDRAlphabeticCityListCreated = tMsgDRAlphabeticListCreated<kMsgDRAlphabeticCityListCreated>;

// ---------------------------------------------------------------------------
// Addresses, roads and intersections

class tMsgDRFindAddress : public tMsgDR {
public:
  // The road is a text pair key and the places a name key, the same key types the road list
  // request uses, so the result of one search can feed the next.
  tMsgDRFindAddress() : tMsgDR(kMsgDRFindAddress) {}
  int16_t key = 0;
  int32_t number = 0;
  tTextPairKey road;
  tNameKey places;
  tString areaText;
  tMailAddress replyAddress;
};

class tMsgDRAddressListFound : public tMsgDRKeyed {
public:
  explicit tMsgDRAddressListFound(int16_t k = 0) : tMsgDRKeyed(kMsgDRAddressListFound, k) {}
  tResultList<tAddressMatch> matches;  // at most 20
  // Tells that the limit of 20 cut the list short.
  uint8_t more = 0;
};

class tMsgDRCreateRoadList : public tMsgDR {
public:
  // Only the road has no switch to turn its test off; the place and the postal code have theirs in
  // the place key.
  tMsgDRCreateRoadList() : tMsgDR(kMsgDRCreateRoadList) {}
  int16_t key = 0;
  tTextPairKey road;
  tPlaceKey place;
  tMailAddress replyAddress;
};

class tMsgDRRoadListCreated : public tMsgDRKeyed {
public:
  explicit tMsgDRRoadListCreated(int16_t k = 0) : tMsgDRKeyed(kMsgDRRoadListCreated, k) {}
  tResultList<tRoadListItem> roads;
};

class tMsgDRCreateIntersectionList : public tMsgDR {
public:
  // Takes both roads as plain text, where the road list takes a key, and limits the area by the
  // same place key.
  tMsgDRCreateIntersectionList() : tMsgDR(kMsgDRCreateIntersectionList) {}
  int16_t key = 0;
  tString firstRoad;
  tString secondRoad;
  tPlaceKey place;
  tMailAddress replyAddress;
};

class tMsgDRIntersectionListCreated : public tMsgDRKeyed {
public:
  explicit tMsgDRIntersectionListCreated(int16_t k = 0) : tMsgDRKeyed(kMsgDRIntersectionListCreated, k) {}
  tResultList<tIntersectionItem> intersections;
};

// ---------------------------------------------------------------------------
// Highway exits

class tMsgDR_GetAlphabeticExitHighwayList : public tMsgDR {
public:
  tMsgDR_GetAlphabeticExitHighwayList() : tMsgDR(kMsgDR_GetAlphabeticExitHighwayList) {}
  int16_t key = 0;
  int32_t library = 0;
  int32_t highway = 0;
  // An int16 like the count in the reply, so a list of the length asked for can be counted.
  int16_t length = 0;
  int16_t centrePosition = 0;
  tMailAddress replyAddress;
};

class tMsgDRHighwayExitListFound : public tMsgDRKeyed {
public:
  explicit tMsgDRHighwayExitListFound(int16_t k = 0) : tMsgDRKeyed(kMsgDRHighwayExitListFound, k) {}
  tResultList<tTextPairListItem> highways;
};

class tMsgDRGetExitInformation : public tMsgDR {
public:
  // The exit must be named by all three indices.
  tMsgDRGetExitInformation() : tMsgDR(kMsgDRGetExitInformation) {}
  int16_t key = 0;
  tExitLocation exit;
  tMailAddress replyAddress;
};

class tMsgDRFoundExitInformation : public tMsgDRKeyed {
public:
  // Has no found flag. An answer that nobody filled shows empty texts and no services.
  explicit tMsgDRFoundExitInformation(int16_t k = 0) : tMsgDRKeyed(kMsgDRFoundExitInformation, k) {}
  tExitInformation information;
};

class tMsgDR_GetNearestExitHighway : public tMsgDR {
public:
  tMsgDR_GetNearestExitHighway() : tMsgDR(kMsgDR_GetNearestExitHighway) {}
  int16_t key = 0;
  tMercatorPoint position;
  tMailAddress replyAddress;
};

class tMsgDRNearestExitHighwayFound : public tMsgDRKeyed {
public:
  explicit tMsgDRNearestExitHighwayFound(int16_t k = 0) : tMsgDRKeyed(kMsgDRNearestExitHighwayFound, k) {}
  tTextPairKey highway;
  // Runs opposite to the found flags of the selection replies, where 1 means a hit. It starts at
  // 1, so a reply left unfilled says that there is none.
  int32_t status = 1;  // 0 found, 1 none
};

class tMsgDR_GetFirstAlphabeticExitHighwayIndex : public tMsgDR {
public:
  tMsgDR_GetFirstAlphabeticExitHighwayIndex() : tMsgDR(kMsgDR_GetFirstAlphabeticExitHighwayIndex) {}
  int16_t key = 0;
  tMailAddress replyAddress;
};

class tMsgDRFirstAlphabeticExitHighwayIndexFound : public tMsgDRKeyed {
public:
  explicit tMsgDRFirstAlphabeticExitHighwayIndexFound(int16_t k = 0)
      : tMsgDRKeyed(kMsgDRFirstAlphabeticExitHighwayIndexFound, k) {}
  // The upper half keeps its starting 0, so a library of -1 stands here as 65535; narrowing it to
  // int16 gives -1 back.
  int32_t library = 0;  // only the low 16 bits are written: read as int16
  int32_t highway = 0;
  int32_t status = 1;  // 0 found, 1 none
};

class tMsgDRGetExitFromMapFeature : public tMsgDR {
public:
  // Turns a feature, such as one returned by the selection at the cursor, into the indices that
  // the exit information request needs.
  tMsgDRGetExitFromMapFeature() : tMsgDR(kMsgDRGetExitFromMapFeature) {}
  int16_t key = 0;
  tResourceID feature;
  tMailAddress replyAddress;
};

class tMsgDRFoundExitFromMapFeature : public tMsgDRKeyed {
public:
  // Carries no status of its own; an unfilled answer holds index 0 three times, which is also what
  // a first exit would look like.
  explicit tMsgDRFoundExitFromMapFeature(int16_t k = 0) : tMsgDRKeyed(kMsgDRFoundExitFromMapFeature, k) {}
  tExitLocation exit;
  tTextPairKey highway;
};

// ---------------------------------------------------------------------------
// Tide and current information (matched by sequence number, no key)

template <int16_t Number>
class tMsgDRGetStationInformation : public tMsgDR {
public:
  tMsgDRGetStationInformation() : tMsgDR(Number) {}
  tResourceID station;
  int32_t time = 0;  // seconds since 2000-01-01 00:00: the day to predict
  int16_t value = 0;
  // Only 16 bits wide, and not at the front as in the cancellable searches. The task compares it
  // with the latest number drawn for the same kind of request and drops a stale one without an
  // answer.
  uint16_t sequenceNumber = 0;
  tMailAddress replyAddress;
};
using tMsgDRGetTideInformation = tMsgDRGetStationInformation<kMsgDRGetTideInformation>;
using tMsgDRGetCurrentInformation = tMsgDRGetStationInformation<kMsgDRGetCurrentInformation>;

template <int16_t Number, class tInformation>
class tMsgDRStationInformation : public tMsgDR {
public:
  // Takes the sequence number where keyed replies take a key; a requester ignores an answer whose
  // number is not the one it last sent.
  explicit tMsgDRStationInformation(uint16_t sequence = 0) : tMsgDR(Number), sequenceNumber(sequence) {}
  tInformation information;
  uint16_t sequenceNumber;
};
using tMsgDRTideInformation = tMsgDRStationInformation<kMsgDRTideInformation, tTideInformation>;
using tMsgDRCurrentInformation = tMsgDRStationInformation<kMsgDRCurrentInformation, tCurrentInformation>;
