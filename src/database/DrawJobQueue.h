#pragma once
// The draw-job queue: the layer jobs waiting for the "DatabaseDrawing"
// task, oldest first, linked through the jobs' own next and previous
// handles.
//
// Guarded by the database's drawing lock (database/Database.h).

#include <cstdint>

#include "kernel/Ref.h"

class tMapDrawJob;

class tDrawJobQueue {
public:
  tDrawJobQueue() = default;
  ~tDrawJobQueue();
  tDrawJobQueue(const tDrawJobQueue&) = delete;
  tDrawJobQueue& operator=(const tDrawJobQueue&) = delete;

  // Appends at the tail.
  void Push(const tRef<tMapDrawJob>& job);
  // Takes the head into job; false (job emptied) when the queue is empty.
  bool Pop(tRef<tMapDrawJob>& job);
  // The job after one, or the head for none; empty at the end.
  tRef<tMapDrawJob> Next(const tRef<tMapDrawJob>& job) const;
  // Releases every job, from the tail back.
  void Clear();

  int32_t Count = 0;
  tRef<tMapDrawJob> Head;
  tRef<tMapDrawJob> Tail;
};
