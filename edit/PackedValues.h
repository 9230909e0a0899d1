#pragma once

#include "edit/HeapBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace quarnel {

// A sequence of values kept as small as its repeats allow, and given back exactly: as runs of
// equal values, as one- or two-byte indices into a table of its distinct values, or as it is,
// whichever takes least memory. An apply writes one value everywhere (one run), a map read
// from a file has a few hundred distinct cells at most (a byte or two a cell).
//
// A long sequence (a step over much of the map) is given back at about the speed of a copy, so
// that its undo costs little more than writing the values: as it is, or in runs where they are
// long enough to be written as blocks. A table look-up a value took undo four to seven times as
// long as the copy, and building the table was nearly half the time of an apply over a varied map.
template <typename T> class PackedValues {
    static_assert(std::is_unsigned_v<T> && sizeof(T) <= 4, "cell words and height bytes");

public:
    // Beyond this many values, no table and only long runs (of long_run values on average).
    static constexpr std::size_t packed_at_most = 16384;
    static constexpr std::size_t long_run = 32;

    PackedValues() = default;

    static PackedValues pack(std::span<const T> values) { return pack(values, nullptr); }
    // The same, keeping the vector's block for values kept as they are rather than a copy.
    static PackedValues pack(std::vector<T>&& values) { return pack(values, &values); }

    // `count` times one value: one run, made without looking at the values.
    static PackedValues single(T value, std::size_t count)
    {
        PackedValues p;
        p.count_ = static_cast<std::uint32_t>(count);
        if (count > 0) {
            p.form_ = Form::Runs;
            p.values_.assign(1, value);
        }
        return p;
    }

    // Whether it is one value (or none) throughout, and which.
    bool is_single() const { return count_ == 0 || (form_ == Form::Runs && values_.size() == 1); }
    T first() const { return values_.empty() ? T{} : values_[0]; }

    // The values in order, a stretch at a time, without a buffer for them all: undo writes them
    // straight into the map's runs of cells.
    class Reader {
    public:
        explicit Reader(const PackedValues& packed) : p_(packed) {}

        // The next `count` values into `to`, at places k from 0: to.copy(k, values, n) for values
        // kept as they are, to.fill(k, n, value) for a run, to.set(k, value) for one from a table.
        template <typename To> void read(std::size_t count, To& to)
        {
            const std::size_t end = i_ + count;
            std::size_t k = 0;
            switch (p_.form_) {
            case Form::Plain:
                to.copy(k, p_.values_.data() + i_, count);
                i_ = end;
                break;
            case Form::Runs:
                while (i_ < end) {
                    const std::size_t run_end = run_ + 1 < p_.values_.size() ? p_.run_end(run_) : p_.count_;
                    const std::size_t n = std::min(run_end, end) - i_;
                    to.fill(k, n, p_.values_[run_]);
                    k += n;
                    i_ += n;
                    if (i_ == run_end)
                        ++run_;
                }
                break;
            case Form::Index8:
                for (; i_ < end; ++k, ++i_)
                    to.set(k, p_.values_[p_.extra_[i_]]);
                break;
            case Form::Index16:
                for (; i_ < end; ++k, ++i_) {
                    std::uint16_t index;
                    std::memcpy(&index, p_.extra_.get() + 2 * i_, sizeof index);
                    to.set(k, p_.values_[index]);
                }
                break;
            }
        }

    private:
        const PackedValues& p_;
        std::size_t i_ = 0;    // the next value
        std::size_t run_ = 0;  // Runs: the run it lies in
    };

    // Writes the values in order into out, which holds size() of them.
    void unpack(std::span<T> out) const
    {
        if (count_ == 0)
            return;
        switch (form_) {
        case Form::Plain:
            std::memcpy(out.data(), values_.data(), count_ * sizeof(T));
            break;
        case Form::Runs: {
            std::size_t begin = 0;
            for (std::size_t r = 0; r < values_.size(); ++r) {
                const std::size_t end = r + 1 < values_.size() ? run_end(r) : count_;
                std::fill(out.data() + begin, out.data() + end, values_[r]);
                begin = end;
            }
            break;
        }
        case Form::Index8:
            for (std::size_t i = 0; i < count_; ++i)
                out[i] = values_[extra_[i]];
            break;
        case Form::Index16:
            for (std::size_t i = 0; i < count_; ++i) {
                std::uint16_t index;
                std::memcpy(&index, extra_.get() + 2 * i, sizeof index);
                out[i] = values_[index];
            }
            break;
        }
    }

    std::size_t size() const { return count_; }
    // The heap it holds, the allocator's own share of each block included.
    std::size_t memory() const { return heap_bytes(values_.capacity() * sizeof(T)) + heap_bytes(extra_size_); }

private:
    enum class Form : std::uint8_t { Plain, Runs, Index8, Index16 };

    // `owned`, when given, holds the values and may give up its block.
    static PackedValues pack(std::span<const T> values, std::vector<T>* owned)
    {
        PackedValues p;
        p.count_ = static_cast<std::uint32_t>(values.size());
        if (values.empty())
            return p;
        const std::size_t runs = count_runs(values);
        // One run keeps its value alone; more keep where each ends, too.
        const std::size_t runs_size = runs == 1 ? sizeof(T) : runs * (sizeof(T) + sizeof(std::uint32_t));
        const std::size_t plain_size = values.size() * sizeof(T);
        const bool long_sequence = values.size() > packed_at_most;
        // No table beats runs that take a byte a value or less, nor indexes single bytes.
        if (!long_sequence && runs_size > values.size() && sizeof(T) > 1
            && p.pack_indexed(values, std::min(runs_size, plain_size)))
            return p;
        if (runs_size < plain_size && (!long_sequence || runs == 1 || values.size() / runs >= long_run))
            p.pack_runs(values, runs);
        else
            p.pack_plain(values, owned);
        return p;
    }

    void pack_plain(std::span<const T> values, std::vector<T>* owned)
    {
        form_ = Form::Plain;
        if (owned != nullptr && owned->capacity() == owned->size())
            values_ = std::move(*owned);
        else
            values_.assign(values.begin(), values.end());
    }

    // The number of runs of equal values, in blocks of a fixed length that the compiler can
    // widen: this is on the path of every apply, over up to 204,800 values.
    static std::size_t count_runs(std::span<const T> values)
    {
        constexpr std::size_t block = 64;
        std::size_t changes = 0;
        std::size_t i = 1;
        for (; i + block <= values.size(); i += block) {
            unsigned in_block = 0;
            for (std::size_t j = 0; j < block; ++j)
                in_block += values[i + j] != values[i + j - 1] ? 1u : 0u;
            changes += in_block;
        }
        for (; i < values.size(); ++i)
            changes += values[i] != values[i - 1] ? 1 : 0;
        return changes + 1;
    }

    // Each run's value, and where each run but the last ends.
    void pack_runs(std::span<const T> values, std::size_t runs)
    {
        form_ = Form::Runs;
        values_.reserve(runs);
        values_.push_back(values[0]);
        if (runs == 1)
            return;
        allocate_extra((runs - 1) * sizeof(std::uint32_t));
        std::size_t r = 0;
        for (std::size_t i = 1; i < values.size(); ++i)
            if (values[i] != values[i - 1]) {
                const auto end = static_cast<std::uint32_t>(i);
                std::memcpy(extra_.get() + sizeof end * r++, &end, sizeof end);
                values_.push_back(values[i]);
            }
    }

    std::size_t run_end(std::size_t r) const
    {
        std::uint32_t end;
        std::memcpy(&end, extra_.get() + sizeof end * r, sizeof end);
        return end;
    }

    // A table of the distinct values, found through an open-addressed hash kept at most an
    // eighth full so that nearly every look-up takes one probe, and an index a value: a byte
    // while the table holds up to 256 values, two bytes beyond. False when that would not be
    // smaller than `best`, or the values are too many.
    bool pack_indexed(std::span<const T> values, std::size_t best)
    {
        const std::size_t n = values.size();
        if (best <= n + sizeof(T))
            return false;
        const auto give_up = [this] {
            extra_.reset();
            extra_size_ = 0;
            return false;
        };
        Table table;
        allocate_extra(n);
        std::size_t i = 0;
        for (; i < n; ++i) {
            const std::uint32_t index = table.index_of(values[i]);
            if (index > 255)
                break;
            extra_[i] = static_cast<std::uint8_t>(index);
        }
        if (i < n) {
            if (sizeof(T) <= 2 || 2 * n >= best)
                return give_up();
            // More than 256 values: the indices so far widened to two bytes, and on.
            auto wide = std::make_unique_for_overwrite<std::uint8_t[]>(2 * n);
            for (std::size_t k = 0; k < i; ++k) {
                const std::uint16_t index = extra_[k];
                std::memcpy(wide.get() + 2 * k, &index, sizeof index);
            }
            for (; i < n; ++i) {
                const std::uint32_t index = table.index_of(values[i]);
                if (index == Table::full)
                    return give_up();
                const auto narrow = static_cast<std::uint16_t>(index);
                std::memcpy(wide.get() + 2 * i, &narrow, sizeof narrow);
            }
            extra_ = std::move(wide);
            extra_size_ = 2 * n;
        }
        const std::size_t size = extra_size_ + table.values.size() * sizeof(T);
        if (size >= best)
            return give_up();
        form_ = extra_size_ == n ? Form::Index8 : Form::Index16;
        values_ = std::move(table.values);
        values_.shrink_to_fit();
        return true;
    }

    // The distinct values met so far, each with its place in `values`.
    struct Table {
        static constexpr std::uint32_t full = std::numeric_limits<std::uint32_t>::max() - 1;
        static constexpr std::size_t max_values = 65536;

        std::vector<T> values;
        int bits = 12;
        std::vector<std::uint32_t> buckets = std::vector<std::uint32_t>(std::size_t{1} << 12, empty);

        // The value's place, given it a new one when it is new; `full` beyond max_values.
        std::uint32_t index_of(T v)
        {
            const std::size_t mask = buckets.size() - 1;
            std::size_t b = hash(v);
            while (buckets[b] != empty && values[buckets[b]] != v)
                b = (b + 1) & mask;
            if (buckets[b] != empty)
                return buckets[b];
            if (values.size() == max_values)
                return full;
            const auto index = static_cast<std::uint32_t>(values.size());
            buckets[b] = index;
            values.push_back(v);
            if (8 * values.size() > buckets.size())
                grow();
            return index;
        }

    private:
        static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();

        std::size_t hash(T v) const
        {
            return static_cast<std::size_t>((std::uint64_t{v} * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        }

        void grow()
        {
            ++bits;
            buckets.assign(std::size_t{1} << bits, empty);
            const std::size_t mask = buckets.size() - 1;
            for (std::size_t t = 0; t < values.size(); ++t) {
                std::size_t b = hash(values[t]);
                while (buckets[b] != empty)
                    b = (b + 1) & mask;
                buckets[b] = static_cast<std::uint32_t>(t);
            }
        }
    };

    void allocate_extra(std::size_t bytes)
    {
        extra_ = std::make_unique_for_overwrite<std::uint8_t[]>(bytes);
        extra_size_ = bytes;
    }

    Form form_ = Form::Plain;
    std::uint32_t count_ = 0;
    std::vector<T> values_;  // Plain: the values; Runs: each run's value; Index: the table
    // Runs: each run's end but the last's, four bytes each; Index: a value's index, one or two
    // bytes each. Only ever read through memcpy, so it needs no alignment.
    std::unique_ptr<std::uint8_t[]> extra_;
    std::size_t extra_size_ = 0;
};

}  // namespace quarnel
