/*
 * Encodes raster tiles and lays out the tile grids that hold chart records. Each pixel encoder
 * returns a byte vector that can serve as a tile's Pixels, or as its Mask in the case of
 * EncodeMaskRuns, and WriteRasterTile wraps both with their lengths. Compressed grids pass through
 * three stages: differences between neighbouring samples, run-length coding, then a prefix code
 * whose tree is built once. WriteTileGrid works out the size of its cell entries first, because
 * the offsets stored in them and in nested references count from the start of the grid. Inputs
 * that the step coding cannot represent raise std::invalid_argument.
 */
#include "da5/DA5TileWriter.h"

#include <openjpeg.h>
#include <squish.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <tuple>

#include "da5/DA5AttributeWriter.h"
#include "database/da5/RasterDecoder.h"

namespace {

constexpr int32_t kScaleField = 0x20;
// Subtracted from the first sample before it is stored: a sample of 0 becomes -512, the bytes 0x00
// 0xFE.
constexpr int kFirstSampleBias = 512;
// As a signed step this byte is -128, which is why steps stop at -127.
constexpr uint8_t kRunMarker = 0x80;

// The code tree of compressed grids, built here as the format describes it:
// each step joins the lightest node r with s (the lighter of the nodes seen
// before r was last replaced), s the first child and r the second.
struct tTree {
  struct tNode {
    int Weight = 0;
    int Parent = -1;
    bool IsSecond = false;
  };
  // Entries 0 to 255 are the leaves, indexed by byte value; joined nodes follow, 511 in all once
  // the tree is complete.
  std::vector<tNode> Nodes;
  // The bits of each byte's code, root first.
  std::vector<std::vector<bool>> Codes;
};

tTree BuildTree() {
  tTree tree;
  tree.Nodes.resize(256);
  std::vector<int> list(256);
  for (int i = 0; i < 256; ++i) {
    tree.Nodes[size_t(i)].Weight = GridCodeWeight(i);
    list[size_t(i)] = i;
  }
  // n is the number of live list entries; each round joins two of them into one.
  for (size_t n = 256; n > 1; --n) {
    size_t s = 0, r = 1;
    // This is not a search for the two lightest nodes: when r is replaced, the old r is not handed
    // to s. Weights 5, 3, 2, 4 give r = 2 and s = 4, passing over 3. The comparisons are strict,
    // so ties keep the earlier entry. Changing either point gives other codes, which a decoder
    // with this tree could not read.
    for (size_t j = 2; j < n; ++j) {
      if (tree.Nodes[size_t(list[j])].Weight < tree.Nodes[size_t(list[r])].Weight)
        r = j;
      else if (tree.Nodes[size_t(list[j])].Weight < tree.Nodes[size_t(list[s])].Weight)
        s = j;
    }
    const int parent = int(tree.Nodes.size());
    tree.Nodes.push_back(
        {tree.Nodes[size_t(list[r])].Weight + tree.Nodes[size_t(list[s])].Weight, -1, false});
    tree.Nodes[size_t(list[s])].Parent = parent;
    tree.Nodes[size_t(list[r])].Parent = parent;
    tree.Nodes[size_t(list[r])].IsSecond = true;
    // The parent takes the lower slot and the last live entry fills the higher one. These
    // positions decide later ties, so they belong to the format as much as the weights do.
    list[std::min(s, r)] = parent;
    list[std::max(s, r)] = list[n - 1];
  }
  tree.Codes.resize(256);
  for (int leaf = 0; leaf < 256; ++leaf) {
    // The walk runs from leaf to root and so finds the last bit first; the list is turned round
    // when it is stored.
    std::vector<bool> reversed;
    for (int node = leaf; tree.Nodes[size_t(node)].Parent >= 0; node = tree.Nodes[size_t(node)].Parent)
      reversed.push_back(tree.Nodes[size_t(node)].IsSecond);
    tree.Codes[size_t(leaf)].assign(reversed.rbegin(), reversed.rend());
  }
  return tree;
}

std::vector<uint8_t> HuffmanCode(const std::vector<uint8_t>& bytes) {
  // Built on the first call and shared by later ones.
  static const tTree tree = BuildTree();
  std::vector<uint8_t> out;
  int filled = 0;
  for (uint8_t byte : bytes)
    for (bool bit : tree.Codes[byte]) {
      // Bits fill each byte from the top, and unused bits of the last byte stay 0. The length
      // written by RunLengthCode tells where the real bytes end.
      if (filled % 8 == 0) out.push_back(0);
      if (bit) out.back() |= uint8_t(0x80 >> (filled % 8));
      ++filled;
    }
  return out;
}

// The run-length form: length, four bytes as they are, then the rest with
// runs of a byte written as the byte, 0x80 and the further count.
std::vector<uint8_t> RunLengthCode(const std::vector<uint8_t>& steps) {
  // At least four steps are required. These four are exempt from run coding and from the marker
  // test below, so the low byte of the first sample may be 0x80.
  std::vector<uint8_t> body(steps.begin(), steps.begin() + 4);
  for (size_t i = 4; i < steps.size();) {
    const uint8_t byte = steps[i];
    if (byte == kRunMarker) throw std::invalid_argument("a step of -128 cannot be written");
    size_t run = 1;
    while (i + run < steps.size() && steps[i + run] == byte) ++run;
    body.push_back(byte);
    // The count byte holds at most 255, so long runs take several markers: 300 equal bytes become
    // the byte, 0x80 255, 0x80 44.
    for (size_t more = run - 1; more > 0;) {
      const size_t n = std::min<size_t>(more, 255);
      body.push_back(kRunMarker);
      body.push_back(uint8_t(n));
      more -= n;
    }
    i += run;
  }
  std::vector<uint8_t> out;
  // Counts the coded body without these four length bytes, lowest byte first.
  const uint32_t length = uint32_t(body.size());
  for (int k = 0; k < 4; ++k) out.push_back(uint8_t(length >> (8 * k)));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

int8_t Step(int difference, int shift) {
  // Differences are taken modulo 65536: going from 65535 to 0 is a step of 1.
  const int16_t wrapped = int16_t(difference);
  // With shift 2 a difference of -12 gives the step -3, while -10 is refused because its low bits
  // would be lost.
  if (wrapped % (1 << shift) != 0) throw std::invalid_argument("a step is not a multiple of the shift");
  const int step = wrapped / (1 << shift);
  if (step < -127 || step > 127) throw std::invalid_argument("a step is too large for its byte");
  return int8_t(step);
}

OPJ_SIZE_T J2kWrite(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->insert(out->end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + count);
  return count;
}
// Skipped bytes must still take up room in the output, so they are added as zeros.
OPJ_OFF_T J2kSkip(OPJ_OFF_T count, void* user) {
  auto* out = static_cast<std::vector<uint8_t>*>(user);
  out->resize(out->size() + size_t(count));
  return count;
}
// The output grows only at its end, so seeking is refused.
OPJ_BOOL J2kSeek(OPJ_OFF_T, void*) { return OPJ_FALSE; }

}  // namespace

tDA5Definition MakeRasterDefinition(uint16_t version, const std::string& name, double scale,
                                    double firstScale, double secondScale) {
  tDA5Definition definition;
  definition.Kind = 6;
  definition.Name = name;
  definition.FirstScale = firstScale;
  definition.SecondScale = secondScale;
  WriteAttributeWords(definition.Attributes, kDA5TileFlags, kScaleField);
  // From version 12 the scale keeps its fraction; earlier versions store a whole number, and 2.5
  // becomes 2. It follows the attribute words.
  if (version >= 12)
    definition.Attributes.Double(scale);
  else
    definition.Attributes.U32(uint32_t(scale));
  return definition;
}

tDA5Bytes WriteRasterTile(const tDA5RasterTile& tile) {
  tDA5Bytes bytes;
  bytes.U32(tile.Compression).I16(tile.Width).I16(tile.Height);
  bytes.U32(uint32_t(tile.Pixels.size()));
  bytes.Data.insert(bytes.Data.end(), tile.Pixels.begin(), tile.Pixels.end());
  // An empty mask is still written as a length of 0.
  bytes.U32(uint32_t(tile.Mask.size()));
  bytes.Data.insert(bytes.Data.end(), tile.Mask.begin(), tile.Mask.end());
  return bytes;
}

std::vector<uint8_t> EncodeDxt1(const std::vector<uint8_t>& rgba, int width, int height) {
  // DXT1 stores 4 x 4 blocks of eight bytes, with partial blocks rounded up: 5 x 5 pixels need
  // four blocks, 32 bytes.
  std::vector<uint8_t> blocks(size_t(squish::GetStorageRequirements(width, height, squish::kDxt1)));
  squish::CompressImage(rgba.data(), width, height, blocks.data(), squish::kDxt1);
  return blocks;
}

std::vector<uint8_t> EncodeJ2k(const std::vector<uint8_t>& rgb, int width, int height) {
  opj_image_cmptparm_t parameters[3];
  std::memset(parameters, 0, sizeof parameters);
  for (auto& p : parameters) {
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(width);
    p.h = OPJ_UINT32(height);
    p.prec = 8;
  }
  opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
  // Creating the image sets the components' sizes but not the image's own extent, which the
  // encoder also needs.
  image->x1 = OPJ_UINT32(width);
  image->y1 = OPJ_UINT32(height);
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < 3; ++c) image->comps[c].data[i] = rgb[size_t(i) * 3 + size_t(c)];
  opj_cparameters_t settings;
  // The defaults ask for six resolution levels; a shorter side of 16 pixels lowers that to five
  // below, as 16 >> 5 is 0 and 16 >> 4 is 1.
  opj_set_default_encoder_parameters(&settings);
  settings.tcp_numlayers = 1;
  settings.tcp_rates[0] = 0;  // lossless
  settings.cp_disto_alloc = 1;
  settings.tcp_mct = 1;
  // Small tiles take fewer resolution levels (each halves the picture).
  while (settings.numresolution > 1 && (std::min(width, height) >> (settings.numresolution - 1)) == 0)
    --settings.numresolution;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &settings, image);
  std::vector<uint8_t> out;
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
  // The stream only borrows the vector (no free function is given), so out must outlive it.
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, J2kWrite);
  opj_stream_set_skip_function(stream, J2kSkip);
  opj_stream_set_seek_function(stream, J2kSeek);
  // The first failing step stops the chain; the objects below are released either way, and a
  // partial codestream is dropped.
  const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok) out.clear();
  return out;
}

std::vector<uint8_t> EncodeBitPackedGrid(const std::vector<uint16_t>& samples, int bits, int shift) {
  std::vector<uint8_t> out = {uint8_t(bits), uint8_t(shift)};
  int filled = 0;
  for (uint16_t sample : samples) {
    // Only the low bits of this value are written. With 4 bits and shift 1 the samples 10 and 6
    // become 5 and 3, packed as 0x53; rows are not aligned to bytes.
    const uint32_t value = uint32_t(sample) >> shift;
    for (int k = bits - 1; k >= 0; --k, ++filled) {
      if (filled % 8 == 0) out.push_back(0);
      if ((value >> k) & 1) out.back() |= uint8_t(0x80 >> (filled % 8));
    }
  }
  return out;
}

std::vector<uint8_t> EncodeCompressedGrid(const std::vector<uint16_t>& samples, int width, int height,
                                          int shift) {
  const int columns = width + 1;
  const int first = int(samples.at(0)) - kFirstSampleBias;
  // The four bytes that RunLengthCode copies as they are, then one more zero where run coding
  // begins.
  std::vector<uint8_t> steps = {uint8_t(shift), uint8_t(first), uint8_t(first >> 8), 0, 0};
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = samples.data() + size_t(y) * size_t(columns);
    // A row's first sample is predicted from the one above it, the others from their left
    // neighbour. Rows 600 604 and 602 602 with shift 1 give the steps 0 2 and 1 0; the very first
    // is 0 because its sample is in the head.
    steps.push_back(y == 0 ? 0 : uint8_t(Step(row[0] - row[-columns], shift)));
    for (int x = 1; x < columns; ++x) steps.push_back(uint8_t(Step(row[x] - row[x - 1], shift)));
  }
  return HuffmanCode(RunLengthCode(steps));
}

std::vector<uint8_t> EncodeMaskRuns(const std::vector<std::pair<int, int>>& runs) {
  // The body is written straight after room for its length, so that no copy
  // of it is made (GCC 12 at -O3 takes the copy for a read past a buffer).
  std::vector<uint8_t> out = {0, 0, 0, 0, 0};  // the length, then byte 4, which is not used
  for (auto [skip, set] : runs) {
    // The top bit marks skipped cells and seven bits hold the count: {200, 5} gives 0xFF, 0xC9,
    // 0x05.
    for (; skip > 0; skip -= std::min(skip, 127)) out.push_back(uint8_t(0x80 | std::min(skip, 127)));
    for (; set > 0; set -= std::min(set, 127)) out.push_back(uint8_t(std::min(set, 127)));
  }
  // The length includes the unused byte 4, so three run bytes give 4.
  const uint32_t length = uint32_t(out.size() - 4);
  for (int k = 0; k < 4; ++k) out[size_t(k)] = uint8_t(length >> (8 * k));
  return out;
}

tDA5Bytes& WriteTileRecord(tDA5Bytes& bytes, const tDA5TileRecord& record) {
  bytes.Compact(record.Code).Compact(static_cast<int32_t>(record.Body.Size())).Compact(0);
  return bytes.Append(record.Body);
}

namespace {

// The tile's nested tiles first, then the tile itself, into data (offsets
// from the grid's start = base + position in data); its range.
std::pair<int32_t, int32_t> LayOutTile(const tDA5Tile& tile, int16_t nestedCode, int32_t base,
                                       tDA5Bytes& data) {
  std::vector<tDA5TileRecord> records;
  for (const tDA5Tile::tNested& nested : tile.Nested) {
    // Nested tiles must be laid out first: their ranges go into this tile's body, which can only
    // be built once they are known.
    const auto [first, end] = LayOutTile(nested.Tile, nestedCode, base, data);
    tDA5TileRecord reference{nestedCode, {}};
    reference.Body.CompactWide(static_cast<uint32_t>(first)).CompactWide(static_cast<uint32_t>(end));
    reference.Body.I32(nested.West).I32(nested.South).I32(nested.East).I32(nested.North);
    records.push_back(reference);
  }
  records.insert(records.end(), tile.Records.begin(), tile.Records.end());
  tDA5Bytes body;
  for (const tDA5TileRecord& record : records) WriteTileRecord(body, record);
  // Taken after the nested tiles were appended. With base 100, no data yet and a body of 10 bytes
  // the range is 100 to 114, the four length bytes included and the end exclusive.
  const int32_t first = base + static_cast<int32_t>(data.Size());
  data.U32(static_cast<uint32_t>(body.Size())).Append(body);
  return {first, base + static_cast<int32_t>(data.Size())};
}

size_t RecordCount(const tDA5Tile& tile) { return tile.Nested.size() + tile.Records.size(); }

}  // namespace

tDA5Bytes WriteTileGrid(const tDA5Grid& grid) {
  tDA5Bytes header;
  header.Point(grid.OriginEasting, grid.OriginNorthing).I32(grid.CellHeight).I32(grid.CellWidth);
  header.I16(grid.Columns).I16(grid.Rows).U8(grid.Cells.empty() ? 0 : 1);
  // The cell entries' size is known before the tiles are laid out: the
  // offsets take the four-byte form.
  size_t entries = 0;
  for (int row = 0; row < grid.Rows; ++row) {
    // This pass must mirror the writing pass below entry for entry; a difference in size would
    // shift every tile offset.
    entries += tDA5Bytes().Compact(grid.Columns).Size();
    for (int column = 0; column < grid.Columns; ++column) {
      const size_t cell = size_t(row) * size_t(grid.Columns) + size_t(column);
      const size_t count = cell < grid.Cells.size() ? RecordCount(grid.Cells[cell]) : 0;
      entries += tDA5Bytes().Compact(static_cast<int32_t>(count)).Size() + 8;
    }
  }
  const auto base = static_cast<int32_t>(header.Size() + entries);
  tDA5Bytes data, cells;
  for (int row = 0; row < grid.Rows; ++row) {
    cells.Compact(grid.Columns);
    for (int column = 0; column < grid.Columns; ++column) {
      const size_t cell = size_t(row) * size_t(grid.Columns) + size_t(column);
      // Cells without records, and cells beyond the end of Cells, get count 0 and the range 0 to
      // 0, and add no tile data.
      const bool filled = cell < grid.Cells.size() && RecordCount(grid.Cells[cell]) > 0;
      int32_t first = 0, end = 0;
      if (filled) std::tie(first, end) = LayOutTile(grid.Cells[cell], grid.NestedCode, base, data);
      cells.Compact(filled ? static_cast<int32_t>(RecordCount(grid.Cells[cell])) : 0);
      cells.CompactWide(static_cast<uint32_t>(first)).CompactWide(static_cast<uint32_t>(end));
    }
  }
  return header.Append(cells).Append(data);
}
