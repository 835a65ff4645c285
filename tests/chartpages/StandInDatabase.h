#pragma once
// A stand-in for the "Database" task as far as the chart objects' two
// information requests go: it answers them with what the test set and notes
// which feature each one asked about. It runs on a thread of its own, as
// the task does, so that the window's request is waited for as in the unit.

#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>

#include "database/DatabaseMessages.h"
#include "kernel/ComponentServer.h"
#include "kernel/Mailbox.h"
#include "kernel/MailboxTable.h"
#include "kernel/Message.h"
#include "kernel/Ref.h"
#include "kernel/ResourceID.h"
#include "kernel/String.h"

namespace standin_db {

inline tMessageRef TakeNext(tMailbox& mailbox) {
  tMessageRef message;
  while (mailbox.Wait() != 0 || mailbox.Receive(&message) != kMailOk || !message) {}
  return message;
}

inline tRef<tString> Lines(std::initializer_list<const char*> texts) {
  tRef<tString> lines;
  if (texts.size() == 0) return lines;
  lines.Create(int32_t(texts.size()));
  int32_t i = 0;
  for (const char* text : texts) lines[i++] = tString(text);
  return lines;
}

// One object of a point answer with one section of lines.
inline void SetEntry(tOrvanePointInformation& entry, const char* name,
                     std::initializer_list<const char*> lines) {
  entry.Name = tString(name);
  entry.SectionCount = 1;
  entry.Sections.Create(1);
  entry.Sections[0].Title = tString(name);
  entry.Sections[0].LineCount = int32_t(lines.size());
  entry.Sections[0].Lines = Lines(lines);
}

class tStandInDatabase {
public:
  static constexpr int32_t kTestPackage = 99;

  tStandInDatabase() : mailbox_(tMailboxRef::New()) {
    ComponentServer.RegisterComponent(kDatabasePackageId, kPackagePriority, mailbox_->Address());
    thread_ = std::thread([this] { Run(); });
  }
  ~tStandInDatabase() {
    MailboxTable.Send(mailbox_->Address(), tRef<tMessage>::New(kTestPackage, int16_t(1)), 0);
    thread_.join();
  }

  void AnswerPort(int32_t result, const tOrvanePortInformation& port) {
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = result;
    port_ = port;
  }
  void AnswerPoint(int32_t result, const tRef<tOrvanePointInformation>& entries, int32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    result_ = result;
    entries_ = entries;
    count_ = count;
  }
  // The features asked about so far.
  std::vector<tResourceObject*> Asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }

private:
  void Run() {
    for (;;) {
      const tMessageRef message = TakeNext(*mailbox_);
      if (message->packageId == kTestPackage) return;
      if (message->packageId != kDatabasePackageId) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (message->number == kMsgDBGetOrvanePortInformation) {
        const auto* request = MessageAs<tMsgDBGetOrvanePortInformation>(message);
        asked_.push_back(request->Feature.Object());
        auto reply = tRef<tMsgDBGetOrvanePortInformationReturn>::New();
        reply->Result = result_;
        reply->Information = port_;
        MailboxTable.Send(request->replyAddress, tMessageRef(std::move(reply)), 1000);
      } else if (message->number == kMsgDBGetOrvanePointInformation) {
        const auto* request = MessageAs<tMsgDBGetOrvanePointInformation>(message);
        asked_.push_back(request->Feature.Object());
        auto reply = tRef<tMsgDBGetOrvanePointInformationReturn>::New();
        reply->Result = result_;
        reply->Entries = entries_;
        reply->Count = count_;
        MailboxTable.Send(request->replyAddress, tMessageRef(std::move(reply)), 1000);
      }
    }
  }

  tMailboxRef mailbox_;
  std::thread thread_;
  std::mutex mutex_;
  int32_t result_ = 1;
  tOrvanePortInformation port_;
  tRef<tOrvanePointInformation> entries_;
  int32_t count_ = 0;
  std::vector<tResourceObject*> asked_;
};

}  // namespace standin_db
