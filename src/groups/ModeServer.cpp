/*
 * Fills and empties a two-level catalogue of categories and their groups, and announces it to the
 * component server. Each change takes the lock for itself; a rebuild holds the same recursive lock
 * around its whole run, so these inner locks nest. A category has to be added before its groups,
 * because AddGroup looks it up first.
 */
#include "groups/ModeServer.h"
#include "groups/GroupManagerTask.h"

#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"

namespace {
constexpr int32_t kModeServerPackageId = 12;
// The package's mailbox lives as long as the process; no message reaches it.
tMailboxRef ModeServerMailbox;
}  // namespace

tModeServer& tModeServer::Global() {
  // Built at the first call, and once only even if two threads arrive together.
  static tModeServer server;
  return server;
}

void tModeServer::Clear() {
  tLockScope lock(lock_);
  categories_.Clear();
}

void tModeServer::AddCategory(int32_t key, const tString& name, int16_t sortKey, uint8_t firstFlag,
                              uint8_t secondFlag) {
  tLockScope lock(lock_);
  tPageCategory* category = categories_.Find(key);
  tRef<tPageCategory> added;
  if (!category) {
    added = tRef<tPageCategory>::New();
    if (!added) return;
    category = added.Get();
    category->Key = key;
  }
  category->Name = name;
  category->SortKey = sortKey;
  category->FirstFlag = firstFlag;
  category->SecondFlag = secondFlag;
  // Linked in last, since Insert places the node by the sort key set above. For a category already
  // in the list, added is null and nothing is linked twice.
  if (added) categories_.Insert(added);
}

void tModeServer::AddGroup(int32_t categoryKey, int32_t groupKey, const tString& name, int16_t sortKey,
                           uint8_t unavailable, uint8_t disabled) {
  tLockScope lock(lock_);
  tPageCategory* category = categories_.Find(categoryKey);
  if (!category) return;
  tPageGroup* group = category->Groups.Find(groupKey);
  tRef<tPageGroup> added;
  if (!group) {
    added = tRef<tPageGroup>::New();
    if (!added) return;
    group = added.Get();
    group->Key = groupKey;
  }
  group->Name = name;
  group->SortKey = sortKey;
  group->Unavailable = unavailable;
  group->Disabled = disabled;
  if (added) category->Groups.Insert(added);
}

void ModeServerTask(void* registrationRecord) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  ModeServerMailbox = tMailboxRef::New();
  if (ModeServerMailbox && record && record->sharedMailbox)
    ModeServerMailbox->Redirect(record->sharedMailbox->Address());
  // Reached only by direct calls: registered so that the group manager
  // learns that the catalogue is there.
  ComponentServer.RegisterComponent(kModeServerPackageId, kPackagePriority, kNoMailAddress);
}
