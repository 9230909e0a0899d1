/*
 * Keeps a cut of the map as a bit mask over its rectangle and two dense arrays, words and heights,
 * with one entry for each held cell in row order. copy, turned and from_bytes build a clip by the
 * same path: start, then add from left to right, then end_row for each row, the empty ones too.
 * Lookups depend on that order, since a cell's place is its row's start plus the mask bits before
 * it. to_bytes and from_bytes share one layout and have to change together.
 */
#include "edit/CellClip.h"

#include "model/CellDescription.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace quarnel {

namespace {

constexpr std::array<std::uint8_t, 4> kMagic{'Q', 'R', 'N', 'C'};
// from_bytes accepts this number alone, so a changed layout needs another.
constexpr std::uint8_t kVersion = 1;
// Cannot be mistaken for an index on reading: a count of two bytes is at most 65535, which makes
// 65534 the highest index.
constexpr std::uint16_t kNotHeld = 0xFFFF;

TerrainCell cell_of(std::uint32_t word)
{
    TerrainCell cell;
    CellWord::store(word, cell);
    return cell;
}

// Little-endian numbers into and out of the bytes.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // 0x1234 goes out as 0x34, 0x12. Bits above the sixteenth are dropped, which is why a colour
    // takes two calls.
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

// A cursor over bytes it does not own: they have to outlive it and the spans that take hands out.
// Each read gives false when too few bytes are left.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool take(std::size_t n, std::span<const std::uint8_t>& out)
    {
        // at_ never passes the size, so this difference cannot wrap, whereas at_ + n might for a
        // huge n.
        if (bytes_.size() - at_ < n)
            return false;
        out = bytes_.subspan(at_, n);
        at_ += n;
        return true;
    }
    bool u8(std::uint32_t& v)
    {
        std::span<const std::uint8_t> b;
        if (!take(1, b))
            return false;
        v = b[0];
        return true;
    }
    bool u16(std::uint32_t& v)
    {
        std::span<const std::uint8_t> b;
        if (!take(2, b))
            return false;
        v = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8;
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        std::uint32_t low = 0, high = 0;
        // The low half comes first, as to_bytes writes it. If only the high half is missing, the
        // low one is already consumed, so a caller has to give up after a failure, as from_bytes
        // does.
        if (!u16(low) || !u16(high))
            return false;
        v = low | high << 16;
        return true;
    }
    bool at_end() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

}  // namespace

void CellClip::start(int width, int height)
{
    // Set before the mask is sized, because row_words reads it: a width of 70 takes two words a
    // row.
    width_ = width;
    height_ = height;
    mask_.assign(row_words() * static_cast<std::size_t>(height), 0);
    row_first_.assign(static_cast<std::size_t>(height) + 1, 0);
    words_.clear();
    heights_.clear();
}

void CellClip::add(int column, int row, std::uint32_t word, std::uint16_t heights)
{
    // Column 70 is bit 6 of its row's second word. The 64-bit one is needed, as a plain int could
    // not be shifted that far.
    mask_[static_cast<std::size_t>(row) * row_words() + static_cast<std::size_t>(column / 64)] |= std::uint64_t{1}
                                                                                                  << (column % 64);
    // Values are only appended, so cells have to come in rising column order and once each;
    // otherwise index_of would point at another cell's values.
    words_.push_back(word);
    heights_.push_back(heights);
}

void CellClip::end_row(int row)
{
    // The next row's start is the number of values so far: rows of 3, 0 and 2 cells give 0, 3, 3,
    // 5. A row left out would keep a start of 0.
    row_first_[static_cast<std::size_t>(row) + 1] = static_cast<std::uint32_t>(words_.size());
}

CellClip CellClip::copy(const EditorState& state, const CellSelection& cells)
{
    CellClip clip;
    const QRect r = cells.bounds();
    if (r.isEmpty())
        return clip;
    clip.start(r.width(), r.height());
    clip.words_.reserve(cells.count());
    clip.heights_.reserve(cells.count());
    const std::uint8_t* bytes = state.elevation.bytes().data();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const RowBits& row = cells.row(y);
        for_each_stretch(row, [&](int begin, int end) {
            for (int c = begin; c < end; ++c) {
                // Row bits count from 0 and map columns from 1, hence c + 1. With the rectangle's
                // left at 5, bit 4 is map column 5 and clip column 0.
                const std::uint32_t index = CellSet::index_of(c + 1, y);
                const std::uint16_t pair = static_cast<std::uint16_t>(bytes[2 * std::size_t{index}]
                                                                      | bytes[2 * std::size_t{index} + 1] << 8);
                clip.add(c + 1 - r.left(), y - r.top(), CellWord::of(state.terrain.cells()[index]), pair);
            }
        });
        clip.end_row(y - r.top());
    }
    return clip;
}

bool CellClip::holds(int column, int row) const
{
    // Places outside the rectangle are simply not held; the test also keeps the mask from being
    // read out of range.
    if (column < 0 || row < 0 || column >= width_ || row >= height_)
        return false;
    return (mask_[static_cast<std::size_t>(row) * row_words() + static_cast<std::size_t>(column / 64)] >> (column % 64)
            & 1)
           != 0;
}

// Counts the held cells before this one. The row has to be within the clip and the cell held: for
// one that is not, the result is the place of the next value, with no sign of it.
std::size_t CellClip::index_of(int column, int row) const
{
    const std::uint64_t* words = mask_.data() + static_cast<std::size_t>(row) * row_words();
    std::size_t before = row_first_[static_cast<std::size_t>(row)];
    for (int w = 0; w < column / 64; ++w)
        before += static_cast<std::size_t>(std::popcount(words[w]));
    // For column 70 the mask is (1 << 6) - 1 = 63, which keeps bits 0 to 5, the columns 64 to 69.
    // A column that starts a word has none before it there.
    if (column % 64 != 0)
        before
            += static_cast<std::size_t>(std::popcount(words[column / 64] & ((std::uint64_t{1} << (column % 64)) - 1)));
    return before;
}

CellClip CellClip::turned(int quarter_turns, const ElementCatalogue& catalogue) const
{
    // The remainder of a negative number is negative in C++, so 4 is added: -1 becomes 3, and 5
    // becomes 1.
    const int q = ((quarter_turns % 4) + 4) % 4;
    if (q == 0 || empty())
        return *this;
    // Each distinct word turned once: a clip holds a few hundred of them at most.
    std::unordered_map<std::uint32_t, std::uint32_t> turns;
    const auto turn_word = [&](std::uint32_t word) {
        // Each word starts as its own result, so one without an element stays unchanged. For the
        // others directions run from 1 to 4 and wrap: direction 4 turned once gives (4 - 1 + 1) %
        // 4 + 1 = 1.
        const auto [at, added] = turns.try_emplace(word, word);
        if (added)
            if (const std::optional<CodeMatch> held = element_held(catalogue, cell_of(word)))
                at->second = CellWord(catalogue.entry((held->direction - 1 + q) % 4 + 1, held->element)).value();
        return at->second;
    };
    // Where each cell of the rectangle keeps its values, -1 for one the clip does not hold: the
    // turned clip reads them in another order than they are kept.
    std::vector<std::int32_t> place(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), -1);
    for (int j = 0; j < height_; ++j) {
        // k goes through the cells in the order they were added, which gives each place without
        // counting bits.
        std::size_t k = row_start(j);
        for (int i = 0; i < width_; ++i)
            if (holds(i, j))
                place[static_cast<std::size_t>(j) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(i)]
                    = static_cast<std::int32_t>(k++);
    }
    const bool across = q % 2 == 1;
    CellClip out;
    out.start(across ? height_ : width_, across ? width_ : height_);
    out.words_.reserve(count());
    out.heights_.reserve(count());
    for (int nj = 0; nj < out.height_; ++nj) {
        for (int ni = 0; ni < out.width_; ++ni) {
            // The cell that comes here: clockwise, the old left column becomes the top row.
            const int i = q == 1 ? nj : q == 2 ? width_ - 1 - ni : width_ - 1 - nj;
            // With a clip 3 wide and 2 high turned once, the new cell (0, 0) comes from column 0,
            // row 1, the old bottom left, and (1, 0) from column 0, row 0.
            const int j = q == 1 ? height_ - 1 - ni : q == 2 ? height_ - 1 - nj : ni;
            const std::int32_t k
                = place[static_cast<std::size_t>(j) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(i)];
            // The new rectangle is walked row by row, as add requires. The height pair moves with
            // its cell, its two bytes in the same order.
            if (k >= 0)
                out.add(ni, nj, turn_word(words_[static_cast<std::size_t>(k)]), heights_[static_cast<std::size_t>(k)]);
        }
        out.end_row(nj);
    }
    return out;
}

QRect CellClip::placed(QPoint corner) const
{
    // Map cells count from 1: a clip 3 wide and 2 high at corner (0, 0) covers columns 1 to 2 of
    // row 1. One wholly off the map gives an empty rectangle.
    return QRect(corner, QSize(width_, height_)) & QRect(1, 1, TerrainMap::width, TerrainMap::height);
}

std::vector<std::uint8_t> CellClip::to_bytes() const
{
    // The distinct words, then for each cell of the rectangle which of them (or none) and its
    // two height bytes.
    std::vector<std::uint32_t> distinct(words_);
    // Sorting brings equal words together for unique, and the binary search for each cell's index
    // below needs the same order.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    out.push_back(kVersion);
    put16(out, static_cast<std::uint32_t>(width_));
    put16(out, static_cast<std::uint32_t>(height_));
    put16(out, static_cast<std::uint32_t>(distinct.size()));
    for (const std::uint32_t word : distinct) {
        const TerrainCell cell = cell_of(word);
        out.push_back(cell.code);
        const auto colour = static_cast<std::uint32_t>(cell.colour());
        put16(out, colour & 0xFFFF);
        put16(out, colour >> 16);
        const std::string_view name = cell.picture.text();
        out.push_back(static_cast<std::uint8_t>(name.size()));
        out.insert(out.end(), name.begin(), name.end());
    }
    out.reserve(out.size() + 4 * static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int j = 0; j < height_; ++j)
        for (int i = 0; i < width_; ++i) {
            // A cell not held still takes four bytes, so that the reader keeps in step without a
            // separate mask.
            if (!holds(i, j)) {
                put16(out, kNotHeld);
                put16(out, 0);
                continue;
            }
            const std::size_t k = index_of(i, j);
            // The word is surely in the table, which was made from words_, so the lower bound is
            // its exact index.
            put16(out, static_cast<std::uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), words_[k])
                                                  - distinct.begin()));
            put16(out, heights_[k]);
        }
    return out;
}

std::optional<CellClip> CellClip::from_bytes(std::span<const std::uint8_t> bytes)
{
    Reader in(bytes);
    std::span<const std::uint8_t> magic;
    std::uint32_t version = 0, width = 0, height = 0, count = 0;
    // The fields are read in the order they were written, and the sizes are checked before
    // anything is allocated by them. An empty clip's bytes are refused here, as their count is 0.
    if (!in.take(kMagic.size(), magic) || !std::equal(magic.begin(), magic.end(), kMagic.begin()) || !in.u8(version)
        || version != kVersion || !in.u16(width) || !in.u16(height) || !in.u16(count) || width < 1
        || width > TerrainMap::width || height < 1 || height > TerrainMap::height || count < 1
        || count > width * height)
        return std::nullopt;
    // Each word from its code, colour and picture name, all of which this editor knows.
    const auto& colours = ElementCatalogue::colour_values();
    const auto& names = ElementCatalogue::picture_texts();
    std::vector<std::uint32_t> words;
    for (std::uint32_t n = 0; n < count; ++n) {
        std::uint32_t code = 0, colour = 0, length = 0;
        std::span<const std::uint8_t> name;
        if (!in.u8(code) || !in.u32(colour) || !in.u8(length) || !in.take(length, name))
            return std::nullopt;
        // Looks the value up in this run's table, whose index may differ from the writer's. An
        // unknown colour or picture refuses the whole clip rather than one cell.
        const auto colour_at = std::find(colours.begin(), colours.end(), static_cast<Colour>(colour));
        const std::string_view text(reinterpret_cast<const char*>(name.data()), name.size());
        const auto name_at = std::find(names.begin(), names.end(), text);
        if (colour_at == colours.end() || name_at == names.end())
            return std::nullopt;
        words.push_back(CellWord(ColourRef::from_index(static_cast<std::uint8_t>(colour_at - colours.begin())),
                                 static_cast<std::uint8_t>(code),
                                 PictureRef::from_index(static_cast<std::uint16_t>(name_at - names.begin())))
                            .value());
    }
    CellClip clip;
    clip.start(static_cast<int>(width), static_cast<int>(height));
    for (int j = 0; j < clip.height_; ++j) {
        for (int i = 0; i < clip.width_; ++i) {
            std::uint32_t index = 0, pair = 0;
            if (!in.u16(index) || !in.u16(pair))
                return std::nullopt;
            // Has to come before the range check, which would refuse this mark as an index too
            // high.
            if (index == kNotHeld)
                continue;
            if (index >= words.size())
                return std::nullopt;
            clip.add(i, j, words[index], static_cast<std::uint16_t>(pair));
        }
        clip.end_row(j);
    }
    // Bytes left over mean another layout, and a rectangle with no held cell is no clip.
    if (!in.at_end() || clip.empty())
        return std::nullopt;
    // It keeps its cells and no more.
    clip.words_.shrink_to_fit();
    clip.heights_.shrink_to_fit();
    return clip;
}

std::size_t CellClip::memory() const
{
    // Capacity rather than size, since reserved but unused room takes heap too.
    return heap_bytes(mask_.capacity() * sizeof(std::uint64_t))
           + heap_bytes(row_first_.capacity() * sizeof(std::uint32_t))
           + heap_bytes(words_.capacity() * sizeof(std::uint32_t))
           + heap_bytes(heights_.capacity() * sizeof(std::uint16_t));
}

}  // namespace quarnel
