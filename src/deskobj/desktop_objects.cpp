// The program object and the folder shadow: their setup strings and their creation
// through the platform's desktop-object calls.
#include "deskobj/desktop_objects.h"

#include "common/log_file.h"
#include "platform/desktop_object.h"
#include "platform/drive_path.h"

namespace quince {
namespace {

constexpr char kDesktopLocation[] = "<WP_DESKTOP>";
constexpr char kProgramClass[] = "WPProgram";
constexpr char kShadowClass[] = "WPShadow";
// The longest executable path the object is given, as the shell would take it.
constexpr std::size_t kExecutablePathLimit = 511;

}  // namespace

std::string ProgramSetupString(const std::string& title, const std::string& executablePath,
                               const std::string& objectId) {
  std::string setup = "EXENAME=" + executablePath;
  if (!objectId.empty()) setup += ";OBJECTID=" + objectId;
  // The title is the object id too, so that a second run finds the same object.
  setup += ";OBJECTID=";
  setup += !title.empty() && title.front() == '<' ? title : "<" + title + ">";
  return setup;
}

std::string StartupDirSetupString(const std::string& directory) {
  return "STARTUPDIR=" + directory + ";";
}

std::string ShadowSetupString(const std::string& directory) {
  return "SHADOWID=" + directory + "\\HTML";
}

int CreateProgramObject(const std::string& location, const std::string& title,
                        const std::string& executablePath, const std::string& objectId,
                        const std::string& startupDir) {
  const std::string place = location.empty() ? kDesktopLocation : location;
  const std::string setup = ProgramSetupString(title, executablePath, objectId);
  LogLine(setup.c_str(), 0);
  const os2::HOBJECT object = os2::WinCreateObject(kProgramClass, title.c_str(), setup.c_str(),
                                                   place.c_str(), os2::CO_UPDATEIFEXISTS);
  if (object == 0) return -1;
  if (startupDir.empty()) return 0;
  const std::string directory = StartupDirSetupString(startupDir);
  LogLine(directory.c_str(), 0);
  return os2::WinSetObjectData(object, directory.c_str()) ? 0 : -2;
}

int CreateFolderShadow(const std::string& locationId, const std::string& title,
                       const std::string& directory) {
  const std::string place = "<" + locationId + ">";
  const std::string setup = ShadowSetupString(directory);
  LogLine(setup.c_str(), 0);
  const os2::HOBJECT object = os2::WinCreateObject(kShadowClass, title.c_str(), setup.c_str(),
                                                   place.c_str(), os2::CO_UPDATEIFEXISTS);
  return object != 0 ? 0 : -1;
}

int CreateDesktopObjects(const DesktopObjectArgs& args) {
  std::string executable = JoinDrivePath(args.directory, args.executable);
  if (executable.size() > kExecutablePathLimit) executable.resize(kExecutablePathLimit);
  // The program object's result does not decide the exit code: the shadow's does.
  CreateProgramObject("", args.title, executable, args.objectId, args.directory);
  LogLine(args.title.c_str(), 0);
  LogLine(args.directory.c_str(), 0);
  return CreateFolderShadow("WP_DESKTOP", "HTML", args.directory);
}

}  // namespace quince
