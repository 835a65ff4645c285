/*
 * Serves sun and moon requests posted as messages. SunMoonTask makes a mailbox and hands out its
 * slot, its address and the callback; AnswerSunMoonRequest then picks the computation by message
 * number, and the Answer template builds the query, fills the reply and sends it to the address in
 * the request. The mailbox is the one thing that outlives a call.
 */
#include "tides/SunMoonTask.h"

#include <utility>

#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/MailboxTable.h"
#include "tides/SunMoon.h"
#include "tides/SunMoonMessages.h"

namespace {

constexpr int32_t kAnswerWaitMs = 1000;

// The package's own mailbox; it lives as long as the process.
tMailboxRef SunMoonMailbox;

template <class tRequest, class tAnswer, void (*Compute)(const tSunMoonQuery&, tAnswer&)>
void Answer(const tMessageRef& message) {
  // The cast rests on the caller having matched package and number to tRequest.
  const auto* request = MessageAs<tRequest>(message);
  tRef<tAnswer> answer = tRef<tAnswer>::New(request->requestNumber);
  if (!answer) return;
  tSunMoonQuery query;
  query.Position = request->position;
  query.Date = request->date;
  query.UtcOffset = request->utcOffset;
  Compute(query, *answer);
  MailboxTable.Send(request->replyAddress, tMessageRef(std::move(answer)), kAnswerWaitMs);
}

}  // namespace

void AnswerSunMoonRequest(tMessageRef* message) {
  // The package is tested first because the numbers 2 and 3 have this meaning only within package
  // 19.
  if (message == nullptr || !*message || (*message)->packageId != kSunMoonPackageId) return;
  if ((*message)->number == kMsgSMSunCalculation)
    Answer<tMsgSMSunCalculation, tMsgSMSunInformation, &ComputeSunInformation>(*message);
  else if ((*message)->number == kMsgSMMoonCalculation)
    Answer<tMsgSMMoonCalculation, tMsgSMMoonInformation, &ComputeMoonInformation>(*message);
}

void SunMoonTask(void* registrationRecord) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  SunMoonMailbox = tMailboxRef::New();
  if (!SunMoonMailbox || SunMoonMailbox->Address().IsNone()) return;
  if (record != nullptr && record->sharedMailbox) SunMoonMailbox->Redirect(record->sharedMailbox->Address());
  if (record != nullptr) {
    // The slot handed back is that of the package's own mailbox, even when its mail is redirected
    // to the shared one.
    record->slot = SunMoonMailbox->Address().slot;
    record->callback = &AnswerSunMoonRequest;
  }
  ComponentServer.RegisterComponent(kSunMoonPackageId, kPackagePriority, SunMoonMailbox->Address());
}
