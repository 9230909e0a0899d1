/*
 * Saves the values of a set of cells in packed form and writes them back later. Taking a snapshot
 * gathers the chosen values run by run into a plain buffer and packs it; putting it back unpacks
 * the buffer and scatters it over the same runs. A snapshot stores no positions, so the caller
 * must pass put the same CellSet it used for take. The found element and direction travel with the
 * cells whichever parts were chosen.
 */
#include "edit/CellSnapshot.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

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

// The reverse of gather_words: words must hold cells.size() values in that same order. Cells
// outside the runs are not touched.
void scatter_words(const std::uint32_t* words, const CellSet& cells, TerrainMap& terrain)
{
    TerrainCell* to = terrain.cells().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs()) {
        const std::size_t n = run.end - run.begin;
        std::memcpy(static_cast<void*>(to + run.begin), words + k, n * sizeof(std::uint32_t));
        k += n;
    }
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

void scatter_pairs(const std::uint16_t* pairs, const CellSet& cells, ElevationMap& elevation)
{
    std::uint8_t* to = elevation.bytes().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs()) {
        const std::size_t n = run.end - run.begin;
        std::memcpy(to + 2 * std::size_t{run.begin}, pairs + k, 2 * n);
        k += n;
    }
}

// First and second bytes alternate in the map, so the wanted ones are not contiguous and are
// picked one at a time instead of copied by the run.
Scratch<std::uint8_t> gather_firsts(const ElevationMap& elevation, const CellSet& cells)
{
    Scratch<std::uint8_t> firsts(cells.size());
    const std::uint8_t* from = elevation.bytes().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs())
        for (std::uint32_t i = run.begin; i < run.end; ++i)
            firsts.data()[k++] = from[2 * std::size_t{i}];
    return firsts;
}

// Writes the even bytes only, so the second height byte of each cell keeps the value it has now.
void scatter_firsts(const std::uint8_t* firsts, const CellSet& cells, ElevationMap& elevation)
{
    std::uint8_t* to = elevation.bytes().data();
    std::size_t k = 0;
    for (const CellSet::Run& run : cells.runs())
        for (std::uint32_t i = run.begin; i < run.end; ++i)
            to[2 * std::size_t{i}] = firsts[k++];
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

// Parts that were not asked for keep their default, empty-handed state, and parts_ records which
// ones are real. The gathered buffer is a temporary that lasts until the end of its statement,
// long enough for pack to read it.
CellSnapshot CellSnapshot::take(const EditorState& state, const CellSet& cells, CellParts parts)
{
    CellSnapshot s;
    s.parts_ = parts;
    if (parts.terrain)
        s.words_ = PackedValues<std::uint32_t>::pack(gather_words(state.terrain, cells).values());
    if (parts.heights == HeightBytes::First)
        s.first_heights_ = PackedValues<std::uint8_t>::pack(gather_firsts(state.elevation, cells).values());
    else if (parts.heights == HeightBytes::Both)
        s.height_pairs_ = PackedValues<std::uint16_t>::pack(gather_pairs(state.elevation, cells).values());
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

// Writes back just the parts that were taken and leaves the others in the state alone. The pointer
// from each unpacked buffer is valid only within its own statement, so it must not be stored for
// later.
void CellSnapshot::put(EditorState& state, const CellSet& cells) const
{
    if (parts_.terrain)
        scatter_words(unpacked(words_).data(), cells, state.terrain);
    if (parts_.heights == HeightBytes::First)
        scatter_firsts(unpacked(first_heights_).data(), cells, state.elevation);
    else if (parts_.heights == HeightBytes::Both)
        scatter_pairs(unpacked(height_pairs_).data(), cells, state.elevation);
    state.found_element = found_element_;
    state.found_direction = found_direction_;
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
