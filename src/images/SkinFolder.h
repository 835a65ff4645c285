#pragma once
// Which folder the skin images come from: the user's choice (data-storage
// settings record 105), else the default skin folders, else the current
// folder. Finding a folder reads its "UserSettings.txt" and bumps the skin
// generation, which makes every loaded skin image reload at its next use.
//
// Thread ownership: the search and the folder text are used under
// SkinImageLock() (shell/SkinImage.h); every function here takes it.

#include <cstdint>

// Settings record 105, slot 0: the user's skin folder as one string.
inline constexpr int32_t kSkinFolderRecord = 105;

// The skin folder, searching for it while none has been found. Ends with the
// separator of the folder it came from, or is empty (the current folder).
const char* FindSkinDirectory();
// Stores a new user folder and searches again; 0 when the text equals the
// folder in use, else 1.
int32_t SetSkinDirectory(const char* folder);
void ResetSkinDirectory();
// Drops the image cache and bumps the generation when the cache holds
// entries; false when it was empty.
bool RefreshSkins();
void ClearSkinImageCache();
// Default folder 0..2 ("A:\Skins\Default\" twice, then ""), null outside.
const char* GetDefaultSkinFolder(int32_t index);

// The generation of the skin folder and cache; loaded images remember it.
int32_t GetSkinGeneration();

// Test hook: forgets the folder found (the generation stays).
void ResetSkinFolderForTest();
