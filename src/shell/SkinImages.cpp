/*
 * Decodes embedded PNG images on two worker threads. Start shares the indices out by compressed
 * size and launches the workers; Finish joins them, decodes any half that has not run and returns
 * the results.
 */
#include "shell/SkinImages.h"

#include "platform/PngImage.h"
#include "shell/SkinResources.h"

namespace {

void Decode(tDecodedImage& image) {
  const shell::tEmbeddedImage* embedded = shell::FindEmbeddedImage(image.Id);
  if (!embedded) return;
  image.Decoded =
      platform::DecodePngRgba(embedded->Png, embedded->Size, image.Rgba, image.Width, image.Height);
  if (!image.Decoded) image.Rgba.clear();
}

size_t CompressedSize(int id) {
  const shell::tEmbeddedImage* embedded = shell::FindEmbeddedImage(id);
  return embedded ? embedded->Size : 0;
}

}  // namespace

void tSkinImageDecoding::Start(const std::vector<int>& ids) {
  // Workers of an earlier run may still write into images_, so they are joined before it is
  // replaced.
  Finish();
  images_.assign(ids.size(), tDecodedImage());
  size_t load[2] = {0, 0};
  for (tHalf& half : halves_) {
    half.Owner = this;
    half.Indices.clear();
    half.Done = false;
  }
  // Each image to the half with fewer bytes so far: the skin, by far the
  // largest, ends up alone or nearly.
  for (size_t i = 0; i < ids.size(); ++i) {
    images_[i].Id = ids[i];
    // Sizes 900, 50, 60: the tie sends 900 to half 0, the other two go to half 1.
    const int lighter = load[0] <= load[1] ? 0 : 1;
    halves_[lighter].Indices.push_back(i);
    load[lighter] += CompressedSize(ids[i]);
  }
  for (tHalf& half : halves_)
    if (!half.Indices.empty()) half.Worker.Start("SkinDecode", tThreadPriority::Normal, &DecodeHalf, &half);
}

std::vector<tDecodedImage>& tSkinImageDecoding::Finish() {
  for (tHalf& half : halves_) {
    // Done is a plain bool, so it is read only after the join.
    if (half.Worker.Started()) half.Worker.Join();
    if (!half.Done) DecodeHalf(&half);
  }
  return images_;
}

void tSkinImageDecoding::DecodeHalf(void* argument) {
  tHalf& half = *static_cast<tHalf*>(argument);
  for (size_t index : half.Indices) Decode(half.Owner->images_[index]);
  // Keeps a later Finish from decoding this half again.
  half.Done = true;
}
