#include "search/DataSearchTask.h"

#include <utility>

#include "kernel/MailboxTable.h"
#include "kernel/PackageStandIn.h"
#include "search/DataSearchMessages.h"

namespace {

constexpr int32_t kAnswerWaitMs = 1000;

// The reply of a keyed request: built with the request's key, filled by
// fill, sent to the request's reply address.
template <class tRequest, class tReply, class tFill>
void Reply(const tMessageRef& message, tFill fill) {
  const auto* request = MessageAs<tRequest>(message);
  tRef<tReply> reply = tRef<tReply>::New(request->key);
  if (!reply) return;
  fill(*reply);
  MailboxTable.Send(request->replyAddress, tMessageRef(std::move(reply)), kAnswerWaitMs);
}

template <class tRequest, class tReply>
void ReplyNotFound(const tMessageRef& message) {
  Reply<tRequest, tReply>(message, [](tReply& reply) { reply.found = 0; });
}

template <class tRequest>
void ReplyEmptyList(const tMessageRef& message) {
  Reply<tRequest, tMsgDRNearestList>(message, [](tMsgDRNearestList& reply) { reply.final = 1; });
}

// A station's answer carries the request's key as its sequence number.
template <class tRequest, class tReply>
void ReplyNoStation(const tMessageRef& message) {
  const auto* request = MessageAs<tRequest>(message);
  tRef<tReply> reply = tRef<tReply>::New(uint16_t(request->key));
  if (!reply) return;
  reply->information.EventCount = 0;
  reply->information.PointCount = 0;
  MailboxTable.Send(request->replyAddress, tMessageRef(std::move(reply)), kAnswerWaitMs);
}

}  // namespace

void AnswerDataSearchRequest(tMessageRef* message) {
  if (message == nullptr || !*message || (*message)->packageId != kDataSearchPackage) return;
  const tMessageRef& m = *message;
  switch (m->number) {
    case kMsgDRFindSelectedMapFeature:
      ReplyNotFound<tMsgDRFindSelectedMapFeature, tMsgDRMapFeatureSelected>(m);
      break;
    case kMsgDRFindSelectedWaypoint:
      ReplyNotFound<tMsgDRFindSelectedWaypoint, tMsgDRWaypointSelected>(m);
      break;
    case kMsgDRFindSelectedTrail: ReplyNotFound<tMsgDRFindSelectedTrail, tMsgDRTrailSelected>(m); break;
    case kMsgDRNearestSearch: ReplyEmptyList<tMsgDRNearestSearch>(m); break;
    case kMsgDRAlphaNearestSearch: ReplyEmptyList<tMsgDRAlphaNearestSearch>(m); break;
    case kMsgDRNearestOrvaneTidesCurrentsSearch:
      ReplyEmptyList<tMsgDRNearestOrvaneTidesCurrentsSearch>(m);
      break;
    case kMsgDRCreateRouteFromTrail:
      Reply<tMsgDRCreateRouteFromTrail, tMsgDRRouteCreatedFromTrail>(m, [](tMsgDRRouteCreatedFromTrail&) {});
      break;
    case kMsgDRGetTideInformation: ReplyNoStation<tMsgDRGetTideInformation, tMsgDRTideInformation>(m); break;
    case kMsgDRGetCurrentInformation:
      ReplyNoStation<tMsgDRGetCurrentInformation, tMsgDRCurrentInformation>(m);
      break;
    default: break;
  }
}

void DataSearchTask(void*) { RunPackageTaskStandIn(kDataSearchPackage, &AnswerDataSearchRequest); }
