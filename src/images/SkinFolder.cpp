/*
 * Chooses the folder that skin images are read from and keeps it as one shared text. A search
 * tries the stored user folder, then the default folders in order; the first that answers is
 * copied into the shared text, the generation is raised, the image cache is emptied and a settings
 * file is applied. Later calls return the kept text without searching until SetSkinDirectory or
 * the test hook clears the found flag. The shared text is written only under SkinImageLock().
 */
#include "images/SkinFolder.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "groups/InterfaceGroupManager.h"
#include "images/ImageCache.h"
#include "images/SkinImage.h"
#include "images/UserSettings.h"
#include "kernel/CriticalSection.h"
#include "kernel/HostFile.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"
#include "storage/datastorage/InterfaceDataStorage.h"

namespace {

constexpr int32_t kSkinDirectorySize = 256;  // 255 characters and the zero

char DefaultSkinFolders[3][25] = {"A:\\Skins\\Default\\", "B:\\Skins\\Default\\", ""};
char SkinDirectory[kSkinDirectorySize] = "";
uint8_t SkinDirectoryFound = 0;
// Atomic because GetSkinGeneration reads it without taking SkinImageLock().
std::atomic<int32_t> SkinGeneration{0};

// Entry 1 names the same folder as entry 0 once in use.
const char* DefaultFolder(int32_t index) {
  DefaultSkinFolders[1][0] = 'A';
  return DefaultSkinFolders[index];
}

// True when the folder holds any entry (a find-first of folder + "*.*").
bool FolderAnswers(const char* folder) {
  // A folder of 255 characters plus "*.*" and the zero needs 259 of these 260 bytes; a longer one
  // is refused, since a cut pattern could match something else.
  char pattern[kSkinDirectorySize + 4];
  if (std::snprintf(pattern, sizeof pattern, "%s*.*", folder) >= int(sizeof pattern)) return false;
  tFindRecord record;
  const bool found = PosixFindFirst(&record, pattern);
  if (found) PosixFindClose(&record);
  return found;
}

// The stored user folder as UTF-8, empty when there is none.
tCharRef StoredSkinFolder() {
  tInterfaceDataStorage storage;
  tPackedOptions options;
  int32_t id = kSkinFolderRecord;
  if (storage.ReadObject(id, 0, options) != 0) return {};
  tString folder;
  ReadString(options, folder);
  if (options.ReadPastEnd || folder.IsEmpty()) return {};
  return folder.ToUtf8();
}

// Stops at the first file that opens, even if no line in it applies. SkinDirectory must already
// hold the new folder.
void ReadFirstUserSettings() {
  char path[kSkinDirectorySize + 32];
  std::snprintf(path, sizeof path, "%sUserSettings.txt", SkinDirectory);
  if (ReadUserSettings(path)) return;
  for (int32_t i = 0; i < 3; ++i) {
    std::snprintf(path, sizeof path, "%sUserSettings.txt", DefaultFolder(i));
    if (ReadUserSettings(path)) return;
  }
}

}  // namespace

const char* FindSkinDirectory() {
  tLockScope lock(SkinImageLock());
  if (SkinDirectoryFound) return SkinDirectory;
  const tCharRef stored = StoredSkinFolder();
  const char* found = nullptr;
  if (!stored.IsEmpty() && stored.Length() < kSkinDirectorySize && FolderAnswers(stored.Get()))
    found = stored.Get();
  for (int32_t i = 0; !found && i < 3; ++i)
    if (FolderAnswers(DefaultFolder(i))) found = DefaultFolder(i);
  // The found flag stays 0 here, so the next call searches again.
  if (!found) return SkinDirectory;
  // found may point into stored, which is released on return, so the text is copied.
  std::snprintf(SkinDirectory, sizeof SkinDirectory, "%s", found);
  ++SkinGeneration;
  SkinDirectoryFound = 1;
  ClearImageCache();
  ReadFirstUserSettings();
  return SkinDirectory;
}

int32_t SetSkinDirectory(const char* folder) {
  if (!folder) return 0;
  {
    tLockScope lock(SkinImageLock());
    if (std::strcmp(folder, SkinDirectory) == 0) return 0;
    tInterfaceDataStorage storage;
    tPackedOptions options;
    WriteString(options, tString(folder));
    int32_t id = kSkinFolderRecord;
    storage.WriteObject(id, 0, options);
    // Without clearing the flag, FindSkinDirectory would return the old folder. It also takes the
    // lock already held here, so the lock must allow nested entry by one task.
    SkinDirectoryFound = 0;
    FindSkinDirectory();
    id = kSkinFolderRecord;
    storage.CommitObject(id, 0);
  }
  // Runs after the scope above has given up its hold on the lock.
  tInterfaceGroupManager groupManager;
  groupManager.OptionsChanged();
  return 1;
}

void ResetSkinDirectory() { SetSkinDirectory(DefaultFolder(0)); }

bool RefreshSkins() {
  tLockScope lock(SkinImageLock());
  // With an empty cache the generation stays as it is, so loaded records are not made to reload;
  // ClearSkinImageCache raises it regardless.
  if (CachedImageCount() == 0) return false;
  ++SkinGeneration;
  ClearImageCache();
  return true;
}

void ClearSkinImageCache() {
  tLockScope lock(SkinImageLock());
  ++SkinGeneration;
  ClearImageCache();
}

const char* GetDefaultSkinFolder(int32_t index) {
  if (index < 0 || index > 2) return nullptr;
  return DefaultFolder(index);
}

int32_t GetSkinGeneration() { return SkinGeneration.load(std::memory_order_acquire); }

void ResetSkinFolderForTest() {
  tLockScope lock(SkinImageLock());
  SkinDirectory[0] = 0;
  SkinDirectoryFound = 0;
}
