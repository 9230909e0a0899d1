#include "model/TerrainMap.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace quarnel {

namespace {

TerrainCell* allocated(bool zeroed)
{
    void* cells = zeroed ? std::calloc(TerrainMap::cell_count, sizeof(TerrainCell))
                         : std::malloc(TerrainMap::cell_count * sizeof(TerrainCell));
    if (cells == nullptr)
        throw std::bad_alloc();
    return static_cast<TerrainCell*>(cells);
}

}  // namespace

TerrainMap::TerrainMap() : cells_(allocated(true)) {}

TerrainMap::TerrainMap(const TerrainMap& other) { *this = other; }

TerrainMap& TerrainMap::operator=(const TerrainMap& other)
{
    if (this == &other)
        return *this;
    const std::lock_guard lock(other.marking_);
    // A map never written copies as a fresh one with the same note: no page of either is touched.
    // One moved from copies as a map never written.
    if (!other.written_ || other.cells_ == nullptr) {
        std::free(cells_);
        cells_ = allocated(true);
        written_ = false;
        marks_noted_.store(other.cells_ != nullptr && other.marks_noted_.load(), std::memory_order_relaxed);
        return *this;
    }
    if (cells_ == nullptr)
        cells_ = allocated(false);
    std::memcpy(static_cast<void*>(cells_), other.cells_, cell_count * sizeof(TerrainCell));
    written_ = true;
    marks_noted_.store(false, std::memory_order_relaxed);
    return *this;
}

TerrainMap::TerrainMap(TerrainMap&& other) noexcept { *this = std::move(other); }

TerrainMap& TerrainMap::operator=(TerrainMap&& other) noexcept
{
    if (this == &other)
        return *this;
    std::free(cells_);
    cells_ = std::exchange(other.cells_, nullptr);
    written_ = std::exchange(other.written_, false);
    marks_noted_.store(other.marks_noted_.exchange(false), std::memory_order_relaxed);
    return *this;
}

TerrainMap::~TerrainMap() { std::free(cells_); }

void TerrainMap::mark_rows_empty()
{
    if (!written_) {
        marks_noted_.store(true, std::memory_order_release);
        return;
    }
    for (int y = 1; y <= height; ++y)
        cell(1, y).picture = PictureRef::empty_mark();
}

void TerrainMap::write_marks() const
{
    if (!marks_noted_.load(std::memory_order_acquire))
        return;
    // Readers on other threads may come here at once; one writes, the others wait for it.
    const std::lock_guard lock(marking_);
    if (!marks_noted_.load(std::memory_order_relaxed))
        return;
    for (int y = 1; y <= height; ++y)
        cells_[index(1, y)].picture = PictureRef::empty_mark();
    written_ = true;
    marks_noted_.store(false, std::memory_order_release);
}

}  // namespace quarnel
