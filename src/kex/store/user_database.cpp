// The user's new note database.
#include "kex/store/user_database.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "kex/store/sqlite_note_store.h"

namespace quince::kex {
namespace {

// Opens a user's SQLite note database and, when this call laid out the schema, fills it with its
// first user. MakeUserDatabase opens the store, asks it whether it was created just now, and only
// then calls Fill. Fill takes the name from LoginName and the context from NewUserContext, and
// writes the context, the current_user setting and the person item in one transaction, all under
// the same id.
constexpr std::uint16_t kNewUserTimeFormat = 0x0016;
constexpr std::uint16_t kNewUserListTimeFormat = 0x0004;
constexpr std::uint32_t kFirstUser = 1;

int Fill(NoteStore& store) {
  const std::string name = LoginName();
  const ClientContext context = NewUserContext(kFirstUser, name);

  StoredItem person;
  person.id = kFirstUser;
  person.type = kItemPerson;
  person.name = name;
  InitItemRecord(person.type, person.id, name, person.record);

  if (store.Begin() != 0) return kStoreError;
  // The first write that fails ends the chain and rolls back, so a context is never stored without
  // its person.
  if (store.PutContext(context) != 0 || store.PutSetting("current_user", kFirstUser) != 0 ||
      store.AddItem(&person) != 0) {
    store.Rollback();
    return kStoreError;
  }
  return store.Commit();
}

}  // namespace

ClientContext NewUserContext(std::uint32_t userId, const std::string& name) {
  ClientContext context{};
  context.userId = userId;
  context.timeFormat = kNewUserTimeFormat;
  context.listTimeFormat = kNewUserListTimeFormat;
  context.options = 0;
  // snprintf cuts a name longer than the field and still ends it with a zero byte.
  std::snprintf(context.userName, sizeof context.userName, "%s", name.c_str());
  return context;
}

std::string LoginName() {
  // getpwuid returns storage that a later call may overwrite; the std::string result copies the
  // name out of it.
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
    return entry->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  return "User";
}

int MakeUserDatabase(const std::string& path, bool* created, std::string* problem) {
  *created = false;
  struct stat info;
  const bool existed = stat(path.c_str(), &info) == 0;
  SqliteNoteStore store;
  int code = store.Open(path, existed ? OpenMode::kMustExist : OpenMode::kCreate);
  if (code != kStoreOk) {
    *problem = store.LastError();
    return code;
  }
  // Of two programs that create it at the same moment, the one that laid out the schema
  // fills it.
  if (!store.Created()) return kStoreOk;
  if (Fill(store) != kStoreOk) {
    *problem = "cannot fill " + path + ": " + store.LastError();
    return kStoreError;
  }
  *created = true;
  return kStoreOk;
}

}  // namespace quince::kex
