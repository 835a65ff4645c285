/*
 * Builds chart component bytes in memory, with links stored as positions counted from the start of
 * the buffer. WriteRecord gives each record its tag and length; WriteComponent strings records
 * into a component, and WriteObjectArea appends objects, their features and their coordinate runs.
 * Since a record often points at something written later, the code writes zeros first and
 * overwrites them once the target's position is known. That only works while bytes are appended
 * and never inserted, so the order of the write calls fixes the format.
 */
#include "orvane/OrvaneWriter.h"

#include <algorithm>
#include <fstream>
#include <type_traits>

namespace orvane {

namespace {

// These four are positions from the component's start, not offsets into the header record's data,
// which begins a few bytes later.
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

// Mode keeps only its low three bits. Mode 1 with the flag set gives 0x1001.
uint32_t HeaderWord(int mode, bool flag) { return (static_cast<uint32_t>(mode) & 7) | (flag ? 1u << 12 : 0); }

// Thirteen 4-byte fields, 52 bytes in all, with FirstObject last at offset 48. The size never
// depends on the values, which WriteCellHead relies on.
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
      // The length above counts bytes, hence twice the character count. The cast to uint8_t stops
      // a character above 127 from being sign-extended: 0xE9 is stored as E9 00, not E9 FF.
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
  // Four bytes (tag, length, one data byte) that move the header record's tag from position 0 to
  // 4.
  if (c.SeekToHeader) WriteRecord(out, kFillerCode, {0}, continuation);
  WriteRecord(out, kHeaderCode, std::vector<uint8_t>(c.HeaderLength, 0));
  // The header word and the window lie at fixed positions: a short header
  // record leaves them in a filler record after it.
  if (out.Size() < kHeaderEnd) {
    // The filler's own tag and length are not deducted, so the buffer ends a little past
    // kHeaderEnd. With HeaderLength 100 the header record ends at 103, the filler carries 53 bytes
    // and ends at 159.
    WriteRecord(out, kFillerCode, std::vector<uint8_t>(kHeaderEnd - out.Size(), 0), continuation);
  }
  out.PutU16At(kHeaderWordAt, HeaderWord(c.Mode, c.HeaderFlag));
}

}  // namespace

tBytes& tBytes::U8(uint32_t v) {
  // Keeps the low eight bits only; U16 and U32 depend on this when they pass a shifted value
  // without masking it.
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
// Overwrites bytes that already exist. at() throws std::out_of_range past the end, so the field
// must have been written as a placeholder before it is patched.
void tBytes::PutU16At(size_t at, uint32_t v) {
  Data.at(at) = static_cast<uint8_t>(v);
  Data.at(at + 1) = static_cast<uint8_t>(v >> 8);
}
void tBytes::PutU32At(size_t at, uint32_t v) {
  PutU16At(at, v);
  PutU16At(at + 2, v >> 16);
}

// The tag holds the code in bits 0-5, the length width in bits 6-7 and the selector in bits 8-10.
// A 52-byte record of code 17 starts 11 80 34; a 300-byte one of code 4 starts 44 80 2C 01. A
// width given by the caller is used as it is, so it must be able to hold the length.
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
  // Taken after the tag and length, so callers can add a field's offset in the data to it. The
  // record's tag lies 3, 4 or 6 bytes earlier.
  const uint32_t start = out.Size();
  out.Raw(data);
  return start;
}

uint32_t WriteLink(tBytes& out, uint32_t target, const tRecordOptions& options) {
  tBytes d;
  d.U32(target);
  return WriteRecord(out, 0, d.Data, options);
}

// Writes the header first with its window fields still blank, then the cells, index and text
// blocks, and fills in the window last, when the extent of the cell records is known.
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
      // The list entry holds the position of the cell header's tag, not of its data. The list was
      // written at full size beforehand, so the cell headers can follow it directly.
      out.PutU32At(where.CellList + i * 4, at);
      WriteRecord(out, kCellHeaderCode, CellData(c.Cells[i]));
    }
    where.WindowLast = out.Size() - 1;
  }
  // The index before the text blocks: each block ends in a link of all
  // ones, which ends a seek, so a record behind them is never found.
  if (c.WithIndex) {
    tBytes d;
    for (uint32_t v : c.Index) d.U32(v);
    where.Index = WriteRecord(out, kIndexCode, d.Data);
  }
  if (c.WithTextTable) {
    where.TextTable = WriteRecord(out, kTextTableCode, std::vector<uint8_t>(c.TextBlocks.size() * 7, 0));
    for (size_t b = 0; b < c.TextBlocks.size(); ++b) {
      const tTextBlock& block = c.TextBlocks[b];
      const uint32_t at = out.Size();
      where.TextBlocks.push_back(at);
      // Each entry takes seven bytes: First, Second, Encoding, then the 4-byte position of the
      // block's first record. Entries are reached by index because the buffer may reallocate as
      // blocks are appended.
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
  // A seek for a record the component lacks ends here, not at the file's end.
  WriteLink(out, kLinkEnd);
  if (c.WithHeader) {
    // Only mode 1 with a cell list gets a real window, running from the cell list's tag to the
    // last byte of the last cell header. Other components get all ones in both fields, although
    // the layout still reports the range.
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
  // A smaller size is raised to 24, so the header word and both window fields always fit.
  out.Data.resize(std::max(size, kStationHeaderEnd), 0);
  out.PutU16At(kStationWordAt, HeaderWord(mode, flag));
  out.PutU32At(kStationWindowAt, windowFirst);
  out.PutU32At(kStationWindowAt + 4, windowLast);
  return out.Data;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // If the file could not be opened, the stream is already in a failed state, this write does
  // nothing and the function returns false.
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

}  // namespace orvane

namespace orvane {

namespace {

// -8 is left out because its nibble, 8, marks the longer opcode forms in EncodeStep.
bool InNibble(int32_t v) { return v >= -7 && v <= 7; }
bool InByte(int32_t v) { return v >= -128 && v <= 127; }
uint32_t Nibble(int32_t v) { return static_cast<uint32_t>(v) & 15; }

enum class tPart {
  kGridBox,
  kOriginBox,
  kClass,
  kBand,
  kAttributes,
  kRuns,
  kSecondRuns,
  kAbsolute,
  kRelative,
  kScaled,
  kRest
};

// Head is written once per record, Entry once for each of the feature's entries. The order of the
// parts is their order in the data.
struct tCodeParts {
  int Code;
  std::vector<tPart> Head, Entry;
};

const std::vector<tCodeParts>& CodeParts() {
  using enum tPart;
  // Built on the first call and kept for the whole run, so Feature may hold a pointer to one of
  // its rows.
  static const std::vector<tCodeParts> parts = {
      {24, {kGridBox, kClass, kBand, kAttributes, kRuns}, {}},
      {32, {kGridBox, kClass, kBand, kAttributes, kRuns}, {}},
      {25, {kGridBox, kClass}, {kBand, kAttributes, kRuns, kSecondRuns}},
      {33, {kGridBox, kClass}, {kBand, kAttributes, kRuns}},
      {26, {kGridBox, kClass, kBand}, {kAttributes, kRuns, kSecondRuns}},
      {34, {kGridBox, kClass, kBand}, {kAttributes, kRuns}},
      {40, {kClass, kBand, kAttributes, kAbsolute}, {}},
      {41, {kOriginBox, kBand}, {kClass, kAttributes, kRelative}},
      {42, {kOriginBox, kClass, kBand}, {kAttributes, kRelative}},
      {44, {kClass, kBand, kAttributes, kScaled, kAbsolute}, {}},
      {45, {kOriginBox, kClass, kBand, kAttributes}, {kScaled, kRelative}},
      {54, {kClass, kAttributes, kRest}, {}},
  };
  return parts;
}

// A run entry to fill once the run's data is written: its offset in the
// record's data.
struct tRunPatch {
  uint32_t At;
  const tRun* Run;
};

// Holds the state of one WriteObjectArea call. Runs gathers each run entry still to be filled, and
// its pointers lead into the caller's objects, which must stay unchanged until RunData has handled
// them.
struct tObjectWriter {
  tBytes& Out;
  tObjectLayout Where;
  std::vector<std::pair<uint32_t, const tRun*>> Runs;  // absolute entry positions

  void Width(tBytes& d, int width, uint32_t v) {
    if (width == 1)
      d.U8(v);
    else if (width == 2)
      d.U16(v);
    else
      d.U32(v);
  }

  // Writes the count in the record's length width, then a 4-byte zero per run. The patch offsets
  // are relative to the record's data, since the record has no position yet.
  void RunList(tBytes& d, int width, const std::vector<tRun>& runs, std::vector<tRunPatch>& patches) {
    Width(d, width, static_cast<uint32_t>(runs.size()));
    for (const tRun& r : runs) {
      patches.push_back({d.Size(), &r});
      d.U32(0);
    }
  }

  // The parts of a head or an entry; src gives the feature or entry values.
  template <class tSource>
  void Parts(tBytes& d, int width, const std::vector<tPart>& parts, const tFeature& f, const tSource& src,
             std::vector<tRunPatch>& patches) {
    for (tPart p : parts) {
      switch (p) {
        case tPart::kGridBox:
          for (uint16_t v : f.Box) d.U16(v);
          break;
        case tPart::kOriginBox: d.I32(f.Origin[0]).I32(f.Origin[1]).U16(f.Size[0]).U16(f.Size[1]); break;
        case tPart::kClass: d.U8(src.Class); break;
        case tPart::kBand: d.U8(src.Band); break;
        case tPart::kAttributes:
          Width(d, width, static_cast<uint32_t>(src.Attributes.size()));
          d.Raw(src.Attributes);
          break;
        case tPart::kRuns: RunList(d, width, src.Runs, patches); break;
        case tPart::kSecondRuns: RunList(d, width, src.SecondRuns, patches); break;
        case tPart::kAbsolute: d.I32(f.Point[0]).I32(f.Point[1]); break;
        case tPart::kRelative:
          // Only entries have Dx and Dy. The compile-time test keeps this line out of the
          // instantiation for tFeature, which would not compile with it.
          if constexpr (std::is_same_v<tSource, tFeatureEntry>) d.U16(src.Dx).U16(src.Dy);
          break;
        case tPart::kScaled: d.U16(src.Scaled); break;
        case tPart::kRest: d.Raw(f.Rest); break;
      }
    }
  }

  std::vector<uint8_t> FeatureData(const tFeature& f, const tCodeParts& parts, int width,
                                   std::vector<tRunPatch>& patches, std::vector<uint32_t>& entries) {
    tBytes d;
    // Feature may call this several times with growing widths, so results of an earlier attempt
    // must go.
    patches.clear();
    entries.clear();
    Parts(d, width, parts.Head, f, f, patches);
    for (const tFeatureEntry& e : f.Entries) {
      entries.push_back(d.Size());
      Parts(d, width, parts.Entry, f, e, patches);
    }
    return d.Data;
  }

  void Feature(const tFeature& f) {
    tRecordOptions options;
    options.RecordFlag = f.Flag14;
    options.Head = !f.Continuation;
    Where.Features.push_back(Out.Size());
    if (f.Code == 19) {
      tBytes d;
      if (f.GroupGrid) {
        for (uint16_t v : f.Box) d.U16(v);
      } else {
        for (int32_t v : f.GroupBox) d.I32(v);
        options.Selector = 1;
      }
      const uint32_t skipAt = d.Size();
      // Placeholder for the position just past the group's last member, at offset 8 after a grid
      // box or 16 after a Mercator box. It is filled in once the members, nested groups included,
      // are written.
      d.U32(0);
      const uint32_t data = WriteRecord(Out, 19, d.Data, options);
      for (const tFeature& m : f.Members) Feature(m);
      Out.PutU32At(data + skipAt, Out.Size());
      return;
    }
    const tCodeParts* parts = nullptr;
    for (const tCodeParts& p : CodeParts())
      if (p.Code == f.Code) parts = &p;
    // A code without a row in the table is written with Rest as its whole data.
    if (parts == nullptr) {
      WriteRecord(Out, f.Code, f.Rest, options);
      return;
    }
    std::vector<tRunPatch> patches;
    std::vector<uint32_t> entries;
    int width = f.LengthWidth;
    std::vector<uint8_t> data;
    if (width != 0) {
      data = FeatureData(f, *parts, width, patches, entries);
    } else {
      // The counts inside the data use the same width as the record's length, so the data must be
      // rebuilt for each width tried. Code 24 with 250 attribute bytes and no runs takes 261 bytes
      // at width 1, too many for a one-byte length, and 264 at width 2, which fits.
      for (int w : {1, 2, 4}) {
        data = FeatureData(f, *parts, w, patches, entries);
        width = w;
        if ((w == 1 && data.size() <= 0xFF) || (w == 2 && data.size() <= 0xFFFF)) break;
      }
    }
    // Hands the chosen width on, so that the tag agrees with the counts even when the caller asked
    // for a wider one than needed.
    options.LengthWidth = width;
    const uint32_t at = WriteRecord(Out, f.Code, data, options);
    for (const tRunPatch& p : patches) Runs.emplace_back(at + p.At, p.Run);
    for (uint32_t e : entries) Where.Entries.push_back(at + e);
  }

  void Objects(const std::vector<tObject>& objects, std::vector<std::pair<uint32_t, const tObject*>>& made) {
    for (const tObject& o : objects) {
      if (o.Group) {
        tBytes d;
        for (int32_t v : o.Box) d.I32(v);
        d.U32(0);
        const uint32_t data = WriteRecord(Out, 19, d.Data);
        // Members share the same made list, so the features of grouped objects are also written
        // after all the object records.
        Objects(o.Members, made);
        Out.PutU32At(data + 16, Out.Size());
        continue;
      }
      tBytes d;
      // The zero at offset 3 is the position of the object's feature list, which WriteObjectArea
      // fills in for code 18. The triples start at offset 19, nine bytes each.
      d.U8(o.Class).U16(o.Value).U32(0).U32(o.Second).I32(o.Value1).I32(o.Value2);
      for (const tTriple& t : o.Triples) d.U8(t.Code).U32(t.First).U32(t.Second);
      tRecordOptions options;
      options.Selector = o.Unit;
      if (o.Code == 18) Where.Objects.push_back(Out.Size());
      const uint32_t data = WriteRecord(Out, o.Code, d.Data, options);
      if (o.Code == 18) made.emplace_back(data, &o);
    }
  }

  void RunData(uint32_t entryAt, const tRun& r) {
    // The low 30 bits hold the position of the run's data, the top two its flags. A continuing run
    // at 0x500 gets the entry 0x80000500.
    uint32_t entry = Out.Size() & 0x3FFFFFFFu;
    if (r.Flag30) entry |= 1u << 30;
    if (r.Continues) entry |= 1u << 31;
    Out.PutU32At(entryAt, entry);
    Where.Runs.push_back(Out.Size());
    Out.U16(r.X).U16(r.Y);
    if (!r.Opcodes.empty()) {
      Out.Raw(r.Opcodes);
    } else {
      int32_t x = r.X;
      int32_t y = r.Y;
      for (const tRunPoint& p : r.Points) {
        // Compares with the last point written, at first the run's start, so x and y always match
        // where the opcodes have led so far.
        if (p.X == x && p.Y == y) continue;
        EncodeStep(Out, p.X - x, p.Y - y, p.X, p.Y);
        x = p.X;
        y = p.Y;
      }
    }
    // Zero can end the run because EncodeStep starts no opcode with it.
    Out.U8(0);
  }
};

}  // namespace

// Steps (3, -2), (100, -3) and (2, -100) give 3E, 8D 64 and 28 9C. A step of (0, 0) avoids the
// one-byte form, where it would read as the terminator, and becomes 80 00.
void EncodeStep(tBytes& out, int32_t dx, int32_t dy, int32_t x, int32_t y) {
  if (InNibble(dx) && InNibble(dy) && (dx | dy) != 0) {
    out.U8(Nibble(dx) << 4 | Nibble(dy));
  } else if (InByte(dx) && dy >= -6 && dy <= 7) {
    out.U8(0x80 | Nibble(dy)).U8(static_cast<uint32_t>(dx) & 0xFF);
  } else if (InNibble(dx) && InByte(dy)) {
    out.U8(Nibble(dx) << 4 | 8).U8(static_cast<uint32_t>(dy) & 0xFF);
  } else if (InByte(dx) && InByte(dy)) {
    out.U8(0x89).U8(static_cast<uint32_t>(dx) & 0xFF).U8(static_cast<uint32_t>(dy) & 0xFF);
  } else {
    out.U8(0x88).U16(static_cast<uint32_t>(x)).U16(static_cast<uint32_t>(y));
  }
}

std::vector<uint8_t> WriteCellHead(const tCell& cell) {
  tComponent c;
  c.Cells = {cell};
  c.WithTextTable = false;
  // A first pass only measures the component. FirstObject has a fixed width, so the second pass
  // has the same size: 163 bytes of header, 7 of cell list, 55 of cell header and 7 of link make
  // 232, where the first object will lie.
  const size_t size = WriteComponent(c).size();
  c.Cells[0].FirstObject = static_cast<uint32_t>(size);
  return WriteComponent(c);
}

uint32_t WriteObjectArea(tBytes& out, const std::vector<tObject>& objects, tObjectLayout* layout) {
  tObjectWriter w{out, {}, {}};
  w.Where.First = out.Size();
  std::vector<std::pair<uint32_t, const tObject*>> made;
  w.Objects(objects, made);
  WriteLink(out, kLinkEnd);
  for (const auto& [data, object] : made) {
    // Set just before the features are written, so it points at the first of them, or at the bare
    // end link when the object has none.
    out.PutU32At(data + 3, out.Size());
    for (const tFeature& f : object->Features) w.Feature(f);
    WriteLink(out, kLinkEnd);
  }
  // Run data comes last because Feature has by now collected every entry with its final position
  // in the buffer.
  for (const auto& [at, run] : w.Runs) w.RunData(at, *run);
  if (layout != nullptr) *layout = w.Where;
  return w.Where.First;
}

}  // namespace orvane
