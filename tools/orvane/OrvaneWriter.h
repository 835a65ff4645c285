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

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace orvane
