#include "tides/SunMoonTask.h"

#include <utility>

#include "kernel/MailboxTable.h"
#include "kernel/PackageStandIn.h"
#include "tides/SunMoonMessages.h"

namespace {

// The callback runs on the thread that serves every callback package: it
// waits no longer than a post to this package would.
constexpr int32_t kAnswerWaitMs = 1000;

template <class tRequest, class tAnswer>
void AnswerNothingFound(const tMessageRef& message) {
  const auto* request = MessageAs<tRequest>(message);
  tRef<tAnswer> answer = tRef<tAnswer>::New(request->requestNumber);
  if (!answer) return;
  answer->flags = kSunMoonNoRise | kSunMoonNoSet;
  MailboxTable.Send(request->replyAddress, tMessageRef(std::move(answer)), kAnswerWaitMs);
}

}  // namespace

void AnswerSunMoonRequest(tMessageRef* message) {
  if (message == nullptr || !*message || (*message)->packageId != kSunMoonPackageId) return;
  if ((*message)->number == kMsgSMSunCalculation)
    AnswerNothingFound<tMsgSMSunCalculation, tMsgSMSunInformation>(*message);
  else if ((*message)->number == kMsgSMMoonCalculation)
    AnswerNothingFound<tMsgSMMoonCalculation, tMsgSMMoonInformation>(*message);
}

void SunMoonTask(void* record) {
  StartCallbackPackageStandIn(record, kSunMoonPackageId, true, &AnswerSunMoonRequest);
}
