/*
 * Copies the built-in chart symbols into their graphics image set, each with its anchor pixel.
 */
#include "database/ChartSymbols.h"

#include "graphics/ImageStore.h"
#include "graphics/PackageGraphics.h"

void StoreChartSymbols() {
  tInterfaceGraphics graphics;
  graphics.ReserveImageSet(kChartSymbolImageSet, kChartSymbolCount, 0);
  for (int32_t i = 0; i < kChartSymbolCount; ++i) {
    const tBuiltInImageInfo& info = kChartSymbolTable[i];
    const tBitmap8 bitmap(PackSize(info.Width, info.Height), kBuiltInImageData + info.Offset);
    // Table and shapes run in parallel by i; a centred 25 by 25 symbol is anchored at (12, 12).
    const tChartSymbolShape& shape = kChartSymbolShapes[i];
    graphics.SetImage8(kChartSymbolImageSet, i, bitmap,
                       PackSize(ChartSymbolAnchorX(shape), ChartSymbolAnchorY(shape)));
  }
}
