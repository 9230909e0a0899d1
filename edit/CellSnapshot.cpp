#include "edit/CellSnapshot.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <optional>

namespace quarnel {

namespace {

// Cells are copied to and from 32-bit words as raw bytes, which works only while a cell has
// exactly that size.
static_assert(sizeof(TerrainCell) == sizeof(std::uint32_t));

// Room for a set's values that is written before it is read, so not cleared first: a whole
// map is 204,800 values on the path of every apply and undo.
template <typename T> class Scratch {
public:
    // The elements start with indeterminate values, so code that fills the buffer must write all n
    // before any is read.
    explicit Scratch(std::size_t n) : data_(std::make_unique_for_overwrite<T[]>(n)), size_(n) {}
    std::span<T> values() { return {data_.get(), size_}; }
    T* data() { return data_.get(); }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_;
};

// The cells' words in the set's order.
Scratch<std::uint32_t> gather_words(const TerrainMap& terrain, const CellSet& cells)
{
    // The run lengths add up to cells.size(), so the loop fills the buffer completely. k is the
    // next free place in it, while run.begin is the place in the map.
    Scratch<std::uint32_t> words(cells.size());
    const TerrainCell* from = terrain.cells().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs()) {
        const std::size_t n = run.end - run.begin;
        std::memcpy(words.data() + k, static_cast<const void*>(from + run.begin), n * sizeof(std::uint32_t));
        k += n;
    }
    return words;
}

// Cell i owns bytes 2i (the first) and 2i + 1 (the second) of the height map laid out row by row,
// which is a pair in the low and high byte of a little-endian 16-bit value.
static_assert(std::endian::native == std::endian::little, "height pairs are read as little-endian words");

Scratch<std::uint16_t> gather_pairs(const ElevationMap& elevation, const CellSet& cells)
{
    Scratch<std::uint16_t> pairs(cells.size());
    const std::uint8_t* from = elevation.bytes().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs()) {
        const std::size_t n = run.end - run.begin;
        // Offsets into the height map are in bytes, two a cell: the run 642 to 645 copies 6 bytes
        // from byte 1284.
        std::memcpy(pairs.data() + k, from + 2 * std::size_t{run.begin}, 2 * n);
        k += n;
    }
    return pairs;
}

Scratch<std::uint8_t> gather_firsts(const ElevationMap& elevation, const CellSet& cells)
{
    Scratch<std::uint8_t> firsts(cells.size());
    const std::uint8_t* from = elevation.bytes().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs())
        for (std::uint32_t i = run.begin; i < run.end; ++i)
            firsts.data()[k++] = from[2 * i];
    return firsts;
}

// Blocks of a fixed length, which the compiler widens where a loop of any length stays a value at
// a time: a whole map is 204,800 cells on the path of every apply and undo.
constexpr std::size_t kBlock = 64;

// A cell's values where the map holds them, by the cell's index: read, and written, in place.
struct WordsIn {
    const TerrainCell* map;
    std::uint32_t get(std::size_t i) const
    {
        std::uint32_t word;
        std::memcpy(&word, static_cast<const void*>(map + i), sizeof word);
        return word;
    }
};
struct FirstsIn {
    const std::uint8_t* bytes;
    // Read as the pair's low byte: loads of whole pairs widen where loads of every other byte
    // do not.
    std::uint8_t get(std::size_t i) const
    {
        std::uint16_t pair;
        std::memcpy(&pair, bytes + 2 * i, sizeof pair);
        return static_cast<std::uint8_t>(pair & 0xFFu);
    }
};
struct PairsIn {
    const std::uint8_t* bytes;
    std::uint16_t get(std::size_t i) const
    {
        std::uint16_t pair;
        std::memcpy(&pair, bytes + 2 * i, sizeof pair);
        return pair;
    }
};
// And written: one value, values kept as they are, one value over n cells. Where a loop's length
// is not known, its blocks of fixed length are what the compiler widens.
template <typename T, typename Self> struct Writes {
    void copy(std::size_t i, const T* values, std::size_t n) const
    {
        const Self& self = static_cast<const Self&>(*this);
        std::size_t k = 0;
        for (; k + kBlock <= n; k += kBlock) {
            T block[kBlock];  // apart from the map, so that nothing stands in the compiler's way
            std::memcpy(block, values + k, sizeof block);
            for (std::size_t j = 0; j < kBlock; ++j)
                self.set(i + k + j, block[j]);
        }
        for (; k < n; ++k)
            self.set(i + k, values[k]);
    }
    void fill(std::size_t i, std::size_t n, T value) const
    {
        const Self& self = static_cast<const Self&>(*this);
        std::size_t k = 0;
        for (; k + kBlock <= n; k += kBlock)
            for (std::size_t j = 0; j < kBlock; ++j)
                self.set(i + k + j, value);
        for (; k < n; ++k)
            self.set(i + k, value);
    }
};
struct WordsOut : Writes<std::uint32_t, WordsOut> {
    explicit WordsOut(TerrainCell* m) : map(m) {}
    TerrainCell* map;
    void set(std::size_t i, std::uint32_t word) const { std::memcpy(static_cast<void*>(map + i), &word, sizeof word); }
    void copy(std::size_t i, const std::uint32_t* words, std::size_t n) const
    {
        std::memcpy(static_cast<void*>(map + i), words, n * sizeof *words);
    }
};
struct FirstsOut : Writes<std::uint8_t, FirstsOut> {
    explicit FirstsOut(std::uint8_t* b) : bytes(b) {}
    std::uint8_t* bytes;
    // Written as whole pairs with their second byte as it was: stores of whole pairs widen where
    // stores of every other byte do not.
    void set(std::size_t i, std::uint8_t first) const
    {
        std::uint16_t pair;
        std::memcpy(&pair, bytes + 2 * i, sizeof pair);
        pair = static_cast<std::uint16_t>((pair & 0xFF00u) | first);
        std::memcpy(bytes + 2 * i, &pair, sizeof pair);
    }
};
struct PairsOut : Writes<std::uint16_t, PairsOut> {
    explicit PairsOut(std::uint8_t* b) : bytes(b) {}
    std::uint8_t* bytes;
    void set(std::size_t i, std::uint16_t pair) const { std::memcpy(bytes + 2 * i, &pair, sizeof pair); }
    void copy(std::size_t i, const std::uint16_t* pairs, std::size_t n) const
    {
        std::memcpy(bytes + 2 * i, pairs, n * sizeof *pairs);
    }
};

// The one value all the cells hold, or nullopt at the first block that holds another.
template <typename T, typename At> std::optional<T> one_value(const CellSet& cells, At at)
{
    if (cells.size() == 0)
        return T{};
    const T first = at.get(cells.runs()[0].begin);
    for (const CellSet::Run& run : cells.runs()) {
        std::size_t i = run.begin;
        for (; i + kBlock <= run.end; i += kBlock) {
            unsigned differ = 0;
            for (std::size_t j = 0; j < kBlock; ++j)
                differ |= static_cast<unsigned>(at.get(i + j) ^ first);
            if (differ != 0)
                return std::nullopt;
        }
        for (; i < run.end; ++i)
            if (at.get(i) != first)
                return std::nullopt;
    }
    return first;
}

// Gives the cells their values again, in the set's order, straight into the map's runs of cells.
template <typename T, typename Out> void put_values(const PackedValues<T>& values, const CellSet& cells, Out out)
{
    // A run's places counted from its first cell.
    struct Placed {
        const Out& out;
        std::size_t first;
        void copy(std::size_t k, const T* v, std::size_t n) const { out.copy(first + k, v, n); }
        void fill(std::size_t k, std::size_t n, T v) const { out.fill(first + k, n, v); }
        void set(std::size_t k, T v) const { out.set(first + k, v); }
    };
    typename PackedValues<T>::Reader reader(values);
    for (const CellSet::Run& run : cells.runs()) {
        Placed to{out, run.begin};
        reader.read(run.end - run.begin, to);
    }
}

template <typename T> Scratch<T> unpacked(const PackedValues<T>& packed)
{
    Scratch<T> values(packed.size());
    packed.unpack(values.values());
    return values;
}

// Compares the unpacked values, not their packed form. The size test must come first, because
// std::equal reads as many values from y as a has.
template <typename T> bool same(const PackedValues<T>& a, const PackedValues<T>& b)
{
    if (a.size() != b.size())
        return false;
    Scratch<T> x = unpacked(a), y = unpacked(b);
    return std::equal(x.data(), x.data() + a.size(), y.data());
}

}  // namespace

CellSnapshot CellSnapshot::take(const EditorState& state, const CellSet& cells, CellParts parts)
{
    return *read(state, cells, parts, false);
}

std::optional<CellSnapshot> CellSnapshot::take_uniform(const EditorState& state, const CellSet& cells, CellParts parts)
{
    return read(state, cells, parts, true);
}

std::optional<CellSnapshot> CellSnapshot::read(const EditorState& state, const CellSet& cells, CellParts parts,
                                               bool uniform_only)
{
    // One part: one value kept once, else (unless only that would do) all of them, packed.
    const auto part = [&](auto in, auto gather) -> std::optional<PackedValues<decltype(in.get(0))>> {
        using T = decltype(in.get(0));
        if (const std::optional<T> one = one_value<T>(cells, in))
            return PackedValues<T>::single(*one, cells.size());
        if (uniform_only)
            return std::nullopt;
        return PackedValues<T>::pack(gather().values());
    };
    CellSnapshot s;
    s.parts_ = parts;
    if (parts.terrain) {
        auto words = part(WordsIn{state.terrain.cells().data()}, [&] { return gather_words(state.terrain, cells); });
        if (!words)
            return std::nullopt;
        s.words_ = std::move(*words);
    }
    if (parts.heights == HeightBytes::First) {
        auto firsts
            = part(FirstsIn{state.elevation.bytes().data()}, [&] { return gather_firsts(state.elevation, cells); });
        if (!firsts)
            return std::nullopt;
        s.first_heights_ = std::move(*firsts);
    } else if (parts.heights == HeightBytes::Both) {
        auto pairs
            = part(PairsIn{state.elevation.bytes().data()}, [&] { return gather_pairs(state.elevation, cells); });
        if (!pairs)
            return std::nullopt;
        s.height_pairs_ = std::move(*pairs);
    }
    s.found_element_ = state.found_element;
    s.found_direction_ = state.found_direction;
    return s;
}

// Builds a snapshot from values already at hand, which must be in the order of the set that put
// will later receive. Heights arrive as pairs even when only first bytes are wanted.
CellSnapshot CellSnapshot::from_values(CellParts parts, std::span<const std::uint32_t> words,
                                       std::span<const std::uint16_t> height_pairs, std::int16_t found_element,
                                       std::int16_t found_direction)
{
    CellSnapshot s;
    s.parts_ = parts;
    if (parts.terrain)
        s.words_ = PackedValues<std::uint32_t>::pack(words);
    if (parts.heights == HeightBytes::First) {
        Scratch<std::uint8_t> firsts(height_pairs.size());
        // The first byte is the low one of a pair, as in gather_pairs: 0x0507 gives a first height
        // of 7.
        std::transform(height_pairs.begin(), height_pairs.end(), firsts.data(),
                       [](std::uint16_t pair) { return static_cast<std::uint8_t>(pair & 0xFFu); });
        s.first_heights_ = PackedValues<std::uint8_t>::pack(firsts.values());
    } else if (parts.heights == HeightBytes::Both) {
        s.height_pairs_ = PackedValues<std::uint16_t>::pack(height_pairs);
    }
    s.found_element_ = found_element;
    s.found_direction_ = found_direction;
    return s;
}

CellSnapshot CellSnapshot::of_words(PackedValues<std::uint32_t> words, const EditorState& state)
{
    CellSnapshot s;
    s.parts_ = {.terrain = true};
    s.words_ = std::move(words);
    s.found_element_ = state.found_element;
    s.found_direction_ = state.found_direction;
    return s;
}

void CellSnapshot::put(EditorState& state, const CellSet& cells) const
{
    if (cells.size() != 0) {
        if (parts_.terrain)
            put_values(words_, cells, WordsOut(state.terrain.cells().data()));
        if (parts_.heights == HeightBytes::First)
            put_values(first_heights_, cells, FirstsOut(state.elevation.bytes().data()));
        else if (parts_.heights == HeightBytes::Both)
            put_values(height_pairs_, cells, PairsOut(state.elevation.bytes().data()));
    }
    state.found_element = found_element_;
    state.found_direction = found_direction_;
}

bool CellSnapshot::uniform() const
{
    return words_.is_single() && first_heights_.is_single() && height_pairs_.is_single();
}

// The cheap comparisons come first, so values are unpacked only when parts and found fields agree.
// Positions are not compared: equal values taken from two different sets of the same size count as
// the same.
bool CellSnapshot::same_values(const CellSnapshot& other) const
{
    return parts_.terrain == other.parts_.terrain && parts_.heights == other.parts_.heights
           && found_element_ == other.found_element_ && found_direction_ == other.found_direction_
           && same(words_, other.words_) && same(first_heights_, other.first_heights_)
           && same(height_pairs_, other.height_pairs_);
}

}  // namespace quarnel
