// Fixed-layout records (note records, service buffers, profiles) are read and written as
// little-endian bytes straight from memory; the whole system assumes such a target.
#pragma once

#include <bit>

static_assert(std::endian::native == std::endian::little,
              "QuinceWeb's fixed-layout records assume a little-endian target");
