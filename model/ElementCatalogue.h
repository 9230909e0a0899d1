#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel {

using ElementId = int;        // 1 to 68; 0 only for the empty entry
using Direction = int;        // 1 = N, 2 = E, 3 = S, 4 = W; 0 only for the empty entry
using Colour = std::int32_t;  // 0x00BBGGRR

// A picture name held as an index into one table of texts, so that a map cell stays small.
// Index 0 is the empty text, 1 the empty mark "0", the rest the catalogue's picture names.
class PictureRef {
public:
    static constexpr std::uint16_t empty_index = 0;
    static constexpr std::uint16_t empty_mark_index = 1;

    constexpr PictureRef() = default;
    static constexpr PictureRef from_index(std::uint16_t index)
    {
        PictureRef r;
        r.index_ = index;
        return r;
    }
    static constexpr PictureRef empty_mark() { return from_index(empty_mark_index); }

    std::string_view text() const;
    constexpr std::uint16_t index() const { return index_; }
    friend constexpr bool operator==(PictureRef a, PictureRef b) { return a.index_ == b.index_; }
    friend bool operator==(PictureRef a, std::string_view text) { return a.text() == text; }

private:
    std::uint16_t index_ = empty_index;
};

// An overview colour held as an index into the catalogue's few distinct colours, for the same
// reason. Index 0 is colour 0.
class ColourRef {
public:
    constexpr ColourRef() = default;
    static constexpr ColourRef from_index(std::uint8_t index)
    {
        ColourRef r;
        r.index_ = index;
        return r;
    }

    Colour value() const;
    constexpr std::uint8_t index() const { return index_; }
    friend constexpr bool operator==(ColourRef a, ColourRef b) { return a.index_ == b.index_; }

private:
    std::uint8_t index_ = 0;
};

struct CatalogueEntry {
    std::uint8_t code = 0;
    PictureRef picture;
    Colour colour = 0;
    ColourRef colour_ref;  // the same colour, as a cell holds it
};

struct CodeMatch {
    ElementId element = 0;
    Direction direction = 0;
    friend bool operator==(const CodeMatch&, const CodeMatch&) = default;
};

// The game's 68 terrain elements in four directions each: code byte, tile picture and overview colour.
class ElementCatalogue {
public:
    static constexpr int element_count = 68;
    static constexpr int direction_count = 4;
    static constexpr int entry_count = element_count * direction_count;
    static constexpr int picture_name_count = 239;

    // One row of the constant table: an element's codes and pictures for N, E, S, W.
    struct Row {
        ElementId element;
        std::array<std::uint8_t, 4> codes;
        std::array<std::string_view, 4> pictures;
        Colour colour;
        ElementId alias;
    };
    static const std::array<Row, element_count>& rows();

    ElementCatalogue();

    // (direction, element) for 1..4 and 1..68, or (0, 0) for the empty entry.
    const CatalogueEntry& entry(Direction direction, ElementId element) const
    {
        return entries_[static_cast<std::size_t>(direction)][static_cast<std::size_t>(element)];
    }

    // The first entry, elements 1..68 and within each N..W, whose code is the byte.
    std::optional<CodeMatch> lookup_code(std::uint8_t code) const
    {
        const CodeMatch& m = by_code_[code];
        if (m.element == 0)
            return std::nullopt;
        return m;
    }

    // The substitute of the nine duplicate element numbers, 0 for every other number.
    static std::int16_t alias_of(std::int16_t element);
    // The element that choosing `element` lays, as the palette chooses: its substitute where it
    // has one, else itself.
    static ElementId laid_for(ElementId element)
    {
        const std::int16_t substitute = alias_of(static_cast<std::int16_t>(element));
        return substitute != 0 ? substitute : element;
    }

    // The distinct picture names in catalogue order, and the full text table PictureRef indexes.
    static const std::array<std::string_view, picture_name_count>& picture_names();
    static const std::array<std::string_view, picture_name_count + 2>& picture_texts();

    // The distinct overview colours, 0 first, that ColourRef indexes.
    static constexpr int colour_count = 9;
    static const std::array<Colour, colour_count>& colour_values();

private:
    std::array<std::array<CatalogueEntry, element_count + 1>, direction_count + 1> entries_{};
    std::array<CodeMatch, 256> by_code_{};
};

}  // namespace quarnel
