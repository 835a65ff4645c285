#pragma once
// The window factory (package 21): turns a resource id {group, window id}
// into a live window, registers it under a tWindowKey so that the group
// manager can address it, runs the group manager's commands on windows and
// owns the framework's start-up work (settings record 26, the window images,
// the default menus and pages).
//
// tPackageWindowFactory is its proxy, built on the caller's stack. The
// factory has no task and no mailbox: every operation is a direct call on
// the caller's task under the factory's locks (window list 4700 before
// windows 4702), so the operations are static and also callable on a proxy
// object.

#include <cstdint>

#include "kernel/ByteBlock.h"
#include "kernel/Package.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"

class tResourceID;
class tSerialize;
class tWindow;
struct tDeviceDataIdent;
struct tInt32Pair;
struct tWindowKey;
class tAdditionalWindowCreationParameters;

inline constexpr int32_t kWindowFactoryPackageId = 21;
inline constexpr int32_t kWindowFactorySettingsId = 26;
// The page-variant flags of page kinds 5..12.
inline constexpr int32_t kFlagBlockLength = 8;

// Settings record 26 in memory. Stored (little-endian): flag 0, sonar-first
// flag, value (int32), flag 2, flag block (int32 length, then the bytes);
// flag 3 is not stored.
struct tWindowFactorySettings {
  tWindowFactorySettings() { SetDefaults(); }
  void SetDefaults();

  uint8_t Flag0 = 0;  // the advanced-menus flag
  uint8_t SonarFirst = 0;
  uint8_t Flag2 = 0;
  uint8_t Flag3 = 0;
  tByteBlock FlagBlock;  // always kFlagBlockLength bytes; 1, 0, 1, 0, ... by default
  int32_t Value = 0;     // the angle mode (AngleMode follows it)
};

// How reading record 26's bytes ended.
enum eSettingsRead : int32_t {
  kSettingsComplete = 0,
  kSettingsShort = 1,      // the record ended early: the rest keeps its defaults
  kSettingsBadLength = 2,  // a flag block length outside 0..8: the record is at its defaults
};
// Reads the stored form over the record (which holds its defaults).
eSettingsRead ReadWindowFactorySettings(tSerialize& stream, tWindowFactorySettings& record);
void WriteWindowFactorySettings(tSerialize& stream, const tWindowFactorySettings& record);

// Results of CreateWindow and ShowCreatedWindow.
enum eCreateResult : int32_t {
  kCreateOk = 0,
  kCreateFailed = 4,       // unlisted id, no memory, or a window not constructed
  kCreateNotAttached = 5,  // the key could not be attached to the window
};

class tPackageWindowFactory : public tPackage {
public:
  tPackageWindowFactory() : tPackage(kWindowFactoryPackageId) {}

  static int32_t CreateWindow(const tResourceID& canvas, const tInt32Pair* resourceId, tShortPair position,
                              tShortPair size, int32_t creationValue, const tDeviceDataIdent& dataSource,
                              tWindowKey& key, uint8_t& focusable, uint8_t& secondFlag, uint8_t& coversScreen,
                              const tRef<tAdditionalWindowCreationParameters>& parameters);
  static int32_t ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key);
  static void CallWindowMethod(const tResourceID& window, int32_t command, int32_t a, int32_t b);
  static bool WindowCoversScreen(const tResourceID& window, uint8_t& covers);
  static bool WindowBounds(const tResourceID& window, tRect& bounds);
  // Reads record 26 over the defaults; a missing, short or bad record is
  // written back as it then stands.
  static void LoadSettings(tWindowFactorySettings& record);
  // Writes record 26, takes it as the factory's copy and commits it.
  static void SaveSettings(const tWindowFactorySettings& record);
  static void StoreDefaultMenus(bool reset);
  static void OnPackageEvent(int32_t packageType, tMailAddress address);
  static void RegisterWindowImages();
};
