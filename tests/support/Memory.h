#pragma once

// The heap a test's process holds, to show that a case gives back what it took: the sanitizer's
// count under AddressSanitizer (which keeps its own heap), glibc's otherwise.

#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quarnel::test {

// Bytes allocated and not freed yet, or -1 where that cannot be told.
inline long long heap_in_use()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

}  // namespace quarnel::test
