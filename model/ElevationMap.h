#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quarnel {

// 320 rows of 1280 height bytes; cell (x, y) owns byte columns 2x - 1 and 2x of row y.
//
// The bytes are taken zeroed from the system (calloc), which hands out pages of a block this
// large untouched until they are written: heights that stay 0, as they do from start-up until a
// file or an edit sets them, take no memory.
class ElevationMap {
public:
    static constexpr int row_bytes = 1280;
    static constexpr int rows = 320;
    static constexpr int byte_count = row_bytes * rows;

    // Every byte 0.
    ElevationMap();
    ElevationMap(const ElevationMap& other);
    ElevationMap& operator=(const ElevationMap& other);
    ElevationMap(ElevationMap&&) noexcept = default;
    ElevationMap& operator=(ElevationMap&&) noexcept = default;
    ~ElevationMap() = default;

    // Byte column b (1..1280) of row y (1..320).
    std::uint8_t& byte(int b, int y) { return bytes_[index(b, y)]; }
    std::uint8_t byte(int b, int y) const { return bytes_[index(b, y)]; }

    std::uint8_t& first(int x, int y) { return byte(2 * x - 1, y); }
    std::uint8_t first(int x, int y) const { return byte(2 * x - 1, y); }
    std::uint8_t& second(int x, int y) { return byte(2 * x, y); }
    std::uint8_t second(int x, int y) const { return byte(2 * x, y); }

    // Row by row from the top, as the height file lays them out.
    std::span<std::uint8_t> bytes() { return {bytes_.get(), byte_count}; }
    std::span<const std::uint8_t> bytes() const { return {bytes_.get(), byte_count}; }

private:
    static std::size_t index(int b, int y)
    {
        return static_cast<std::size_t>(y - 1) * row_bytes + static_cast<std::size_t>(b - 1);
    }
    struct Free {
        void operator()(std::uint8_t* bytes) const;
    };
    std::unique_ptr<std::uint8_t[], Free> bytes_;
};

}  // namespace quarnel
