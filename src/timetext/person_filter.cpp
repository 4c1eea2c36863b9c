// SetPersonFilter: which people a summary request asks for.
//
// The service reads the filter from ownerId: a person's id, or -1..-3 for a list of people
// held in the template's comment (-2, the larger field) or commentMore. The list is an
// IdList of ids written into the text field itself.
#include "timetext/person_filter.h"

#include "common/id_list.h"
#include "common/selection.h"
#include "platform/clock.h"
#include "timetext/client_context.h"

namespace quince {
namespace {

constexpr std::int32_t kListInComment = -2;

}  // namespace

int SetPersonFilter(NoteRecord* templ, unsigned flags) {
  std::uint32_t viewId = 0;
  const IdList* people = nullptr;
  ViewListState(&viewId, nullptr, nullptr, &people);

  auto id = static_cast<std::int32_t>(viewId);
  if (people != nullptr && people->count() > kFilterPeopleInMore) {
    id = kListInComment;
    if (flags & kFilterListInMore) flags = (flags & ~kFilterListInMore) | kFilterListInComment;
  }
  flags |= kFilterAddCurrent;
  if (CurrentPersonId() == CurrentContext().userId) flags |= kFilterAddNobody;

  if (id == 0) id = static_cast<std::int32_t>(CurrentPersonId());
  templ->ownerId = static_cast<std::uint32_t>(id);

  if (id >= 0 && (flags & kFilterAddNobody) && (flags & kFilterListInMore)) {
    IdList list;
    IdListAdd(static_cast<std::uint32_t>(id), nullptr, &list);
    IdListAdd(0, nullptr, &list);
    IdListWriteBlock(list, templ->commentMore, sizeof templ->commentMore);
    templ->ownerId = static_cast<std::uint32_t>(-1);
  } else if (id >= -3 && id <= -1 && (flags & (kFilterListInMore | kFilterListInComment))) {
    IdList list;  // cleared: ids only
    IdListConvert(&list, people);
    if (flags & kFilterAddCurrent) IdListAdd(CurrentPersonId(), nullptr, &list);
    if (flags & kFilterAddNobody) IdListAdd(0, nullptr, &list);
    // The field holds 9 (commentMore) or 19 (comment) ids; a longer list would run over
    // the fields behind it, so it is cut to the entries that fit.
    if (flags & kFilterListInComment)
      IdListWriteBlock(list, templ->comment, sizeof templ->comment);
    else
      IdListWriteBlock(list, templ->commentMore, sizeof templ->commentMore);
  }

  if (!(flags & kFilterNoHandler) && templ->ownerId != 0) {
    templ->handledBy = CurrentPersonId();
    templ->handledTime = ClockNow();
  }
  return 0;
}

}  // namespace quince
