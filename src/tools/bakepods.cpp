// bakepods: writes the pods of the standard saved views (today, this week, this month, the
// to-do list, the phone book) into PODS beside the program, as profile files the viewer
// reads when one is dropped on it or named on its command line. The pods of an
// installation (the default folder) also get a desktop launcher each, which opens the
// viewer on the pod.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/directory_ops.h"
#include "common/install_layout.h"
#include "common/log_file.h"
#include "common/profile_access.h"
#include "platform/clock.h"
#include "platform/desktop_object.h"
#include "platform/drive_map.h"
#include "platform/drive_path.h"
#include "platform/file_ops.h"
#include "platform/host_error.h"
#include "platform/os2_codes.h"
#include "platform/path_resolve.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "platform/time_zone.h"
#include "timetext/calendar.h"
#include "timetext/note_record.h"

namespace {

using namespace quince;

constexpr const char kPodApplication[] = "Brantle Pod";
constexpr const char kViewApplication[] = "Brantle Quince";
constexpr std::int32_t kViewVersion = 220;
// The pods' string lists ("PodType", "PodTitle") are separated by the character 7.
constexpr const char kPodSeparator[] = "\x07";

constexpr std::uint8_t kKindSchedule = 2;
constexpr std::uint8_t kKindToDo = 3;
constexpr std::uint8_t kKindPhoneBook = 9;

struct StandardPod {
  const char* file;
  const char* title;
  const char* launcherTitle;  // on the desktop
  const char* objectId;
  std::uint8_t kind;
  TimeUnit unit;  // of a schedule's period
};

constexpr StandardPod kPods[] = {
    {"Today.pod", "Today's Schedule", "Today", "<QWEB_POD_TODAY>", kKindSchedule, kUnitDay},
    {"Week.pod", "This Week", "This Week", "<QWEB_POD_WEEK>", kKindSchedule, kUnitWeek},
    {"Month.pod", "This Month", "This Month", "<QWEB_POD_MONTH>", kKindSchedule, kUnitMonth},
    {"Todo.pod", "To Do List", "To Do List", "<QWEB_POD_TODO>", kKindToDo, kUnitDay},
    {"Phonebk.pod", "Phone Book", "Phone Book", "<QWEB_POD_PHONEBK>", kKindPhoneBook, kUnitDay},
};

// The query template of a pod, as the viewer's own view of that kind builds it. Schedules
// carry the period in which they are baked and the relative flag, so that they always show
// the current day, week or month.
NoteRecord PodTemplate(const StandardPod& pod) {
  NoteRecord model;
  std::memset(&model, 0, sizeof model);
  InitNoteRecord(&model);
  const TimeValue now = ClockNow();
  switch (pod.kind) {
    case kKindSchedule:
      model.noteType = kNoteAny;
      model.timeUnit = pod.unit;
      model.startTime = StartOfUnit(pod.unit, now);
      model.endTime = StepForward(pod.unit, model.startTime, model.startTime) - 1;
      model.duration = model.endTime - model.startTime;
      break;
    case kKindToDo:
      model.noteType = kNoteToDo;
      model.timeUnit = kUnitDay;
      model.startTime = 0;
      model.endTime = LatestTime;
      model.duration = LatestTime;
      model.priority = 0;
      break;
    default:  // the phone book, by last name
      model.noteType = kNotePhoneCall;
      MakePhoneBookEntry(&model);
      model.endTime += 1;
      model.duration += 1;
      model.noteFlags |= 0x0101;
      break;
  }
  return model;
}

// The people selection header: no lists, the view of the user alone.
void WriteViewListInfo() {
  std::uint8_t info[104] = {};
  std::memcpy(info, &kViewVersion, sizeof kViewVersion);
  WriteProfileData(kViewApplication, "ViewListInfo", sizeof info, info);
}

int WritePod(const std::string& path, const StandardPod& pod) {
  if (OpenProfile(0, path.c_str()) != 0) return -1;
  const std::int32_t version[2] = {0, 1};
  int failed = WriteProfileInts(kPodApplication, "PodVersion", 2, version);
  failed |= WriteProfileStrings(kPodApplication, "PodType", kPodSeparator, {"0"});
  failed |= WriteProfileStrings(kPodApplication, "PodTitle", kPodSeparator, {pod.title});
  const std::int32_t viewInfo[5] = {kViewVersion, 0, pod.kind,
                                    pod.kind == kKindSchedule ? 1 : 0, 0};
  failed |= WriteProfileInts(kViewApplication, "ViewInfo", 5, viewInfo);
  const NoteRecord model = PodTemplate(pod);
  failed |= WriteProfileData(kViewApplication, "ViewModel", sizeof model, &model);
  WriteViewListInfo();
  OpenProfile(0, nullptr);
  return failed != 0 ? -1 : 0;
}

// The user's data folder as an OS/2 path, made if missing.
std::string UserDataDirectoryPath() {
  std::error_code ignored;
  std::filesystem::create_directories(UserDataFolder(), ignored);
  return Os2PathOfHost(UserDataFolder());
}

// A launcher on the desktop that starts the viewer of this installation on the pod, so
// that opening it shows the pod's page.
int MakePodLauncher(const StandardPod& pod, const std::string& podPath) {
  const std::string directory = ProgramDirectory();
  // A viewer in the system's folders starts in the user's data folder, not in /usr/bin.
  const std::string start = InstalledInSystemFolders() ? UserDataDirectoryPath() : directory;
  const std::string setup = "EXENAME=" + directory + "\\qweb;PARAMETERS=-notefile \"" + podPath +
                            "\";STARTUPDIR=" + start + ";OBJECTID=" + pod.objectId;
  return os2::WinCreateObject("WPProgram", pod.launcherTitle, setup.c_str(), "<WP_DESKTOP>",
                              os2::CO_UPDATEIFEXISTS) != 0
             ? 0
             : -1;
}

}  // namespace

int main(int argc, char** argv) {
  SetProcessTimeZone();
  DeclareProcessType(2);
  OpenLogFile(21);
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf("usage: bakepods [DIRECTORY]\n"
                "Writes the pods of the standard views into DIRECTORY (default: PODS beside the "
                "program,\nor in $XDG_DATA_HOME/quince for a program in the system's folders) "
                "and prints their paths.\n"
                "The pods of the default folder also get a desktop launcher each that opens the "
                "viewer on them.\n");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("bakepods %s\n", QUINCE_VERSION);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(stderr, "usage: bakepods [DIRECTORY]\n");
    return 2;
  }
  const bool installationPods = argc == 1;
  // The installation's pods are beside its programs; a program in the system's folders
  // keeps them in the user's data folder.
  const std::string home = InstalledInSystemFolders() ? UserDataDirectoryPath() : ProgramDirectory();
  std::string directory = installationPods ? JoinDrivePath(home, "PODS") : argv[1];
  const int made = os2::DosCreateDir(directory.c_str());
  if (made != os2::NO_ERROR && made != os2::ERROR_ACCESS_DENIED) {
    std::fprintf(stderr, "bakepods: cannot make the folder %s (error %d: %s)\n",
                 directory.c_str(), made, os2::LastHostErrorText().c_str());
    return 1;
  }
  int status = 0;
  for (const StandardPod& pod : kPods) {
    const std::string path = JoinDrivePath(directory, pod.file);
    std::filesystem::path host;
    const std::string shown = ResolvePath(path, &host) == 0 ? host.string() : path;
    if (WritePod(path, pod) != 0) {
      std::fprintf(stderr, "bakepods: cannot write %s\n", shown.c_str());
      status = 1;
    } else {
      std::printf("%s\n", shown.c_str());
      if (installationPods && MakePodLauncher(pod, path) != 0) {
        std::fprintf(stderr, "bakepods: cannot put a launcher of %s on the desktop (%s)\n", shown.c_str(),
                     DesktopDirectory().c_str());
        status = 1;
      }
    }
  }
  return status;
}
