/*
 * Saves a set of data boxes as an XML file on a device and loads such a file back into record 84.
 * A save writes the whole document to a hidden partial file and renames it over the named one only
 * when every step succeeded. A load finds the device if asked to, then lets the XML reader walk
 * nested element tables whose handlers fill one tOverlayFileRead, and the end of the array stores
 * and commits the boxes. Both directions share one progress value and its step, and send notices
 * to the event listeners for each box and at the end.
 */
#include "plotter/overlays/OverlayFile.h"

#include <fcntl.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "events/EventListeners.h"
#include "format/DataIdentXml.h"
#include "format/DataLookup.h"
#include "gps/GPSState.h"
#include "graphics/GraphicsState.h"
#include "groups/InterfaceGroupManager.h"
#include "kernel/HostFile.h"
#include "kernel/String.h"
#include "kernel/Trace.h"
#include "kernel/XmlReader.h"
#include "platform/HostPath.h"
#include "plotter/overlays/DataOverlays.h"
#include "storage/datastorage/InterfaceDataStorage.h"
#include "storage/flash/FileWrite.h"
#include "storage/flash/FlashInfo.h"
#include "storage/flash/FlashStore.h"
#include "storage/flash/PackageFlash.h"
#include "storage/flash/PosixDevice.h"
#include "storage/values/DataValue.h"

namespace {

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 480;
constexpr int32_t kWriteBufferSize = 1024;
constexpr int32_t kLastDriveIndex = 25;  // 'Z'
constexpr int32_t kLargestStyle = 2;
constexpr int32_t kLargestFlags = 65534;

std::atomic<int32_t> Progress{0};
std::atomic<int32_t> ProgressStep{100};

void Notify(int32_t notice) { tEventListeners::NotifyEvent(notice); }

// The division drops the remainder, so the steps may not add up to 100: three boxes give 33 each,
// 99 in all, and Finish sets the rest. Above 100 boxes the step is 0, and a count below 1 avoids
// the division.
int32_t StepFor(long count) { return count < 1 ? 100 : int32_t(100 / count); }

// "X:/name" for the device; false for a device without a drive letter or a
// name that is not a plain name inside the device's folder.
bool MakePath(int32_t device, const tString& name, std::string& path) {
  // The index becomes a letter, 0 giving "A:/" and 25 "Z:/", so anything outside that range has no
  // path.
  if (device < 0 || device > kLastDriveIndex) return false;
  const tCharRef utf8 = name.ToUtf8();
  if (!IsContainedName(utf8.Get())) return false;
  path = std::string(1, char('A' + device)) + ":/" + utf8.Get();
  return true;
}

// The hidden file a save writes before it replaces the named one.
std::string PartialPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // The partial file stays in the same folder as its target, so the rename does not have to cross
  // from one file system to another.
  return path.substr(0, slash + 1) + tPosixDevice::kPartialPrefix + path.substr(slash + 1);
}

// --- writing

class tXmlWriter {
public:
  explicit tXmlWriter(int32_t handle) : handle_(handle) { Buffer.Allocate(kWriteBufferSize); }
  void Text(const char* text) { Buffer.Write(handle_, text, int32_t(std::strlen(text))); }
  template <class... tArgs>
  void Format(const char* format, tArgs... args) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, format, args...);
    // snprintf returns the length the text would have had, so a cut line is written as the 127
    // characters that fit. Captions go straight to the buffer instead, as their length has no such
    // bound.
    if (n > 0) Buffer.Write(handle_, line, n < int(sizeof line) ? n : int(sizeof line) - 1);
  }
  int32_t Handle() const { return handle_; }
  tFileWriteBuffer Buffer;

private:
  int32_t handle_;
};

void WriteOverlay(tXmlWriter& out, const tDataBoxOptions& box) {
  out.Text("<overlay>\n");
  box.Ident.WriteXml(out.Buffer, out.Handle());
  out.Format("<overlaysize>%ld</overlaysize>\n", long(box.Size));
  out.Format("<overlaystyle>%ld</overlaystyle>\n", long(box.Style));
  out.Format("<overlayflags>%ld</overlayflags>\n", long(box.Flags));
  out.Format("<position>%d,%d</position>\n", int(box.X), int(box.Y));
  out.Format("<size>%d,%d</size>\n", int(box.Width), int(box.Height));
  const tDataValue value = GetDataValue(box.Ident, false);
  // Only a caption of the item's own is written; without the element, a load leaves the item's
  // caption alone.
  if (value.Ident.Flags & kDataOwnCaption) {
    const std::string caption = EscapeXmlText(value.Caption.ToUtf8().Get());
    out.Text("<caption>");
    out.Buffer.Write(out.Handle(), caption.data(), int32_t(caption.size()));
    out.Text("</caption>\n");
  }
  out.Text("</overlay>\n");
}

void WriteDocument(tXmlWriter& out, int32_t saveFlag, int32_t setIndex) {
  out.Text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n");
  out.Format("<screensize>%d,%d</screensize>\n", kScreenWidth, kScreenHeight);
  // With the save flag set, a set above 0 ends the document after the screen size. Without the
  // flag, set 0 is written whatever index was given.
  if (saveFlag != 0 && setIndex > 0) return;
  tDataBoxOptionsArray array;
  // The boxes come from record 84 by way of LoadDataOverlays, so a unit without the record writes
  // its default boxes, and the navigation boxes dropped when the sonar comes first are not in the
  // file.
  LoadDataOverlays(array, saveFlag != 0 ? setIndex : 0);
  out.Format("<numoverlaydata>%ld</numoverlaydata>\n", long(array.Count));
  ProgressStep = StepFor(array.Count);
  if (array.Count <= 0) return;
  out.Text("<overlayarray>\n");
  out.Format("<instance>%ld</instance>\n", long(array.SetIndex));
  for (int32_t i = 0; i < array.Count; ++i) {
    WriteOverlay(out, array[i]);
    Notify(kNoticeOverlayWritten);
    Progress += ProgressStep.load();
  }
  out.Text("</overlayarray>\n");
}

// Makes the file known to the flash package when it does not exist yet.
void CreateThroughFlash(int32_t device, const tString& name, const std::string& path) {
  // A file that can be opened for reading exists already and needs no entry made for it.
  const int32_t probe = PosixOpen(path.c_str(), O_RDONLY);
  if (probe >= 0) {
    PosixClose(probe);
    return;
  }
  tGPSState& gps = GetGPSState();
  const int32_t stamp = gps.GetTimeSeconds() - gps.GetUtcOffset();
  tFileWrite file;
  if (file.Open(device, name, stamp, 0, kOverlayFileKind, 0, nullptr) == kDeviceDone) file.Close();
}

// The device's notes on a host file written behind its back.
void TellDevice(int32_t device, const tString& name, int32_t handle) {
  tRef<tDevice> target = GetFlashStore().GetDevice(device);
  if (!target) return;
  target->NoteHostFile(name, handle, 0);
  target->NoteHostFileDone(handle);
}

int32_t WriteFile(int32_t device, const tString& name, int32_t saveFlag, int32_t setIndex) {
  std::string path;
  if (!MakePath(device, name, path)) return kOverlayFileBadName;
  // This works on the final name and must come before the rename, after which the probe would find
  // the file and skip the flash package.
  CreateThroughFlash(device, name, path);
  const std::string partial = PartialPath(path);
  const int32_t handle = PosixOpen(partial.c_str(), O_CREAT | O_WRONLY | O_TRUNC);
  if (handle < 0) return kOverlayFileNotOpened;
  bool failed = false;
  {
    tXmlWriter out(handle);
    WriteDocument(out, saveFlag, setIndex);
    // The end of the document may still sit in the buffer. The failure state is asked for after
    // the flush so that this last write counts too.
    out.Buffer.Flush(handle);
    failed = out.Buffer.Failed();
  }
  // The call stands before the "or" here and in the next line, so it runs even after an earlier
  // failure. The other way round, a failed write would skip the close and leak the handle.
  failed = PosixCommit(handle) != 0 || failed;
  failed = PosixClose(handle) != 0 || failed;
  // Until the rename succeeds the named file keeps its former content, and a failure removes only
  // the partial one.
  if (failed || PosixRename(partial.c_str(), path.c_str()) != 0) {
    PosixUnlink(partial.c_str());
    return kOverlayFileNotWritten;
  }
  TellDevice(device, name, handle);
  return kOverlayFileDone;
}

// --- reading

tOverlayFileRead* Read(void* context) { return static_cast<tOverlayFileRead*>(context); }
// The box the children of an "overlay" element fill: the last one, unless
// that element was refused (its context is then null).
tDataBoxOptions* Box(void* context) {
  tOverlayFileRead* read = Read(context);
  return read && read->Array.Count > 0 ? &read->Array[read->Array.Count - 1] : nullptr;
}

long Number(const char* text) { return std::strtol(text, nullptr, 10); }

// A coordinate scaled to this screen, kept to the 16 bits it is stored in.
int16_t Scaled(long value, float scale) {
  // The value is brought into range before the cast, since converting an out-of-range floating
  // value to an integer is undefined. A file made for a width of 400 has a factor of 2, so 150
  // becomes 300. The negated comparison also catches a value that is not a number.
  const double scaled = std::trunc(double(value) * double(scale));
  if (!(scaled >= INT16_MIN)) return INT16_MIN;
  if (scaled > INT16_MAX) return INT16_MAX;
  return int16_t(scaled);
}

void* OnScreenSize(const char* text, void* context) {
  const tLongPair size = ParseLongPair(text);
  // No size to scale from: the coordinates are taken as they stand.
  if (Read(context) && size.First > 0 && size.Second > 0) {
    Read(context)->ScaleX = float(kScreenWidth) / float(size.First);
    Read(context)->ScaleY = float(kScreenHeight) / float(size.Second);
  }
  return context;
}

void* OnCount(const char* text, void* context) {
  // The count in the file only sets the progress step. The array grows by the overlay elements
  // really met, so a wrong count cannot change the boxes.
  ProgressStep = StepFor(Number(text));
  return context;
}

void* OnArrayStart(const char*, void* context) {
  // Each array element starts from an empty array, so a second one in the same document does not
  // add to the first.
  if (Read(context)) Read(context)->Array.Reset();
  return context;
}

void OnArrayEnd(void* context) {
  tOverlayFileRead* read = Read(context);
  if (!read) return;
  ++read->ArraysRead;
  // A read that is not to be applied stops here: it has its boxes and its array count, but storage
  // is left as it was.
  if (!read->ApplyToStore) return;
  const int32_t slot = read->Array.SetIndex;
  SaveDataOverlays(slot, read->Array);
  tInterfaceDataStorage storage;
  int32_t id = kDataOverlaysRecord;
  // SaveDataOverlays only keeps the record in memory and marks it unsaved; the commit is what
  // stores it.
  storage.CommitObject(id, slot);
  id = kDisplaySettingsRecord;
  storage.CommitObject(id, 0);
  // The group manager is told last, when record 84 already holds the new boxes.
  tInterfaceGroupManager().OptionsChanged();
}

void* OnInstance(const char* text, void* context) {
  // Another instance number is ignored, not taken as a slot, in keeping with every view using set
  // 0.
  if (Read(context) && Number(text) == 0) Read(context)->Array.SetIndex = 0;
  return context;
}

void* OnOverlayStart(const char*, void* context) {
  tOverlayFileRead* read = Read(context);
  if (!read) return nullptr;
  // Progress and the notice come before the limit check, so refused boxes count too and the
  // progress keeps pace with the file's own count.
  Progress += ProgressStep.load();
  Notify(kNoticeOverlayRead);
  if (read->Array.Count >= kMaxDataBoxes) {
    // The counter goes up for each refused box, but only the first one prints the message.
    if (read->BoxesRefused++ == 0) DebugPrint("OverlayFile: boxes past %d ignored\n", int(kMaxDataBoxes));
    return nullptr;
  }
  // A box starts from default values, which stay for each element that is absent or out of range.
  // The null context for a refused one keeps its children from overwriting the last accepted box.
  return read->Array.Append(tDataBoxOptions()) ? read : nullptr;
}

void OnOverlayEnd(void* context) {
  tDataBoxOptions* box = Box(context);
  // The caption is applied at the end of the element and not in OnCaption, because only here is
  // the identity known whichever order the children came in.
  if (!box || !(box->Flags & kBoxCaptionFromFile) || !Read(context)->ApplyToStore) return;
  SetDataValueCaption(box->Ident, box->Texts.Caption);
}

void* OnIdent(const char*, void* context) {
  tDataBoxOptions* box = Box(context);
  // The children of this element get the box's identity as their context, not the read state,
  // because their table fills that type.
  return box ? &box->Ident : nullptr;
}

template <int32_t tDataBoxOptions::*Field, long Low, long High>
void* OnIntInRange(const char* text, void* context) {
  const long value = Number(text);
  // A value out of range leaves the field as it was: a style of 3 is ignored, as the range is 0 to
  // 2. Text without digits reads as 0 and is therefore taken where 0 is allowed.
  if (tDataBoxOptions* box = Box(context); box && value >= Low && value <= High) box->*Field = int32_t(value);
  return context;
}

void* OnFlags(const char* text, void* context) {
  const long value = Number(text);
  // The whole flag word is replaced, including bits that OnSize and OnCaption set. The flags must
  // therefore come before the size and the caption in the file, which is the order WriteOverlay
  // keeps.
  if (tDataBoxOptions* box = Box(context); box && value >= 0 && value <= kLargestFlags)
    box->Flags = uint16_t(value);
  return context;
}

void* OnPosition(const char* text, void* context) {
  if (tDataBoxOptions* box = Box(context)) {
    const tLongPair at = ParseLongPair(text);
    // Box returns a box only for a context that is not null, so the read state can be used here
    // without another test.
    box->X = Scaled(at.First, Read(context)->ScaleX);
    box->Y = Scaled(at.Second, Read(context)->ScaleY);
  }
  return context;
}

void* OnSize(const char* text, void* context) {
  if (tDataBoxOptions* box = Box(context)) {
    const tLongPair size = ParseLongPair(text);
    box->Width = Scaled(size.First, Read(context)->ScaleX);
    box->Height = Scaled(size.Second, Read(context)->ScaleY);
    // A size given in the file marks the box as one of fixed size, even if the file's flags lack
    // that bit.
    box->Flags |= kBoxFixedSize;
  }
  return context;
}

void* OnCaption(const char* text, void* context) {
  if (tDataBoxOptions* box = Box(context)) {
    box->Texts.Caption = tString(UnescapeXmlText(text).c_str());
    box->Flags |= kBoxCaptionFromFile;
  }
  return context;
}

// "dialinfo" has no place in the box record: it is passed over like any
// element not listed.
const tXmlElement kOverlayTable[] = {
    {"devicedataident", DeviceDataIdentXmlTable, OnIdent, nullptr},
    {"overlaysize", nullptr, OnIntInRange<&tDataBoxOptions::Size, 0, kLargestBoxSize>, nullptr},
    {"overlaystyle", nullptr, OnIntInRange<&tDataBoxOptions::Style, 0, kLargestStyle>, nullptr},
    {"overlayflags", nullptr, OnFlags, nullptr},
    {"position", nullptr, OnPosition, nullptr},
    {"size", nullptr, OnSize, nullptr},
    {"caption", nullptr, OnCaption, nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

// Each row holds the element's name, the table for its children, and the start and end handlers.
// The context a start handler returns is what the children receive, and a row of nulls ends the
// table.
const tXmlElement kArrayTable[] = {
    {"instance", nullptr, OnInstance, nullptr},
    {"overlay", kOverlayTable, OnOverlayStart, OnOverlayEnd},
    {nullptr, nullptr, nullptr, nullptr},
};

const tXmlElement kDocumentTable[] = {
    {"screensize", nullptr, OnScreenSize, nullptr},
    {"numoverlaydata", nullptr, OnCount, nullptr},
    {"overlayarray", kArrayTable, OnArrayStart, OnArrayEnd},
    {nullptr, nullptr, nullptr, nullptr},
};

// A listed file is named by its device's path: the name is its tail.
bool SameFileName(const tString& listed, const tString& name) {
  const int32_t n = listed.Length(), k = name.Length();
  if (n == k) return listed == name;
  if (k == 0 || n < k + 1) return false;
  // The character before the tail must be a separator. For "A:/boxes.xml" and "boxes.xml" it is at
  // 12 - 9 - 1 = 2, a slash, so they match; "myboxes.xml" has a "y" there and does not.
  const uint16_t separator = listed.CodeAt(n - k - 1);
  return (separator == '/' || separator == '\\') && listed.SubString(n - k, n - 1) == name;
}

// The device of the first file of the overlay kind with that name.
bool FindOverlayFile(const tString& name, int32_t& device) {
  tInterfaceFlash flash;
  int16_t count = 0;
  flash.GetFileCount(&count);
  for (int32_t i = 0; i < count; ++i) {
    tFlashFileInfo info;
    // An entry that cannot be read is passed over, so it does not hide a matching file further on.
    if (flash.GetFileInfo(i, info) != 0) continue;
    if (info.FileKind == kOverlayFileKind && SameFileName(info.Name, name)) {
      device = info.DeviceIndex;
      return true;
    }
  }
  return false;
}

int32_t ReadFile(const tString& name, int32_t device) {
  // The search replaces the local device index, so MakePath below gets a real one.
  if (device == kFindOverlayFile && !FindOverlayFile(name, device)) return kOverlayFileBadName;
  std::string path;
  if (!MakePath(device, name, path)) return kOverlayFileBadName;
  const int32_t handle = PosixOpen(path.c_str(), O_RDONLY);
  if (handle < 0) return kOverlayFileNotOpened;
  int32_t result = kOverlayFileNotXml;
  {
    tXmlReader reader;
    if (reader.Open(handle)) {
      tOverlayFileRead read;
      ParseDataOverlayXml(reader, read);
      // Done means that the reader opened the document; unknown elements and refused boxes do not
      // change the result.
      result = kOverlayFileDone;
    }
    reader.Close();
  }
  // The handle was opened here and is closed here whether or not the reader accepted the document,
  // after the reader is finished with it.
  PosixClose(handle);
  return result;
}

const char* ResultText(int32_t result) {
  switch (result) {
    case kOverlayFileBadName: return "no such file name";
    case kOverlayFileNotOpened: return "not opened";
    case kOverlayFileNotXml: return "not an XML document";
    case kOverlayFileNotWritten: return "not written";
    default: return "done";
  }
}

void Finish(int32_t result, const char* operation, const tString& name) {
  if (result == kOverlayFileDone) {
    // Sets the full value outright, since the rounded steps may stop short of it or, with a wrong
    // count in the file, run past it.
    Progress = 100;
    return;
  }
  // A failure never shows as a finished operation.
  Progress = 0;
  TellUser("OverlayFile: %s of %s failed: %s", operation, name.ToUtf8().Get(), ResultText(result));
}

// The first byte tells the length and each later byte carries six bits. 0xE9 gives C3 A9 and
// 0x20AC gives E2 82 AC. ReadEntity passes nothing above 0x10FFFF, so four bytes are enough.
void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The character an entity at text names and its length; false for anything
// that is not one.
bool ReadEntity(const char* text, std::string& out, size_t& length) {
  static constexpr struct {
    const char* Name;
    char Character;
  } kNamed[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& entity : kNamed) {
    const size_t n = std::strlen(entity.Name);
    if (std::strncmp(text, entity.Name, n) == 0) {
      out += entity.Character;
      length = n;
      return true;
    }
  }
  // The text starts with an ampersand, so this character is at worst the terminator, and the next
  // one is looked at only after a "#".
  if (text[1] != '#') return false;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  size_t i = hex ? 3 : 2;
  uint32_t code = 0;
  const size_t first = i;
  // At most eight digits are read, and eight hexadecimal digits just fill 32 bits, so the code
  // cannot overflow. "&#x41;" gives 4 * 16 + 1 = 65, the letter A, with a length of 6.
  for (; text[i] != '\0' && text[i] != ';' && i - first < 8; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9'          ? c - '0'
                      : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                    : -1;
    if (digit < 0) return false;
    code = code * (hex ? 16 : 10) + uint32_t(digit);
  }
  // An entity needs its semicolon and at least one digit. Zero is refused because it would end the
  // string early, and surrogates and codes above 0x10FFFF because they are not characters. Nothing
  // has been appended to the output at this point.
  if (text[i] != ';' || i == first || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return false;
  AppendUtf8(out, code);
  length = i + 1;
  return true;
}

}  // namespace

int32_t GetOverlayFileProgress() { return Progress.load(); }

int32_t SaveDataOverlayFile(int32_t device, const tString& name, int32_t saveFlag, int32_t setIndex) {
  Progress = 0;
  // A small step holds until the number of boxes is known, when WriteDocument replaces it.
  ProgressStep = 1;
  const int32_t result = WriteFile(device, name, saveFlag, setIndex);
  Finish(result, "save", name);
  // The notices follow Finish, so a listener that asks for the progress finds the final value.
  // They are sent after a failure too, where that value is 0 and not 100.
  Notify(kNoticeOverlayWritten);
  Notify(kNoticeOverlaySaved);
  return result;
}

int32_t LoadDataOverlayFile(const tString& name, int32_t device) {
  Progress = 0;
  ProgressStep = 1;
  // The notices below go out whatever the result, as for a save, and the progress is final before
  // they do.
  const int32_t result = ReadFile(name, device);
  Finish(result, "load", name);
  Notify(kNoticeOverlayRead);
  Notify(kNoticeOverlayLoaded);
  return result;
}

void ParseDataOverlayXml(tXmlReader& reader, tOverlayFileRead& read) {
  // The factors of one file never reach the next.
  read.ScaleX = read.ScaleY = 1.0f;
  // The same read state may be used again, so boxes left from an earlier document are dropped
  // before parsing.
  read.Array.Reset();
  read.Array.SetIndex = 0;
  reader.Parse(kDocumentTable, &read, nullptr, nullptr);
}

bool ReadDataOverlayXml(const void* data, int32_t size, tOverlayFileRead& read) {
  // A byte-order mark is passed over, as a file's is.
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bytes && size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    data = bytes + 3;
    size -= 3;
  }
  tXmlReader reader;
  // The size is tested after the mark is taken off, so a buffer with nothing but the mark counts
  // as not opened.
  const bool opened = size > 0 && reader.OpenBuffer(data, size);
  if (opened) ParseDataOverlayXml(reader, read);
  reader.Close();
  return opened;
}

std::string EscapeXmlText(const char* text) {
  std::string out;
  // A null text gives an empty string, as does an empty one.
  for (const char* p = text; p && *p; ++p) {
    switch (*p) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += *p; break;
    }
  }
  return out;
}

std::string UnescapeXmlText(const char* text) {
  std::string out;
  for (size_t i = 0; text && text[i] != '\0';) {
    size_t length = 0;
    // An ampersand that starts no valid entity is kept as it stands, so "A & B" comes through
    // unchanged. Decoded text is not scanned again: "&amp;lt;" becomes "&lt;" and not "<", which
    // makes this the exact reverse of EscapeXmlText.
    if (text[i] == '&' && ReadEntity(text + i, out, length)) {
      i += length;
    } else {
      out += text[i++];
    }
  }
  return out;
}
