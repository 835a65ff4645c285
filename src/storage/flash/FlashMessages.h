#pragma once
// The messages of the flash package (package 7): client requests, their
// replies, the notices to subscribers, the one-second device poll and the
// progress of file copies. Numbers of 10000 and up are certified requests
// that carry their reply address; the flash task answers each with the reply
// named beside it.
//
// A message belongs to one thread at a time (its sender, a mailbox queue
// under the kernel lock, the flash task's job queue under the store lock,
// then its handler).

#include <cstdint>

#include "kernel/ByteBlock.h"
#include "kernel/MailAddress.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/String.h"

class tFileRead;
class tFileWrite;

inline constexpr int32_t kFlashPackageId = 7;

// Message numbers.
enum : int16_t {
  kMsgFLPingDevices = 0,
  kMsgFLFormatDeviceReturn = 5,
  kMsgFLEraseFileReturn = 10,
  kMsgFLOpenFileForWriteReturn = 11,
  kMsgFLFileDataWritten = 12,
  kMsgFLFileClosed = 13,
  kMsgFLFlashFilesChanged = 14,
  kMsgFLNewDeviceReady = 18,
  kMsgFLDeviceRemoved = 21,
  kMsgFLRenameFileReturn = 24,
  kMsgFLRenameDeviceReturn = 25,
  kMsgFLCopyFileUpdate = 28,
  kMsgFLFormatDeviceQuarvellReturn = 30,
  kMsgFLFlushFile = 31,
  kMsgFLFormatDevice = 10004,
  kMsgFLEraseFile = 10009,
  kMsgFLOpenFileForWrite = 10010,
  kMsgFLWriteFileData = 10011,
  kMsgFLCloseFile = 10012,
  kMsgFLRenameFile = 10014,
  kMsgFLRenameDevice = 10015,
  kMsgFLInternalCopyFile = 10016,
  kMsgFLFormatDeviceQuarvell = 10018,
};

// The common shape of the plain messages and replies.
template <int16_t Number>
class tFlashMessage : public tMessage {
public:
  static constexpr int16_t kNumber = Number;
  tFlashMessage() : tMessage(kFlashPackageId, Number) {}
};

template <int16_t Number>
class tFlashRequest : public tCertifiedMessage {
public:
  static constexpr int16_t kNumber = Number;
  tFlashRequest() : tCertifiedMessage(kFlashPackageId, Number) {}
};

// A reply that carries only the job's result.
template <int16_t Number>
class tFlashResultReply : public tFlashMessage<Number> {
public:
  tFlashResultReply() = default;
  explicit tFlashResultReply(int32_t result) : Result(result) {}
  int32_t Result = 0;
};

class tMsgFLPingDevices : public tFlashMessage<kMsgFLPingDevices> {};

class tMsgFLFormatDeviceReturn : public tFlashResultReply<kMsgFLFormatDeviceReturn> {
  using tFlashResultReply::tFlashResultReply;
};
class tMsgFLEraseFileReturn : public tFlashResultReply<kMsgFLEraseFileReturn> {
  using tFlashResultReply::tFlashResultReply;
};
class tMsgFLRenameFileReturn : public tFlashResultReply<kMsgFLRenameFileReturn> {
  using tFlashResultReply::tFlashResultReply;
};
class tMsgFLRenameDeviceReturn : public tFlashResultReply<kMsgFLRenameDeviceReturn> {
  using tFlashResultReply::tFlashResultReply;
};
class tMsgFLFormatDeviceQuarvellReturn : public tFlashResultReply<kMsgFLFormatDeviceQuarvellReturn> {
  using tFlashResultReply::tFlashResultReply;
};

// A reply about one file: its id and the result.
template <int16_t Number>
class tFlashFileReply : public tFlashMessage<Number> {
public:
  tFlashFileReply() = default;
  tFlashFileReply(int32_t fileId, int32_t result) : FileId(fileId), Result(result) {}
  int32_t FileId = 0;
  int32_t Result = 0;
};

class tMsgFLOpenFileForWriteReturn : public tFlashFileReply<kMsgFLOpenFileForWriteReturn> {
  using tFlashFileReply::tFlashFileReply;
};
class tMsgFLFileDataWritten : public tFlashFileReply<kMsgFLFileDataWritten> {
  using tFlashFileReply::tFlashFileReply;
};
class tMsgFLFileClosed : public tFlashFileReply<kMsgFLFileClosed> {
  using tFlashFileReply::tFlashFileReply;
};

class tMsgFLFlashFilesChanged : public tFlashMessage<kMsgFLFlashFilesChanged> {
public:
  tMsgFLFlashFilesChanged() = default;
  explicit tMsgFLFlashFilesChanged(int32_t key) : Key(key) {}
  int32_t Key = 0;  // the subscriber's own 16-bit key
};

// A notice about one device to one subscriber.
template <int16_t Number>
class tFlashDeviceNotice : public tFlashMessage<Number> {
public:
  tFlashDeviceNotice() = default;
  tFlashDeviceNotice(int16_t key, int16_t deviceIndex) : Key(key), DeviceIndex(deviceIndex) {}
  int16_t Key = 0;
  int16_t DeviceIndex = 0;
};

class tMsgFLNewDeviceReady : public tFlashDeviceNotice<kMsgFLNewDeviceReady> {
  using tFlashDeviceNotice::tFlashDeviceNotice;
};
class tMsgFLDeviceRemoved : public tFlashDeviceNotice<kMsgFLDeviceRemoved> {
  using tFlashDeviceNotice::tFlashDeviceNotice;
};

// Copy progress. A copy that completes ends with BytesDone = TotalBytes; a
// copy that fails (the destination went away or refused a block) ends with
// a last notice whose BytesDone stays below TotalBytes.
class tMsgFLCopyFileUpdate : public tFlashMessage<kMsgFLCopyFileUpdate> {
public:
  tMsgFLCopyFileUpdate() = default;
  tMsgFLCopyFileUpdate(int32_t fileId, int32_t done, int32_t total)
      : FileId(fileId), BytesDone(done), TotalBytes(total) {}
  int32_t FileId = 0;
  int32_t BytesDone = 0;
  int32_t TotalBytes = 0;
};

class tMsgFLFlushFile : public tFlashMessage<kMsgFLFlushFile> {
public:
  tMsgFLFlushFile() = default;
  explicit tMsgFLFlushFile(int32_t fileId) : FileId(fileId) {}
  int32_t FileId = 0;
};

// A request naming a device and a volume name.
template <int16_t Number>
class tFlashDeviceRequest : public tFlashRequest<Number> {
public:
  tFlashDeviceRequest() = default;
  tFlashDeviceRequest(int32_t deviceIndex, const tString& name)
      : DeviceIndex(deviceIndex), VolumeName(name) {}
  int32_t DeviceIndex = 0;
  tString VolumeName;
};

class tMsgFLFormatDevice : public tFlashDeviceRequest<kMsgFLFormatDevice> {
  using tFlashDeviceRequest::tFlashDeviceRequest;
};
class tMsgFLFormatDeviceQuarvell : public tFlashDeviceRequest<kMsgFLFormatDeviceQuarvell> {
  using tFlashDeviceRequest::tFlashDeviceRequest;
};
class tMsgFLRenameDevice : public tFlashDeviceRequest<kMsgFLRenameDevice> {
  using tFlashDeviceRequest::tFlashDeviceRequest;
};

// A request naming one file.
template <int16_t Number>
class tFlashFileRequest : public tFlashRequest<Number> {
public:
  tFlashFileRequest() = default;
  explicit tFlashFileRequest(int32_t fileId) : FileId(fileId) {}
  int32_t FileId = 0;
};

class tMsgFLEraseFile : public tFlashFileRequest<kMsgFLEraseFile> {
  using tFlashFileRequest::tFlashFileRequest;
};
class tMsgFLCloseFile : public tFlashFileRequest<kMsgFLCloseFile> {
  using tFlashFileRequest::tFlashFileRequest;
};

class tMsgFLRenameFile : public tFlashRequest<kMsgFLRenameFile> {
public:
  tMsgFLRenameFile() = default;
  tMsgFLRenameFile(int32_t fileId, const tString& newName) : FileId(fileId), NewName(newName) {}
  int32_t FileId = 0;
  tString NewName;
};

// The arguments of the write stream's Open.
class tMsgFLOpenFileForWrite : public tFlashRequest<kMsgFLOpenFileForWrite> {
public:
  int32_t DeviceIndex = 0;
  int32_t Size = 0;
  tString FileName;
  int32_t Stamp = 0;
  int32_t Flags = 0;
  int32_t FileKind = 0;
};

class tMsgFLWriteFileData : public tFlashRequest<kMsgFLWriteFileData> {
public:
  tMsgFLWriteFileData() = default;
  tMsgFLWriteFileData(int32_t fileId, const tByteBlock& data) : FileId(fileId), Data(data) {}
  int32_t FileId = 0;
  tByteBlock Data;
};

// Built only inside the package: CopyFile puts it straight on the
// programmer's job queue, never into a mailbox.
class tMsgFLInternalCopyFile : public tFlashRequest<kMsgFLInternalCopyFile> {
public:
  tMsgFLInternalCopyFile();
  ~tMsgFLInternalCopyFile() override;
  tRef<tFileWrite> Destination;
  tRef<tFileRead> Source;
  tMailAddress ProgressAddress;
  // The destination's file of the same name, which the copy replaces; its
  // listing is retired once the copy is complete (-1: none).
  int32_t ReplacedFileId = -1;
};
