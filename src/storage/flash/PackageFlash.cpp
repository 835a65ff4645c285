/*
 * Gives client code its calls into the flash package, by two routes. Queries, subscriptions and
 * copies go directly to the shared flash store on the caller's thread, and failed queries have
 * their outputs overwritten with fixed failure values. Most operations that change a device or
 * file instead build a message and pass it through the Request helper, which blocks for the typed
 * reply and returns its result. Erase and rename choose between the routes, depending on whether
 * the proxy is connected. FlushFile sends its message without waiting.
 */
#include "storage/flash/PackageFlash.h"

#include <cstring>

#include "kernel/ByteBlock.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/FlashStore.h"

namespace {

// The time-out recorded in an open-for-write request, in sweep steps.
constexpr int32_t kOpenForWriteTimeout = 1000;

// Overwrites the fields the store may have left half filled, so a caller that ignores the return
// code sees id and device -1 and an empty name.
void FailFileInfo(tFlashFileInfo& info) {
  info.FileId = static_cast<uint32_t>(-1);
  info.DeviceIndex = -1;
  info.Size = 0;
  info.FileFlags = 0;
  info.FileKind = 0;
  info.FileStamp = 0;
  info.Busy = 0;
  info.Name.Clear();
}

// Sends a request built by the caller and answers the reply's result field,
// or the send code.
template <class tReply, class tRequest>
int32_t Request(tPackage& proxy, tRef<tRequest> request, tRef<tReply>* replyOut = nullptr,
                int32_t timeout = -1) {
  // A request that could not be allocated is reported with a send code, so callers need no
  // separate out-of-memory result.
  if (!request) return kMailNoDestination;
  tMessageRef reply;
  const int code =
      proxy.SendAndWait(tRef<tCertifiedMessage>(std::move(request)), tReply::kNumber, &reply, timeout);
  if (code != kMailOk) return code;
  auto* typed = MessageAs<tReply>(reply);
  // The caller's reference keeps the reply alive after the local one goes. It is set only when a
  // reply arrived, so a null replyOut target tells callers that the result is a send code.
  if (replyOut) *replyOut = tRef<tReply>(typed);
  return typed->Result;
}

}  // namespace

// The base class gets the same package id under which FlashTaskEntry registers its mailbox, and
// DispatchFlashMessage drops messages that carry another.
tInterfaceFlash::tInterfaceFlash() : tPackage(kFlashPackageId) {}
tInterfaceFlash::~tInterfaceFlash() = default;
tPackageFlash::~tPackageFlash() = default;

// The exchange sets the byte and fetches its old value in one atomic step, so of two callers
// racing on a cleared byte just one gets 0. Relaxed order is enough for the byte itself but orders
// no other data around it.
uint8_t tInterfaceFlash::SetCardImageShown() {
  return GetFlashStore().CardImageShown.exchange(1, std::memory_order_relaxed);
}

void tInterfaceFlash::ClearCardImageShown() {
  // With no store made yet there is no byte to clear, so this does not create one.
  if (tFlashStore* store = ExistingFlashStore()) store->CardImageShown.store(0, std::memory_order_relaxed);
}

void tInterfaceFlash::FlushDevices() {
  // The shutdown calls this: it makes nothing on its way (no first use of
  // the flash state while other tasks may still run).
  if (tFlashStore* store = ExistingFlashStore()) store->FlushDevices();
}

int32_t tInterfaceFlash::GetDeviceCount(int16_t* count) {
  int16_t n = 0;
  GetFlashStore().GetDeviceCount(&n);
  if (count) *count = n;
  return 0;
}

// The store answers nonzero on failure, as in the queries below, so the early return is the
// success path.
int32_t tInterfaceFlash::GetUnlistedFileCount(int32_t deviceIndex, int32_t* count) {
  if (!GetFlashStore().GetUnlistedFileCount(deviceIndex, count)) return 0;
  if (count) *count = 0;
  return 1;
}

int32_t tInterfaceFlash::OpenHostFile(int32_t fileId) { return GetFlashStore().OpenHostFile(fileId); }

// Any output pointer may be null on the failure path, where each is tested before its failure
// value is written.
int32_t tInterfaceFlash::GetDeviceInfo(int32_t deviceIndex, int32_t* kind, uint8_t* ready, uint8_t* mounted,
                                       int64_t* capacity, int64_t* used, int32_t* unitSize,
                                       int16_t* maxFileCount) {
  if (!GetFlashStore().GetDeviceInfoFields(deviceIndex, kind, ready, mounted, capacity, used, unitSize,
                                           maxFileCount))
    return 0;
  if (kind) *kind = -1;
  if (ready) *ready = 0;
  if (mounted) *mounted = 0;
  if (capacity) *capacity = 0;
  if (used) *used = 0;
  if (unitSize) *unitSize = 0;
  if (maxFileCount) *maxFileCount = 0;
  return 1;
}

int32_t tInterfaceFlash::GetDeviceKind(int32_t deviceIndex, int32_t* kind) {
  if (!GetFlashStore().GetDeviceKind(deviceIndex, kind)) return 0;
  if (kind) *kind = -1;
  return 1;
}

int32_t tInterfaceFlash::GetDeviceName(int32_t deviceIndex, tString& name) {
  return GetFlashStore().GetDeviceName(deviceIndex, name) ? 1 : 0;
}

int32_t tInterfaceFlash::GetFileCount(int16_t* count) {
  int16_t n = 0;
  GetFlashStore().GetFileCount(&n);
  if (count) *count = n;
  return 0;
}

int32_t tInterfaceFlash::GetFileInfo(int32_t position, tFlashFileInfo& info) {
  if (!GetFlashStore().GetFileInfo(position, info)) return 0;
  FailFileInfo(info);
  return 1;
}

int32_t tInterfaceFlash::GetFileInfoById(int32_t fileId, tFlashFileInfo& info) {
  if (GetFlashStore().GetFileInfoById(fileId, info) == 0) return 0;
  FailFileInfo(info);
  return 1;
}

int32_t tInterfaceFlash::GetDeviceInfoRecord(int32_t deviceIndex, tFlashDeviceInfo& info) {
  if (!GetFlashStore().GetDeviceInfo(deviceIndex, info)) return 0;
  // The whole record is reset first, then the kind is set to -1, because a reset kind could be
  // mistaken for a real device kind.
  info = tFlashDeviceInfo{};
  info.DeviceKind = -1;
  return 1;
}

// Reads through a temporary stream into a block sized to what is really there. In a 100-byte file,
// offset 90 with length 20 gives 10 bytes, and offset 100 gives 4. An empty file answers 4 even
// for offset 0.
int32_t tInterfaceFlash::ReadFileRange(int32_t fileId, int32_t offset, int32_t length, tByteBlock& data) {
  data.Clear();
  tRef<tFileRead> stream;
  if (!AllocateFileRead(stream, 1) || !stream->Open(fileId, true)) return 1;
  if (offset < 0 || offset >= stream->FileSize) return 4;
  // Comparing length with the remainder avoids forming offset + length, which could overflow for a
  // large length. A negative length counts as 0 and succeeds with no data.
  const int32_t rest = stream->FileSize - offset;
  const int32_t count = length < 0 ? 0 : (length > rest ? rest : length);
  if (count > 0 && !data.Allocate(count)) return 2;
  stream->Seek(offset);
  if (count > 0) stream->ReadBytes(data.Bytes(), count);
  stream->Close();
  return 0;
}

void tInterfaceFlash::SetTestFlag(uint8_t flag) { GetFlashStore().SetTestFlag(flag); }

int32_t tInterfaceFlash::CopyFile(int32_t sourceFileId, int32_t destinationDevice,
                                  tMailAddress progressAddress, int32_t* newFileId) {
  // The local id starts at -1, so newFileId receives -1 if the store sets none, and the caller may
  // pass null.
  int32_t id = -1;
  const int32_t result = GetFlashStore().CopyFile(sourceFileId, destinationDevice, progressAddress, &id);
  if (newFileId) *newFileId = id;
  return result;
}

// The three subscribe pairs differ only in the store list they name, so an entry must be removed
// through the partner of the call that added it.
void tInterfaceFlash::Subscribe(int32_t key, tMailAddress address) {
  GetFlashStore().Subscribe(tFlashStore::kFileSubscribers, key, address);
}
void tInterfaceFlash::Unsubscribe(int32_t key, tMailAddress address) {
  GetFlashStore().Unsubscribe(tFlashStore::kFileSubscribers, key, address);
}
void tInterfaceFlash::SubscribeDevices(int32_t key, tMailAddress address) {
  GetFlashStore().Subscribe(tFlashStore::kDeviceReadySubscribers, key, address);
}
void tInterfaceFlash::UnsubscribeDevices(int32_t key, tMailAddress address) {
  GetFlashStore().Unsubscribe(tFlashStore::kDeviceReadySubscribers, key, address);
}
void tInterfaceFlash::SubscribeDeviceRemoved(int32_t key, tMailAddress address) {
  GetFlashStore().Subscribe(tFlashStore::kDeviceRemovedSubscribers, key, address);
}
void tInterfaceFlash::UnsubscribeDeviceRemoved(int32_t key, tMailAddress address) {
  GetFlashStore().Unsubscribe(tFlashStore::kDeviceRemovedSubscribers, key, address);
}

int32_t tInterfaceFlash::OpenFileForWrite(int32_t deviceIndex, int32_t size, const tString& name,
                                          int32_t stamp, int32_t flags, int32_t kind, int32_t* fileId) {
  // Set before anything can fail, so every early return and send failure leaves -1; the id is
  // copied only from a reply with result 0.
  if (fileId) *fileId = -1;
  tRef<tMsgFLOpenFileForWrite> request = tRef<tMsgFLOpenFileForWrite>::New();
  if (!request) return kMailNoDestination;
  request->DeviceIndex = deviceIndex;
  request->Size = size;
  request->FileName = name;
  request->Stamp = stamp;
  request->Flags = flags;
  request->FileKind = kind;
  tRef<tMsgFLOpenFileForWriteReturn> reply;
  // This request passes its own time-out, where the other requests in these proxies take the
  // helper's default of -1.
  const int32_t result = Request(*this, request, &reply, kOpenForWriteTimeout);
  if (result == 0 && reply && fileId) *fileId = reply->FileId;
  return result;
}

void tInterfaceFlash::FlushFile(int32_t fileId) { Send(tRef<tMsgFLFlushFile>::New(fileId)); }

// The reply type is named explicitly because no reply pointer is passed from which the compiler
// could deduce it. Unlike erase and rename of files, this has no direct path for an unconnected
// proxy.
int32_t tPackageFlash::FormatDevice(int32_t deviceIndex, const tString& volumeName) {
  return Request<tMsgFLFormatDeviceReturn>(*this, tRef<tMsgFLFormatDevice>::New(deviceIndex, volumeName));
}

int32_t tPackageFlash::EraseFile(int32_t fileId) {
  // An unconnected proxy has no task to answer a request, so the store does the work on this
  // thread.
  if (!IsConnected()) return GetFlashStore().EraseFileNow(fileId);
  return Request<tMsgFLEraseFileReturn>(*this, tRef<tMsgFLEraseFile>::New(fileId));
}

int32_t tPackageFlash::RenameFile(int32_t fileId, const tString& newName) {
  if (!IsConnected()) return GetFlashStore().RenameFileNow(fileId, newName);
  return Request<tMsgFLRenameFileReturn>(*this, tRef<tMsgFLRenameFile>::New(fileId, newName));
}

int32_t tPackageFlash::RenameDevice(int32_t deviceIndex, const tString& newName) {
  return Request<tMsgFLRenameDeviceReturn>(*this, tRef<tMsgFLRenameDevice>::New(deviceIndex, newName));
}

int32_t tPackageFlash::FormatDeviceQuarvell(int32_t deviceIndex, const tString& volumeName) {
  return Request<tMsgFLFormatDeviceQuarvellReturn>(
      *this, tRef<tMsgFLFormatDeviceQuarvell>::New(deviceIndex, volumeName));
}

// Returns once the block is acknowledged, which means queued rather than written. The
// acknowledgement may be held back while the programmer's queue is long, and this call then blocks
// with it, which slows a fast writer down.
int32_t tPackageFlash::WriteFileData(int32_t fileId, const tByteBlock& data) {
  tRef<tMsgFLFileDataWritten> reply;
  const int32_t result = Request(*this, tRef<tMsgFLWriteFileData>::New(fileId, data), &reply);
  // A mismatched id overrides the reply's own result. After a send failure reply is null, so the
  // test is skipped and the send code is returned.
  if (reply && reply->FileId != fileId) return 3;
  return result;
}

// The close is queued behind the blocks already accepted by WriteDataRequest, since both go to the
// store's job queue, and the reply is checked against the id as in WriteFileData.
int32_t tPackageFlash::CloseFile(int32_t fileId) {
  tRef<tMsgFLFileClosed> reply;
  const int32_t result = Request(*this, tRef<tMsgFLCloseFile>::New(fileId), &reply);
  if (reply && reply->FileId != fileId) return 3;
  return result;
}
