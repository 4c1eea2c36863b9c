// The selection state records: current person, view list (with the unexpanded list beside
// it) and person list. The person list is the only one another thread touches, so it is
// the only one replaced and read inside the process critical section.
#include "common/selection.h"

#include <cstring>
#include <memory>

#include "platform/critical_section.h"

namespace quince {
namespace {

std::string CutName(const char* name) {
  if (name == nullptr) return {};
  return std::string(name, strnlen(name, kSelectionNameSize - 1));
}

std::unique_ptr<IdList> CopyOf(const IdList* list) {
  if (list == nullptr) return nullptr;
  auto copy = std::make_unique<IdList>();
  IdListCopy(copy.get(), list);
  return copy;
}

struct CurrentPerson {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t flags = 0;
};

struct ViewList {
  std::uint32_t id = 0;
  std::string name;
  std::uint16_t value = 0;
  std::unique_ptr<IdList> list;
  std::unique_ptr<IdList> unexpanded;
};

struct SelectionState {
  CurrentPerson person;
  ViewList view;
  std::unique_ptr<IdList> personList;  // under the process critical section
};

SelectionState& State() {
  static SelectionState state;
  return state;
}

}  // namespace

void SetCurrentPerson(std::uint32_t id, const char* name, std::uint16_t flags) {
  CurrentPerson& person = State().person;
  person.id = id;
  person.name = CutName(name);
  person.flags = flags;
}

std::uint32_t CurrentPersonId() { return State().person.id; }
std::uint16_t CurrentPersonFlags() { return State().person.flags; }
std::string CurrentPersonName() { return State().person.name; }

void SetViewList(std::uint32_t id, const char* name, std::uint16_t value, const IdList* list) {
  ViewList& view = State().view;
  view.id = id;
  view.name = CutName(name);
  view.value = value;
  view.list = CopyOf(list);
}

void SetUnexpandedViewList(const IdList* list) { State().view.unexpanded = CopyOf(list); }

const IdList* UnexpandedViewList() { return State().view.unexpanded.get(); }

std::string ViewListPersonName(std::uint32_t id) {
  const ViewList& view = State().view;
  if (id == 0 || view.list == nullptr) return view.name;
  if (auto name = IdListName(id, view.list.get())) return *name;
  return view.name;
}

int ViewListCount() {
  const ViewList& view = State().view;
  return view.list != nullptr ? view.list->count() : 1;
}

void ViewListState(std::uint32_t* id, std::string* name, std::uint16_t* value,
                   const IdList** list) {
  const ViewList& view = State().view;
  if (id != nullptr) *id = view.id;
  if (name != nullptr) *name = view.name;
  if (value != nullptr) *value = view.value;
  if (list != nullptr) *list = view.list.get();
}

void SetPersonList(const IdList* list) {
  // The copy is made before the lock so that the critical section only swaps pointers.
  std::unique_ptr<IdList> copy = CopyOf(list);
  CritSecLock lock;
  State().personList.swap(copy);
}

const IdList* HeldPersonList() { return State().personList.get(); }

std::optional<std::string> PersonListName(std::uint32_t id) {
  CritSecLock lock;
  return IdListName(id, State().personList.get());
}

void ResetSelection() {
  SetCurrentPerson(0, nullptr, 0);
  SetViewList(0, nullptr, 0, nullptr);
  SetUnexpandedViewList(nullptr);
  SetPersonList(nullptr);
}

}  // namespace quince
