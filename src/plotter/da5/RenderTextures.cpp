/*
 * Copies the raster scale limits and borrows the database's own layer list; a definition's alpha
 * is then looked up by the key made from its UTF-8 name.
 */
#include "plotter/da5/RenderTextures.h"

#include "database/Database.h"
#include "database/da5/LayerNameKeys.h"
#include "kernel/String.h"

int32_t tRenderTextures::AlphaOf(const tString& name) const {
  // No list or an empty one counts as not listed.
  if (!Layers || Layers->Count == 0) return kTextureNotListed;
  uint32_t key = 0;
  MakeLayerNameKey(name.ToUtf8().Get(), key);
  return Layers->AlphaOf(key, kTextureNotListed);
}

tRenderTextures RenderTextures() {
  const tRasterScaleLimits limits = GetRasterScaleLimits();
  tRenderTextures textures;
  textures.Lower = limits.Lower;
  textures.Upper = limits.Upper;
  textures.Layers = &GetDatabase().RenderSettings;
  return textures;
}
