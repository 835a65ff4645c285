// A cursor selection through the reply cache must feel instant: the request
// posted to the data search, a test peer's answer taken by the event
// generator's dispatch, and the event delivered to the listening window.

#include <benchmark/benchmark.h>

#include "events/EventGenerator.h"
#include "graphics/PackageGraphics.h"
#include "groups/GroupManager.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/StartupFlags.h"
#include "search/DataSearchMessages.h"
#include "windows/Window.h"

namespace {

class tListeningWindow : public tWindow {
public:
  tListeningWindow() : tWindow(tWindowCreationRecord{}) {
    InterestList = kEvents;
    InterestCount = 1;
  }
  void OnEvent(int32_t event) override { benchmark::DoNotOptimize(++calls); }
  int64_t calls = 0;

private:
  static constexpr int32_t kEvents[1] = {19};
};

void BM_MapFeatureSelectionRoundTrip(benchmark::State& state) {
  ThreadsStarted = 1;
  tEventGenerator& generator = EventGenerator();
  tMailbox own, search;
  generator.SetMailAddress(own.Address());
  generator.ReplyCache.SetReplyAddress(own.Address());
  ComponentServer.RegisterComponent(kDataSearchPackage, kPackagePriority, search.Address());
  tRef<tListeningWindow> window = tRef<tListeningWindow>::New();
  window->Open();
  const tSelectionQuery query;
  for (auto _ : state) {
    generator.ReplyCache.FindSelectedMapFeature(0, query);
    tMessageRef request;
    search.Receive(&request);
    tRef<tMsgDRMapFeatureSelected> reply =
        tRef<tMsgDRMapFeatureSelected>::New(MessageAs<tMsgDRFindSelectedMapFeature>(request)->key);
    reply->found = 1;
    MailboxTable.Send(own.Address(), tMessageRef(reply), 0);
    tMessageRef taken;
    own.Receive(&taken);
    generator.Dispatch(taken);
  }
  if (window->calls != int64_t(state.iterations())) state.SkipWithError("an event was not delivered");
  window->Deactivate();
}
BENCHMARK(BM_MapFeatureSelectionRoundTrip);

}  // namespace
