#pragma once
// The user-data file services behind the data search's requests 5/16, 5/17,
// 5/18, 5/21, 5/85 and 5/86: save to and load from ".usr" files on a flash
// device, import GPX and LOC files, and pack or merge the transfer buffer.
// Each answers the requester with its done message (5/15 for save and send,
// 5/20 for load and receive) after the progress messages of the format code.
// The data search's task reaches them through this header.
//
// Thread ownership: run on the "DataSearch" task, one request at a time;
// each blocks the task for the whole file operation.

#include <cstdint>

#include "kernel/MailAddress.h"

class tString;
struct tUserDataBuffer;

inline constexpr const char* kDefaultUserDataFile = "Data.usr";

// Each returns the result it answered with (eUserDataResult).
int32_t SaveUserDataFile(int32_t flags, int32_t device, const tString& fileName, int32_t fileTime,
                         int32_t version, tMailAddress requester);
int32_t SaveDefaultUserDataFile(int32_t flags, int32_t device, int32_t fileTime, tMailAddress requester);
// A name whose last three units are "gpx" or "loc" (any case) is imported;
// any other is read as a ".usr" file, of which nothing is merged when it
// turns out damaged (result 2). With a file id (a file the device
// listed, picked from a list) that file is read by its own bytes, as long as
// the id still names it on the device under fileName; its listed kind
// decides between import and ".usr".
int32_t LoadUserDataFile(int32_t flags, int32_t device, const tString& fileName, tMailAddress requester,
                         int32_t fileId = -1);
int32_t LoadDefaultUserDataFile(int32_t flags, int32_t device, tMailAddress requester);
// Packs every section and hands the frame to the serial server (port 0).
// The request's buffer is released.
int32_t SendUserData(tUserDataBuffer& request, tMailAddress requester);
// Merges the request's buffer, then returns the unit to normal operation
// whatever the merge answered. The buffer is released.
int32_t ReceiveUserData(tUserDataBuffer& request, tMailAddress requester);
