#pragma once
// The "DataSearch" task (package 5): one request at a time, in the order
// they arrive, each handed to its search through the request table (106
// slots by message number, then 27 for the numbers 10000 and up, none of
// which has a handler). Every search posts its reply, or its partial replies
// and then the last one, to the request's reply address and waits for
// nobody. A message of another package or without a handler is released
// unanswered.
//
// The searches of later work answer at once with their empty reply (nothing
// found, count 0), so that every chain of the event generator's reply cache
// ends; the cancel state is honoured already: a request posted before its
// family's last cancel gets what a cancelled search of its kind gets.
//
// Thread ownership: the handlers run on the "DataSearch" task.

#include "kernel/Message.h"

void DataSearchTask(void* argument);

// Hands one message to its handler; what has none is left alone. The task
// releases the message afterwards.
void DispatchDataSearchRequest(tMessageRef* message);
