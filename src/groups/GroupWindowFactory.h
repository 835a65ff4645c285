#pragma once
// The window factory's operations that the group manager uses, gathered in
// one small interface so that tests and benchmarks can put a recording
// factory in its place. The default forwards every call to the window
// factory (tPackageWindowFactory).
//
// Called on the group manager's task, and on the thread of a window that
// adds a built window, with the window-list lock held.

#include <cstdint>

#include "kernel/MailAddress.h"
#include "kernel/Rect.h"
#include "kernel/Ref.h"

class tAdditionalWindowCreationParameters;
class tResourceID;
class tWindow;
struct tDeviceDataIdent;
struct tInt32Pair;
struct tWindowKey;

class tGroupWindowFactory {
public:
  virtual ~tGroupWindowFactory() = default;

  // Builds, shows and registers the window of pair into key; 0, or the
  // factory's failure (key then empty). The three bytes are written only
  // for a window built.
  virtual int32_t CreateWindow(const tResourceID& parent, const tInt32Pair& pair, tShortPair position,
                               tShortPair size, int32_t language, const tDeviceDataIdent& dataSource,
                               tWindowKey& key, uint8_t& focusable, uint8_t& reprogrammable,
                               uint8_t& fullScreen,
                               const tRef<tAdditionalWindowCreationParameters>& parameters);
  // Shows and registers a window built elsewhere; 0 on success.
  virtual int32_t ShowCreatedWindow(const tRef<tWindow>& window, tWindowKey& key);
  // Command (tKeyCommand) to the window the id names; nothing for an empty id.
  virtual void CallWindowMethod(const tResourceID& window, int32_t command, int32_t a, int32_t b);
  // The window's covers-the-screen byte now; false when the id names none.
  virtual bool WindowCoversScreen(const tResourceID& window, uint8_t& covers);
  // The window's place on the screen now; false when the id names none.
  virtual bool WindowBounds(const tResourceID& window, tRect& bounds);
  virtual void StoreDefaultMenus(bool reset);
  virtual void OnPackageEvent(int32_t packageType, tMailAddress address);

  // The factory in use: the real one unless a test installed its own.
  static tGroupWindowFactory& Current();
  // Null puts the real one back.
  static void Install(tGroupWindowFactory* factory);
};
