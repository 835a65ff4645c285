#pragma once
// The window factory's one state object and the extra parameters a window
// can be created with. tPackageWindowFactory (PackageWindowFactory.h)
// forwards to it.
//
// Thread ownership: the group manager's task, the event generator's task and
// the pages' tasks call in. The window-list lock (4700) guards registration
// and every call into a window; the window lock (4702), shared by every
// window, comes after it. The sequence counter changes only under the
// window lock.

#include <cstdint>

#include "kernel/CriticalSection.h"
#include "kernel/MailAddress.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "windows/PackageWindowFactory.h"

class tPackageGraphics;

// The polymorphic extra parameter of CreateWindow.
class tAdditionalWindowCreationParameters {
public:
  virtual ~tAdditionalWindowCreationParameters() = default;
  virtual int32_t Kind() const = 0;
};

// Kind 1: the byte that every window of a page receives at creation, copied
// into its flutter-given flag (the group manager's OpenGroupFlutterSpecified).
class tFlutterSpecifiedAdditionalWindowParameters : public tAdditionalWindowCreationParameters {
public:
  static constexpr int32_t kKind = 1;
  explicit tFlutterSpecifiedAdditionalWindowParameters(uint8_t parameter) : Parameter(parameter) {}
  int32_t Kind() const override { return kKind; }
  uint8_t Parameter;
};

class tWindowFactory {
public:
  // The drawing interfaces shared by the windows of one canvas each.
  static constexpr int32_t kDrawingInterfacePool = 2;

  tWindowFactory() = default;
  tWindowFactory(const tWindowFactory&) = delete;
  tWindowFactory& operator=(const tWindowFactory&) = delete;

  // The one factory of the program.
  static tWindowFactory& Global();

  int32_t CreateWindow(const tResourceID& canvas, const tInt32Pair* resourceId, tShortPair position,
                       tShortPair size, int32_t creationValue, const tDeviceDataIdent& dataSource,
                       tWindowKey& key, uint8_t& focusable, uint8_t& secondFlag, uint8_t& coversScreen,
                       const tRef<tAdditionalWindowCreationParameters>& parameters);
  int32_t ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key);
  void CallWindowMethod(const tResourceID& window, int32_t command, int32_t a, int32_t b);
  // The window's covers-the-screen byte as it stands now; false when the id
  // names no window.
  bool WindowCoversScreen(const tResourceID& window, uint8_t& covers);
  // The window's place on the screen as it stands now; false when the id
  // names no window.
  bool WindowBounds(const tResourceID& window, tRect& bounds);
  void LoadSettings(tWindowFactorySettings& record);
  void SaveSettings(const tWindowFactorySettings& record);
  void StoreDefaultMenus(bool reset);
  void OnPackageEvent(int32_t packageType, tMailAddress address);
  void RegisterWindowImages();

  // The shared drawing interface of a canvas: the pooled one aimed at it, a
  // new pooled one, or (with the pool full) one of the window's own.
  tRef<tPackageGraphics> DrawingInterfaceFor(const tResourceID& canvas);

  // Back to the state of a fresh program (tests).
  void ResetForTest();

  tWindowFactorySettings Settings;
  tCriticalSection WindowLock{4702, "ComponentServer"};
  tRef<tPackageGraphics> DrawingInterfaces[kDrawingInterfacePool];
  int16_t DrawingInterfaceCount = 0;
  uint8_t MainInstance = 1;
  tMailAddress MailAddress{0, 0};
  uint8_t GroupManagerReady = 0;
  uint8_t GraphicsReady = 0;
  uint8_t DataStorageReady = 0;
  tCriticalSection WindowListLock{4700, "ComponentServer"};
  int32_t SequenceCounter = 0;

private:
  // The window the id names, handed to use under the window list's lock;
  // false when the id names none.
  template <class tUse>
  bool WithWindow(const tResourceID& window, tUse&& use);
};
