// The chart file's record readers over outside bytes, in an order the input
// chooses: number encodings, chart strings, counted arrays, renderer, name,
// road and station records.

#include <cstddef>
#include <cstdint>

#include "database/da5/CountedArrays.h"
#include "database/da5/NumberReaders.h"
#include "database/da5/RecordReaders.h"
#include "database/da5/ShapePoints.h"
#include "database/da5/StationRecords.h"
#include "kernel/Serialize.h"
#include "kernel/String.h"

// Runs up to 16 readers over one shared stream. Each starts where the one before it stopped, so a
// reader also meets bytes left over in the middle of another kind of record. Results are local to
// their step and dropped at its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The leading bytes choose the readers and only what follows them is record data. An input of 16
  // bytes or fewer therefore runs its readers on an empty stream.
  const size_t steps = size < 16 ? size : 16;
  tReadStream stream(data + steps, static_cast<int32_t>(size - steps));
  // The first byte serves twice, for the version and for the first step. A value of 12 gives
  // version 3 and starts with the tide and current stations.
  stream.Version = 2 + data[0] % 11;
  for (size_t i = 0; i < steps; ++i) {
    switch (data[i] % 16) {
      case 0: {
        t88Fixed v;
        Read88Fixed(stream, v);
        break;
      }
      case 1: {
        double v = 0;
        Read40Bit(stream, v);
        Read1616(stream, v);
        break;
      }
      case 2: {
        tString text;
        ReadChartString(stream, text);
        break;
      }
      case 3: {
        tCountedArray<int32_t> list;
        ReadCompactInt32List(stream, list);
        break;
      }
      case 4: {
        tCountedArray<tUInt32Pair> table;
        ReadSymbolSetPairTable(stream, table);
        break;
      }
      case 5: {
        tCountedArray<tMercatorPoint> points;
        ReadPointList(stream, points);
        break;
      }
      case 6: {
        tDA5Table table;
        ReadDA5Table(stream, table);
        break;
      }
      case 7: {
        tRegionTileArray tiles;
        ReadRegionTileArray(stream, tiles);
        // Reading through every tile entry makes a bad pointer or a wrong count show up here under
        // a sanitizer.
        for (int32_t t = 0; t < tiles.Count; ++t) (void)tiles[t]->Second;
        break;
      }
      case 8: {
        tRegionRecord region;
        ReadRegionRecord(stream, region);
        break;
      }
      case 9: {
        tDA5NameRecord record;
        ReadDA5NameRecord(stream, record);
        break;
      }
      case 10: {
        tRoadRecord road;
        ReadRoadRecord(stream, road);
        break;
      }
      case 11: {
        tCurrentValueTable table;
        ReadCurrentValueTable(stream, table);
        break;
      }
      case 12: {
        tTideStationFileRecord tide;
        ReadTideStationRecord(stream, tide);
        tCurrentStationFileRecord current;
        ReadCurrentStationRecord(stream, current);
        break;
      }
      case 13: {
        tShapePointList list;
        // The byte ends in 13 in this case, so only its upper four bits vary the layout. 0x2D
        // times 0x11 is 0x2FD, and the read bit is then set whatever the product was.
        const int32_t layout = data[i] * 0x11 | tFeatureAttributes::kReadBit;
        ReadShapePointList(stream, layout, list, true);
        break;
      }
      case 14: {
        tCountedArray<tLayerKindEntry> kinds;
        ReadLayerKindList(stream, kinds);
        tCountedArray<tCompactPair> blocks;
        ReadBlockTable(stream, blocks);
        break;
      }
      default: {
        tNamedIndexEntry entry;
        ReadNamedIndexEntry(stream, entry);
        tBackgroundFileHeader header;
        ReadBackgroundFileHeader(stream, header);
        break;
      }
    }
  }
  return 0;
}
