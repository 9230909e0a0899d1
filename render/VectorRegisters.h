#pragma once

namespace quarnel {

// Clears the upper halves of the AVX registers before the pixel loops. This code is built for
// plain x86-64, so its vector loops are SSE; while those upper halves hold anything, some CPUs run
// every SSE instruction several times slower (measured: shading heights four times slower after
// Qt had drawn a line of text, which leaves them so). Nothing where the CPU has no AVX, or where
// the code is built with AVX itself and the compiler clears them as it goes.
inline void clear_upper_vector_halves()
{
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(__AVX__)
    static const bool has_avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    if (has_avx)
        __asm__ volatile("vzeroupper");
#endif
}

}  // namespace quarnel
