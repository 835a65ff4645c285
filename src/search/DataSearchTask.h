#pragma once
// Entry of the "DataSearch" task (package 5), until the data search is built
// here.
//
// LEAST VERSION: nothing is searched. A search request (a selection at the
// cursor, a nearest list, a tide or current station, a route from a trail)
// is answered at once with nothing found, so that no asker waits for an
// answer that would not come; the other requests (sorting, route distance,
// user-data transfers) are taken and dropped.

#include "kernel/Message.h"

void DataSearchTask(void* argument);

// The stand-in's answer to one request; what it does not search for is
// dropped.
void AnswerDataSearchRequest(tMessageRef* message);
