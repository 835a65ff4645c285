#pragma once
// The "DataSearch" task (package 5): one request at a time, in the order
// they arrive, each handed to its search through the request table (106
// slots by message number, then 27 for the numbers 10000 and up, none of
// which has a handler). Every search posts its reply, or its partial replies
// and then the last one, to the request's reply address and waits for
// nobody. A message of another package or without a handler is released
// unanswered.
//
// Every one of the 36 request numbers has its search: selections under the
// cursor, route lengths (a route or leg that cannot be read gets no reply),
// user-data files, routes from trails, nearest and alphabetic lists,
// addresses and highway exits, tide and current information and the sorted
// waypoint list. A search whose family was cancelled after the request was
// posted stops early and answers as a cancelled search of its kind does
// (CancelState.h); a reply that cannot be allocated is dropped.
//
// Thread ownership: the handlers run on the "DataSearch" task.

#include "kernel/Message.h"

void DataSearchTask(void* argument);

// Hands one message to its handler; what has none is left alone. The task
// releases the message afterwards.
void DispatchDataSearchRequest(const tMessageRef& message);
