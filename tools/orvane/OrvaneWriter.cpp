#include "orvane/OrvaneWriter.h"

#include <algorithm>
#include <fstream>

namespace orvane {

namespace {

constexpr uint32_t kHeaderWordAt = 144;
constexpr uint32_t kWindowFirstAt = 148;
constexpr uint32_t kWindowLastAt = 152;
constexpr uint32_t kHeaderEnd = 156;
constexpr uint32_t kStationWordAt = 14;
constexpr uint32_t kStationWindowAt = 16;
constexpr uint32_t kStationHeaderEnd = 24;
constexpr int kHeaderCode = 16;
constexpr int kFillerCode = 2;
constexpr int kCellListCode = 4;
constexpr int kTextTableCode = 5;
constexpr int kIndexCode = 6;
constexpr int kCellHeaderCode = 17;
constexpr int kTextRangeCode = 48;

uint32_t HeaderWord(int mode, bool flag) { return (static_cast<uint32_t>(mode) & 7) | (flag ? 1u << 12 : 0); }

std::vector<uint8_t> CellData(const tCell& c) {
  tBytes d;
  d.U32(0).I32(c.X0).I32(c.Y0).I32(c.X1).I32(c.Y1).U32(0).U32(c.A).U32(c.B).U32(0);
  d.U32(c.Zoom1).U32(c.Zoom2).U32(0).U32(c.FirstObject);
  return d.Data;
}

std::vector<uint8_t> RangeData(const tTextRange& range, uint8_t encoding) {
  tBytes d;
  d.U16(range.First).U16(range.Last);
  for (const tText& t : range.Texts) {
    d.U16(t.Id);
    if (encoding == 1) {
      d.U16(static_cast<uint32_t>(t.Text.size() * 2));
      for (char ch : t.Text) d.U16(static_cast<uint8_t>(ch));
    } else {
      d.U16(static_cast<uint32_t>(t.Text.size())).Text(t.Text);
    }
  }
  return d.Data;
}

void WriteHeader(tBytes& out, const tComponent& c) {
  tRecordOptions continuation;
  continuation.Head = false;
  if (c.SeekToHeader) WriteRecord(out, kFillerCode, {0}, continuation);
  WriteRecord(out, kHeaderCode, std::vector<uint8_t>(c.HeaderLength, 0));
  // The header word and the window lie at fixed positions: a short header
  // record leaves them in a filler record after it.
  if (out.Size() < kHeaderEnd) {
    WriteRecord(out, kFillerCode, std::vector<uint8_t>(kHeaderEnd - out.Size(), 0), continuation);
  }
  out.PutU16At(kHeaderWordAt, HeaderWord(c.Mode, c.HeaderFlag));
}

}  // namespace

tBytes& tBytes::U8(uint32_t v) {
  Data.push_back(static_cast<uint8_t>(v));
  return *this;
}
tBytes& tBytes::U16(uint32_t v) { return U8(v).U8(v >> 8); }
tBytes& tBytes::U32(uint32_t v) { return U16(v).U16(v >> 16); }
tBytes& tBytes::Raw(const std::vector<uint8_t>& bytes) {
  Data.insert(Data.end(), bytes.begin(), bytes.end());
  return *this;
}
tBytes& tBytes::Text(const std::string& text) {
  Data.insert(Data.end(), text.begin(), text.end());
  return *this;
}
void tBytes::PutU16At(size_t at, uint32_t v) {
  Data.at(at) = static_cast<uint8_t>(v);
  Data.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void tBytes::PutU32At(size_t at, uint32_t v) {
  PutU16At(at, v);
  PutU16At(at + 2, v >> 16);
}

uint32_t WriteRecord(tBytes& out, int code, const std::vector<uint8_t>& data, const tRecordOptions& options) {
  const auto length = static_cast<uint32_t>(data.size());
  int width = options.LengthWidth;
  if (width == 0) width = length <= 0xFF ? 1 : length <= 0xFFFF ? 2 : 4;
  uint32_t tag = static_cast<uint32_t>(code) & 0x3F;
  tag |= width == 1 ? 0 : width == 2 ? 0x40 : options.WideAsC0 ? 0xC0 : 0x80;
  tag |= (options.Selector & 7) << 8;
  if (options.RecordFlag) tag |= 0x4000;
  if (options.Head) tag |= 0x8000;
  out.U16(tag);
  if (width == 1)
    out.U8(length);
  else if (width == 2)
    out.U16(length);
  else
    out.U32(length);
  const uint32_t start = out.Size();
  out.Raw(data);
  return start;
}

uint32_t WriteLink(tBytes& out, uint32_t target, const tRecordOptions& options) {
  tBytes d;
  d.U32(target);
  return WriteRecord(out, 0, d.Data, options);
}

std::vector<uint8_t> WriteComponent(const tComponent& c, tLayout* layout) {
  tLayout where;
  tBytes out;
  if (c.WithHeader) WriteHeader(out, c);
  if (c.WithCellList) {
    where.WindowFirst = out.Size();
    where.CellList = WriteRecord(out, kCellListCode, std::vector<uint8_t>(c.Cells.size() * 4, 0));
    for (size_t i = 0; i < c.Cells.size(); ++i) {
      const uint32_t at = out.Size();
      where.CellHeaders.push_back(at);
      out.PutU32At(where.CellList + i * 4, at);
      WriteRecord(out, kCellHeaderCode, CellData(c.Cells[i]));
    }
    where.WindowLast = out.Size() - 1;
  }
  if (c.WithTextTable) {
    where.TextTable = WriteRecord(out, kTextTableCode, std::vector<uint8_t>(c.TextBlocks.size() * 7, 0));
    for (size_t b = 0; b < c.TextBlocks.size(); ++b) {
      const tTextBlock& block = c.TextBlocks[b];
      const uint32_t at = out.Size();
      where.TextBlocks.push_back(at);
      const size_t entry = where.TextTable + b * 7;
      out.Data[entry] = block.First;
      out.Data[entry + 1] = block.Second;
      out.Data[entry + 2] = block.Encoding;
      out.PutU32At(entry + 3, at);
      for (const tTextRange& range : block.Ranges)
        WriteRecord(out, kTextRangeCode, RangeData(range, block.Encoding));
      WriteLink(out, kLinkEnd);
    }
  }
  if (c.WithIndex) {
    tBytes d;
    for (uint32_t v : c.Index) d.U32(v);
    where.Index = WriteRecord(out, kIndexCode, d.Data);
  }
  // A seek for a record the component lacks ends here, not at the file's end.
  WriteLink(out, kLinkEnd);
  if (c.WithHeader) {
    const bool resident = c.Mode == 1 && c.WithCellList;
    out.PutU32At(kWindowFirstAt, resident ? where.WindowFirst : kLinkEnd);
    out.PutU32At(kWindowLastAt, resident ? where.WindowLast : kLinkEnd);
  }
  if (layout != nullptr) *layout = where;
  return out.Data;
}

std::vector<uint8_t> WriteStationHeader(int mode, bool flag, uint32_t windowFirst, uint32_t windowLast,
                                        uint32_t size) {
  tBytes out;
  out.Data.resize(std::max(size, kStationHeaderEnd), 0);
  out.PutU16At(kStationWordAt, HeaderWord(mode, flag));
  out.PutU32At(kStationWindowAt, windowFirst);
  out.PutU32At(kStationWindowAt + 4, windowLast);
  return out.Data;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace orvane
