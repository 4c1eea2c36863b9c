// Requests on the connection: the context, typed items, and the background thread's
// dispatch of what the service sends unasked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/id_list.h"
#include "common/selection.h"
#include "platform/os2_codes.h"
#include "protocol/buffer_layout.h"
#include "protocol/request_ids.h"
#include "scripted_service.h"
#include "service/background.h"
#include "service/connection.h"
#include "service/context_fetch.h"
#include "service/typed_item.h"
#include "service_fixture.h"
#include "support/packed_value.h"
#include "timetext/client_context.h"
#include "timetext/person_tag.h"
#include "timetext/summary_flags.h"

namespace quince {
namespace {

using testing::MakeBuffer;
using testing::ScriptedService;
using testing::ServiceClientTest;
using testing::Value;

// A context buffer of size bytes: user 7 "Ann" in the first record; the second record
// with user 8, marked as a second context or not.
ServiceBuffer ContextBuffer(std::size_t size, std::uint16_t secondMark) {
  ServiceBuffer buffer = MakeBuffer(size, 1);
  ClientContext first{};
  first.userId = 7;
  std::strcpy(first.userName, "Ann");
  first.listTimeFormat = 0x0004;
  std::memcpy(buffer.data() + RecordOffset(0), &first,
              std::min(sizeof first, size - RecordOffset(0)));
  if (size >= RecordOffset(2)) {
    ClientContext second{};
    second.userId = 8;
    std::memcpy(buffer.data() + RecordOffset(1), &second, sizeof second);
    buffer.SetU16(RecordOffset(1) + kSecondContextMarkOffset, secondMark);
  }
  return buffer;
}

TEST_F(ServiceClientTest, ContextOfOneAndOfTwoRecords) {
  struct Case {
    std::size_t size;
    std::uint16_t mark;
    std::uint32_t secondUser;
  } cases[] = {{520, 0, 0}, {1000, 204, 8}, {1000, 203, 0}};
  for (const Case& c : cases) {
    ResetServiceConnection();
    ResetContext();
    ScriptedService service([&](ScriptedService& s, ServiceMessage& m) {
      if (m.id == kRequestContext) s.Answer(m.pid, kRequestContext, ContextBuffer(c.size, c.mark));
    });
    ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
    EXPECT_EQ(FetchContext(), os2::NO_ERROR) << c.size;
    EXPECT_EQ(Value(CurrentContext().userId), 7u) << c.size;
    EXPECT_STREQ(CurrentContext().userName, "Ann");
    EXPECT_EQ(Value(SecondContext().userId), c.secondUser) << c.size << "/" << c.mark;
    EXPECT_EQ(service.WaitFor(kRequestRelease), 1);
  }
}

TEST_F(ServiceClientTest, ContextRequestThatIsNotAnsweredFails) {
  ScriptedService service(nullptr);
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  EXPECT_EQ(FetchContext(), os2::ERROR_TIMEOUT);
  EXPECT_TRUE(Logged(" 121 Context Request error: %d\n"));
}

// A context answer without a whole record stores nothing: the viewer must not run on an
// all-zero context, so the fetch fails (and the buffer still goes back).
TEST_F(ServiceClientTest, ContextAnswerTooShortFails) {
  ScriptedService service([&](ScriptedService& s, ServiceMessage& m) {
    if (m.id == kRequestContext) s.Answer(m.pid, kRequestContext, ContextBuffer(519, 0));
  });
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  EXPECT_EQ(FetchContext(), -1);
  EXPECT_EQ(Value(CurrentContext().userId), 0u);
  EXPECT_TRUE(Logged(" -1 Context Request error: %d\n"));
  EXPECT_EQ(service.WaitFor(kRequestRelease), 1);
}

// A service of typed items: groups 3 ("Ops") and 9 (a 40-character name), person 5.
void AnswerItems(ScriptedService& service, ServiceMessage& message) {
  if (message.id == kRequestBuffer) {
    service.Answer(message.pid, kRequestBuffer, MakeBuffer(1000));
    return;
  }
  if (message.id != kRequestItemById && message.id != kRequestItemByName) return;
  TypedItem asked;
  std::memcpy(&asked, message.buffer.data() + RecordOffset(0), sizeof asked);
  struct Item {
    std::uint32_t id;
    std::uint16_t type;
    const char* name;
  } items[] = {{3, kItemGroup, "Ops"},
               {5, kItemPerson, "Bob"},
               {9, kItemGroup, "Forty characters of group name, no less!"}};
  const Item* found = nullptr;
  for (const Item& item : items) {
    if (message.id == kRequestItemById && item.id == asked.id) found = &item;
    if (message.id == kRequestItemByName && item.type == asked.type && item.id >= asked.id &&
        (asked.text[0] == '\0' || std::strcmp(asked.text, item.name) == 0)) {
      found = &item;
      break;
    }
  }
  ServiceBuffer answer = MakeBuffer(1000, found ? 1 : 0);
  if (found) {
    TypedItem item = NewTypedItem(found->type, found->id, found->name);
    std::memcpy(answer.data() + RecordOffset(0), &item, sizeof item);
  }
  service.Answer(message.pid, message.id, std::move(answer));
}

TEST_F(ServiceClientTest, TypedItemsByIdAndByName) {
  ScriptedService service(AnswerItems);
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);

  EXPECT_EQ(TypedItemName(kItemGroup, 3), "Ops");
  EXPECT_EQ(TypedItemName(0, 5), "Bob");
  EXPECT_EQ(TypedItemName(kItemGroup, 5), "");  // a person is not a group
  EXPECT_EQ(TypedItemName(0, 42), "");

  // Walking the groups from id 1: each lookup returns the next one, then 0.
  std::vector<std::uint32_t> walked;
  std::vector<std::string> names;
  std::uint32_t id = 1;
  for (int guard = 0; guard < 5; ++guard) {
    std::string name;
    std::uint16_t options = 99, flags2 = 99;
    EXPECT_EQ(LookupTypedItem(kItemGroup, &name, &id, &options, &flags2), 0);
    if (id == 0) break;
    walked.push_back(id);
    names.push_back(name);
    EXPECT_EQ(options, 0);
    EXPECT_EQ(flags2, 0);
    ++id;
  }
  EXPECT_EQ(walked, (std::vector<std::uint32_t>{3, 9}));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], "Forty characters of group name, ");  // cut to 32
  EXPECT_EQ(names[1].size(), 32u);

  // Every buffer received went back: one release per item request.
  const int requests =
      service.CountSeen(kRequestItemById) + service.CountSeen(kRequestItemByName);
  EXPECT_EQ(service.WaitFor(kRequestRelease, requests), requests);
}

TEST_F(ServiceClientTest, PersonTagsAskTheServiceOnceConnected) {
  EXPECT_EQ(PersonTag(5, 1, 0, kLine2OwnerTag), "");  // nobody to ask yet
  ScriptedService service(AnswerItems);
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);
  EXPECT_EQ(PersonTag(5, 1, 0, kLine2OwnerTag), "[Bob]");
  CloseServiceConnection();
  EXPECT_EQ(PersonTag(5, 1, 0, kLine2OwnerTag), "");
}

TEST_F(ServiceClientTest, ExtendedItemsNameTheirTextByOffset) {
  TypedItem item = NewTypedItem(5, 12, "");
  auto* bytes = reinterpret_cast<std::uint8_t*>(&item);
  bytes[20] = 0xFF;
  bytes[21] = 0x00;
  bytes[23] = 0xCB;
  std::uint16_t offset = 30, options = 0x0102, flags2 = 0x0304;
  std::uint32_t dataLength = 600;  // runs past the record
  std::memcpy(bytes + 24, &offset, 2);
  std::memcpy(bytes + 26, &options, 2);
  std::memcpy(bytes + 40, &dataLength, 4);
  std::memcpy(bytes + 54, &flags2, 2);
  std::strcpy(reinterpret_cast<char*>(bytes + 50), "Carol");
  EXPECT_TRUE(IsExtendedItem(item));
  EXPECT_EQ(TypedItemLength(item), 644u);
  EXPECT_EQ(TypedItemText(item), "Carol");
  EXPECT_EQ(TypedItemLength(NewTypedItem(5, 1, "Bob")), 24u);
}

TEST_F(ServiceClientTest, BackgroundDispatch) {
  ScriptedService service(nullptr);
  ASSERT_EQ(OpenServiceConnection(kRoleClient), os2::NO_ERROR);

  // A context change of 1000 bytes with a second record.
  ServiceMessage context{kMessageContextChanged, 1, ContextBuffer(1000, kSecondContextMark)};
  DispatchRequest(&context);
  EXPECT_EQ(Value(CurrentContext().userId), 7u);
  EXPECT_EQ(Value(SecondContext().userId), 8u);
  EXPECT_TRUE(Logged(" 0 Also set Context2\n"));

  // The person list, at its offset in the first record.
  ServiceBuffer list = MakeBuffer(1000, 1);
  const std::uint8_t block[4 + 46] = {0, 1, 1, 0, 5, 0, 0, 0, 'B', 'o', 'b'};
  std::memcpy(list.data() + RecordOffset(0) + kIdListRecordOffset, block, sizeof block);
  ServiceMessage persons{kMessageIdList, 1, std::move(list)};
  DispatchRequest(&persons);
  EXPECT_EQ(PersonListName(5), std::optional<std::string>("Bob"));

  // Unknown ids and the interface steps: logged, released, and reading goes on.
  ServiceMessage unknown{12, 1, MakeBuffer(520)};
  DispatchRequest(&unknown);
  EXPECT_TRUE(Logged(" 12 Role invalid request ID: %d\n"));
  ServiceMessage interface{kMessageInterfaceStep, 1, MakeBuffer(520)};
  DispatchRequest(&interface);
  ServiceMessage allow{kMessageTimeoutsAllowed, 1, ServiceBuffer()};
  DispatchRequest(&allow);
  EXPECT_TRUE(Logged(" 0 Allowing IPC timeout...\n"));
  ServiceMessage shutdown{kMessageEndNotice, 1, ServiceBuffer()};
  DispatchRequest(&shutdown);

  // The context, the person list, the unknown id and the interface step gave their buffers
  // back; the notices without data did not.
  EXPECT_EQ(service.WaitFor(kRequestRelease, 4), 4);
  EXPECT_EQ(service.CountSeen(kRequestRelease), 4);
}

TEST_F(ServiceClientTest, BackgroundLoopEndsAfter62ReadErrors) {
  // Without a connection every read fails at once.
  RunBackgroundLoop(0);
  const std::string log = LogText();
  std::size_t errors = 0;
  for (std::size_t at = log.find("Error waiting for request"); at != std::string::npos;
       at = log.find("Error waiting for request", at + 1))
    ++errors;
  EXPECT_EQ(errors, 62u);
  EXPECT_TRUE(Logged("Too many request errors -- exiting!\n"));
  EXPECT_TRUE(Logged("Background shutdown!\n"));
}

}  // namespace
}  // namespace quince
