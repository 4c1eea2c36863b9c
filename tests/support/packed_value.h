// Fields of packed records are compared through a copy: the test macros bind their
// arguments to references, and a reference to a misaligned field is undefined behaviour.
#pragma once

namespace quince::testing {

template <class T>
constexpr T Value(T value) {
  return value;
}

}  // namespace quince::testing
