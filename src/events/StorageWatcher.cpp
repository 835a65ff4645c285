/*
 * Start subscribes an address to the flash package, and OnFlashNotice passes each notice by its
 * number to a handler. The handlers refresh the options, raise card alarms, open or close the
 * unknown-format window and keep the copy progress. A change of files also starts a search for the
 * sonar configuration file, repeated at later changes until one has been found and read. The
 * watcher's own state is touched under the event generator's lock; the chart source, the file
 * reading and the events are handled outside it.
 */
#include "events/StorageWatcher.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "alarms/RaiseAlarm.h"
#include "events/EventGenerator.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/ByteBlock.h"
#include "kernel/Trace.h"
#include "kernel/UpwardHooks.h"
#include "sonar/PackageSonar.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashMessages.h"
#include "storage/flash/PackageFlash.h"
#include "storage/values/DataIdent.h"

namespace {

enum : int32_t {
  kAlarmCardInserted = 27,
  kAlarmCardRemoved = 28,
  kEventFilesChanged = 40,
  kEventCopyProgress = 41,
};

constexpr int32_t kCardDeviceKind = 3;
constexpr int32_t kSonarConfigFileKind = 48;
constexpr tInt32Pair kUnknownFormatWindow{1, 21};

std::atomic<tOpenWindowHook> OpenWindowHook{nullptr};
const tUpwardHook OpenWindowHookEntry("tStorageWatcher::SetOpenWindowHook",
                                      [] { return OpenWindowHook.load() != nullptr; });

void OpenUnknownFormatWindow() {
  // The pointer is loaded once, so the value tested is the value called even if the hook changes
  // in between. With no hook installed nothing opens.
  if (tOpenWindowHook hook = OpenWindowHook.load())
    hook(kUnknownFormatWindow.First, kUnknownFormatWindow.Second);
}

// Integer value of a text (decimal, optional sign); 0 when none.
int32_t ToInteger(const char* text, int32_t length) {
  int64_t value = 0;
  int32_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication well inside 64 bits, however many
    // digits follow: "99999999999" ends as 2147483647, and with a minus sign as -2147483647.
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return int32_t(negative ? -value : value);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void tStorageWatcher::SetOpenWindowHook(tOpenWindowHook hook) { OpenWindowHook.store(hook); }

void tStorageWatcher::Start(tMailAddress address) {
  tLockScope lock(EventGenerator().Lock);
  address_ = address;
  tInterfaceFlash flash;
  flash.Subscribe(0, address);
  flash.SubscribeDevices(0, address);
  flash.SubscribeDeviceRemoved(0, address);
}

void tStorageWatcher::OnFlashNotice(int16_t number, const tMessageRef& message) {
  switch (number) {
    case kMsgFLFlashFilesChanged: OnFilesChanged(); break;
    case kMsgFLNewDeviceReady: OnDeviceReady(MessageAs<tMsgFLNewDeviceReady>(message)->DeviceIndex); break;
    case kMsgFLDeviceRemoved: OnDeviceRemoved(MessageAs<tMsgFLDeviceRemoved>(message)->DeviceIndex); break;
    case kMsgFLCopyFileUpdate: {
      const auto* update = MessageAs<tMsgFLCopyFileUpdate>(message);
      OnCopyProgress(update->FileId, update->BytesDone, update->TotalBytes);
      break;
    }
    default: break;
  }
}

void tStorageWatcher::OnFilesChanged() {
  tEventGenerator& generator = EventGenerator();
  bool readConfig = false;
  {
    tLockScope lock(generator.Lock);
    tInterfaceGroupManager().OptionsChanged();
    readConfig = !ConfigurationRead;
  }
  // Record 8 is written back outside the event generator's lock: the chart
  // source it chooses again may set the demo log's range, which the sonar
  // master's listeners hear through a signal, and a signal's lock comes
  // before every other in the lock order.
  {
    tPackageSonar sonar;
    tSonarChartSource source;
    sonar.ReadSetting8(source);
    if (!source.Replay) sonar.WriteSetting8(source);
  }
  generator.Navigation.NotifyNavigationChanged();
  if (generator.DemoModeFlag.load() != 0) generator.ChooseDemoSonarChart();
  tEventListeners::NotifyEvent(kEventFilesChanged);
  if (!readConfig) return;
  int32_t conventional = 0, plumbeam = 0;
  const bool found = ReadSonarConfigFile(conventional, plumbeam);
  tLockScope lock(generator.Lock);
  // A missing or unreadable file leaves the flag false, so the next change of files tries again.
  ConfigurationRead = found;
}

void tStorageWatcher::OnDeviceReady(int32_t deviceIndex) {
  tLockScope lock(EventGenerator().Lock);
  tInterfaceGroupManager().OptionsChanged();
  tInterfaceFlash flash;
  int32_t kind = -1, unitSize = 0;
  uint8_t ready = 0, mounted = 0;
  int64_t capacity = 0, used = 0;
  int16_t maxFiles = 0;
  // The options are refreshed by now, but a device whose details cannot be read gets neither the
  // alarm nor the window.
  if (flash.GetDeviceInfo(deviceIndex, &kind, &ready, &mounted, &capacity, &used, &unitSize, &maxFiles) != 0)
    return;
  if (kind == kCardDeviceKind) RaiseAlarmWithText(kAlarmCardInserted);
  // This applies to a device of any kind, unlike the alarm above, which is kept for kind 3.
  if (ready != 0 && mounted == 0) OpenUnknownFormatWindow();
}

void tStorageWatcher::OnDeviceRemoved(int32_t deviceIndex) {
  tLockScope lock(EventGenerator().Lock);
  EventGenerator().SonarData.Logger.OnDeviceRemoved(deviceIndex);
  tInterfaceGroupManager manager;
  manager.OptionsChanged();
  manager.CloseWindow(kUnknownFormatWindow);
  RaiseAlarmWithText(kAlarmCardRemoved);
}

void tStorageWatcher::OnCopyProgress(int32_t fileId, int32_t done, int32_t total) {
  {
    // The three values change together under the lock, so a reader that holds it does not see one
    // copy's id beside another's byte counts.
    tLockScope lock(EventGenerator().Lock);
    CopyProgress[0] = fileId;
    CopyProgress[1] = done;
    CopyProgress[2] = total;
  }
  tEventListeners::NotifyEvent(kEventCopyProgress);
}

void ParseSonarConfig(const char* text, int32_t length, tSonarConfig& config) {
  const int32_t end = std::clamp(length, 0, kSonarConfigReadLimit);
  int32_t i = 0;
  while (i < end) {
    const int32_t start = i;
    while (i < end && !IsLineEnd(text[i])) ++i;
    // For "a=1\r\n" start is 0, lineEnd 3 and i ends at 5. Since i has already passed the line,
    // the continues below cannot stall the loop. Text that begins with line ends gives an empty
    // first line, which has no "=" and is skipped.
    const int32_t lineEnd = i;
    while (i < end && IsLineEnd(text[i])) ++i;
    const char* equals = static_cast<const char*>(std::memchr(text + start, '=', size_t(lineEnd - start)));
    if (equals == nullptr) continue;
    // The first "=" divides the line, so a value may contain more of them. Nothing is trimmed:
    // "plumbeam =40" has a key ending in a space and matches none of the names.
    const int32_t keyLength = int32_t(equals - (text + start));
    const char* value = equals + 1;
    const int32_t valueLength = lineEnd - int32_t(value - text);
    if (keyLength == 0 || valueLength == 0) continue;
    const std::string_view key(text + start, size_t(keyLength));
    // An unknown key sets nothing but is still traced. A number with no leading digits, such as
    // "abc", gives 0 and not the default 60.
    if (key == "sp0version")
      config.Version = tString(value, valueLength);
    else if (key == "conventional")
      config.Conventional = ToInteger(value, valueLength);
    else if (key == "plumbeam")
      config.Plumbeam = ToInteger(value, valueLength);
    DebugPrint("Config file lines [%.*s] = [%.*s]", keyLength, text + start, valueLength, value);
  }
}

bool ReadSonarConfigFile(int32_t& conventional, int32_t& plumbeam) {
  conventional = plumbeam = 60;
  tInterfaceFlash flash;
  int16_t count = 0;
  flash.GetFileCount(&count);
  for (int32_t position = 0; position < count; ++position) {
    tFlashFileInfo info;
    if (flash.GetFileInfo(position, info) != 0 || info.FileKind != kSonarConfigFileKind) continue;
    tByteBlock bytes;
    // A failed read ends the search, even if a later file has the same kind; both results are then
    // still 60.
    if (flash.ReadFileRange(int32_t(info.FileId), 0, kSonarConfigReadLimit, bytes) != 0) return false;
    tSonarConfig config;
    ParseSonarConfig(reinterpret_cast<const char*>(bytes.Bytes()), bytes.Length(), config);
    conventional = config.Conventional;
    plumbeam = config.Plumbeam;
    tEventGenerator& generator = EventGenerator();
    tLockScope lock(generator.Lock);
    // A file without a version line stores "0.0", the default in tSonarConfig.
    generator.SonarConfigVersion = config.Version;
    return true;
  }
  return false;
}
