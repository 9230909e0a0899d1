#include "render/ReferencePicture.h"

#include "model/TerrainMap.h"
#include "render/VectorRegisters.h"

#include <algorithm>
#include <cstring>

namespace quarnel {

namespace {

constexpr QRect kWholeMap(1, 1, TerrainMap::width, TerrainMap::height);

long long ceil_div(long long a, long long b) { return a >= 0 ? (a + b - 1) / b : -(-a / b); }

// Each channel times `weight` / 256, rounded down, alpha 255: a picture's pixel as it is mixed in.
inline QRgb weighted(QRgb p, unsigned weight)
{
    return (((p & 0x00FF00FFu) * weight >> 8) & 0x00FF00FFu) | (((p & 0x0000FF00u) * weight >> 8) & 0x0000FF00u)
           | 0xFF000000u;
}

// The picture reduced by squares of k x k as it is decoded: the sums of one row of squares at a
// time, written out as its last picture row passes. A sum of 32 bits holds a square's 16-bit
// channels up to k = 256; within the pictures' limits k is at most 16 (a picture of 33,554,432 x 1),
// and the row of sums 12 bytes a kept column.
class ReducedColours final : public ColourSink {
public:
    void begin(const PictureShape& shape) override
    {
        width_ = shape.width;
        height_ = shape.height;
        const auto up = [](qint64 a, qint64 b) { return (a + b - 1) / b; };
        k_ = 1;
        while (up(width_, k_) * up(height_, k_) > ReferencePicture::largest_kept)
            ++k_;
        if (k_ > 256)  // never within the pictures' limits: kept as out of memory
            return;
        picture_ = QImage(static_cast<int>(up(width_, k_)), static_cast<int>(up(height_, k_)), QImage::Format_RGB32);
        sums_.assign(static_cast<std::size_t>(picture_.width()) * 3, 0);
        row_ = 0;
    }

    void take(int top, int rows, int left, int count, const QRgba64* colours) override
    {
        if (picture_.isNull())
            return;
        for (int r = 0; r < rows; ++r) {
            const int out_row = (top + r) / k_;
            if (out_row != row_) {
                write_row();
                row_ = out_row;
            }
            const QRgba64* line = colours + static_cast<std::ptrdiff_t>(r) * count;
            for (int i = 0; i < count; ++i) {
                std::uint32_t* sum = sums_.data() + static_cast<std::size_t>((left + i) / k_) * 3;
                sum[0] += line[i].red();
                sum[1] += line[i].green();
                sum[2] += line[i].blue();
            }
        }
    }

    // The picture, once every row is taken; null when it found no memory.
    QImage finish()
    {
        if (picture_.isNull())
            return {};
        write_row();
        return std::move(picture_);
    }

private:
    // The row of squares summed so far: each channel's mean of 16-bit values brought to 8 bits,
    // v / 257 rounded half up.
    void write_row()
    {
        if (row_ >= picture_.height())
            return;
        auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(row_));
        const int rows = std::min(k_, height_ - row_ * k_);
        for (int x = 0; x < picture_.width(); ++x) {
            const int columns = std::min(k_, width_ - x * k_);
            const std::uint64_t n = 257u * static_cast<std::uint64_t>(rows * columns);
            std::uint32_t* sum = sums_.data() + static_cast<std::size_t>(x) * 3;
            const auto mean = [n](std::uint64_t s) { return static_cast<int>((2 * s + n) / (2 * n)); };
            out[x] = qRgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
            sum[0] = sum[1] = sum[2] = 0;
        }
    }

    int width_ = 0;
    int height_ = 0;
    int k_ = 1;
    int row_ = 0;
    QImage picture_;
    std::vector<std::uint32_t> sums_;
};

}  // namespace

PictureRead read_reference_picture(const QString& path, QImage& picture, ProgressSink& progress)
{
    ReducedColours reduced;
    PictureRead read = read_picture_colours(path, map_picture_limits, reduced, progress);
    if (read.end != ReadEnd::done)
        return read;
    QImage kept = reduced.finish();
    if (kept.isNull())
        return {ReadEnd::refused, QStringLiteral("there is not enough memory to keep it")};
    picture = std::move(kept);
    return read;
}

bool ReferencePicture::set_picture(const QImage& picture)
{
    if (picture.isNull() || qint64{picture.width()} * picture.height() > largest_kept)
        return false;
    // As it is read: shared, not copied.
    if (picture.format() == QImage::Format_RGB32) {
        picture_ = picture;
        ++revision_;
        return true;
    }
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

class ReferenceLayer::Rows final : public MapRenderer::MixedPicture {
public:
    explicit Rows(ReferenceLayer& layer) : layer_(layer) {}
    QPoint origin;

    unsigned weight() const override { return layer_.weight_; }
    bool row(int y, const QRgb*& pixels, int& first, int& last) override
    {
        const ReferenceLayer& l = layer_;
        const int view_y = y - origin.y();
        if (view_y < l.area_.top() || view_y > l.area_.bottom())
            return false;
        const auto source_row = static_cast<std::size_t>(static_cast<long long>(view_y - l.covered_.top())
                                                         * l.size_.height() / l.covered_.height());
        pixels = layer_.made_row(source_row);
        first = l.area_.left() + origin.x();
        last = l.area_.right() + origin.x();
        return true;
    }

private:
    ReferenceLayer& layer_;
};

ReferenceLayer::ReferenceLayer() : rows_(std::make_unique<Rows>(*this)) {}
ReferenceLayer::~ReferenceLayer() = default;

qint64 ReferenceLayer::bytes() const
{
    return (scaled_.isNull() ? 0 : scaled_.sizeInBytes()) + static_cast<qint64>(made_.capacity() * sizeof(QRgb))
           + static_cast<qint64>((columns_.capacity() + slots_.capacity()) * sizeof(int));
}

MapRenderer::MixedPicture* ReferenceLayer::rows(const ReferencePicture& reference, const Place& place, QPoint origin)
{
    if (!reference.draws() || !prepare(reference, place))
        return nullptr;
    rows_->origin = origin;
    return rows_.get();
}

bool ReferenceLayer::prepare(const ReferencePicture& reference, const Place& place)
{
    const auto weight = static_cast<unsigned>((reference.opacity() * 256 + 50) / 100);
    if (prepared_of_ == reference.revision() && place_ == place && weight_ == weight)
        return !area_.isEmpty();
    prepared_of_ = reference.revision();
    place_ = place;
    weight_ = weight;
    area_ = QRect();
    made_.clear();
    if (place.pixels < 1 || place.cells < 1)
        return false;
    const auto edge = [&](int cell) {
        return static_cast<int>(ceil_div(static_cast<long long>(cell - 1) * place.pixels, place.cells));
    };
    const QRect c = reference.cells();
    covered_ = QRect(place.map_at + QPoint(edge(c.left()), edge(c.top())),
                     place.map_at + QPoint(edge(c.right() + 1) - 1, edge(c.bottom() + 1) - 1));
    const QRect area = covered_ & QRect(QPoint(0, 0), place.view);
    if (area.isEmpty())
        return false;

    // Kept at the size it covers where that is the smaller, else as it is, its pixels repeated.
    const QImage& kept = reference.picture();
    const QSize full = covered_.size();
    size_ = QSize(std::min(full.width(), kept.width()), std::min(full.height(), kept.height()));
    if (size_ == kept.size()) {
        scaled_ = QImage();
        source_ = kept;
    } else if (scaled_of_ != reference.revision() || scaled_.size() != size_) {
        scaled_
            = kept.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
        scaled_of_ = reference.revision();
    }
    if (size_ != kept.size()) {
        if (scaled_.isNull())  // out of memory: the cells alone
            return false;
        source_ = scaled_;
    }
    columns_.resize(static_cast<std::size_t>(area.width()));
    for (int i = 0; i < area.width(); ++i)
        columns_[static_cast<std::size_t>(i)] = static_cast<int>(
            static_cast<long long>(area.left() + i - covered_.left()) * size_.width() / full.width());
    slots_.assign(static_cast<std::size_t>(size_.height()), -1);
    // Room for every row the view can show, so that a row once made stays where it is.
    const int rows = std::min(size_.height(), area.height());
    made_.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(area.width()));
    area_ = area;
    return true;
}

const QRgb* ReferenceLayer::made_row(std::size_t source_row)
{
    const auto width = static_cast<std::size_t>(area_.width());
    int& slot = slots_[source_row];
    if (slot < 0) {
        slot = static_cast<int>(made_.size() / width);
        made_.resize(made_.size() + width);
        QRgb* out = made_.data() + static_cast<std::size_t>(slot) * width;
        const auto* in = reinterpret_cast<const QRgb*>(source_.constScanLine(static_cast<int>(source_row)));
        for (std::size_t i = 0; i < width; ++i)
            out[i] = weighted(in[columns_[i]], weight_);
    }
    return made_.data() + static_cast<std::size_t>(slot) * width;
}

}  // namespace quarnel
