// kexnote sync: the notes and the user's calendars and address books on CalDAV and CardDAV
// servers, both ways.
//
//   kexnote sync URL        links the calendar (or address book) at URL, or one found on the
//                           server at URL, and syncs it
//   kexnote sync            syncs every link
//   kexnote sync --list     shows the links
//   kexnote sync --unlink URL  forgets a link; its notes stay here, as notes of this
//                           database alone
//
// Layout: the words; credentials and settings; linking (discovery, the choice); one sync of
// the links and its report; the list; unlinking; the command.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "kex/export/calendar_export.h"
#include "kex/sync/discovery.h"
#include "kex/sync/netrc_account.h"
#include "kex/sync/secret_store.h"
#include "kex/sync/sync_run.h"
#include "platform/clock.h"
#include "tools/kexnote/kexnote_commands.h"
#include "tools/kexnote/kexnote_db.h"

namespace quince {
namespace {

using namespace kex;

constexpr const char kUsage[] =
    "usage: kexnote sync [URL] [--calendar NAME|URL] [--ca FILE] [--verbose] |"
    " sync --list | sync --unlink URL";

// The notes of a collection that was unlinked: kept here, and sent to no other.
constexpr int kKeptKind = 0;
// Unlink files such notes under one link with this URL and kind 0. RealLinks drops that kind, so
// the link is neither synced nor listed. Real links use kind 1 for calendars and 2 for address
// books.
constexpr const char kKeptUrl[] = "kept:unlinked";

// An empty string means that the option was not given. RunSyncCommand picks the action from list,
// unlink and url, and syncs every link when none of them is set.
struct SyncWords {
  std::string url;
  std::string calendar;
  std::string ca;
  std::string unlink;
  bool list = false;
  bool verbose = false;
};

bool ReadWords(const std::vector<std::string>& words, SyncWords* out, std::string* why) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // This moves the loop's own i, so the value is not read again as a word of its own. The
    // reference word still names the option, which is what the message needs.
    auto value = [&](std::string* into) {
      if (i + 1 >= words.size()) {
        *why = word + " needs a value";
        return false;
      }
      *into = words[++i];
      return true;
    };
    if (word == "--list") {
      out->list = true;
    } else if (word == "--verbose" || word == "-v") {
      out->verbose = true;
    } else if (word == "--calendar") {
      if (!value(&out->calendar)) return false;
    } else if (word == "--ca") {
      if (!value(&out->ca)) return false;
    } else if (word == "--unlink") {
      if (!value(&out->unlink)) return false;
    } else if (word.rfind("-", 0) == 0 || !out->url.empty()) {
      *why = kUsage;
      // An unknown option and a second URL both end here, since only one URL is accepted.
      return false;
    } else {
      out->url = word;
    }
  }
  // Listing, unlinking and a URL exclude one another: "--list URL" counts 2 and is refused. A
  // count of 0 is good and means a sync of the existing links. --calendar, --ca and --verbose are
  // not counted.
  const int modes = (out->list ? 1 : 0) + (!out->unlink.empty() ? 1 : 0) + (!out->url.empty() ? 1 : 0);
  if (modes > 1) {
    *why = kUsage;
    return false;
  }
  return true;
}

// A URL as the user gave it: http(s), without a password in it.
bool ReadUrl(const std::string& text, DavUrl* url, std::string* why) {
  if (!ParseDavUrl(text, url, why)) {
    *why = text + ": " + *why;
    return false;
  }
  if (url->hasPassword) {
    // Every user of the machine can read a command line.
    *why = "a password does not belong in the URL, where every user of the machine can read it: "
           "put it in ~/.netrc (machine " + url->host + " login NAME password SECRET) or the "
           "desktop's secret store";
    return false;
  }
  return true;
}

// --- credentials and settings

HttpSettings SettingsFor(const DavUrl& url, const std::string& ca, bool verbose) {
  HttpSettings settings;
  settings.caFile = ca;
  settings.trace = verbose;
  // The name in the URL stands unless the secret store supplies an account below, which replaces
  // name and password together, so a stored password is not paired with another name.
  settings.user = url.user;
  std::string user, password;
  // ~/.netrc first (libcurl reads it), the secret store for a server it does not name.
  if (NetrcLogin(NetrcPath(), url.host).empty() && SecretForServer(url, &user, &password)) {
    settings.user = user;
    settings.password = password;
  }
  // This only warns and the sync goes on. A loopback address is left out because its traffic stays
  // on this machine.
  if (url.scheme == "http" && !url.IsLoopback())
    std::fprintf(stderr,
                 "kexnote sync: %s is reached without TLS: the password and the notes travel "
                 "unencrypted\n",
                 url.Server().c_str());
  return settings;
}

// The database's stamp in the UIDs of the notes it sends, made on first use.
std::uint32_t DatabaseStamp(NoteStore& store) {
  // A stored 0 means that no stamp was made yet, which is why the loop below draws again if the
  // random number is 0.
  auto stamp = static_cast<std::uint32_t>(store.Setting(kCalendarStampSetting, 0));
  if (stamp != 0) return stamp;
  std::random_device random;
  while (stamp == 0) stamp = random();
  // A new stamp is returned only after it was committed. One that could not be stored would be
  // different on the next run, so 0 comes back instead.
  if (store.Begin() != kStoreOk) return 0;
  if (store.PutSetting(kCalendarStampSetting, stamp) != kStoreOk || store.Commit() != kStoreOk) {
    store.Rollback();
    return 0;
  }
  return stamp;
}

const char* KindWord(int kind) { return kind == 2 ? "address book" : "calendar"; }

// The order of the links is kept, and that matters: TakerOf takes the first one that fits.
std::vector<SyncLink> RealLinks(const std::vector<SyncLink>& links) {
  std::vector<SyncLink> real;
  for (const SyncLink& link : links)
    if (link.kind != kKeptKind) real.push_back(link);
  return real;
}

// Callers go on to use store.Sync() without a null test, which holds because a null there already
// fails here.
int ReadLinks(NoteStore& store, std::vector<SyncLink>* links) {
  if (store.Sync() == nullptr || store.Sync()->Links(links) != kStoreOk)
    return Fail("sync", kExitNotFound,
                store.Sync() != nullptr ? store.Sync()->LastError() : "the database is not open");
  return kExitDone;
}

// --- one sync of the links

std::string ReportLine(const SyncReport& report) {
  std::string text;
  // Counts of 0 are left out and the rest are joined with commas. With 1 from the server and 3
  // sent, the line is "1 note from the server, 3 notes sent".
  auto add = [&text](int count, const char* one, const char* many) {
    if (count == 0) return;
    text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + (count == 1 ? one : many);
  };
  add(report.fromServer, "note from the server", "notes from the server");
  add(report.changedHere, "note changed from the server", "notes changed from the server");
  add(report.deletedHere, "note deleted as on the server", "notes deleted as on the server");
  add(report.sent, "note sent", "notes sent");
  add(report.changedThere, "change sent", "changes sent");
  add(report.deletedThere, "deletion sent", "deletions sent");
  add(static_cast<int>(report.conflicts.size()), "conflict", "conflicts");
  return text.empty() ? "nothing changed" : text;
}

// The link that takes new notes of its kind: for calendars the one --calendar names (by
// URL or name), else the first; for address books the first.
std::int64_t TakerOf(const std::vector<SyncLink>& links, int kind, const std::string& named) {
  for (const SyncLink& link : links) {
    if (link.kind != kind) continue;
    // The name counts for calendars only. An address book, or a calendar when no name was given,
    // matches at once, so the first of its kind is taken.
    if (kind != 1 || named.empty() || link.url == named || link.name == named ||
        CollectionPath(link.url) == CollectionPath(named))
      return link.id;
  }
  // No link fits. A stored link is not expected to have the id 0; Unlink likewise reads it as "not
  // stored yet".
  return 0;
}

// The links to sync and the list of all links are separate so that syncing one link does not make
// it the taker. If the second calendar is synced alone, the first one in all still takes the new
// notes. The links come by value because SyncCollection gets a pointer to each.
int SyncLinks(NoteStore& store, std::vector<SyncLink> links, const SyncWords& words,
              const std::vector<SyncLink>& all) {
  // A wrong calendar name stops the command before the first server is contacted.
  if (!words.calendar.empty() && TakerOf(all, 1, words.calendar) == 0)
    return Fail("sync", kExitNotFound, "no linked calendar is named " + words.calendar +
                                           " (kexnote sync --list shows them)");
  const std::int64_t calendarTaker = TakerOf(all, 1, words.calendar);
  const std::int64_t bookTaker = TakerOf(all, 2, "");
  const std::uint32_t stamp = DatabaseStamp(store);
  int worst = kExitDone;
  // A link that fails does not stop the ones after it. The result comes from the last failure, and
  // it is kExitDone only if no link failed.
  for (SyncLink& link : links) {
    DavUrl url;
    std::string why;
    if (!ParseDavUrl(link.url, &url, &why)) {
      worst = Fail("sync", kExitBadInput, link.url + ": " + why);
      continue;
    }
    SyncSettings settings;
    // A --ca on the command line goes before the file that was recorded with the link, for this
    // run only.
    settings.http = SettingsFor(url, !words.ca.empty() ? words.ca : link.ca, words.verbose);
    // At most one calendar and one address book get true here, so a new note is not offered to two
    // collections of the same kind.
    settings.takesNewNotes = link.id == (link.kind == 2 ? bookTaker : calendarTaker);
    settings.now = ClockNow();
    settings.databaseStamp = stamp;
    SyncReport report;
    const int code = SyncCollection(store, &link, settings, &report, &why);
    const std::string title = (link.name.empty() ? KindWord(link.kind) : link.name) + " (" + link.url + ")";
    if (code != kSyncOk) {
      std::string text = title + ": " + why;
      // A sync can stop after part of its work. Unless it was refused, a report with anything in
      // it is added to the message, so the user learns what already took effect. "Nothing was
      // changed" is said only for a refusal with an empty report.
      if (code != kSyncRefused && !report.Nothing()) text += "; what was synced before is kept: " + ReportLine(report);
      if (code == kSyncRefused && report.Nothing()) text += "; nothing was changed";
      if (code == kSyncGone) text += "; the next sync goes on from here";
      worst = Fail("sync", kExitNotFound, text);
      continue;
    }
    std::printf("%s: %s\n", title.c_str(), ReportLine(report).c_str());
    for (const std::string& line : report.conflicts) std::printf("  conflict: %s\n", line.c_str());
    for (const std::string& line : report.skipped) std::printf("  not kept: %s\n", line.c_str());
    // The request counts go to stderr, which keeps them out of the results on stdout.
    if (words.verbose)
      std::fprintf(stderr, "kexnote sync: %d requests, %d of them writes\n", report.requests,
                   report.writes);
  }
  return worst;
}

// --- linking

int Choose(const std::vector<FoundCollection>& found, const DavUrl& start) {
  // The list counts from 1 for the user, while the return value is an index from 0, or -1 for no
  // choice. The names come from the server and pass through TerminalText before they are printed.
  std::printf("%zu collections at %s:\n", found.size(), start.Text().c_str());
  for (std::size_t i = 0; i < found.size(); ++i)
    std::printf("  %zu  %-12s  %s  %s\n", i + 1,
                KindWord(found[i].kind == CollectionKind::kAddressBook ? 2 : 1),
                TerminalText(found[i].name).c_str(), found[i].url.c_str());
  // Both ends must be a terminal for a question to make sense. In a script or a pipe the list and
  // the hint are printed and nothing is linked.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::printf("Link one with: kexnote sync URL\n");
    return -1;
  }
  std::printf("Link which (1-%zu, Enter for none)? ", found.size());
  // The prompt has no newline, so it could stay in the buffer while the program already waits for
  // the answer.
  std::fflush(stdout);
  std::string answer;
  if (!std::getline(std::cin, answer) || answer.empty()) return -1;
  // atoi gives 0 for a word that is no number, and the range test turns that into no choice. With
  // 3 collections, "2" gives 1, while "x" and "4" give -1.
  const int number = std::atoi(answer.c_str());
  return number >= 1 && number <= static_cast<int>(found.size()) ? number - 1 : -1;
}

int LinkAndSync(NoteStore& store, const SyncWords& words) {
  DavUrl start;
  std::string why;
  if (!ReadUrl(words.url, &start, &why)) return Fail("sync", kExitBadInput, why);
  std::vector<SyncLink> links;
  if (int status = ReadLinks(store, &links); status != kExitDone) return status;
  // A collection that is already linked is just synced, with no discovery and no second link.
  for (const SyncLink& link : RealLinks(links))
    if (CollectionPath(link.url) == CollectionPath(start.Text()))
      return SyncLinks(store, {link}, words, RealLinks(links));

  DavSession dav;
  if (!dav.Open(start, SettingsFor(start, words.ca, words.verbose), &why))
    return Fail("sync", kExitNotFound, why);
  std::vector<FoundCollection> found;
  const int code = DiscoverCollections(dav, start, &found);
  // Only a refusal lets the message add that nothing was changed; other failures show the
  // session's problem alone.
  if (code == kDavRefused) return Fail("sync", kExitNotFound, dav.Problem() + "; nothing was changed");
  if (code != kDavOk) return Fail("sync", kExitNotFound, dav.Problem());
  if (found.empty())
    return Fail("sync", kExitNotFound,
                "no calendar or address book found at " + start.Text() + " for " + dav.AccountText());
  // A single collection is taken without a question. Choose runs only when there are several, and
  // its -1 ends the command before anything is recorded.
  int chosen = 0;
  if (found.size() > 1 && (chosen = Choose(found, start)) < 0) return kExitBadInput;
  const FoundCollection& pick = found[chosen];
  // The same test as before discovery, now with the URL that was found: the user may have given a
  // server's address that leads to a collection linked earlier.
  for (const SyncLink& link : RealLinks(links))
    if (CollectionPath(link.url) == CollectionPath(pick.url))
      return SyncLinks(store, {link}, words, RealLinks(links));

  SyncLink link;
  link.url = pick.url;
  link.kind = pick.kind == CollectionKind::kAddressBook ? 2 : 1;
  link.name = pick.name;
  // The CA file is recorded so that a later sync without --ca can still use it.
  link.ca = words.ca;
  if (store.Begin() != kStoreOk) return Fail("sync", kExitNotFound, store.LastError());
  if (store.Sync()->PutLink(&link) != kStoreOk || store.Commit() != kStoreOk) {
    // The error text is fetched before Rollback, so that the rollback cannot replace it.
    const std::string text = store.Sync()->LastError().empty() ? store.LastError() : store.Sync()->LastError();
    store.Rollback();
    return Fail("sync", kExitNotFound, "cannot record the link: " + text);
  }
  std::printf("linked the %s %s (%s)\n", KindWord(link.kind), TerminalText(link.name).c_str(),
              link.url.c_str());
  // Both copies of the link are made after PutLink, so they carry the same id, which SyncLinks
  // compares to find the taker. At the end of the list, a second calendar takes no new notes in
  // this run unless --calendar names it.
  links.push_back(link);
  return SyncLinks(store, {link}, words, RealLinks(links));
}

// --- the list and unlinking

int ListLinks(NoteStore& store) {
  std::vector<SyncLink> links;
  if (int status = ReadLinks(store, &links); status != kExitDone) return status;
  const std::vector<SyncLink> real = RealLinks(links);
  if (real.empty()) {
    std::printf("no calendar or address book is linked (kexnote sync URL links one)\n");
    return kExitDone;
  }
  // No name is passed, so the mark shows where new notes go when sync runs without --calendar.
  const std::int64_t calendarTaker = TakerOf(real, 1, "");
  const std::int64_t bookTaker = TakerOf(real, 2, "");
  for (const SyncLink& link : real) {
    std::vector<SyncItem> items;
    store.Sync()->Items(link.id, &items);
    const bool taker = link.id == calendarTaker || link.id == bookTaker;
    // Tabs separate the columns, which lets a script split the list even when a name has blanks in
    // it.
    std::printf("%s\t%s\t%s\t%zu %s%s\n", KindWord(link.kind), TerminalText(link.name).c_str(),
                link.url.c_str(), items.size(), items.size() == 1 ? "note" : "notes",
                taker ? "\t(new notes go here)" : "");
  }
  return kExitDone;
}

int Unlink(NoteStore& store, const std::string& text) {
  DavUrl url;
  std::string why;
  if (!ReadUrl(text, &url, &why)) return Fail("sync", kExitBadInput, why);
  std::vector<SyncLink> links;
  if (int status = ReadLinks(store, &links); status != kExitDone) return status;
  // This points into links, so that vector must not be changed while target is in use.
  const SyncLink* target = nullptr;
  SyncLink kept;
  for (const SyncLink& link : links) {
    if (link.kind == kKeptKind) kept = link;
    else if (CollectionPath(link.url) == CollectionPath(url.Text())) target = &link;
  }
  if (target == nullptr)
    return Fail("sync", kExitNotFound, url.Text() + " is not linked (kexnote sync --list shows the links)");
  SyncState& state = *store.Sync();
  std::vector<SyncItem> items;
  // The items are read before the transaction starts, so a failure here has nothing to roll back.
  if (state.Items(target->id, &items) != kStoreOk) return Fail("sync", kExitNotFound, state.LastError());
  if (store.Begin() != kStoreOk) return Fail("sync", kExitNotFound, store.LastError());
  bool ok = true;
  // The link for kept notes is made once, when the first notes need it, and used again later. If
  // the collection has no notes none is made, and the loop below has no use for its id.
  if (kept.id == 0 && !items.empty()) {
    kept.url = kKeptUrl;
    kept.kind = kKeptKind;
    kept.name = "kept here";
    ok = state.PutLink(&kept) == kStoreOk;
  }
  // Its notes stay, as this database's alone: another link does not take them.
  for (SyncItem item : items) {
    if (!ok) break;
    item.link = kept.id;
    // An etag names a version of the item on the server, and the kept note no longer has a
    // counterpart there.
    item.etag.clear();
    ok = state.PutItem(item) == kStoreOk;
  }
  // The link goes last, after its items were moved to the kept one. If a move failed, this step is
  // skipped and ok stays false.
  if (ok) ok = state.RemoveLink(target->id) == kStoreOk;
  // The commit is tried only if each step before it worked. Any failure rolls the whole change
  // back, so the link and its notes are not left half moved.
  if (!ok || store.Commit() != kStoreOk) {
    const std::string problem = state.LastError().empty() ? store.LastError() : state.LastError();
    store.Rollback();
    return Fail("sync", kExitNotFound, "cannot forget the link: " + problem);
  }
  std::printf("unlinked %s; its %zu %s stay here\n", url.Text().c_str(), items.size(),
              items.size() == 1 ? "note" : "notes");
  return kExitDone;
}

}  // namespace

// The database option is taken out first and the remaining words are checked before the database
// is opened, so a mistyped command does not touch it. ReadWords lets at most one mode through, so
// the order of the tests for list, unlink and URL does not matter.
int RunSyncCommand(int argc, char** argv) {
  CommandLine line = TakeDatabaseOption(argc, argv);
  if (!line.dbError.empty()) return Fail("sync", kExitBadInput, line.dbError);
  SyncWords words;
  std::string why;
  if (!ReadWords(line.words, &words, &why)) return Fail("sync", kExitBadInput, why);
  std::unique_ptr<NoteStore> store;
  if (int status = OpenNoteDatabase("sync", line, &store); status != kExitDone) return status;
  if (words.list) return ListLinks(*store);
  if (!words.unlink.empty()) return Unlink(*store, words.unlink);
  if (!words.url.empty()) return LinkAndSync(*store, words);
  std::vector<SyncLink> links;
  if (int status = ReadLinks(*store, &links); status != kExitDone) return status;
  const std::vector<SyncLink> real = RealLinks(links);
  // Here a lack of links is a failure, because the sync that was asked for could not be done;
  // --list reports the same state and ends with kExitDone.
  if (real.empty())
    return Fail("sync", kExitNotFound, "no calendar or address book is linked (kexnote sync URL links one)");
  // The same list serves as the links to sync and as the choice of takers, since this run covers
  // all of them.
  return SyncLinks(*store, real, words, real);
}

}  // namespace quince
