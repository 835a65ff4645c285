#include "search/FeatureNames.h"

#include "database/Database.h"
#include "database/da5/NumberReaders.h"
#include "kernel/String.h"
#include "storage/flash/FileRead.h"

namespace {

void DropBlankAfterIHyphen(tString& text) {
  if (text.Length() > 2 && text.CodeAt(0) == 'I' && text.CodeAt(1) == '-' && text.CodeAt(2) == ' ')
    text.Delete(2, 2);
}

}  // namespace

tString& GetCachedFeatureName(tString& text, int16_t library, int32_t nameNumber) {
  text.Clear();
  if (library == -1) return text;
  const tDatabase& database = GetDatabase();
  if (library < 0 || library >= database.Libraries.Count) return text;
  const txDA5Library chart = database.Libraries.At(library);
  if (chart.IsEmpty() || chart->NameTextTablePosition == 0 || nameNumber < 0) return text;
  tFileRead stream;
  if (!stream.Open(chart->FileIndex, true)) return text;
  stream.Version = chart->AtlasPreambleHeader.Version;
  const int64_t entry = static_cast<int64_t>(chart->NameTextTablePosition) + 4 * int64_t{nameNumber};
  if (entry + 4 > chart->NameTextBase) return text;  // past the offset table
  stream.Seek(static_cast<int32_t>(entry));
  uint32_t offset = 0;
  stream.ReadUInt32(offset);
  const int64_t at = static_cast<int64_t>(chart->NameTextBase) + offset;
  if (at >= stream.FileSize) return text;
  stream.Seek(static_cast<int32_t>(at));
  ReadChartString(stream, text);
  DropBlankAfterIHyphen(text);
  return text;
}

void ResetFeatureNameCache() {}
