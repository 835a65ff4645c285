#include "settings/CardFiles.h"

#include <algorithm>
#include <cmath>

#include "images/JpegImage.h"
#include "images/PngImage.h"
#include "kernel/Arena.h"
#include "kernel/Phrase.h"
#include "kernel/StringNumbers.h"

namespace {

constexpr int32_t kLargeUnitPhrase = 291, kSmallUnitPhrase = 292, kByteUnitPhrase = 293;
constexpr int32_t kVolumeLabelPhrase = 1478;
constexpr int32_t kScreenWidth = 800, kScreenHeight = 480;
// Sides above this are decoded scaled whatever their pixel count: the
// pixel buffer keeps its sizes in 16 bits.
constexpr int32_t kPictureLongestSide = 4096;

uint32_t ReadBigEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
  return value;
}

tPictureHeader ReadJpegHeader(const uint8_t* data, size_t length) {
  tPictureHeader header;
  size_t at = 2;
  while (at + 4 <= length) {
    if (data[at] != 0xFF) return header;
    uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return header;  // no frame before the data
    const size_t segment = ReadBigEndian(data + at + 2, 2);
    if (segment < 2) return header;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > length || segment < 7) return header;
      header.Height = int32_t(ReadBigEndian(data + at + 5, 2));
      header.Width = int32_t(ReadBigEndian(data + at + 7, 2));
      if (header.Width > 0 && header.Height > 0) header.Kind = ePictureKind::kJpeg;
      return header;
    }
    at += 2 + segment;
  }
  return header;
}

}  // namespace

tCardFileName SplitCardFileName(const tString& name) {
  tCardFileName split;
  split.Base = name;
  // By code point: a wide character whose low byte is a dot is no dot.
  int32_t dot = name.Length() - 1;
  while (dot >= 0 && name.CodeAt(dot) != '.') --dot;
  if (dot >= 0) {
    if (dot < name.Length() - 1) split.Extension = name.SubString(dot + 1, name.Length() - 1);
    split.Base.Delete(dot, name.Length() - 1);
  }
  return split;
}

tString CardFileNewName(const tString& edited, const tString& extension) {
  return edited + tString(".") + extension;
}

tString CardSizeText(int64_t bytes, int32_t language) {
  return FormatStorageSize(bytes, tString(GetPhrase(kLargeUnitPhrase, language)),
                           tString(GetPhrase(kSmallUnitPhrase, language)),
                           tString(GetPhrase(kByteUnitPhrase, language)));
}

tPictureHeader ReadPictureHeader(const uint8_t* data, size_t length) {
  static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  tPictureHeader header;
  if (data == nullptr) return header;
  if (length >= 24 && std::equal(kPngSignature, kPngSignature + 8, data) && data[12] == 'I' &&
      data[13] == 'H' && data[14] == 'D' && data[15] == 'R') {
    const uint32_t width = ReadBigEndian(data + 16, 4), height = ReadBigEndian(data + 20, 4);
    if (width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF) {
      header = {ePictureKind::kPng, int32_t(width), int32_t(height), length > 28 && data[28] != 0};
    }
    return header;
  }
  if (length >= 4 && data[0] == 0xFF && data[1] == 0xD8) return ReadJpegHeader(data, length);
  return header;
}

bool ArenaCanGive(int64_t bytes) {
  if (bytes < 0 || uint64_t(bytes) > kArenaRegionSize) return false;
  return LockedCanAllocate(size_t(bytes) + sizeof(tBlockHeader)) >= 0;
}

bool DecodeCardPicture(const uint8_t* data, size_t length, tPixelBuffer& picture, bool* tooLarge) {
  picture = tPixelBuffer();
  if (tooLarge != nullptr) *tooLarge = false;
  const tPictureHeader header = ReadPictureHeader(data, length);
  if (header.Kind == ePictureKind::kNone) return false;
  const int64_t pixels = int64_t(header.Width) * header.Height;
  // The decoders refuse a picture that claims more pixels than they take:
  // that is its size, not damage.
  const bool png = header.Kind == ePictureKind::kPng;
  const int64_t largest = png ? kPngLargestArea : kJpegLargestSourceArea;
  const bool longSide =
      png && (uint32_t(header.Width) > kPngLargestSide || uint32_t(header.Height) > kPngLargestSide);
  if (pixels > largest || longSide) {
    if (tooLarge != nullptr) *tooLarge = true;
    return false;
  }
  const bool large = pixels > kPictureFullDecodeLimit || header.Width > kPictureLongestSide ||
                     header.Height > kPictureLongestSide;
  // A large picture is decoded straight into the box (a camera picture
  // decoded whole would take most of the arena), at its own size otherwise.
  int32_t width = header.Width, height = header.Height;
  bool fitted = false;
  if (large && header.Kind == ePictureKind::kJpeg) {
    // The JPEG library decodes at 1/2, 1/4 or 1/8 of the size for a
    // fraction of the work: the first of those that fits the box is the
    // picture's size, with nothing to sample after.
    for (const int32_t denominator : {2, 4, 8}) {
      const int32_t w = (header.Width + denominator - 1) / denominator;
      const int32_t h = (header.Height + denominator - 1) / denominator;
      if (w <= kPictureScaledBox && h <= kPictureScaledBox) {
        width = w;
        height = h;
        fitted = true;
        break;
      }
    }
  }
  if (large && !fitted) {
    const double scale =
        std::min(double(kPictureScaledBox) / header.Width, double(kPictureScaledBox) / header.Height);
    width = std::max(1, int32_t(header.Width * scale));
    height = std::max(1, int32_t(header.Height * scale));
  }
  // Memory the arena cannot give from what is free would be taken from the
  // caches block by block, for as long as they have any: such a picture is
  // too large to show now.
  int64_t needed = int64_t(width) * height * 2;
  const int64_t interlacedRows = pixels * 4;
  if (header.Kind == ePictureKind::kPng && header.Interlaced) {
    if (interlacedRows > kPictureInterlacedLimit) {
      if (tooLarge != nullptr) *tooLarge = true;
      return false;
    }
    needed += interlacedRows;
  }
  if (!ArenaCanGive(needed)) {
    if (tooLarge != nullptr) *tooLarge = true;
    return false;
  }
  tRef<uint16_t> array;
  if (header.Kind == ePictureKind::kJpeg) {
    int32_t sourceWidth = 0, sourceHeight = 0;
    if (!DecodeJpegToPixels(data, length, 16, array, width, height, sourceWidth, sourceHeight, false, 0, 0,
                            large))
      return false;
  } else {
    const int32_t box = large ? kPictureScaledBox : 0;
    if (!DecodePngPixels(data, length, box, box, kPictureInterlacedLimit, array, width, height)) return false;
  }
  if (!array || width <= 0 || height <= 0) return false;
  picture.Assign(PackSize(width, height), array, 1);
  return true;
}

namespace {

constexpr int32_t kFittedStep = 3, kClosestStep = 1;

// The shown size and place of one axis, kept on the screen: a picture
// narrower than the screen stands in its middle, a wider one covers it.
int32_t KeptOnScreen(int32_t at, int32_t shown, int32_t screen) {
  if (shown <= screen) return (screen - 1 - shown) / 2;
  return std::clamp(at, screen - shown, 0);
}

}  // namespace

double tViewerPlace::Scale() const {
  const double fitted = Width > 0 && Height > 0
                            ? std::min({1.0, double(kScreenWidth) / Width, double(kScreenHeight) / Height})
                            : 1.0;
  return fitted * double(1 << (kFittedStep - std::clamp(Step, kClosestStep, kFittedStep)));
}

int32_t tViewerPlace::ShownWidth() const { return std::max(1, int32_t(std::lround(Width * Scale()))); }
int32_t tViewerPlace::ShownHeight() const { return std::max(1, int32_t(std::lround(Height * Scale()))); }

void tViewerPlace::Centre() {
  X = (kScreenWidth - 1 - ShownWidth()) / 2;
  Y = (kScreenHeight - 1 - ShownHeight()) / 2;
}

void tViewerPlace::Pan(int32_t dx, int32_t dy) {
  // No edge holds the picture, but it stays where the drawing's 16-bit
  // coordinates still reach.
  constexpr int32_t kFarthest = 16000;
  const int32_t step = std::max(1, ShownWidth() / 30);
  X = std::clamp(X + dx * step, -kFarthest, kFarthest);
  Y = std::clamp(Y + dy * step, -kFarthest, kFarthest);
}

void tViewerPlace::Zoom(bool in) {
  const int32_t after = std::clamp(Step + (in ? -1 : 1), kClosestStep, kFittedStep);
  if (after == Step) return;
  // The picture's point at the screen's centre stays there.
  const double before = Scale();
  const double cx = kScreenWidth / 2.0, cy = kScreenHeight / 2.0;
  const double px = (cx - X) / before, py = (cy - Y) / before;
  Step = after;
  const double scale = Scale();
  X = KeptOnScreen(int32_t(std::lround(cx - px * scale)), ShownWidth(), kScreenWidth);
  Y = KeptOnScreen(int32_t(std::lround(cy - py * scale)), ShownHeight(), kScreenHeight);
}

int32_t CopyPercent(int64_t copied, int64_t total) {
  if (total <= 0) return 100;
  const double share = double(copied) * 100.0 / double(total);
  return int32_t(std::clamp(share, 0.0, 100.0));
}

int32_t StoragePercent(float use) {
  if (!(use > 0.0f)) return 0;
  const double percent = std::floor(double(use) * 100.0 + 0.5);
  return int32_t(std::min(percent, 100.0));
}

tString FormatVolumeLabel(int32_t counter, int32_t language) {
  tString label(GetPhrase(kVolumeLabelPhrase, language));
  const int32_t number = counter % 1000;
  return label + tString(" ") + tString(number < 0 ? number + 1000 : number, false);
}
