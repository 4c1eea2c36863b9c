// Fuzz target for the profile reader: any bytes must be read or refused without reading
// outside them, and whatever is read must write back and read again to the same profile.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A copy of exactly the input, so that the sanitizer catches a read one byte past it.
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  quince::Profile profile;
  std::string why;
  if (!quince::ParseProfile(bytes, &profile, &why)) {
    if (why.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  std::string written;
  if (!quince::SerializeProfile(profile, &written, &why)) __builtin_trap();
  quince::Profile again;
  if (!quince::ParseProfile(written, &again, &why)) __builtin_trap();
  if (again.applications.size() != profile.applications.size()) __builtin_trap();
  for (std::size_t a = 0; a < profile.applications.size(); ++a) {
    const auto& before = profile.applications[a];
    const auto& after = again.applications[a];
    if (before.name != after.name || before.keys.size() != after.keys.size()) __builtin_trap();
    for (std::size_t k = 0; k < before.keys.size(); ++k)
      if (before.keys[k].name != after.keys[k].name || before.keys[k].value != after.keys[k].value)
        __builtin_trap();
  }
  return 0;
}
