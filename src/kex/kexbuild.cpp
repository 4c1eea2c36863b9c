// kexbuild [-net] [DIR]: prepares an empty note database, NOTE.KEX in DIR (default: the
// program's directory), with a context for the current user and that user as person 1.
// An existing database is left as it is. The installer relies on exit status 0.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kex/database_path.h"
#include "kex/sqlite_note_store.h"
#include "platform/time_zone.h"

namespace {

using quince::kex::NoteStore;
using quince::kex::SqliteNoteStore;

// Creates a note database and gives it its first rows, or leaves an existing one alone and still
// succeeds. main settles the path from the arguments, opens the store, and calls Fill only when
// the store reports that it made the file. Fill writes a context, a setting and a person item in
// one transaction, tied together by the same user id. Exit status 2 means a bad argument or
// directory, 1 a failure of the store.
constexpr std::uint16_t kBuildTimeFormat = 0x0016;
constexpr std::uint16_t kBuildListTimeFormat = 0x0004;
constexpr std::uint32_t kFirstUser = 1;

// Falls back step by step: the password entry, then a non-empty USER, then a fixed name. The
// result is a copy, since getpwuid returns storage that a later call may overwrite.
std::string LoginName() {
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr)
    return entry->pw_name;
  if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
  return "User";
}

int Fill(NoteStore& store) {
  const std::string name = LoginName();
  quince::ClientContext context{};
  context.userId = kFirstUser;
  context.timeFormat = kBuildTimeFormat;
  context.listTimeFormat = kBuildListTimeFormat;
  context.options = 0;
  // snprintf cuts a name that is longer than the field and still terminates it; person.name below
  // keeps the whole name.
  std::snprintf(context.userName, sizeof context.userName, "%s", name.c_str());

  quince::kex::StoredItem person;
  person.id = kFirstUser;
  person.type = quince::kex::kItemPerson;
  person.name = name;
  quince::kex::InitItemRecord(person.type, person.id, name, person.record);

  // A failed Begin leaves no transaction, so this return needs no Rollback.
  if (store.Begin() != 0) return 1;
  // The chain stops at the first write that fails, and Rollback then drops the ones before it.
  if (store.PutContext(context) != 0 || store.PutSetting("current_user", kFirstUser) != 0 ||
      store.AddItem(&person) != 0) {
    store.Rollback();
    return 1;
  }
  return store.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  quince::SetProcessTimeZone();
  std::string directory;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-net") == 0) continue;  // one database serves both editions
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("kexbuild %s\n", QUINCE_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "usage: kexbuild [-net] [DIR]\n\nCreates the note database NOTE.KEX in DIR "
          "(default: where the family's programs\nlook for it: $QUINCE_DB, else the "
          "program's directory when it is writable,\nelse $XDG_DATA_HOME/quince) for the "
          "current user; an existing one is left as it is.\n");
      return 0;
    }
    // Rejects a second directory and any option not matched above. Arguments are taken in order,
    // so "--help" after a bad one is not reached.
    if (!directory.empty() || argv[i][0] == '-') {
      std::fprintf(stderr, "kexbuild: unexpected argument %s\nusage: kexbuild [-net] [DIR]\n",
                   argv[i]);
      return 2;
    }
    directory = argv[i];
  }
  std::string path;
  struct stat info;
  if (directory.empty()) {
    // Where every program of the family looks when it is given no database.
    const std::filesystem::path database = quince::DefaultNoteDatabase();
    std::error_code error;
    // The error_code overload keeps a failure from throwing; the code itself is not examined, and
    // Open below is the step that reports a path it cannot use.
    std::filesystem::create_directories(database.parent_path(), error);
    path = database.string();
  } else {
    // Unlike the default location, a directory named by the user must already exist and is not
    // created.
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      std::fprintf(stderr, "kexbuild: %s is not a directory\n", directory.c_str());
      return 2;
    }
    path = directory + "/" + quince::kex::kDatabaseName;
  }

  SqliteNoteStore store;
  const bool existed = stat(path.c_str(), &info) == 0;
  int code = store.Open(
      path, existed ? quince::kex::OpenMode::kMustExist : quince::kex::OpenMode::kCreate);
  if (code != 0) {
    std::fprintf(stderr, "kexbuild: %s\n", store.LastError().c_str());
    return 1;
  }
  // Created, not the earlier stat, decides whether to fill, so rows go only into a file that this
  // run made.
  if (!store.Created()) {
    std::printf("kexbuild: %s exists; left as it is\n", path.c_str());
    return 0;
  }
  if (Fill(store) != 0) {
    std::fprintf(stderr, "kexbuild: cannot fill %s: %s\n", path.c_str(), store.LastError().c_str());
    return 1;
  }
  std::printf("kexbuild: created %s for user %s\n", path.c_str(), LoginName().c_str());
  return 0;
}
