#pragma once
// Our own chart components of the second chart format, for the tests, the
// fuzz seeds and (grown by the object, drawing and station writers) the
// demo set: tagged records with 1-, 2- or 4-byte lengths, links, the
// component header of both kinds, cell lists and cell headers, text blocks
// and the kind-3 index. README.md gives the layout choices.
//
// Never linked into the emulator.

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

// A little-endian byte builder.
class tBytes {
public:
  tBytes& U8(uint32_t v);
  tBytes& U16(uint32_t v);
  tBytes& U32(uint32_t v);
  tBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  tBytes& Raw(const std::vector<uint8_t>& bytes);
  tBytes& Text(const std::string& text);
  void PutU16At(size_t at, uint32_t v);
  void PutU32At(size_t at, uint32_t v);
  uint32_t Size() const { return static_cast<uint32_t>(Data.size()); }

  std::vector<uint8_t> Data;
};

struct tRecordOptions {
  bool Head = true;         // bit 15
  int LengthWidth = 0;      // 1, 2 or 4; 0: the narrowest that holds the length
  bool WideAsC0 = false;    // a 4-byte length tagged 0xC0 instead of 0x80
  uint32_t Selector = 0;    // bits 8-10
  bool RecordFlag = false;  // bit 14
};

inline constexpr uint32_t kLinkEnd = 0xFFFFFFFFu;

// Appends one record to out; answers the position of its data.
uint32_t WriteRecord(tBytes& out, int code, const std::vector<uint8_t>& data,
                     const tRecordOptions& options = {});
// Appends a link record to target (kLinkEnd ends a sequence); answers the
// position of its target field, for patching.
uint32_t WriteLink(tBytes& out, uint32_t target, const tRecordOptions& options = {});

struct tCell {
  int32_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // Mercator metres
  uint32_t A = 1, B = 1;                   // unit sizes
  uint32_t Zoom1 = 0, Zoom2 = 0;           // replaced by the reader's own limits
  uint32_t FirstObject = 0;
};

struct tText {
  uint16_t Id = 0;
  std::string Text;
};

struct tTextRange {
  uint16_t First = 0, Last = 0;
  std::vector<tText> Texts;  // ascending ids within [First, Last]
};

struct tTextBlock {
  uint8_t First = 0, Second = 0;
  uint8_t Encoding = 0;  // 1: texts stored as 16-bit units
  std::vector<tTextRange> Ranges;
};

// A component of kinds 0-3.
struct tComponent {
  int Mode = 0;             // bits 0-2 of the header word (6 and 7 are refused by readers)
  bool HeaderFlag = false;  // bit 12
  uint32_t HeaderLength = 160;
  bool SeekToHeader = false;  // a continuation record comes first, so check A seeks the header
  bool WithHeader = true;
  bool WithCellList = true;
  std::vector<tCell> Cells;
  bool WithTextTable = true;
  std::vector<tTextBlock> TextBlocks;
  bool WithIndex = false;  // the kind-3 index
  std::vector<uint32_t> Index;
};

// Where the parts of a written component lie.
struct tLayout {
  uint32_t CellList = 0;  // data position of the cell list record
  std::vector<uint32_t> CellHeaders;
  uint32_t TextTable = 0;
  std::vector<uint32_t> TextBlocks;
  uint32_t Index = 0;
  uint32_t WindowFirst = kLinkEnd, WindowLast = kLinkEnd;
};

std::vector<uint8_t> WriteComponent(const tComponent& component, tLayout* layout = nullptr);

// The head of a component of kinds 4-6: header word at 14 and the resident
// window's first and last positions at 16 and 20, padded to size bytes.
std::vector<uint8_t> WriteStationHeader(int mode, bool flag, uint32_t windowFirst, uint32_t windowLast,
                                        uint32_t size = 64);

// A cell's chart objects. Positions between records (an object's features,
// a group's end, a run's coordinates) are filled in as they become known.
struct tRunPoint {
  int32_t X = 0, Y = 0;
};

// One run of delta-coded coordinates: the start point, then each point as
// the shortest opcode that reaches it (points equal to the one before are
// left out: a step of nothing adds no point). Opcodes, when given, are
// written as they are instead, before the terminating 0.
struct tRun {
  uint16_t X = 0, Y = 0;
  std::vector<tRunPoint> Points;
  std::vector<uint8_t> Opcodes;
  bool Flag30 = false;     // passed to the drawing
  bool Continues = false;  // bit 31: continues the previous run's line
};

// One entry of a record that holds several features (codes 25, 26, 33, 34,
// 41, 42, 45): the parts the code's entry lists.
struct tFeatureEntry {
  uint8_t Band = 0x0F;
  uint8_t Class = 0;
  std::vector<uint8_t> Attributes;  // the block's bytes, as given
  std::vector<tRun> Runs, SecondRuns;
  uint16_t Dx = 0, Dy = 0;  // relative point
  uint16_t Scaled = 0;
};

struct tFeature {
  int Code = 24;                   // 24-26, 32-34, 40-42, 44, 45, 54; 19 a group of Members
  uint16_t Box[4] = {0, 0, 0, 0};  // grid box (and a group's grid form)
  int32_t Origin[2] = {0, 0};      // origin box: x, y, width, height
  uint16_t Size[2] = {0, 0};
  int32_t GroupBox[4] = {0, 0, 0, 0};  // a group's Mercator form
  bool GroupGrid = true;
  uint8_t Class = 0;
  uint8_t Band = 0x0F;
  std::vector<uint8_t> Attributes;
  std::vector<tRun> Runs, SecondRuns;
  int32_t Point[2] = {0, 0};  // absolute point
  uint16_t Scaled = 0;
  std::vector<uint8_t> Rest;  // code 54's data
  std::vector<tFeatureEntry> Entries;
  std::vector<tFeature> Members;  // of a group
  bool Flag14 = false;
  int LengthWidth = 0;        // 0: the narrowest
  bool Continuation = false;  // a record that is no head (readers skip it)
};

struct tTriple {
  uint8_t Code = 0;
  uint32_t First = 0, Second = 0;
};

struct tObject {
  bool Group = false;  // a group of Members under a Mercator box
  int32_t Box[4] = {0, 0, 0, 0};
  std::vector<tObject> Members;
  int Code = 18;  // other codes are records the walk passes over
  uint8_t Class = 0;
  uint16_t Value = 0;
  uint32_t Second = 0;
  int32_t Value1 = 0, Value2 = 0;
  uint32_t Unit = 0;  // tag bits 8-10: 0 metres, 1 feet, 2 fathoms
  std::vector<tTriple> Triples;
  std::vector<tFeature> Features;
};

// Where the records of a written object area lie, in writing order.
struct tObjectLayout {
  uint32_t First = 0;
  std::vector<uint32_t> Objects;   // tags of the code-18 records
  std::vector<uint32_t> Features;  // tags of the feature records (groups included)
  std::vector<uint32_t> Entries;   // entry positions inside records of entries
  std::vector<uint32_t> Runs;      // coordinate data
};

// Appends the objects (ended by a link of all ones), each object's feature
// list (ended the same way) and the run data; answers the first object's
// position.
uint32_t WriteObjectArea(tBytes& out, const std::vector<tObject>& objects, tObjectLayout* layout = nullptr);

// A component of one cell whose first object lies just past its end: an
// object area appended to these bytes belongs to the cell.
std::vector<uint8_t> WriteCellHead(const tCell& cell);

// The opcodes from one point to the next, shortest first: one byte for
// both deltas within -7..7, two with one of them in a byte, three with
// both, else the absolute form.
void EncodeStep(tBytes& out, int32_t dx, int32_t dy, int32_t x, int32_t y);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace orvane
