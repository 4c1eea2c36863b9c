// The current profile and its typed readers and writers.
#include "common/profile_access.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "common/install_layout.h"

namespace quince {
namespace {

// Reads and writes typed values in one current profile, whose handle all the functions here share.
// OpenProfile switches that handle, and until it succeeds the user profile is in use. Numbers and
// strings are stored as text, each field ended by a separator, and lists start with their item
// count. ReadProfileNumber parses the numeric fields and the counts, while raw blocks bypass the
// text form and are matched by size.
struct ProfileAccessState {
  os2::HINI current = os2::HINI_USERPROFILE;
};

ProfileAccessState state;

const char* ApplicationOrDefault(const char* application) {
  return (application == nullptr || *application == '\0') ? kDefaultProfileApplication
                                                          : application;
}

// Tells handles that OpenProfile obtained, and so has to close, from the predefined ones and 0.
bool IsFileHandle(os2::HINI handle) {
  return handle != 0 && handle != os2::HINI_USERPROFILE && handle != os2::HINI_SYSTEMPROFILE;
}

}  // namespace

// Stops at the first character that is not a digit, so a caller can point it at a field inside a
// longer text: "12;5" gives 12. Text without digits gives 0.
std::int32_t ReadProfileNumber(const char* text) {
  if (text == nullptr) return 0;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // Long runs of digits stop growing at the edge of the 32-bit range.
  std::int64_t value = 0;
  while (*text >= '0' && *text <= '9') {
    value = value * 10 + (*text++ - '0');
    // The bound is one above INT32_MAX so that -2147483648 can still be reached; a positive value
    // is brought down to 2147483647 below.
    if (value > 2147483648LL) value = 2147483648LL;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<std::int32_t>(value);
}

// The previous file profile is closed first, whatever follows. A null name therefore just returns
// to the user profile, and after a failed open (-1) the user profile is current, not the earlier
// file.
int OpenProfile(os2::HAB anchor, const char* fileName) {
  if (IsFileHandle(state.current)) os2::PrfCloseProfile(state.current);
  state.current = os2::HINI_USERPROFILE;
  if (fileName == nullptr) return 0;
  if (*fileName == '\0' || *fileName == '*') fileName = kFamilyProfile;
  // The settings of a program in the system's folders are the user's own, in a folder made
  // on first use, wherever the program is started from.
  const std::string settings = SettingsProfileName(fileName);
  // A differing name means that it was redirected to the user's settings folder; a name given back
  // unchanged creates no folder.
  if (settings != fileName) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path(), ignored);
  }
  const os2::HINI opened = os2::PrfOpenProfile(anchor, settings.c_str());
  if (opened == 0) return -1;
  state.current = opened;
  return 0;
}

os2::HINI CurrentProfile() { return state.current; }

// A missing key reads as four zeros and succeeds. On -1 the placement is untouched, because the
// fields are stored only once all four are found.
int ReadWindowPlacement(const char* application, const char* key, os2::SWP* placement) {
  char text[50];
  os2::PrfQueryProfileString(state.current, ApplicationOrDefault(application), key, "0;0;0;0;",
                             text, sizeof text);
  // x, then y, cx and cy each behind the next ";". A text that ends before cy has fewer
  // than four fields, even when it ends in ";".
  std::int32_t fields[4];
  const char* at = text;
  fields[0] = ReadProfileNumber(at);
  for (int i = 1; i < 4; ++i) {
    at = std::strchr(at, ';');
    // "10;20;300;" fails here: nothing follows the third ";", so cy is missing.
    if (at == nullptr || at[1] == '\0') return -1;
    ++at;
    fields[i] = ReadProfileNumber(at);
  }
  const char* more = std::strchr(at, ';');
  placement->x = fields[0];
  placement->y = fields[1];
  placement->cx = fields[2];
  placement->cy = fields[3];
  // In "10;20;300;200;" the text after the last ";" is empty and gives 0, so the fifth field may
  // be left out.
  placement->fl = more != nullptr ? static_cast<std::uint32_t>(ReadProfileNumber(more + 1)) : 0;
  return 0;
}

int WriteWindowPlacement(const char* application, const char* key, const os2::SWP& placement) {
  std::string text = std::to_string(placement.x) + ";" + std::to_string(placement.y) + ";" +
                     std::to_string(placement.cx) + ";" + std::to_string(placement.cy) + ";";
  // Only these two bits are kept, and a window with neither gets no fifth field, which reads back
  // as 0.
  const std::uint32_t state_bits = placement.fl & (os2::SWP_MINIMIZE | os2::SWP_MAXIMIZE);
  if (state_bits != 0) text += std::to_string(state_bits) + ";";
  return os2::PrfWriteProfileString(state.current, ApplicationOrDefault(application), key,
                                    text.c_str())
             ? 0
             : -1;
}

// Fills all count elements whatever is stored: "2;7;9;" read with a count of 3 gives 7, 9, 0.
// Stored values beyond count are ignored.
int ReadProfileInts(const char* application, const char* key, int count, std::int32_t* values) {
  if (count <= 0) return 0;
  std::vector<char> buffer;
  const char* text = "0;";
  try {
    buffer.resize(static_cast<std::size_t>(count) * 34 + 34);
    os2::PrfQueryProfileString(state.current, ApplicationOrDefault(application), key, "0;",
                               buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    // Set only after the query, so a failed allocation leaves text on the default "0;".
    text = buffer.data();
  } catch (const std::bad_alloc&) {
    // Work on the default list: every element 0.
  } catch (const std::length_error&) {
  }
  const std::int32_t stored = ReadProfileNumber(text);
  const char* at = text;
  for (int i = 0; i < count; ++i) {
    const char* next = (i < stored && at != nullptr) ? std::strchr(at, ';') : nullptr;
    if (next != nullptr) {
      at = next + 1;
      values[i] = ReadProfileNumber(at);
    } else {
      // Once a field is missing, the null position makes the remaining elements 0 as well.
      at = nullptr;
      values[i] = 0;
    }
  }
  return 0;
}

// Writes the form ReadProfileInts expects, the count first: 7 and 9 become "2;7;9;". A count of 0
// stores "0;".
int WriteProfileInts(const char* application, const char* key, int count,
                     const std::int32_t* values) {
  if (count < 0) return -1;
  std::string text;
  try {
    text.reserve(static_cast<std::size_t>(count) * 34 + 34);
    text = std::to_string(count) + ";";
    for (int i = 0; i < count; ++i) text += std::to_string(values[i]) + ";";
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return os2::PrfWriteProfileString(state.current, ApplicationOrDefault(application), key,
                                    text.c_str())
             ? 0
             : -1;
}

// Only the first character of separator is used, and ";" when there is none. The items "a" and
// "bc" with "," are stored as "2,a,bc,".
int WriteProfileStrings(const char* application, const char* key, const char* separator,
                        std::initializer_list<std::string_view> items) {
  const char mark = (separator != nullptr && *separator != '\0') ? *separator : ';';
  std::string text = std::to_string(items.size());
  text.push_back(mark);
  for (std::string_view item : items) {
    // An item holding the mark would be split in two on reading, so the call is refused before
    // anything is written.
    if (item.find(mark) != std::string_view::npos) return -1;
    text.append(item);
    text.push_back(mark);
  }
  return os2::PrfWriteProfileString(state.current, ApplicationOrDefault(application), key,
                                    text.c_str())
             ? 0
             : -1;
}

// The area must hold count * slotSize bytes, one fixed slot per string. With slots of 4 bytes,
// "2;alpha;b;" gives "alp" and "b", and further slots are empty strings. The separator must be the
// one used for writing.
int ReadProfileStrings(const char* application, const char* key, const char* separator, int count,
                       char* area, int slotSize) {
  const char mark = (separator != nullptr && *separator != '\0') ? *separator : ';';
  const char defaultText[3] = {'0', mark, '\0'};
  char text[500];
  os2::PrfQueryProfileString(state.current, ApplicationOrDefault(application), key, defaultText,
                             text, sizeof text);
  const std::int32_t stored = ReadProfileNumber(text);
  const char* item = std::strchr(text, mark);
  if (item != nullptr) ++item;
  for (int slot = 0; slot < count; ++slot) {
    // Without room for even the terminating zero, the area is left untouched.
    if (slotSize <= 0) break;
    char* out = area + static_cast<std::size_t>(slot) * static_cast<std::size_t>(slotSize);
    if (slot < stored && item != nullptr && *item != '\0') {
      const char* end = std::strchr(item, mark);
      const std::size_t length =
          end != nullptr ? static_cast<std::size_t>(end - item) : std::strlen(item);
      const std::size_t copied = std::min(length, static_cast<std::size_t>(slotSize - 1));
      std::memcpy(out, item, copied);
      out[copied] = '\0';
      // Moves on by the stored length, not the copied one, so a shortened item does not shift the
      // next.
      item = end != nullptr ? end + 1 : nullptr;
    } else {
      out[0] = '\0';
      item = nullptr;
    }
  }
  return 0;
}

// Succeeds only when the stored block has exactly the expected size; a block of another size is
// refused before the buffer is touched.
int ReadProfileData(const char* application, const char* key, std::uint32_t size, void* buffer) {
  const char* name = ApplicationOrDefault(application);
  std::uint32_t stored = 0;
  if (!os2::PrfQueryProfileSize(state.current, name, key, &stored) || stored != size) return -1;
  // Passes the buffer's size in and receives the number of bytes read.
  std::uint32_t returned = size;
  if (!os2::PrfQueryProfileData(state.current, name, key, buffer, &returned)) return -1;
  return returned == size ? 0 : -1;
}

int WriteProfileData(const char* application, const char* key, std::uint32_t size,
                     const void* data) {
  return os2::PrfWriteProfileData(state.current, application, key, data, size) ? 0 : -1;
}

// Changes only the handle and closes nothing; OpenProfile with a null name also closes a file
// profile.
void ResetProfileAccess() { state.current = os2::HINI_USERPROFILE; }

}  // namespace quince
