#include "plotter/da5/RenderTextures.h"

const tRenderTextures& RenderTextures() {
  static const tRenderTextures textures;
  return textures;
}
