#pragma once
// The overlay file: the data boxes of an overlay set as an XML document
// (file kind 35, ".odx") on a storage device, written from record 84 and
// read back into it. The path is "X:/name", the device's drive letter
// ('A' + device) and the name, which must stay inside the device's folder.
//
// A file is written whole: into a hidden file beside it, flushed to the
// disk, then renamed over the old one, so a failure leaves the old file.
// Each read starts with scale factors of 1: a file without "screensize"
// reads the same whichever file was read before it.
//
// The listeners of the event generator hear notice 59 after each box read
// and at the end of a load, 60 at the end of a load, 61 after each box
// written and at the end of a save, 62 at the end of a save; the notices go
// out whether the operation worked or not, and the progress reaches 100
// only when it worked.
//
// Thread ownership: the "Overlay Data" task runs the file operations, one
// at a time; the progress is an atomic any task may read.

#include <cstdint>
#include <string>

#include "plotter/overlays/DataBoxOptions.h"

class tString;
class tXmlReader;

inline constexpr int32_t kOverlayFileKind = 35;
// A device index that asks for the file to be looked up on every device.
inline constexpr int32_t kFindOverlayFile = 255;

enum eOverlayFileNotice : int32_t {
  kNoticeOverlayRead = 59,
  kNoticeOverlayLoaded = 60,
  kNoticeOverlayWritten = 61,
  kNoticeOverlaySaved = 62,
};

enum eOverlayFileResult : int32_t {
  kOverlayFileDone = 0,
  kOverlayFileBadName = 1,     // not a plain name in the device's folder, or no device holds it
  kOverlayFileNotOpened = 2,   // the host file could not be opened
  kOverlayFileNotXml = 3,      // the file does not begin with "<?xml"
  kOverlayFileNotWritten = 4,  // a write, the flush or the rename failed; the old file stays
};

// Writes the overlay set to the file: with saveFlag set and a set index
// above 0 only the document's header; otherwise set 0 (saveFlag clear) or
// that set.
int32_t SaveDataOverlayFile(int32_t device, const tString& name, int32_t saveFlag, int32_t setIndex);
// Reads the file's overlay array into record 84 (committed, with record 1)
// and tells the group manager the options changed.
int32_t LoadDataOverlayFile(const tString& name, int32_t device);
// Percent of the running (or last) file operation.
int32_t GetOverlayFileProgress();

// What a read gathers. With ApplyToStore clear the read only fills Array
// (and records what it would store).
struct tOverlayFileRead {
  tDataBoxOptionsArray Array;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;
  bool ApplyToStore = true;
  int32_t ArraysRead = 0;    // "overlayarray" elements ended
  int32_t BoxesRefused = 0;  // boxes past kMaxDataBoxes
};
// Walks an opened document into the read.
void ParseDataOverlayXml(tXmlReader& reader, tOverlayFileRead& read);
// The same over a document in memory; false when it does not begin with
// "<?xml".
bool ReadDataOverlayXml(const void* data, int32_t size, tOverlayFileRead& read);

// A caption (UTF-8) as XML text: <, >, &, " and ' as entities; and back
// (the five entities and numeric character references; anything else
// stays as it is).
std::string EscapeXmlText(const char* text);
std::string UnescapeXmlText(const char* text);
