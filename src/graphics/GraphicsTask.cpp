#include "graphics/GraphicsTask.h"

#include "graphics/GraphicsState.h"
#include "kernel/CallbackPackage.h"
#include "kernel/ComponentServer.h"
#include "kernel/MailAddress.h"

namespace {
constexpr int32_t kGraphicsPackageId = 9;
}

void GraphicsTaskMain(void* registrationRecord) {
  auto* record = static_cast<tRegistrationRecord*>(registrationRecord);
  // The mailbox only joins the shared one for the start; nothing is ever
  // addressed to the package, so it goes again at the end of the entry and
  // the record's slot stays -1.
  tMailboxRef mailbox = tMailboxRef::New();
  if (mailbox && record && record->sharedMailbox) mailbox->Redirect(record->sharedMailbox->Address());
  GraphicsState.Initialise();
  ComponentServer.RegisterComponent(kGraphicsPackageId, kPackagePriority, kNoMailAddress);
}
