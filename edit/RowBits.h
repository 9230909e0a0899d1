#pragma once

#include "model/TerrainMap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quarnel {

// One bit a cell of a map row, column x in bit x - 1 of the words in turn: the fill, the
// selection and the selection's outline work on 64 cells at a time.
inline constexpr int row_words = (TerrainMap::width + 63) / 64;
using RowBits = std::array<std::uint64_t, row_words>;
static_assert(TerrainMap::width % 64 == 0, "a row is whole words of bits");

inline bool bit_at(const RowBits& row, int c) { return (row[static_cast<std::size_t>(c / 64)] >> (c % 64) & 1) != 0; }

// The first column from c (0-based) whose bit is set (or, for set false, clear); the row's
// width when none is.
inline int first_with(const RowBits& row, int c, bool set)
{
    for (int w = c / 64; w < row_words; ++w) {
        std::uint64_t bits = set ? row[static_cast<std::size_t>(w)] : ~row[static_cast<std::size_t>(w)];
        if (w == c / 64)
            bits &= ~std::uint64_t{0} << (c % 64);
        if (bits != 0)
            return std::min(w * 64 + std::countr_zero(bits), TerrainMap::width);
    }
    return TerrainMap::width;
}
inline int first_clear(const RowBits& row, int c) { return first_with(row, c, false); }
inline int first_set(const RowBits& row, int c) { return first_with(row, c, true); }

// The last column up to c whose bit is clear; -1 when none is.
inline int last_clear(const RowBits& row, int c)
{
    for (int w = c / 64; w >= 0; --w) {
        std::uint64_t clear = ~row[static_cast<std::size_t>(w)];
        if (w == c / 64 && c % 64 != 63)
            clear &= (std::uint64_t{1} << (c % 64 + 1)) - 1;
        if (clear != 0)
            return w * 64 + 63 - std::countl_zero(clear);
    }
    return -1;
}

// The bits of `count` columns (1 to 64) from column c (0-based), column c in bit 0.
inline std::uint64_t bits_from(const RowBits& row, int c, int count)
{
    const auto w = static_cast<std::size_t>(c / 64);
    const int shift = c % 64;
    std::uint64_t bits = row[w] >> shift;
    if (shift != 0 && w + 1 < row.size())
        bits |= row[w + 1] << (64 - shift);
    return count >= 64 ? bits : bits & ((std::uint64_t{1} << count) - 1);
}

// The bits of columns first..last (0-based, both included), set or cleared.
inline void set_columns(RowBits& row, int first, int last, bool set = true)
{
    for (int w = first / 64; w <= last / 64; ++w) {
        const int from = w == first / 64 ? first % 64 : 0;
        const int to = w == last / 64 ? last % 64 : 63;
        const std::uint64_t upto = to == 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to + 1)) - 1;
        const std::uint64_t bits = upto & (~std::uint64_t{0} << from);
        if (set)
            row[static_cast<std::size_t>(w)] |= bits;
        else
            row[static_cast<std::size_t>(w)] &= ~bits;
    }
}

// Calls f(first, end) for every stretch of set bits, columns first to end - 1 (0-based).
template <typename F> void for_each_stretch(const RowBits& row, F f)
{
    for (int c = first_set(row, 0); c < TerrainMap::width; c = first_set(row, c)) {
        const int end = first_clear(row, c);
        f(c, end);
        c = end;
    }
}

}  // namespace quarnel
