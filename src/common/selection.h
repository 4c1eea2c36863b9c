// The process-wide selection state: the current person (the user the pages are made for),
// the view list (the people of a saved view) and the person list (every person the service
// reports). Each is one record inside this module, with a reset for tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/id_list.h"

namespace quince {

// Names of the current person and the view are kept to 79 characters.
inline constexpr std::size_t kSelectionNameSize = 80;

// The current person. A null name is the empty name.
void SetCurrentPerson(std::uint32_t id, const char* name, std::uint16_t flags);
std::uint32_t CurrentPersonId();
std::uint16_t CurrentPersonFlags();
std::string CurrentPersonName();

// The view list: the view's own id, name and value, and the list of its people when it
// covers several (a copy of the given list is held; none drops the held one).
void SetViewList(std::uint32_t id, const char* name, std::uint16_t value, const IdList* list);

// Holds the saved view's people as the user chose them (a copy; none drops it).
void SetUnexpandedViewList(const IdList* list);
const IdList* UnexpandedViewList();

// The display name of a person of the view: the view name for id 0; otherwise the name of
// that id in the held list, falling back to the view name; without a list the view name.
std::string ViewListPersonName(std::uint32_t id);

// Entries of the held list; 1 when the view holds no list (the view's single person).
int ViewListCount();

// The view list's id, name and value, and its held list (null when none; valid until the
// next SetViewList). Any out pointer may be null.
void ViewListState(std::uint32_t* id, std::string* name, std::uint16_t* value,
                   const IdList** list);

// Replaces the person list inside the process critical section (a copy; none drops it).
void SetPersonList(const IdList* list);

// The held person list, or null. Callers read it only while they hold the process
// critical section (CritSecLock), because the background thread may replace it.
const IdList* HeldPersonList();

// The name of a person in the person list, looked up inside the critical section.
std::optional<std::string> PersonListName(std::uint32_t id);

// Everything back to the state at start (tests).
void ResetSelection();

}  // namespace quince
