#pragma once
// The "FlashProgrammer" task: runs the flash package's file-changing jobs
// (format, erase, rename, write data, close, flush, copy) one at a time from
// the state object's job queue, so that long operations never block the
// "Flash" task. The jobs themselves are tFlashStore members (RunJobs,
// RunNextJob, CopyFile) defined beside this entry.
//
// Thread ownership: the jobs run on the programmer's thread; the queues are
// used under the store lock, the open-writers list under the device lock,
// and neither lock is held while a stream writes, reopens or closes.

#include <cstdint>

#include "kernel/MailAddress.h"

// Entry of the "FlashProgrammer" task row.
void FlashProgrammerTaskEntry(void* argument);

// Posts one tMsgFLCopyFileUpdate to the progress address.
void SendCopyUpdate(int32_t destinationFileId, int32_t bytesDone, int32_t totalBytes,
                    tMailAddress progressAddress);

// The plain name of a listed file's path: its part after the last separator.
class tString;
tString PlainFileName(const tString& path);
