// The parts of the sync that need no server: URLs and hrefs, WebDAV's multistatus, the
// account of a netrc file, and the objects notes become.
#include <gtest/gtest.h>

#include "kex/sync/dav_url.h"
#include "kex/sync/dav_xml.h"
#include "kex/sync/netrc_account.h"
#include "kex/sync/server_object.h"
#include "kex/sync/sync_run.h"
#include "support/note_builder.h"
#include "support/test_support.h"

namespace quince::kex {
namespace {

// Exercises the sync's text handling without a network, feeding strings to each parser and
// comparing the fields it fills. The URL tests cover what a user types and the hrefs a server
// answers with; the XML tests cover namespaces, per-property status and input to be refused. The
// netrc test works on a file in a temporary folder, and the last two tests take notes to calendar
// text and back and hash their bytes. The parsers share one pattern: they return success, fill an
// out parameter and explain a refusal in why.
TEST(DavUrl, ReadsWhatUsersTypeAndRefusesTheRest) {
  // Accepted rows show the normal form: scheme and host in lower case, the default port dropped,
  // an empty path made "/", percent signs decoded and dot segments resolved, so /x/../y/ gives
  // /y/.
  const struct {
    const char* text;
    bool ok;
    const char* origin;
    const char* path;
    const char* user;
    bool password;
  } cases[] = {
      {"https://cal.example.org/ann/work/", true, "https://cal.example.org", "/ann/work/", "", false},
      {"HTTPS://Cal.Example.org:443", true, "https://cal.example.org", "/", "", false},
      {"http://127.0.0.1:5232/a%20b/", true, "http://127.0.0.1:5232", "/a b/", "", false},
      {"https://ann@cal.example.org/", true, "https://cal.example.org", "/", "ann", false},
      {"https://ann:pw@cal.example.org/", true, "https://cal.example.org", "/", "ann", true},
      {"http://[::1]:8080/x/../y/", true, "http://[::1]:8080", "/y/", "", false},
      {"ftp://cal.example.org/", false, "", "", "", false},
      {"cal.example.org/ann/", false, "", "", "", false},
      {"https://cal.example.org/a?b", false, "", "", "", false},
      {"https://cal.example.org/%zz", false, "", "", "", false},
      {"https://:8443/", false, "", "", "", false},
  };
  for (const auto& c : cases) {
    DavUrl url;
    std::string why;
    // A wrong verdict ends the test, since the field checks below need a parsed URL.
    ASSERT_EQ(ParseDavUrl(c.text, &url, &why), c.ok) << c.text << ": " << why;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(url.Origin(), c.origin) << c.text;
    EXPECT_EQ(url.path, c.path) << c.text;
    EXPECT_EQ(url.user, c.user) << c.text;
    EXPECT_EQ(url.hasPassword, c.password) << c.text;
    // No path in the table holds an @, so finding one would mean that the login had slipped into
    // the printable URL.
    EXPECT_EQ(url.Text().find('@'), std::string::npos) << c.text;
  }
}

// Hrefs are resolved against /ann/work/, so ../home/ gives /ann/home/. An empty result stands for
// an href that cannot be used: another host, or a broken percent escape.
TEST(DavUrl, HrefsOfAnswersResolveToDecodedPaths) {
  DavUrl base;
  std::string why;
  ASSERT_TRUE(ParseDavUrl("https://cal.example.org/ann/work/", &base, &why));
  const struct {
    const char* href;
    const char* path;
  } cases[] = {
      {"/ann/work/a%40b.ics", "/ann/work/a@b.ics"},
      {"https://cal.example.org/ann/work/x.ics", "/ann/work/x.ics"},
      {"https://other.example.org/ann/work/x.ics", ""},  // another server's: not ours
      {"x.ics", "/ann/work/x.ics"},
      {"../home/", "/ann/home/"},
      {"/ann/work/%", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveHref(base, c.href), c.path) << c.href;
  // The way back encodes again: the space becomes %20, while @ may stand in a path as it is.
  EXPECT_EQ(base.At("/ann/work/a b@c.ics"), "https://cal.example.org/ann/work/a%20b@c.ics");
}

// The body binds DAV: to an unusual prefix and adds a getetag from a foreign namespace after the
// real one. A reader that went by prefix would miss the properties; one that went by local name
// alone could take "not this" for the etag.
TEST(DavXml, ReadsPropertiesByNamespaceNotPrefix) {
  const std::string body =
      "<?xml version=\"1.0\"?>"
      "<x:multistatus xmlns:x=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\""
      " xmlns:k=\"http://calendarserver.org/ns/\" xmlns:evil=\"urn:other\">"
      "<x:response><x:href>/ann/work/</x:href>"
      "<x:propstat><x:prop><x:resourcetype><x:collection/><C:calendar/></x:resourcetype>"
      "<x:displayname> Work </x:displayname><k:getctag>7</k:getctag>"
      "<x:sync-token>http://t/1</x:sync-token>"
      "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/><C:comp name=\"VTODO\"/>"
      "</C:supported-calendar-component-set></x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat>"
      "<x:propstat><x:prop><x:getetag>\"missing\"</x:getetag></x:prop>"
      "<x:status>HTTP/1.1 404 Not Found</x:status></x:propstat></x:response>"
      "<x:response><x:href>/ann/work/a.ics</x:href><x:propstat><x:prop>"
      "<x:getetag>\"e1\"</x:getetag><C:calendar-data><![CDATA[BEGIN:VCALENDAR\r\n]]></C:calendar-data>"
      "<evil:getetag>\"not this\"</evil:getetag>"
      "</x:prop><x:status>HTTP/1.1 200 OK</x:status></x:propstat></x:response>"
      "<x:response><x:href>/ann/work/gone.ics</x:href><x:status>HTTP/1.1 404 Not Found</x:status>"
      "</x:response><x:sync-token>http://t/2</x:sync-token></x:multistatus>";
  Multistatus answer;
  std::string why;
  ASSERT_TRUE(ReadMultistatus(body, &answer, &why)) << why;
  ASSERT_EQ(answer.resources.size(), 3u);
  const DavResource& work = answer.resources[0];
  EXPECT_TRUE(work.collection && work.calendar && !work.addressBook);
  // The blanks around the name in the body are trimmed.
  EXPECT_EQ(work.displayName, "Work");
  EXPECT_EQ(work.ctag, "7");
  EXPECT_EQ(work.syncToken, "http://t/1");
  EXPECT_EQ(work.components, (std::vector<std::string>{"VEVENT", "VTODO"}));
  EXPECT_EQ(work.etag, "");  // from the 404 propstat: not there
  // The quotes are part of an etag and are kept.
  EXPECT_EQ(answer.resources[1].etag, "\"e1\"");
  EXPECT_TRUE(answer.resources[1].hasData);
  // XML reads every line end as a line feed; the calendar reader takes either.
  EXPECT_EQ(answer.resources[1].data, "BEGIN:VCALENDAR\n");
  // This response has its status directly under it, with no propstat; that is how a sync report
  // tells of a deleted member.
  EXPECT_EQ(answer.resources[2].status, 404);
  EXPECT_EQ(answer.syncToken, "http://t/2");
}

// The refused bodies fail in different ways: nothing at all, no XML, the DAV: namespace with the
// wrong root, and the right root name in the wrong namespace.
TEST(DavXml, RefusesWhatIsNoMultistatusAndExpandsNoEntity) {
  const char* bodies[] = {
      "", "not xml", "<?xml version=\"1.0\"?><error xmlns=\"DAV:\"/>",
      "<multistatus xmlns=\"urn:not-dav\"/>",
  };
  for (const char* body : bodies) {
    Multistatus answer;
    std::string why;
    EXPECT_FALSE(ReadMultistatus(body, &answer, &why)) << body;
    EXPECT_FALSE(why.empty());
  }
  // An entity that names a file is never read into an answer.
  const std::string hostile =
      "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
      "<d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/a</d:href><d:propstat><d:prop>"
      "<d:displayname>&e;</d:displayname></d:prop><d:status>HTTP/1.1 200 OK</d:status>"
      "</d:propstat></d:response></d:multistatus>";
  Multistatus answer;
  std::string why;
  // Both outcomes pass: the document may be refused, or read with the entity left out. What counts
  // is that "root", a name to expect in that file, does not turn up.
  if (ReadMultistatus(hostile, &answer, &why)) {
    ASSERT_EQ(answer.resources.size(), 1u);
    EXPECT_EQ(answer.resources[0].displayName.find("root"), std::string::npos);
  }
  EXPECT_EQ(DavErrorCondition("<d:error xmlns:d=\"DAV:\"><d:valid-sync-token/></d:error>"),
            "valid-sync-token");
  EXPECT_EQ(DavErrorCondition("<html/>"), "");
}

// The entry for cal.example.org is spread over lines, and a macro body, which lasts until the
// blank line, names the same host again. A host without an entry gets the default login, and a
// missing file gives an empty one.
TEST(Netrc, GivesTheLoginOfTheHostAndNeverThePassword) {
  testing::TempDir dir;
  const auto path = (dir.path() / "netrc").string();
  testing::WriteFileBytes(dir.path() / "netrc",
                          "machine other.example.org login bo password x\n"
                          "machine cal.example.org\n  login ann\n  password s3cret\n"
                          "macdef init\nmachine cal.example.org login evil\n\n"
                          "default login guest password y\n");
  EXPECT_EQ(NetrcLogin(path, "cal.example.org"), "ann");
  EXPECT_EQ(NetrcLogin(path, "other.example.org"), "bo");
  EXPECT_EQ(NetrcLogin(path, "unknown.example.org"), "guest");
  EXPECT_EQ(NetrcLogin((dir.path() / "none").string(), "cal.example.org"), "");
}

TEST(ServerObject, ANoteGoesUpUnderTheObjectsOwnUidAndComesBack) {
  NoteRecord note = testing::MakeNote({.id = 42, .type = kNoteAppointment, .start = 1797890400,
                                       .end = 1797894000, .unit = kUnitMinute, .what = "Dentist"});
  SetFieldText(note.where, "Main St");
  // With "UID:" in front this makes 76 characters, one more than the 75 allowed on an iCalendar
  // line, so the uid has to survive folding and unfolding.
  const std::string uid = "a-long-uid-from-another-client-that-runs-past-the-fold@phone.example.org";
  const std::string text = ObjectOfNote(note, CollectionKind::kCalendar, uid, 0, 1797000000);
  EXPECT_NE(text.find("BEGIN:VEVENT"), std::string::npos);
  // The note's own id, 42, must not show up as a uid when the object already has one.
  EXPECT_EQ(text.find("note-42"), std::string::npos) << text;
  std::vector<NoteRecord> notes;
  std::string read, why;
  ASSERT_TRUE(NotesOfObject(text, CollectionKind::kCalendar, 1797000000, &notes, &read, &why)) << why;
  EXPECT_EQ(read, uid);
  ASSERT_EQ(notes.size(), 1u);
  // The text carries no local id, so a note read back has 0 even though it went up as 42.
  EXPECT_EQ(notes[0].noteId, 0u);
  EXPECT_EQ(notes[0].startTime, note.startTime);
  EXPECT_STREQ(notes[0].what, "Dentist");
  EXPECT_STREQ(notes[0].where, "Main St");
  // A calendar with nothing in it yields no note and is refused, not read as an empty success.
  EXPECT_FALSE(NotesOfObject("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", CollectionKind::kCalendar,
                             1797000000, &notes, &read, &why));
}

TEST(ServerObject, TheHashSeesEveryByteOfANote) {
  const NoteRecord note = testing::MakeNote({.id = 7, .start = 1797890400, .what = "A"});
  const std::uint64_t hash = NoteHash(note);
  EXPECT_EQ(hash, NoteHash(note));
  // Flips one bit in the first byte, in the first byte of the text and in the very last byte, so a
  // hash that stopped short of the record's end would be caught.
  for (std::size_t at : {std::size_t{0}, offsetof(NoteRecord, what), sizeof(NoteRecord) - 1}) {
    NoteRecord changed = note;
    reinterpret_cast<unsigned char*>(&changed)[at] ^= 1;
    EXPECT_NE(NoteHash(changed), hash) << at;
  }
  // The top bit stays clear, so the hash also fits a signed 64-bit integer without turning
  // negative.
  EXPECT_LT(hash, 0x8000000000000000ull);
}

}  // namespace
}  // namespace quince::kex
