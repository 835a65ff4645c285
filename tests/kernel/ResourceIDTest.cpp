// Resource ids: the shared client counter of an attachment, the last
// client's call, emptiness, and the attachment of an id that held one.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kernel/ResourceID.h"

namespace {

int32_t Destroyed = 0;

class tCounted : public tResourceObject {
public:
  ~tCounted() override { ++Destroyed; }
  void OnLastClient() override { ++LastClients; }
  int32_t LastClients = 0;
};

tRef<tCounted> NewObject() { return tRef<tCounted>::New(); }

tResourceID Attached(const tRef<tCounted>& object) {
  tResourceID id;
  EXPECT_EQ(tResourceServer::Attach(tRef<tResourceObject>(object), id), 0);
  return id;
}

TEST(ResourceID, EmptyIdsTouchNoCounterAndNameNothing) {
  tResourceID empty;
  tResourceID copy(empty);
  tResourceID assigned;
  assigned = empty;
  EXPECT_FALSE(copy.IsSet());
  EXPECT_FALSE(assigned.IsSet());
  EXPECT_FALSE(empty.RefersTo(copy));  // even against another empty id
  EXPECT_TRUE(empty.DiffersFrom(copy));
  tRef<tResourceObject> object = tRef<tResourceObject>(NewObject());
  EXPECT_EQ(tResourceServer::GetObject(object, empty), 0);
  EXPECT_FALSE(object);
}

// Copies share the attachment's counter: the last id to go calls
// OnLastClient once, whatever the order and however ids are assigned.
TEST(ResourceID, TheLastIdOfAnAttachmentCallsOnLastClientOnce) {
  const struct {
    const char* Name;
    int32_t Copies;          // ids besides the attached one
    int32_t DropBeforeLast;  // of them, dropped before the check
  } cases[] = {{"alone", 0, 0}, {"three copies, two dropped", 2, 2}, {"copies kept", 3, 1}};
  for (const auto& c : cases) {
    tRef<tCounted> object = NewObject();
    std::vector<std::optional<tResourceID>> ids;
    ids.emplace_back(Attached(object));
    for (int32_t i = 0; i < c.Copies; ++i) ids.emplace_back(*ids.front());
    for (int32_t i = 0; i < c.DropBeforeLast; ++i) ids[size_t(i + 1)].reset();
    EXPECT_EQ(object->LastClients, 0) << c.Name;
    ids.clear();
    EXPECT_EQ(object->LastClients, 1) << c.Name;
  }
}

TEST(ResourceID, AssignmentCountsDownTheOldAttachmentAndUpTheNew) {
  tRef<tCounted> object = NewObject();
  tResourceID first = Attached(object);
  tResourceID second(first);
  // Self-assignment and assignment within one attachment change nothing.
  tResourceID& alias = first;
  first = alias;
  second = first;
  first = tResourceID();
  EXPECT_EQ(object->LastClients, 0);
  EXPECT_FALSE(first.IsSet());
  // The last id of the attachment takes an empty one: last client, once.
  second = tResourceID();
  EXPECT_EQ(object->LastClients, 1);
  EXPECT_FALSE(second.IsSet());
}

// Two attachments of one object name the same object but reach their last
// clients apart.
TEST(ResourceID, TwoAttachmentsOfOneObjectCountApart) {
  tRef<tCounted> object = NewObject();
  tResourceID a = Attached(object);
  tResourceID b = Attached(object);
  EXPECT_TRUE(a.RefersTo(b));
  EXPECT_FALSE(a.DiffersFrom(b));
  tResourceID a2(a);
  a2 = b;  // counts a's attachment down to 1 and b's up to 2
  EXPECT_EQ(object->LastClients, 0);
  a = tResourceID();
  EXPECT_EQ(object->LastClients, 1);
  b = tResourceID();
  EXPECT_EQ(object->LastClients, 1);
  a2 = tResourceID();
  EXPECT_EQ(object->LastClients, 2);
}

TEST(ResourceID, TheObjectLivesUntilItsLastHandleNotItsLastId) {
  Destroyed = 0;
  tRef<tCounted> object = NewObject();
  {
    tResourceID id = Attached(object);
    tResourceID copy(id);
    tRef<tResourceObject> fetched;
    tResourceServer::GetObject(fetched, copy);
    EXPECT_EQ(fetched.Get(), object.Get());
  }
  EXPECT_EQ(object->LastClients, 1);
  EXPECT_EQ(Destroyed, 0);
  object = nullptr;
  EXPECT_EQ(Destroyed, 1);
}

// Attaching an id that already holds an attachment ends that attachment's
// share of the id, so its last client is still told.
TEST(ResourceID, AttachingAgainCountsDownThePreviousAttachment) {
  tRef<tCounted> first = NewObject();
  tRef<tCounted> second = NewObject();
  tResourceID id = Attached(first);
  tResourceServer::Attach(tRef<tResourceObject>(second), id);
  EXPECT_EQ(first->LastClients, 1);
  EXPECT_EQ(id.Object(), second.Get());
  id = tResourceID();
  EXPECT_EQ(second->LastClients, 1);
}

}  // namespace
