#include "render/ReferencePicture.h"

#include "model/TerrainMap.h"
#include "render/VectorRegisters.h"

#include <algorithm>
#include <cstdlib>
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

// The picture reduced by squares of k x k as it is decoded. A row of squares of one picture row
// (every row when k is 1, a picture one row high, or a last row of squares one row high) is written
// out as it passes, a square's sums carried from one block of the row to the next; one of more
// rows is summed in a row of sums until its last picture row passes. So the memory it takes beside
// the kept picture is none for those and 12 bytes a kept column for the others (at most 24 MiB,
// for a picture of 16,777,216 x 2). A sum of 32 bits holds a square's 16-bit channels up to k =
// 256; within the pictures' limits k is at most 16.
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
        if (k_ > 1 && height_ > 1)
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
            if (rows_of(row_) == 1) {
                write_along(line, left, count);
                continue;
            }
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
    int rows_of(int out_row) const { return std::min(k_, height_ - out_row * k_); }
    int columns_of(int out_column) const { return std::min(k_, width_ - out_column * k_); }

    // Each channel's mean of `n` 16-bit values brought to 8 bits, v / 257 rounded half up.
    static QRgb mean(const std::uint32_t* sum, int n)
    {
        const std::uint64_t d = 257u * static_cast<std::uint64_t>(n);
        const auto channel = [d](std::uint64_t s) { return static_cast<int>((2 * s + d) / (2 * d)); };
        return qRgb(channel(sum[0]), channel(sum[1]), channel(sum[2]));
    }

    // Pixels of a row of squares one picture row high, each square written as its last pixel
    // passes.
    void write_along(const QRgba64* line, int left, int count)
    {
        auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(row_));
        for (int i = 0; i < count; ++i) {
            carry_[0] += line[i].red();
            carry_[1] += line[i].green();
            carry_[2] += line[i].blue();
            const int x = left + i;
            if ((x + 1) % k_ == 0 || x + 1 == width_) {
                out[x / k_] = mean(carry_, columns_of(x / k_));
                carry_[0] = carry_[1] = carry_[2] = 0;
            }
        }
    }

    // The row of squares summed so far, when it is summed.
    void write_row()
    {
        if (row_ >= picture_.height() || rows_of(row_) == 1)
            return;
        auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(row_));
        const int rows = rows_of(row_);
        for (int x = 0; x < picture_.width(); ++x) {
            std::uint32_t* sum = sums_.data() + static_cast<std::size_t>(x) * 3;
            out[x] = mean(sum, rows * columns_of(x));
            sum[0] = sum[1] = sum[2] = 0;
        }
    }

    int width_ = 0;
    int height_ = 0;
    int k_ = 1;
    int row_ = 0;
    QImage picture_;
    std::vector<std::uint32_t> sums_;
    std::uint32_t carry_[3] = {};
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
    const auto edge = [&](int cell) {
        return static_cast<int>(ceil_div(static_cast<long long>(cell - 1) * place.pixels, place.cells));
    };
    const QRect c = reference.cells();
    const QRect covered = place.pixels < 1 || place.cells < 1
                              ? QRect()
                              : QRect(place.map_at + QPoint(edge(c.left()), edge(c.top())),
                                      place.map_at + QPoint(edge(c.right() + 1) - 1, edge(c.bottom() + 1) - 1));
    const QRect area = covered & QRect(QPoint(0, 0), place.view);
    // Scrolled across alone: the rows made move by the columns scrolled, and only the columns that
    // come in are made; far across, they are made again.
    if (!area.isEmpty() && !area_.isEmpty() && prepared_of_ == reference.revision() && weight_ == weight
        && place.view == place_.view && place.pixels == place_.pixels && place.cells == place_.cells
        && covered.size() == covered_.size() && covered.top() == covered_.top() && area.width() == area_.width()
        && std::abs(area.left() - covered.left() - made_left_) < area.width()) {
        place_ = place;
        covered_ = covered;
        area_ = area;
        shift_rows(area.left() - covered.left() - made_left_);
        return true;
    }
    prepared_of_ = reference.revision();
    place_ = place;
    weight_ = weight;
    covered_ = covered;
    area_ = QRect();
    made_.clear();
    made_of_.clear();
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
    made_left_ = area.left() - covered_.left();
    columns_.resize(static_cast<std::size_t>(area.width()));
    for (int i = 0; i < area.width(); ++i)
        columns_[static_cast<std::size_t>(i)] = column_of(made_left_ + i);
    slots_.assign(static_cast<std::size_t>(size_.height()), -1);
    // Room for every row the view can show, so that a row once made stays where it is.
    const int rows = std::min(size_.height(), area.height());
    made_.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(area.width()));
    area_ = area;
    return true;
}

int ReferenceLayer::column_of(int covered_column) const
{
    return static_cast<int>(static_cast<long long>(covered_column) * size_.width() / covered_.width());
}

void ReferenceLayer::make(QRgb* row, std::size_t source_row, int from, int to) const
{
    const auto* in = reinterpret_cast<const QRgb*>(source_.constScanLine(static_cast<int>(source_row)));
    for (int i = from; i < to; ++i)
        row[i] = weighted(in[columns_[static_cast<std::size_t>(i)]], weight_);
}

void ReferenceLayer::shift_rows(int by)
{
    if (by == 0)
        return;
    const int width = area_.width();
    made_left_ += by;
    for (int i = 0; i < width; ++i)
        columns_[static_cast<std::size_t>(i)] = column_of(made_left_ + i);
    const auto kept = static_cast<std::size_t>(width - std::abs(by)) * sizeof(QRgb);
    for (std::size_t slot = 0; slot < made_of_.size(); ++slot) {
        QRgb* row = made_.data() + slot * static_cast<std::size_t>(width);
        if (by > 0) {
            std::memmove(row, row + by, kept);
            make(row, made_of_[slot], width - by, width);
        } else {
            std::memmove(row - by, row, kept);
            make(row, made_of_[slot], 0, -by);
        }
    }
}

const QRgb* ReferenceLayer::made_row(std::size_t source_row)
{
    const auto width = static_cast<std::size_t>(area_.width());
    int& slot = slots_[source_row];
    if (slot < 0) {
        slot = static_cast<int>(made_of_.size());
        made_of_.push_back(source_row);
        made_.resize(made_.size() + width);
        make(made_.data() + static_cast<std::size_t>(slot) * width, source_row, 0, static_cast<int>(width));
    }
    return made_.data() + static_cast<std::size_t>(slot) * width;
}

}  // namespace quarnel
