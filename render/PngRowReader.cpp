#include "render/PngRowReader.h"

#include <csetjmp>

#include <png.h>

namespace quarnel {

// libpng reports failures by longjmp: every call into it runs inside guarded(), and nothing with
// a destructor lives in the frames a jump may skip.
struct PngRowReader::State {
    QIODevice& device;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    Samples samples = Samples::Grey8;
    qint64 row_bytes = 0;
    bool failed = false;
    QString error;

    explicit State(QIODevice& d) : device(d) {}
};

namespace {

// The chunks the pixels do not need: left unread, so that their own faults (an sRGB profile
// libpng knows to be wrong, a bad text chunk) are no reason to refuse a picture. Their check sums
// are still checked.
constexpr png_byte kUnused[]
    = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0"
      "tIME\0tRNS\0zTXt";
constexpr int kUnusedCount = static_cast<int>(sizeof kUnused / 5);

void fail(PngRowReader::State& s, const QString& reason)
{
    if (!s.failed) {
        s.failed = true;
        s.error = reason;
    }
}

void on_read(png_structp png, png_bytep data, png_size_t length)
{
    auto& s = *static_cast<PngRowReader::State*>(png_get_io_ptr(png));
    const qint64 got = s.device.read(reinterpret_cast<char*>(data), static_cast<qint64>(length));
    if (got == static_cast<qint64>(length))
        return;
    fail(s, got < 0 ? s.device.errorString() : QStringLiteral("it ends before its picture does"));
    png_error(png, "read failed");
}

[[noreturn]] void on_error(png_structp png, png_const_charp message)
{
    fail(*static_cast<PngRowReader::State*>(png_get_error_ptr(png)), QString::fromLatin1(message));
    png_longjmp(png, 1);
}

// A warning is a fault of the file as much as an error is.
[[noreturn]] void on_warning(png_structp png, png_const_charp message) { on_error(png, message); }

template <typename F> bool guarded(PngRowReader::State& s, F&& f)
{
    if (s.failed || s.png == nullptr)
        return false;
    if (setjmp(png_jmpbuf(s.png)) != 0)
        return false;
    f();
    return !s.failed;
}

}  // namespace

PngRowReader::PngRowReader(QIODevice& device) : state_(std::make_unique<State>(device))
{
    State& s = *state_;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, on_error, on_warning);
    if (s.png != nullptr)
        s.info = png_create_info_struct(s.png);
    if (s.png == nullptr || s.info == nullptr)
        fail(s, QStringLiteral("out of memory"));
}

PngRowReader::~PngRowReader()
{
    if (state_->png != nullptr)
        png_destroy_read_struct(&state_->png, state_->info != nullptr ? &state_->info : nullptr, nullptr);
}

bool PngRowReader::start()
{
    State& s = *state_;
    return guarded(s, [&s] {
        png_set_read_fn(s.png, &s, on_read);
        // The program's own limits on a picture's size are checked once the header is read.
        png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
        png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kUnused, kUnusedCount);
        png_read_info(s.png, s.info);
        const png_byte colour = png_get_color_type(s.png, s.info);
        if (colour == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(s.png);
        if (colour == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(s.png, s.info) < 8)
            png_set_expand_gray_1_2_4_to_8(s.png);
        if ((colour & PNG_COLOR_MASK_ALPHA) != 0)
            png_set_strip_alpha(s.png);
        s.interlaced = png_get_interlace_type(s.png, s.info) != PNG_INTERLACE_NONE;
        if (s.interlaced)
            png_set_interlace_handling(s.png);
        png_read_update_info(s.png, s.info);
        s.width = static_cast<int>(png_get_image_width(s.png, s.info));
        s.height = static_cast<int>(png_get_image_height(s.png, s.info));
        s.row_bytes = static_cast<qint64>(png_get_rowbytes(s.png, s.info));
        const bool grey = png_get_channels(s.png, s.info) == 1;
        const bool deep = png_get_bit_depth(s.png, s.info) == 16;
        s.samples = grey ? (deep ? Samples::Grey16 : Samples::Grey8) : (deep ? Samples::Rgb16 : Samples::Rgb8);
    });
}

int PngRowReader::width() const { return state_->width; }
int PngRowReader::height() const { return state_->height; }
bool PngRowReader::interlaced() const { return state_->interlaced; }
PngRowReader::Samples PngRowReader::samples() const { return state_->samples; }
qint64 PngRowReader::row_bytes() const { return state_->row_bytes; }

bool PngRowReader::read_rows(unsigned char* into, int rows)
{
    State& s = *state_;
    return guarded(s, [&s, into, rows] {
        for (int r = 0; r < rows; ++r)
            png_read_row(s.png, into + r * s.row_bytes, nullptr);
    });
}

bool PngRowReader::read_all(unsigned char* into)
{
    State& s = *state_;
    return guarded(s, [&s, into] {
        const int passes = png_set_interlace_handling(s.png);
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < s.height; ++y)
                png_read_row(s.png, into + y * s.row_bytes, nullptr);
    });
}

bool PngRowReader::finish()
{
    State& s = *state_;
    return guarded(s, [&s] { png_read_end(s.png, nullptr); });
}

const QString& PngRowReader::error() const { return state_->error; }

}  // namespace quarnel
