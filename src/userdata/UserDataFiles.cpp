#include "userdata/UserDataFiles.h"

#include <utility>

#include "alarms/AlarmList.h"
#include "diagnostics/PackageTests.h"
#include "gps/PackageSerialServer.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "kernel/String.h"
#include "search/DataSearchMessages.h"
#include "storage/datastorage/DataStorage.h"
#include "storage/flash/FileKinds.h"
#include "storage/flash/FileRead.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PackageFlash.h"
#include "userdata/GpxImport.h"
#include "userdata/UserDataFormat.h"

namespace {

constexpr int32_t kDoneWait = 1000;
constexpr int32_t kUserDataFileKind = 3;
constexpr int32_t kBurnInObject = 97;
constexpr int32_t kNormalStartMode = 0;
constexpr int32_t kFirstPageMode = 2;

template <class tDone>
int32_t AnswerDone(int32_t result, tMailAddress requester) {
  tRef<tDone> done = tRef<tDone>::New(result);
  if (done) MailboxTable.Send(requester, tMessageRef(std::move(done)), kDoneWait);
  return result;
}

bool IsGpxOrLocName(const tString& name) {
  const int32_t n = name.Length();
  return n > 3 && GetFileKindFromExtension(name.SubString(n - 3, n - 1)) == kFileKindGpxOrLoc;
}

int32_t SaveFile(int32_t flags, int32_t device, const tString& fileName, int32_t fileTime, int32_t version,
                 tMailAddress requester) {
  int32_t replaced = -1;
  tFileRead::FindFileIdByName(device, fileName, &replaced);
  tFileWrite stream;
  if (!stream.OpenByName(device, fileName, fileTime, 0, kUserDataFileKind, false))
    return kUserDataStorageFailed;
  WriteUserData(flags, version, stream, requester);
  // The device writes a partial file beside the name and puts it in place
  // only when every block and the close went through: a failed save leaves
  // the old file as it was, with its id. The failed new file's record is
  // forgotten, or a lookup by the name could find it before the old one;
  // it is never erased, since erasing goes by the name the old file holds.
  if (stream.Close() != tFileWrite::kStateFailed) return kUserDataDone;
  if (stream.FileId != replaced) {
    GetFlashStore().ForgetFileRecord(stream.FileId);
    GetFlashStore().NotifyFilesChanged();
  }
  return kUserDataNotWritten;
}

// A file the reader finds damaged is merged not at all, rather than up to
// the damage: a first walk that selects no section reads and checks every
// entry and stores nothing, and the file is merged only when it got
// through.
int32_t ReadOpened(int32_t flags, tFileRead& stream, tMailAddress requester) {
  int32_t result = ReadUserData(0, stream, requester);
  if (result == kUserDataDone) {
    stream.Seek(0);
    result = ReadUserData(flags, stream, requester);
  }
  stream.Close();
  return result;
}

// A listed file is read by its id, never found again by its text: a name
// that is no UTF-8, or holds a backslash, would convert or cut to another
// file's name. The id may have gone to another file since the list was
// made (a card changed); that file is not read.
int32_t LoadListedFile(int32_t flags, int32_t device, const tString& fileName, int32_t fileId,
                       tMailAddress requester) {
  tFlashFileInfo info;
  if (tInterfaceFlash().GetFileInfoById(fileId, info) != 0 || info.DeviceIndex != device ||
      !(info.Name == fileName))
    return kUserDataNotOpened;
  if (info.FileKind == kFileKindGpxOrLoc) return ImportListedGpxOrLoc(fileId, requester);
  tFileRead stream;
  if (!stream.Open(fileId, true)) return kUserDataNotOpened;
  return ReadOpened(flags, stream, requester);
}

int32_t LoadFile(int32_t flags, int32_t device, const tString& fileName, int32_t fileId,
                 tMailAddress requester) {
  if (fileId >= 0) return LoadListedFile(flags, device, fileName, fileId, requester);
  if (IsGpxOrLocName(fileName)) return ImportGpxOrLoc(device, fileName, requester);
  tFileRead stream;
  if (!stream.OpenByName(device, fileName, true)) return kUserDataNotOpened;
  return ReadOpened(flags, stream, requester);
}

// After a received transfer the unit leaves whatever test mode it was in.
void ReturnToNormalOperation() {
  SetStartMode(kNormalStartMode);
  tAlarmList::Enable(true);
  tPackageTests::WriteBurnInMode(false);
  DataStorage.CommitObject(kBurnInObject, 0);
  DataStorage.SetCurrentMode(kFirstPageMode);
  DataStorage.SetModeCurrentEntry(kFirstPageMode, 0);
  tInterfaceGroupManager().OpenFirstGroup();
}

}  // namespace

int32_t SaveUserDataFile(int32_t flags, int32_t device, const tString& fileName, int32_t fileTime,
                         int32_t version, tMailAddress requester) {
  return AnswerDone<tMsgDRSaveUserDataDone>(SaveFile(flags, device, fileName, fileTime, version, requester),
                                            requester);
}

int32_t SaveDefaultUserDataFile(int32_t flags, int32_t device, int32_t fileTime, tMailAddress requester) {
  return SaveUserDataFile(flags, device, tString(kDefaultUserDataFile), fileTime, kDefaultUserDataVersion,
                          requester);
}

int32_t LoadUserDataFile(int32_t flags, int32_t device, const tString& fileName, tMailAddress requester,
                         int32_t fileId) {
  return AnswerDone<tMsgDRLoadUserDataDone>(LoadFile(flags, device, fileName, fileId, requester), requester);
}

int32_t LoadDefaultUserDataFile(int32_t flags, int32_t device, tMailAddress requester) {
  return LoadUserDataFile(flags, device, tString(kDefaultUserDataFile), requester);
}

int32_t SendUserData(tUserDataBuffer& request, tMailAddress requester) {
  const int32_t result = SerialiseUserData(request, requester);
  if (result == kUserDataDone) tPackageSerialServer().SendBytes(request.Buffer.Get(), request.ByteCount);
  request.Buffer.Clear();
  request.ByteCount = 0;
  return AnswerDone<tMsgDRSaveUserDataDone>(result, requester);
}

int32_t ReceiveUserData(tUserDataBuffer& request, tMailAddress requester) {
  const int32_t result = DeserialiseUserData(request, request.Sections, requester);
  ReturnToNormalOperation();
  return AnswerDone<tMsgDRLoadUserDataDone>(result, requester);
}
