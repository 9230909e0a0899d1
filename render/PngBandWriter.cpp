/*
 * Encodes a picture as PNG straight into a device, holding no rows of its own between calls. The
 * constructor sends the header, each write_rows() call appends the next rows from the top down,
 * and finish() closes the stream. They share one State, in which the first failure sticks: from
 * then on each call returns false and error() keeps the first reason.
 */
#include "render/PngBandWriter.h"

#include "files/FileBytes.h"

#include <bit>
#include <csetjmp>

#include <png.h>

namespace quarnel {

// libpng reports failures by longjmp: every call into it runs inside guarded(), and nothing with
// a destructor lives in the frames a jump may skip.
struct PngBandWriter::State {
    QIODevice& device;
    int width;
    int height;
    Kind kind;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int rows_written = 0;
    bool failed = false;
    QString error;

    State(QIODevice& d, int w, int h, Kind k) : device(d), width(w), height(h), kind(k) {}
};

namespace {

static_assert(std::endian::native == std::endian::little, "RGB32 rows are handed to libpng as B, G, R, X bytes");

// A fast setting: a picture at 64 pixels a cell is over 2 GB of pixels. Tiles repeat along a row,
// which zlib finds on its own; row filters and harder searches made the files of tile maps larger
// or no smaller and took three times as long.
constexpr int kCompressionLevel = 3;

// The first reason wins: on_write() records the device's own before png_error() leads to
// on_error(), whose general "write failed" is then dropped.
void fail(PngBandWriter::State& s, const QString& reason)
{
    if (!s.failed) {
        s.failed = true;
        s.error = reason;
    }
}

void on_write(png_structp png, png_bytep data, png_size_t length)
{
    auto& s = *static_cast<PngBandWriter::State*>(png_get_io_ptr(png));
    if (!write_whole(s.device, reinterpret_cast<const char*>(data), static_cast<qint64>(length))) {
        fail(s, failure_reason(s.device));
        png_error(png, "write failed");
    }
}

// Empty rather than null, since libpng would put its own stdio flush in place of a null one.
void on_flush(png_structp) {}

// libpng requires that its error handler never return. The temporary QString is gone by the end of
// the first statement, before the jump.
[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    fail(*static_cast<PngBandWriter::State*>(png_get_error_ptr(png)), QString::fromLatin1(message));
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

template <typename F> bool guarded(PngBandWriter::State& s, F&& f)
{
    if (s.failed || s.png == nullptr)
        return false;
    // The jump lands here, so f() must run while this frame is still live; setjmp in a helper that
    // had returned would be undefined.
    if (setjmp(png_jmpbuf(s.png)) != 0)
        return false;
    f();
    return !s.failed;
}

}  // namespace

// The header is written here, so the device must already be open for writing, and it must outlive
// the last write. A failure shows only in error() or in the next call's result.
PngBandWriter::PngBandWriter(QIODevice& device, int width, int height, Kind kind)
    : state_(std::make_unique<State>(device, width, height, kind))
{
    State& s = *state_;
    if (width < 1 || height < 1) {
        fail(s, QStringLiteral("a picture of %1 x %2 pixels cannot be written").arg(width).arg(height));
        return;
    }
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
    if (s.png != nullptr)
        s.info = png_create_info_struct(s.png);
    if (s.png == nullptr || s.info == nullptr) {
        fail(s, QStringLiteral("out of memory"));
        return;
    }
    guarded(s, [&s] {
        png_set_write_fn(s.png, &s, on_write, on_flush);
        png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height),
                     s.kind == Kind::Grey16 ? 16 : 8, s.kind == Kind::Rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(s.png, kCompressionLevel);
        png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_write_info(s.png, s.info);
        // These follow png_write_info(), which sets the depth and channel count they build on. The
        // filler makes libpng take 4 bytes a pixel and write 3.
        if (s.kind == Kind::Rgb) {
            png_set_bgr(s.png);
            png_set_filler(s.png, 0, PNG_FILLER_AFTER);
        }
        // PNG keeps 16-bit samples big-endian.
        if (s.kind == Kind::Grey16)
            png_set_swap(s.png);
    });
}

// Frees the handles after a failure too, but writes nothing: without finish() the file lacks its
// end.
PngBandWriter::~PngBandWriter()
{
    if (state_->png != nullptr)
        png_destroy_write_struct(&state_->png, state_->info != nullptr ? &state_->info : nullptr);
}

bool PngBandWriter::write_rows(const QImage& band, int rows)
{
    State& s = *state_;
    const QImage::Format wanted = s.kind == Kind::Rgb    ? QImage::Format_RGB32
                                  : s.kind == Kind::Grey ? QImage::Format_Grayscale8
                                                         : QImage::Format_Grayscale16;
    // With 96 of 100 rows written, a band 8 high passes with rows = 4 and fails with 8.
    if (band.format() != wanted || band.width() != s.width || rows < 0 || rows > band.height()
        || rows > s.height - s.rows_written) {
        fail(s, QStringLiteral("a band does not fit the picture"));
        return false;
    }
    return guarded(s, [&s, &band, rows] {
        for (int r = 0; r < rows; ++r)
            png_write_row(s.png, band.constScanLine(r));
        s.rows_written += rows;
    });
}

bool PngBandWriter::finish()
{
    State& s = *state_;
    if (!s.failed && s.rows_written != s.height)
        fail(s, QStringLiteral("%1 of its %2 rows were drawn").arg(s.rows_written).arg(s.height));
    return guarded(s, [&s] { png_write_end(s.png, s.info); });
}

const QString& PngBandWriter::error() const { return state_->error; }

}  // namespace quarnel
