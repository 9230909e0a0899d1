#pragma once

#include <algorithm>
#include <cstddef>

namespace quarnel {

// What the allocator takes for a block of `bytes`: glibc's malloc adds an 8-byte header, rounds
// up to 16 and hands out no block under 32 bytes, so that small steps cost more than their
// values; the history counts this to keep its cap honest.
constexpr std::size_t heap_bytes(std::size_t bytes)
{
    return bytes == 0 ? 0 : std::max<std::size_t>(32, (bytes + 8 + 15) / 16 * 16);
}

}  // namespace quarnel
