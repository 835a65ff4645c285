/*
 * Threads the queue through the jobs' own counted handles, so two neighbours hold each other.
 * Taking a job out must cut both directions, or the links would keep jobs alive.
 */
#include "database/DrawJobQueue.h"

#include "plotter/da5/MapDrawJob.h"

tDrawJobQueue::~tDrawJobQueue() { Clear(); }

void tDrawJobQueue::Push(const tRef<tMapDrawJob>& job) {
  if (!job) return;
  job->Next.Clear();
  job->Previous = Tail;
  if (Tail)
    Tail->Next = job;
  else
    Head = job;
  Tail = job;
  ++Count;
}

bool tDrawJobQueue::Pop(tRef<tMapDrawJob>& job) {
  job = Head;
  if (!job) return false;
  Head = job->Next;
  job->Next.Clear();
  job->Previous.Clear();
  if (Head)
    Head->Previous.Clear();
  else
    Tail.Clear();
  --Count;
  return true;
}

tRef<tMapDrawJob> tDrawJobQueue::Next(const tRef<tMapDrawJob>& job) const { return job ? job->Next : Head; }

void tDrawJobQueue::Clear() {
  // From the tail back, each job's links let go before the job itself.
  tRef<tMapDrawJob> job = Tail;
  while (job) {
    // Saved before the links are cut, because the walk needs it and reassigning job may release
    // the current one.
    tRef<tMapDrawJob> previous = job->Previous;
    job->Previous.Clear();
    job->Next.Clear();
    job = std::move(previous);
  }
  Head.Clear();
  Tail.Clear();
  Count = 0;
}
