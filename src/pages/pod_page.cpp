// Pod pages and saved views.
#include "pages/pod_page.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/directory_ops.h"
#include "common/id_list.h"
#include "common/log_file.h"
#include "common/profile_access.h"
#include "common/selection.h"
#include "pages/dispatcher.h"
#include "pages/html_escape.h"
#include "pages/html_writer.h"
#include "pages/param_string.h"
#include "pages/schedule_table.h"
#include "platform/clock.h"
#include "platform/drive_path.h"
#include "service/ipc_waits.h"
#include "service/summary_list.h"
#include "service/typed_item.h"
#include "timetext/calendar.h"
#include "timetext/person_filter.h"

namespace quince {
namespace {

// Lists larger than the largest list a block can hold are not read.
const std::uint32_t kLargestList = static_cast<std::uint32_t>(IdListSize(65535, kIdListNamedExtra));

// Both ends count: 210 and 299 pass, 209 and 300 do not. LoadSavedView applies this to "ViewInfo"
// and again to "ViewListInfo", whose unsigned version is cast first, so a value above the signed
// range turns negative and is refused.
bool InViewVersions(std::int32_t version) {
  return version >= kViewVersionFirst && version <= kViewVersionLast;
}

// A list stored under key, or nothing when it is missing, of another size or not a list.
std::optional<IdList> ReadList(const char* application, const char* key, std::uint32_t size) {
  // The size comes from the profile itself, so it is bounded before memory is allocated for it; 0
  // counts as no list.
  if (size == 0 || size > kLargestList) return std::nullopt;
  std::vector<std::uint8_t> block(size);
  if (ReadProfileData(application, key, size, block.data()) != 0) return std::nullopt;
  IdList list;
  if (IdListFromBlock(block.data(), block.size(), &list) != 0) return std::nullopt;
  return list;
}

// The pod's own type name names a file beside the program, nothing else.
bool IsPlainFileName(const std::string& name) {
  // A name with a folder or drive in it, such as "sub\view" or "C:view", is refused below; "." and
  // ".." hold no separator and need their own test.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

// The head goes through the HTML writer to the bound page output while the table goes to output,
// so the caller must have that same object bound.
void BuildPodPage(const char* application, PageOutput* output) {
  const ParamString empty = "?";
  const ParamString& params = CurrentParams() != nullptr ? *CurrentParams() : empty;
  const bool suppressed = HeadersSuppressed(params);
  SetResponseWait(5);
  if (!suppressed) {
    char title[kPodTitleSize] = {};
    // Read before OpenPodTypeFile can make another profile current, so the title is the pod's own
    // even when the view comes from the file that "PodType" names.
    ReadProfileStrings(kPodApplication, "PodTitle", kPodListSeparator, 1, title,
                       static_cast<int>(sizeof title));
    HtmlStandardHead(params, std::string_view(EscapeHtml(title)));
  }
  ResetSummaryModel();
  AdoptContextUser();
  MarkSummaryPending();
  int code = LoadSavedView(application);
  // Only -1 leads to the second file; any other code means a view was read. There is one retry, so
  // a type file without a view leaves -1 and its own "PodType" is not followed.
  if (code == -1 && OpenPodTypeFile() == 0) code = LoadSavedView(application);
  if (code == -1) {
    ShowPageMessage("The pod holds no view that can be shown.", "Error");
    NotePageFailure(kPageNoView);
  } else if (code != 0 || WaitForSummary(kSummaryWait) != 0) {
    NotePageFailure(kPageNoDelivery);
  } else {
    RenderSummaryTable(params, PublishedTableRows(), output);
  }
  if (!suppressed) HtmlEndPage();
}

// Reads the view from whichever profile is current, moves its period if it is relative, sets its
// people, and then hands the model over, correcting it where the summary list's copy differs.
int LoadSavedView(const char* application) {
  std::int32_t info[5] = {};
  ReadProfileInts(application, "ViewInfo", 5, info);
  // info starts as zeros and version 0 is out of range, so a profile that supplies no "ViewInfo"
  // numbers ends here with -1.
  if (!InViewVersions(info[0])) return -1;
  NoteRecord model;
  if (ReadProfileData(application, "ViewModel", sizeof model, &model) != 0) return -1;
  const std::uint8_t kind = static_cast<std::uint8_t>(info[2] & 0xFF);

  // A relative view shows the unit that holds today, whenever it was saved.
  const TimeValue now = ClockNow();
  // info[3] marks a relative view. While now lies within the saved period, both ends included, the
  // saved times stay as they are.
  if (info[3] != 0 && (now < model.startTime || now > model.endTime)) {
    const TimeUnit unit = NoteUnit(model);
    model.startTime = StartOfUnit(unit, now);
    if (kind == kKindSchedule) {
      // A schedule ends one time step before the next unit starts, so its length is worked out
      // anew for units that differ in length, such as months. Other kinds keep their saved
      // duration.
      model.endTime = StepForward(unit, model.startTime, model.startTime) - 1;
      model.duration = model.endTime - model.startTime;
    } else {
      model.endTime = model.startTime + model.duration;
    }
  }

  ViewListInfo header;
  if (ReadProfileData(application, "ViewListInfo", sizeof header, &header) == 0 &&
      InViewVersions(static_cast<std::int32_t>(header.version))) {
    std::optional<IdList> unexpanded =
        ReadList(application, "UnexpandedViewList", header.unexpandedSize);
    SetUnexpandedViewList(unexpanded ? &*unexpanded : nullptr);
    std::optional<IdList> expanded = ReadList(application, "ViewList", header.viewListSize);
    // One byte longer than the stored field and zeroed, so a name that fills all 80 bytes still
    // ends in a NUL.
    char name[sizeof header.personName + 1] = {};
    std::memcpy(name, header.personName, sizeof header.personName);
    SetViewList(header.personId, name, header.selectionFlags, expanded ? &*expanded : nullptr);
  } else {
    // A view without its people asks for the user's own notes, not for those of whatever
    // view was shown before.
    SetUnexpandedViewList(nullptr);
    SetViewList(0, "", 0, nullptr);
  }
  // The people of the view go into the request.
  SetPersonFilter(&model, kFilterListInMore);

  // group is the id that the lookup gave back and stays 0 when there is no group or the lookup
  // fails; model keeps the saved id only when the lookup succeeds.
  std::uint32_t group = 0;
  if (model.groupId != 0) {
    std::string groupName;
    std::uint32_t id = model.groupId;
    std::uint16_t options = 0, flags2 = 0;
    const int lookup = LookupTypedItem(kItemGroup, &groupName, &id, &options, &flags2);
    if (lookup != 0) {
      LogLine("Can't lookup GroupID for saved view: %d\n", lookup);
      model.groupId = 0;
    } else if (id == 0) {
      model.groupId = 0;
    } else {
      group = id;
    }
  }

  // The model is read back after it is set, and group and note type are each set again only if
  // they differ. The codes are ORed, so one failure among the calls keeps the result nonzero.
  int result = SetSummaryDisplayModel(model, kind);
  NoteRecord current;
  std::uint8_t currentKind = 0;
  SummaryModel(&current, &currentKind);
  if (current.groupId != group) {
    NoteRecord copy = current;
    copy.groupId = group;
    result |= SetSummaryDisplayModel(copy, currentKind);
  }
  // To-do lists, the phone book and lookups render whatever the list holds.
  if (kind == kKindToDo || kind == kKindPhoneBook || kind == kKindLookup) return 0;
  SummaryModel(&current, &currentKind);
  if (current.noteType != model.noteType) {
    NoteRecord copy = current;
    copy.noteType = model.noteType;
    result |= SetSummaryDisplayModel(copy, currentKind);
  }
  return result;
}

int OpenPodTypeFile() {
  char type[kPodTypeSize] = {};
  ReadProfileStrings(kPodApplication, "PodType", kPodListSeparator, 1, type,
                     static_cast<int>(sizeof type));
  const std::string name(type);
  // An empty name and "0" both mean no type file; this is not reported as an error, unlike a name
  // that is refused.
  if (name.empty() || name == "0") return -1;
  if (!IsPlainFileName(name)) {
    LogLine("PodType is not a file name of the program directory: %d\n", -1);
    ShowPageMessage("The pod's type \"" + name +
                        "\" names no file of the program's directory; it is not opened.",
                    "Error");
    return -1;
  }
  const std::string path = JoinDrivePath(ProgramDirectory(), name);
  return OpenProfile(0, path.c_str());
}

}  // namespace quince
