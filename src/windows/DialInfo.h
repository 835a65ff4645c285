#pragma once
// The description of a dial gauge (tDialInfo) and its three outside forms:
// the <dialinfo> XML element (read through tXmlReader, written line by
// line), and the little-endian stream form that pages keep with their
// overlays.
//
// Thread ownership: plain values; the reader and writer keep no state, so
// any task may use them on its own records.

#include <cstdint>

#include "kernel/String.h"

class tSerialize;
struct tXmlElement;

// Presets of a dial: the plain one, the three-hand one and the needle with
// a counterweight.
enum eDialPreset : int32_t {
  kDialPresetThreeNeedles = 2,
  kDialPresetCounterweight = 3,
  kDialPresetPlain = 9,
};

// Threshold entries: 0..2 lower, 3..5 upper.
inline constexpr int32_t kDialThresholds = 6;

struct tDialInfo {
  tString ImageName;
  // Geometry read from a card's .gdx; Configure clears it from the record
  // it is given.
  int16_t DialWidth = 0, DialHeight = 0;
  int32_t BezelThickness = 0;
  int32_t MinorTickRadius = 0;
  int32_t MajorTickRadius = 0;
  int32_t NeedleLength[3] = {};
  int16_t NeedleCentreX = 0, NeedleCentreY = 0;

  int32_t Preset = kDialPresetPlain;
  tString DialText;
  tString UnitsText;
  int32_t AngleStart = 0, AngleEnd = 0;  // degrees
  int32_t Minimum = 0, Maximum = 0;
  int32_t MinorStep = 0, MajorStep = 0;
  uint8_t ShowBezel = 0;
  uint8_t ShowTicks = 1;
  uint8_t ShowUnits = 1;
  int32_t TickStyle = 0;        // 0..4
  int32_t NeedleDirection = 0;  // 0..2
  int32_t NeedleType = 0;       // 0..3
  int32_t DialStyle = 0;        // 0 analog, 1 digital
  int32_t Transparency = 0;     // 0..100
  int32_t ColourScheme = 0;     // 0..4
  int32_t TextPlacement = 0;    // 0..3: above, below, right, left of the centre
  uint8_t ThresholdShown[kDialThresholds] = {};
  int32_t ThresholdMinimum[kDialThresholds] = {};
  int32_t ThresholdMaximum[kDialThresholds] = {};
};

// The children of <dialinfo>, for readers that meet the element inside
// their own documents (the overlay files); the context is a tDialInfo*.
extern const tXmlElement DialInfoXmlChildren[];
// The one-row table {"dialinfo", DialInfoXmlChildren}.
extern const tXmlElement DialInfoXmlTable[];

// A whole document ("<?xml" first) holding a <dialinfo> element, over
// memory or a host file the caller opened. False when the document does not
// open; info keeps what it held for every element not present.
bool ReadDialInfoXml(const void* data, int32_t size, tDialInfo& info);
bool ReadDialInfoXmlFile(int32_t file, tDialInfo& info);

// Writes the element to a host file, one line at a time through buffer
// (bufferSize bytes; a line that does not fit is cut). Texts are escaped.
// False when a write fails.
bool WriteDialInfoXml(const tDialInfo& info, int32_t file, char* buffer, int32_t bufferSize);
// Line number line of the element (from 0) into buffer, zero-terminated
// and cut to bufferSize; its length, or -1 past the last line.
int32_t FormatDialInfoXmlLine(const tDialInfo& info, int32_t line, char* buffer, int32_t bufferSize);

// The stream form. A preset of 9 stands for the default description alone.
void WriteDialInfo(tSerialize& stream, const tDialInfo& info);
void ReadDialInfo(tSerialize& stream, tDialInfo& info);
