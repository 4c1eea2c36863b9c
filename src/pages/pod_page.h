// Pod pages: a pod is a profile file that holds a saved view (its query template, display
// kind, period rule and people). The page of a pod is that view, rendered as a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pages/page_output.h"
#include "platform/endian.h"

namespace quince {

inline constexpr const char kPodApplication[] = "Brantle Pod";
inline constexpr const char kPodListSeparator[] = "\x07";
inline constexpr std::size_t kPodTypeSize = 260;
inline constexpr std::size_t kPodTitleSize = 128;

#pragma pack(push, 1)
struct ViewListInfo {
  std::uint32_t version;
  std::uint32_t reserved4;
  std::uint32_t personId;
  char personName[80];
  std::uint16_t selectionFlags;
  std::uint16_t padding;
  std::uint32_t viewListSize;
  std::uint32_t unexpandedSize;
};
#pragma pack(pop)

static_assert(sizeof(ViewListInfo) == 104);
static_assert(offsetof(ViewListInfo, version) == 0);
static_assert(offsetof(ViewListInfo, reserved4) == 4);
static_assert(offsetof(ViewListInfo, personId) == 8);
static_assert(offsetof(ViewListInfo, personName) == 12);
static_assert(offsetof(ViewListInfo, selectionFlags) == 92);
static_assert(offsetof(ViewListInfo, padding) == 94);
static_assert(offsetof(ViewListInfo, viewListSize) == 96);
static_assert(offsetof(ViewListInfo, unexpandedSize) == 100);

// Versions of a saved view that this program reads.
inline constexpr std::int32_t kViewVersionFirst = 210;
inline constexpr std::int32_t kViewVersionLast = 299;

// The page of the pod whose file is the current profile.
void BuildPodPage(const char* application, PageOutput* output);

// Hands the saved view to the summary list. 0, an error code, or -1 when the current
// profile holds no valid view.
int LoadSavedView(const char* application);

// Makes the file named by "PodType" (in the program's directory) the current profile.
// 0, or -1 when there is none or the name is not a plain file name.
int OpenPodTypeFile();

}  // namespace quince
