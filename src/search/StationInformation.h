#pragma once
// The tide and current station information of requests 94 and 97: the
// station behind the request's id, its library's tide data, and the day the
// prediction engines build from it, posted to the requester.
//
// The "DataSearch" task; the library list is read under a shared hold of
// the library lock.

#include "search/DataSearchMessages.h"

// Answers a tide information request that is not stale: the day of the
// station, or an empty information when the id is no DA5 tide station or
// its data cannot be read.
void GetTideInformationService(const tMsgDRGetTideInformation& request);

// Answers a current information request that is not stale, in the same way
// for a DA5 current station.
void GetCurrentInformationService(const tMsgDRGetCurrentInformation& request);
