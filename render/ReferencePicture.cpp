#include "render/ReferencePicture.h"

#include "model/TerrainMap.h"
#include "render/VectorRegisters.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

namespace {

constexpr QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);

long long ceil_div(long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// `count` pixels of `map` mixed with as many of `picture`, `weight` 256ths of the picture: each
// byte (alpha too, which both hold at 255) by itself, sixteen at a time in blocks that the
// compiler turns into vector instructions.
void mix_row(std::uint8_t* __restrict map, const std::uint8_t* __restrict picture, int count, unsigned weight)
{
    const int bytes = 4 * count;
    if (weight == 256) {
        std::memcpy(map, picture, static_cast<std::size_t>(bytes));
        return;
    }
    // Half and half is the mean rounded up: one instruction for sixteen bytes.
    if (weight == 128) {
        int i = 0;
        for (; i + 16 <= bytes; i += 16)
            for (int k = 0; k < 16; ++k)
                map[i + k] = static_cast<std::uint8_t>((map[i + k] + picture[i + k] + 1) >> 1);
        for (; i < bytes; ++i)
            map[i] = static_cast<std::uint8_t>((map[i] + picture[i] + 1) >> 1);
        return;
    }
    const auto rest = static_cast<std::uint16_t>(256 - weight);
    const auto w = static_cast<std::uint16_t>(weight);
    int i = 0;
    for (; i + 16 <= bytes; i += 16)
        for (int k = 0; k < 16; ++k)
            map[i + k] = static_cast<std::uint8_t>((picture[i + k] * w + map[i + k] * rest + 128) >> 8);
    for (; i < bytes; ++i)
        map[i] = static_cast<std::uint8_t>((picture[i] * w + map[i] * rest + 128) >> 8);
}

}  // namespace

bool ReferencePicture::set_picture(const QImage& picture)
{
    if (picture.isNull() || qint64{picture.width()} * picture.height() > largest_kept)
        return false;
    QImage opaque = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (opaque.isNull())
        return false;
    for (int y = 0; y < opaque.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            line[x] |= 0xFF000000u;
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    picture_ = std::move(opaque);
    ++revision_;
    return true;
}

void ReferencePicture::set_cells(const QRect& cells)
{
    const QRect within = cells.normalized() & kWholeMap;
    const QRect now = within.isEmpty() ? kWholeMap : within;
    if (now != cells_) {
        cells_ = now;
        ++revision_;
    }
}

void ReferencePicture::set_opacity(int percent) { opacity_ = std::clamp(percent, 0, 100); }

qint64 ReferenceLayer::bytes() const
{
    return (scaled_.isNull() ? 0 : scaled_.sizeInBytes()) + (shown_.isNull() ? 0 : shown_.sizeInBytes());
}

bool ReferenceLayer::show(const ReferencePicture& reference, const Place& place)
{
    if (shown_of_ == reference.revision() && shown_place_ == place && !shown_.isNull())
        return true;
    shown_ = QImage();
    shown_rect_ = QRect();
    if (place.pixels < 1 || place.cells < 1)
        return false;
    const auto edge = [&](int cell) {
        return static_cast<int>(ceil_div(static_cast<long long>(cell - 1) * place.pixels, place.cells));
    };
    const QRect c = reference.cells();
    const QRect covered(place.map_at + QPoint(edge(c.left()), edge(c.top())),
                        place.map_at + QPoint(edge(c.right() + 1) - 1, edge(c.bottom() + 1) - 1));
    const QRect area = covered & QRect(QPoint(0, 0), place.view);
    if (area.isEmpty())
        return false;

    // Kept at the size it covers where that is the smaller, else as it is, its pixels repeated.
    const QImage& kept = reference.picture();
    const QSize full = covered.size();
    const QSize size(std::min(full.width(), kept.width()), std::min(full.height(), kept.height()));
    const QImage* source = &kept;
    if (size != kept.size()) {
        if (scaled_of_ != reference.revision() || scaled_.size() != size) {
            scaled_ = kept.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32);
            scaled_of_ = reference.revision();
        }
        source = &scaled_;
    } else {
        scaled_ = QImage();
    }
    shown_ = QImage(area.size(), QImage::Format_RGB32);
    if (source->isNull() || shown_.isNull()) {  // out of memory: the cells alone
        shown_ = QImage();
        return false;
    }
    std::vector<int> columns(static_cast<std::size_t>(area.width()));
    for (int i = 0; i < area.width(); ++i)
        columns[static_cast<std::size_t>(i)]
            = static_cast<int>(static_cast<long long>(area.left() + i - covered.left()) * size.width() / full.width());
    int last_row = -1;
    for (int j = 0; j < area.height(); ++j) {
        const int row
            = static_cast<int>(static_cast<long long>(area.top() + j - covered.top()) * size.height() / full.height());
        auto* out = reinterpret_cast<QRgb*>(shown_.scanLine(j));
        if (row == last_row) {
            std::memcpy(out, shown_.constScanLine(j - 1), static_cast<std::size_t>(area.width()) * sizeof(QRgb));
            continue;
        }
        last_row = row;
        const auto* in = reinterpret_cast<const QRgb*>(source->constScanLine(row));
        for (int i = 0; i < area.width(); ++i)
            out[i] = in[columns[static_cast<std::size_t>(i)]];
    }
    shown_rect_ = area;
    shown_place_ = place;
    shown_of_ = reference.revision();
    return true;
}

void ReferenceLayer::draw(const ReferencePicture& reference, const Place& place, QImage& target, QPoint origin,
                          const QRect& clip)
{
    if (!reference.draws() || target.depth() != 32 || !show(reference, place))
        return;
    const QRect area = shown_rect_ & clip & target.rect().translated(-origin);
    if (area.isEmpty())
        return;
    clear_upper_vector_halves();
    const auto weight = static_cast<unsigned>((reference.opacity() * 256 + 50) / 100);
    for (int y = area.top(); y <= area.bottom(); ++y)
        mix_row(target.scanLine(y + origin.y()) + std::size_t{4} * static_cast<std::size_t>(area.left() + origin.x()),
                shown_.constScanLine(y - shown_rect_.top())
                    + std::size_t{4} * static_cast<std::size_t>(area.left() - shown_rect_.left()),
                area.width(), weight);
}

}  // namespace quarnel
