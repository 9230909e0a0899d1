#include "render/PictureReader.h"

#include "files/FileSystem.h"
#include "render/AllocationLimit.h"
#include "render/GifDecoder.h"
#include "render/PngRowReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QRgba64>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quarnel {

namespace {

// A band of rows decoded at a time (or one row, where a row is larger), and the most a picture
// that can only be decoded whole may take so: 32 Mi pixels of 32 bits, which every picture of 8
// bits a channel within the height pictures' limits fits.
constexpr qint64 kBandBytes = qint64{16} << 20;
constexpr qint64 kWholeBytes = qint64{128} << 20;
// Pixels turned into luma at a time, the sink's block.
constexpr int kBlockPixels = 1 << 16;

PictureRead refused(QString reason) { return {ReadEnd::refused, std::move(reason)}; }

QString too_many_pixels(qint64 width, qint64 height, qint64 limit)
{
    return QStringLiteral("it is %1 x %2 pixels, more than the %3 pixels a picture may have")
        .arg(width)
        .arg(height)
        .arg(limit);
}

QString too_large_whole(qint64 bytes)
{
    return QStringLiteral("decoded whole, as its format is, it would take %1 bytes, more than the %2 a picture may "
                          "take")
        .arg(grouped_count(bytes), grouped_count(kWholeBytes));
}

const QString out_of_memory = QStringLiteral("out of memory");

// --- Samples into luma

enum class Layout { grey8, grey16_big, grey16, rgb8, rgb16_big, xrgb32, rgba64, indexed8 };

int bytes_per_pixel(Layout layout)
{
    switch (layout) {
    case Layout::grey8:
    case Layout::indexed8:
        return 1;
    case Layout::grey16_big:
    case Layout::grey16:
        return 2;
    case Layout::rgb8:
        return 3;
    case Layout::xrgb32:
        return 4;
    case Layout::rgb16_big:
        return 6;
    case Layout::rgba64:
        return 8;
    }
    return 1;
}

constexpr std::uint32_t luma(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return 299 * red + 587 * green + 114 * blue;
}

std::uint32_t big16(const unsigned char* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

std::uint32_t luma_of_rgb(QRgb c)
{
    return luma(257u * static_cast<std::uint32_t>(qRed(c)), 257u * static_cast<std::uint32_t>(qGreen(c)),
                257u * static_cast<std::uint32_t>(qBlue(c)));
}

struct Colours {
    const QRgb* table = nullptr;
    qsizetype size = 0;
};

void luma_of(const unsigned char* p, Layout layout, Colours colours, int count, std::uint32_t* out)
{
    switch (layout) {
    case Layout::grey8:
        for (int i = 0; i < count; ++i)
            out[i] = 257'000u * p[i];
        return;
    case Layout::grey16_big:
        for (int i = 0; i < count; ++i)
            out[i] = 1000u * big16(p + 2 * i);
        return;
    case Layout::grey16:
        for (int i = 0; i < count; ++i) {
            quint16 v = 0;
            std::memcpy(&v, p + 2 * i, sizeof v);
            out[i] = 1000u * v;
        }
        return;
    case Layout::rgb8:
        for (int i = 0; i < count; ++i)
            out[i] = luma(257u * p[3 * i], 257u * p[3 * i + 1], 257u * p[3 * i + 2]);
        return;
    case Layout::rgb16_big:
        for (int i = 0; i < count; ++i)
            out[i] = luma(big16(p + 6 * i), big16(p + 6 * i + 2), big16(p + 6 * i + 4));
        return;
    case Layout::xrgb32:
        for (int i = 0; i < count; ++i) {
            QRgb c = 0;
            std::memcpy(&c, p + 4 * i, sizeof c);
            out[i] = luma_of_rgb(c);
        }
        return;
    case Layout::rgba64:
        for (int i = 0; i < count; ++i) {
            QRgba64 c{};
            std::memcpy(&c, p + 8 * i, sizeof c);
            out[i] = luma(c.red(), c.green(), c.blue());
        }
        return;
    case Layout::indexed8:
        for (int i = 0; i < count; ++i)
            out[i] = p[i] < colours.size ? luma_of_rgb(colours.table[p[i]]) : 0;
        return;
    }
}

void colours_of(const unsigned char* p, Layout layout, Colours colours, int count, QRgba64* out)
{
    const auto grey = [](std::uint32_t v) {
        const auto g = static_cast<quint16>(v);
        return QRgba64::fromRgba64(g, g, g, 0xFFFF);
    };
    const auto rgb = [](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        return QRgba64::fromRgba64(static_cast<quint16>(red), static_cast<quint16>(green), static_cast<quint16>(blue),
                                   0xFFFF);
    };
    switch (layout) {
    case Layout::grey8:
        for (int i = 0; i < count; ++i)
            out[i] = grey(257u * p[i]);
        return;
    case Layout::grey16_big:
        for (int i = 0; i < count; ++i)
            out[i] = grey(big16(p + 2 * i));
        return;
    case Layout::grey16:
        for (int i = 0; i < count; ++i) {
            quint16 v = 0;
            std::memcpy(&v, p + 2 * i, sizeof v);
            out[i] = grey(v);
        }
        return;
    case Layout::rgb8:
        for (int i = 0; i < count; ++i)
            out[i] = rgb(257u * p[3 * i], 257u * p[3 * i + 1], 257u * p[3 * i + 2]);
        return;
    case Layout::rgb16_big:
        for (int i = 0; i < count; ++i)
            out[i] = rgb(big16(p + 6 * i), big16(p + 6 * i + 2), big16(p + 6 * i + 4));
        return;
    case Layout::xrgb32:
        for (int i = 0; i < count; ++i) {
            QRgb c = 0;
            std::memcpy(&c, p + 4 * i, sizeof c);
            out[i] = QRgba64::fromArgb32(c | 0xFF000000u);
        }
        return;
    case Layout::rgba64:
        std::memcpy(static_cast<void*>(out), p, static_cast<std::size_t>(count) * sizeof(QRgba64));
        return;
    case Layout::indexed8:
        for (int i = 0; i < count; ++i)
            out[i] = p[i] < colours.size ? QRgba64::fromArgb32(colours.table[p[i]] | 0xFF000000u) : grey(0);
        return;
    }
}

// The formats whose rows are read as they stand; any other is converted a block at a time.
std::optional<Layout> layout_of(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Grayscale8:
        return Layout::grey8;
    case QImage::Format_Grayscale16:
        return Layout::grey16;
    case QImage::Format_RGB888:
        return Layout::rgb8;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return Layout::xrgb32;
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
        return Layout::rgba64;
    case QImage::Format_Indexed8:
        return Layout::indexed8;
    default:
        return std::nullopt;
    }
}

// What one read shares: its progress, where the pixels go (as luma or as colours), and the block
// they are made in.
struct Reading {
    Reading(LumaSink& sink, ProgressSink& p) : progress(p), luma_sink(&sink), luma(kBlockPixels) {}
    Reading(ColourSink& sink, ProgressSink& p) : progress(p), colour_sink(&sink), colours(kBlockPixels) {}

    void begin(const PictureShape& shape)
    {
        if (luma_sink != nullptr)
            luma_sink->begin(shape);
        else
            colour_sink->begin(shape);
    }
    // `count` pixels laid out so into the block from place `at` on.
    void convert(const unsigned char* p, Layout layout, Colours table, int count, qint64 at)
    {
        if (luma_sink != nullptr)
            luma_of(p, layout, table, count, luma.data() + at);
        else
            colours_of(p, layout, table, count, colours.data() + at);
    }
    // The block's first `rows` rows of `count` pixels to the sink.
    void take(int top, int rows, int left, int count)
    {
        if (luma_sink != nullptr)
            luma_sink->take(top, rows, left, count, luma.data());
        else
            colour_sink->take(top, rows, left, count, colours.data());
    }

    ProgressSink& progress;
    LumaSink* luma_sink = nullptr;
    ColourSink* colour_sink = nullptr;
    std::vector<std::uint32_t> luma;
    std::vector<QRgba64> colours;
};

// Where rows held in memory go: as picture rows `top` on, columns `left` on.
struct Place {
    int top = 0;
    int left = 0;
};

// `count` rows of `width` pixels held in memory, `stride` bytes apart, handed on in blocks. Rows
// narrower than the picture (left or right of them left out) are handed on one at a time.
void feed_rows(Reading& r, const unsigned char* rows, qint64 stride, Layout layout, Colours colours, int width,
               int count, Place at)
{
    const int bytes = bytes_per_pixel(layout);
    if (width >= kBlockPixels || at.left > 0) {
        for (int y = 0; y < count; ++y)
            for (int x = 0; x < width; x += kBlockPixels) {
                const int pixels = std::min(kBlockPixels, width - x);
                r.convert(rows + y * stride + qint64{x} * bytes, layout, colours, pixels, 0);
                r.take(at.top + y, 1, at.left + x, pixels);
            }
        return;
    }
    const int per_block = kBlockPixels / width;
    for (int y = 0; y < count; y += per_block) {
        const int n = std::min(per_block, count - y);
        for (int k = 0; k < n; ++k)
            r.convert(rows + (y + k) * stride, layout, colours, width, qint64{k} * width);
        r.take(at.top + y, n, 0, width);
    }
}

// Rows `first` to `first + count - 1` of a decoded picture handed on at `at`; other formats than
// the ones read as they stand go through RGBA64 a block at a time. False when out of memory.
bool feed_image(Reading& r, const QImage& image, int first, int count, Place at)
{
    const int width = image.width();
    if (const std::optional<Layout> layout = layout_of(image.format())) {
        const QList<QRgb> table = image.colorTable();
        feed_rows(r, image.constScanLine(first), image.bytesPerLine(), *layout, {table.constData(), table.size()},
                  width, count, at);
        return true;
    }
    const int columns = std::min(width, kBlockPixels);
    const int per_block = at.left > 0 || columns < width ? 1 : std::max(1, kBlockPixels / columns);
    for (int y = 0; y < count; y += per_block)
        for (int x = 0; x < width; x += columns) {
            const QImage piece = image.copy(x, first + y, std::min(columns, width - x), std::min(per_block, count - y))
                                     .convertToFormat(QImage::Format_RGBA64);
            if (piece.isNull())
                return false;
            feed_rows(r, piece.constBits(), piece.bytesPerLine(), Layout::rgba64, {}, piece.width(), piece.height(),
                      {at.top + y, at.left + x});
        }
    return true;
}

// A whole decoded picture handed on in bands, with progress and a stop between them.
PictureRead feed_whole(Reading& r, const QImage& image)
{
    r.begin({image.width(), image.height(), image.format() == QImage::Format_Grayscale16});
    r.progress.set_maximum(static_cast<float>(image.height()));
    const int band = static_cast<int>(
        std::clamp<qint64>(kBandBytes / std::max<qint64>(image.bytesPerLine(), 1), 1, image.height()));
    for (int top = 0; top < image.height(); top += band) {
        if (r.progress.cancelled())
            return {ReadEnd::cancelled, {}};
        const int rows = std::min(band, image.height() - top);
        if (!feed_image(r, image, top, rows, {top, 0}))
            return refused(out_of_memory);
        r.progress.set_value(static_cast<float>(top + rows));
    }
    return {ReadEnd::done, {}};
}

// --- What Qt's decoders say

// What Qt's image decoders say while one of them decodes on this thread (a JPEG cut short: "Corrupt
// JPEG data: premature end of data segment") is taken in, never printed, and refuses the picture.
// Every other message goes where it went before.
class DecoderMessages {
public:
    DecoderMessages() : outer_(current_)
    {
        const std::lock_guard lock(mutex_);
        if (active_++ == 0)
            previous_ = qInstallMessageHandler(filter);
        current_ = this;
    }
    ~DecoderMessages()
    {
        current_ = outer_;
        const std::lock_guard lock(mutex_);
        if (--active_ == 0)
            qInstallMessageHandler(previous_);
    }
    DecoderMessages(const DecoderMessages&) = delete;
    DecoderMessages& operator=(const DecoderMessages&) = delete;

    // The last message, the one the decoder gave up on when it did; empty when there was none.
    const QString& last() const { return last_; }

private:
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (current_ != nullptr && context.category != nullptr
            && std::strncmp(context.category, "qt.gui.imageio", 14) == 0) {
            current_->last_ = message;
            return;
        }
        if (previous_ != nullptr)
            previous_(type, context, message);
    }

    static inline std::mutex mutex_;
    static inline int active_ = 0;
    static inline QtMessageHandler previous_ = nullptr;
    static inline thread_local DecoderMessages* current_ = nullptr;
    DecoderMessages* outer_;
    QString last_;
};

QString reader_reason(const QImageReader& reader)
{
    const QString reason = reader.errorString();
    return reason.isEmpty() || reason == QLatin1String("Unknown error")
               ? QStringLiteral("it is not a picture that can be read")
               : reason;
}

// One decode through Qt, its messages taken in. Null, with the reason, on any complaint.
QImage decode_with_qt(QImageReader& reader, QString& reason)
{
    set_allocation_limit_once();
    const DecoderMessages messages;
    QImage image;
    const bool read = reader.read(&image);
    if (!messages.last().isEmpty())
        reason = messages.last();
    else if (!read)
        reason = reader_reason(reader);
    return reason.isEmpty() ? image : QImage();
}

qint64 bytes_decoded(QSize size, QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    return qint64{size.width()} * size.height() * std::max(bits, 8) / 8;
}

// --- The formats

struct FreeMemory {
    void operator()(unsigned char* p) const { std::free(p); }
};
using Memory = std::unique_ptr<unsigned char[], FreeMemory>;

Memory allocate(qint64 bytes) { return Memory(static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes)))); }

Layout layout_of(PngRowReader::Samples samples)
{
    switch (samples) {
    case PngRowReader::Samples::Grey8:
        return Layout::grey8;
    case PngRowReader::Samples::Grey16:
        return Layout::grey16_big;
    case PngRowReader::Samples::Rgb8:
        return Layout::rgb8;
    case PngRowReader::Samples::Rgb16:
        return Layout::rgb16_big;
    }
    return Layout::grey8;
}

PictureRead read_png(QIODevice& file, const PictureLimits& limits, Reading& r)
{
    PngRowReader png(file);
    if (!png.start())
        return refused(png.error());
    const int width = png.width();
    const int height = png.height();
    if (qint64{width} * height > limits.pixels)
        return refused(too_many_pixels(width, height, limits.pixels));
    const qint64 stride = png.row_bytes();
    const Layout layout = layout_of(png.samples());
    if (png.interlaced() && stride * height > kWholeBytes)
        return refused(too_large_whole(stride * height));
    const int band = png.interlaced() ? height : static_cast<int>(std::clamp<qint64>(kBandBytes / stride, 1, height));
    const Memory rows = allocate(stride * band);
    if (!rows)
        return refused(out_of_memory);
    r.begin({width, height, png.samples() == PngRowReader::Samples::Grey16});
    r.progress.set_maximum(static_cast<float>(height));
    if (png.interlaced() && !png.read_all(rows.get()))
        return refused(png.error());
    for (int top = 0; top < height; top += band) {
        if (r.progress.cancelled())
            return {ReadEnd::cancelled, {}};
        const int count = std::min(band, height - top);
        if (!png.interlaced() && !png.read_rows(rows.get(), count))
            return refused(png.error());
        feed_rows(r, rows.get(), stride, layout, {}, width, count, {top, 0});
        r.progress.set_value(static_cast<float>(top + count));
    }
    if (!png.finish())
        return refused(png.error());
    return {ReadEnd::done, {}};
}

std::uint32_t le32(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]))
           | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8
           | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16
           | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

void put_le32(QByteArray& b, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An uncompressed BMP's rows lie at fixed places, a band of them together: the header with its
// colour table or masks, then rows of `stride` bytes, from the bottom row up (or the top down).
struct BmpRows {
    QByteArray header;  // every byte before the first row
    qint64 stride = 0;
    int width = 0;
    int height = 0;
    int bits = 0;
    bool bottom_up = true;
};

// The rows of a BMP that Qt reads uncompressed from a header of its own (version 3 or later),
// or nothing for the rest (compressed, OS/2), which is decoded whole.
std::optional<BmpRows> uncompressed_bmp(QIODevice& file)
{
    const QByteArray start = file.peek(54);
    if (start.size() < 54 || le32(start, 14) < 40)
        return std::nullopt;
    const std::uint32_t data_at = le32(start, 10);
    const auto width = static_cast<qint32>(le32(start, 18));
    const auto height = static_cast<qint32>(le32(start, 22));
    const int bits = static_cast<unsigned char>(start[28]) | static_cast<unsigned char>(start[29]) << 8;
    const std::uint32_t compression = le32(start, 30);
    const bool plain = compression == 0 || (compression == 3 && (bits == 16 || bits == 32));
    if (!plain || width < 1 || height == 0 || height == INT32_MIN || data_at < 54 || data_at > (1u << 16)
        || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return std::nullopt;
    BmpRows rows;
    rows.header = file.peek(data_at);
    if (rows.header.size() != static_cast<qsizetype>(data_at))
        return std::nullopt;
    rows.stride = (qint64{width} * bits + 31) / 32 * 4;
    rows.width = width;
    rows.height = height > 0 ? height : -height;
    rows.bits = bits;
    rows.bottom_up = height > 0;
    return rows;
}

// A BMP of a piece of another's rows, for Qt's BMP reader to decode as a picture of its own: the
// header given the piece's size, then the piece's rows, taken from the file as they are asked for
// (each padded to four bytes as a BMP's rows are). A piece narrower than the picture begins on a
// whole byte, so pieces are cut across only pictures of 8 bits a pixel or more.
class BmpPiece final : public QIODevice {
public:
    BmpPiece(QIODevice& file, const BmpRows& bmp, QRect piece) : file_(file), bmp_(bmp), piece_(piece)
    {
        header_ = bmp.header;
        row_bytes_ = (qint64{piece.width()} * bmp.bits + 7) / 8;
        stride_ = (qint64{piece.width()} * bmp.bits + 31) / 32 * 4;
        const qint64 data = stride_ * piece.height();
        put_le32(header_, 2, static_cast<std::uint32_t>(header_.size() + data));
        put_le32(header_, 18, static_cast<std::uint32_t>(piece.width()));
        put_le32(header_, 22, static_cast<std::uint32_t>(bmp.bottom_up ? piece.height() : -piece.height()));
        put_le32(header_, 34, static_cast<std::uint32_t>(data));
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return header_.size() + stride_ * piece_.height(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        qint64 done = 0;
        for (qint64 at = pos(); done < most && at < size();) {
            qint64 n = 0;
            if (at < header_.size()) {
                n = std::min(most - done, header_.size() - at);
                std::memcpy(data + done, header_.constData() + at, static_cast<size_t>(n));
            } else {
                const qint64 offset = at - header_.size();
                const qint64 row = offset / stride_;  // in the piece's own order, as stored
                const qint64 within = offset % stride_;
                // The piece's first row in the file: the band's, from the bottom or the top.
                const qint64 first = bmp_.bottom_up ? bmp_.height - piece_.top() - piece_.height() : piece_.top();
                const qint64 rows_at = bmp_.header.size() + first * bmp_.stride;
                if (piece_.width() == bmp_.width) {
                    // Whole rows lie in the file as the piece has them: read in one go.
                    n = std::min(most - done, size() - at);
                    if (!file_.seek(rows_at + offset) || file_.read(data + done, n) != n)
                        return done > 0 ? done : -1;
                } else if (within < row_bytes_) {
                    n = std::min(most - done, row_bytes_ - within);
                    const qint64 from = rows_at + row * bmp_.stride + qint64{piece_.left()} * bmp_.bits / 8 + within;
                    if (!file_.seek(from) || file_.read(data + done, n) != n)
                        return done > 0 ? done : -1;
                } else {
                    n = std::min(most - done, stride_ - within);
                    std::memset(data + done, 0, static_cast<size_t>(n));
                }
            }
            done += n;
            at += n;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& file_;
    const BmpRows& bmp_;
    QRect piece_;
    QByteArray header_;
    qint64 row_bytes_ = 0;
    qint64 stride_ = 0;
};

PictureRead read_whole_with_qt(QIODevice& file, const PictureLimits& limits, Reading& r);

PictureRead read_bmp(QIODevice& file, qint64 file_size, const PictureLimits& limits, Reading& r)
{
    const std::optional<BmpRows> bmp = uncompressed_bmp(file);
    if (!bmp)
        return read_whole_with_qt(file, limits, r);
    const int width = bmp->width;
    const int height = bmp->height;
    if (qint64{width} * height > limits.pixels)
        return refused(too_many_pixels(width, height, limits.pixels));
    // Qt's reader would take a file cut short for a whole picture and make up the rest.
    if (file_size < bmp->header.size() + bmp->stride * height)
        return refused(QStringLiteral("it ends before its picture does"));
    // Qt decodes these into 32 bits a pixel at most: bands of rows, and a row wider than a band in
    // pieces where the bits allow.
    const qint64 row_bytes = qint64{width} * 4;
    const int band = static_cast<int>(std::clamp<qint64>(kBandBytes / row_bytes, 1, height));
    const int columns = row_bytes > kBandBytes && bmp->bits >= 8 ? static_cast<int>(kBandBytes / 4) : width;
    r.begin({width, height, false});
    r.progress.set_maximum(static_cast<float>(height));
    for (int top = 0; top < height; top += band) {
        if (r.progress.cancelled())
            return {ReadEnd::cancelled, {}};
        const int rows = std::min(band, height - top);
        for (int left = 0; left < width; left += columns) {
            const QRect piece(left, top, std::min(columns, width - left), rows);
            BmpPiece device(file, *bmp, piece);
            if (!device.open(QIODevice::ReadOnly))
                return refused(out_of_memory);
            QImageReader reader(&device, "bmp");
            QString reason;
            const QImage image = decode_with_qt(reader, reason);
            if (image.isNull())
                return refused(reason);
            if (image.size() != piece.size())
                return refused(QStringLiteral("its picture data is damaged"));
            if (!feed_image(r, image, 0, rows, {top, left}))
                return refused(out_of_memory);
        }
        r.progress.set_value(static_cast<float>(top + rows));
    }
    return {ReadEnd::done, {}};
}

PictureRead read_gif(QIODevice& file, const PictureLimits& limits, Reading& r)
{
    const GifPicture gif = decode_gif(
        file, {.side = 0xFFFF, .pixels = std::min(limits.pixels, kWholeBytes / 4), .transparent_black = false});
    if (gif.image.isNull())
        return refused(gif.reason);
    return feed_whole(r, gif.image);
}

PictureRead read_whole_with_qt(QIODevice& file, const PictureLimits& limits, Reading& r)
{
    set_allocation_limit_once();
    QImageReader reader(&file);
    // A photo's orientation tag turns it as picture viewers show it.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        if (qint64{size.width()} * size.height() > limits.pixels)
            return refused(too_many_pixels(size.width(), size.height(), limits.pixels));
        if (const qint64 bytes = bytes_decoded(size, reader.imageFormat()); bytes > kWholeBytes)
            return refused(too_large_whole(bytes));
    }
    QString reason;
    const QImage image = decode_with_qt(reader, reason);
    if (image.isNull())
        return refused(reason);
    // Some formats tell their size only by decoding; the decoded picture is held to the limit too.
    if (qint64{image.width()} * image.height() > limits.pixels)
        return refused(too_many_pixels(image.width(), image.height(), limits.pixels));
    return feed_whole(r, image);
}

}  // namespace

namespace {

// A picture file open for reading, `size` bytes long, by the format its first bytes say.
PictureRead read_device(QIODevice& file, qint64 size, const PictureLimits& limits, Reading& reading)
{
    const QByteArray start = file.peek(8);
    if (start == QByteArray("\x89PNG\r\n\x1a\n", 8))
        return read_png(file, limits, reading);
    if (start.startsWith("BM"))
        return read_bmp(file, size, limits, reading);
    if (start.startsWith("GIF87a") || start.startsWith("GIF89a"))
        return read_gif(file, limits, reading);
    return read_whole_with_qt(file, limits, reading);
}

}  // namespace

namespace {

PictureRead read_file(const QString& path, const PictureLimits& limits, Reading& reading)
{
    const OpenedFile opened = open_regular_file(path, limits.file_bytes);
    if (!opened.file)
        return refused(opened.reason);
    return read_device(*opened.file, opened.stamp.size, limits, reading);
}

PictureRead read_data(const QByteArray& bytes, const PictureLimits& limits, Reading& reading)
{
    if (bytes.size() > limits.file_bytes)
        return refused(
            QStringLiteral("it is %1 bytes long, more than the %2 it may be").arg(bytes.size()).arg(limits.file_bytes));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return refused(out_of_memory);
    return read_device(buffer, bytes.size(), limits, reading);
}

}  // namespace

PictureRead read_picture_luma(const QString& path, const PictureLimits& limits, LumaSink& sink, ProgressSink& progress)
{
    Reading reading(sink, progress);
    return read_file(path, limits, reading);
}

PictureRead read_picture_luma_data(const QByteArray& bytes, const PictureLimits& limits, LumaSink& sink,
                                   ProgressSink& progress)
{
    Reading reading(sink, progress);
    return read_data(bytes, limits, reading);
}

PictureRead read_picture_colours(const QString& path, const PictureLimits& limits, ColourSink& sink,
                                 ProgressSink& progress)
{
    Reading reading(sink, progress);
    return read_file(path, limits, reading);
}

PictureRead read_picture_colours_data(const QByteArray& bytes, const PictureLimits& limits, ColourSink& sink,
                                      ProgressSink& progress)
{
    Reading reading(sink, progress);
    return read_data(bytes, limits, reading);
}

PictureRead luma_of_image(const QImage& picture, LumaSink& sink, ProgressSink& progress)
{
    Reading reading(sink, progress);
    if (picture.width() < 1 || picture.height() < 1)
        return refused(QStringLiteral("it has no pixels"));
    return feed_whole(reading, picture);
}

}  // namespace quarnel
