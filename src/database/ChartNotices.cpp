// Chart notices (see ChartNotices.h).

#include "database/ChartNotices.h"

#include <algorithm>

#include "database/da5/NumberReaders.h"
#include "kernel/Serialize.h"

namespace {
// An entry is a code and at least the length byte of its text.
constexpr int64_t kLeastNoticeSize = 3;
}  // namespace

void ReadChartNotices(tSerialize& stream, std::vector<tChartNotice>& notices, size_t limit) {
  int32_t count = 0;
  stream.ReadCompactInt32(count);
  if (count <= 0 || !CountFits(stream, count, kLeastNoticeSize)) return;
  for (int32_t i = 0; i < count && notices.size() < limit; ++i) {
    tChartNotice notice;
    stream.ReadUInt16(notice.Code);
    ReadChartString(stream, notice.Text);
    notices.push_back(std::move(notice));
  }
}

tString JoinChartNotices(std::vector<tChartNotice> notices) {
  std::stable_sort(notices.begin(), notices.end(),
                   [](const tChartNotice& a, const tChartNotice& b) { return a.Code > b.Code; });
  // A text is shown once even when codes between its copies sort apart.
  tString joined;
  std::vector<const tString*> shown;
  for (const tChartNotice& notice : notices) {
    if (notice.Text.IsEmpty()) continue;
    if (std::any_of(shown.begin(), shown.end(), [&](const tString* s) { return s->Equals(notice.Text); }))
      continue;
    if (!joined.IsEmpty()) joined.AppendChar('\n');
    joined.Append(notice.Text);
    shown.push_back(&notice.Text);
  }
  return joined;
}
