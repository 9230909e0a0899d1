#include "render/PngBandWriter.h"

#include "files/FileBytes.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <zlib.h>

namespace quarnel {

namespace {

static_assert(std::endian::native == std::endian::little,
              "RGB32 rows are read as B, G, R, X bytes, 16-bit grey ones low byte first");

// A fast setting: a picture at 64 pixels a cell is over 2 GB of pixels. Tiles repeat along a row,
// which zlib finds on its own; row filters and harder searches made the files of tile maps larger
// or no smaller and took three times as long.
constexpr int kCompressionLevel = 3;
// The raw bytes of a piece, the unit of work of a thread: large enough that the window each piece
// starts afresh costs next to nothing in size, small enough that its drawn rows stay in the
// core's cache (4 rows at 64 pixels a cell, 655 KB of pixels).
constexpr std::size_t kPieceBytes = 512 * 1024;
// One stream's output goes to the device whenever it holds this much: the size of libpng's IDAT
// chunks, so that its buffer stays small and a device that fails part-way fails in the data.
constexpr std::size_t kChunkBytes = 8192;

constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Before every chunk's data: its length and its type. After it: the CRC of type and data.
constexpr std::size_t kChunkHead = 8;

void put_be32(unsigned char* at, std::uint32_t value)
{
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

uLong crc_of(uLong crc, const unsigned char* data, std::size_t size) { return crc32_z(crc, data, size); }

const unsigned char* type_bytes(const char* type) { return reinterpret_cast<const unsigned char*>(type); }

// The bytes of one chunk: room for its length and type, then its data. `crc` runs over the type
// and the data so far.
struct Chunk {
    std::vector<unsigned char> bytes;
    uLong crc = 0;
    std::size_t raw_bytes = 0;  // of picture rows, before compression
    uLong adler = 1;            // of those bytes

    explicit Chunk(const char* type) : bytes(kChunkHead)
    {
        std::memcpy(bytes.data() + 4, type, 4);
        crc = crc_of(0, type_bytes(type), 4);
    }
    void append(const unsigned char* data, std::size_t size)
    {
        bytes.insert(bytes.end(), data, data + size);
        crc = crc_of(crc, data, size);
    }
    // Its length in front and its CRC behind: the whole chunk, ready to write.
    void close()
    {
        put_be32(bytes.data(), static_cast<std::uint32_t>(bytes.size() - kChunkHead));
        unsigned char tail[4];
        put_be32(tail, static_cast<std::uint32_t>(crc));
        bytes.insert(bytes.end(), tail, tail + 4);
    }
};

// The two bytes that open a zlib stream at this level and a 32 KB window.
std::array<unsigned char, 2> zlib_header()
{
    const unsigned level_flags = kCompressionLevel < 2 ? 0 : kCompressionLevel < 6 ? 1 : kCompressionLevel == 6 ? 2 : 3;
    unsigned header = (Z_DEFLATED + (7u << 4)) << 8 | level_flags << 6;
    header += 31 - header % 31;
    return {static_cast<unsigned char>(header >> 8), static_cast<unsigned char>(header)};
}

// A row as PNG holds it: the filter byte, then the samples, 16-bit ones big-endian.
std::size_t png_row_bytes(int width, PngBandWriter::Kind kind)
{
    const std::size_t bytes_a_pixel = kind == PngBandWriter::Kind::Rgb      ? 3
                                      : kind == PngBandWriter::Kind::Grey16 ? 2
                                                                            : 1;
    return 1 + static_cast<std::size_t>(width) * bytes_a_pixel;
}

QImage::Format format_of(PngBandWriter::Kind kind)
{
    return kind == PngBandWriter::Kind::Rgb    ? QImage::Format_RGB32
           : kind == PngBandWriter::Kind::Grey ? QImage::Format_Grayscale8
                                               : QImage::Format_Grayscale16;
}

// Rows in, deflate's output out: each row as PNG takes it (filter byte 0, then R, G, B or the grey
// sample), counted into the Adler-32 of what it was given, into a raw deflate stream.
class RowDeflater {
public:
    RowDeflater(int width, PngBandWriter::Kind kind) : kind_(kind), width_(width), row_(png_row_bytes(width, kind))
    {
        ok_ = open_ = deflateInit2(&z_, kCompressionLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~RowDeflater()
    {
        if (open_)
            deflateEnd(&z_);
    }
    RowDeflater(const RowDeflater&) = delete;
    RowDeflater& operator=(const RowDeflater&) = delete;

    bool ok() const { return ok_; }

    // Output goes into `out` from here on.
    void start(Chunk& out)
    {
        out_ = &out;
        used_ = out.bytes.size();
    }
    // Adds rows of pixels, `stride` bytes apart.
    bool add(const uchar* first, qsizetype stride, int rows)
    {
        for (int r = 0; r < rows && ok_; ++r) {
            filter(first + r * stride);
            out_->adler = adler32_z(out_->adler, row_.data(), row_.size());
            out_->raw_bytes += row_.size();
            z_.next_in = row_.data();
            z_.avail_in = static_cast<uInt>(row_.size());
            run(Z_NO_FLUSH);
        }
        return ok_;
    }
    // Everything given so far into the output: Z_SYNC_FLUSH ends on a byte with the stream open,
    // Z_FINISH ends it. The stream then starts again from an empty window.
    bool end(int flush)
    {
        run(flush);
        if (ok_)
            ok_ = deflateReset(&z_) == Z_OK;
        settle();
        return ok_;
    }
    // The chunk's bytes so far, those out of the stream included.
    std::size_t produced() const { return out_->bytes.size() - z_.avail_out; }
    // What came out of the stream since `start`, counted into the chunk's CRC.
    void settle()
    {
        Chunk& out = *out_;
        const std::size_t produced = out.bytes.size() - z_.avail_out;
        out.crc = crc_of(out.crc, out.bytes.data() + used_, produced - used_);
        out.bytes.resize(produced);
        used_ = produced;
        z_.avail_out = 0;
    }

private:
    void filter(const uchar* in)
    {
        unsigned char* out = row_.data();
        *out++ = 0;
        if (kind_ == PngBandWriter::Kind::Grey) {
            std::memcpy(out, in, static_cast<std::size_t>(width_));
            return;
        }
        if (kind_ == PngBandWriter::Kind::Grey16) {
            for (int x = 0; x < width_; ++x, in += 2, out += 2) {
                out[0] = in[1];
                out[1] = in[0];
            }
            return;
        }
        for (int x = 0; x < width_; ++x, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }

    // Deflates until all input is taken and, for a flush, until all its output is out.
    void run(int flush)
    {
        std::vector<unsigned char>& bytes = out_->bytes;
        for (;;) {
            if (z_.avail_out == 0) {
                const std::size_t produced = bytes.size() - z_.avail_out;
                const std::size_t more = std::max<std::size_t>(bytes.size() / 2, 16 * 1024);
                bytes.resize(produced + more);
                z_.next_out = bytes.data() + produced;
                z_.avail_out = static_cast<uInt>(more);
            }
            const int result = deflate(&z_, flush);
            if (result == Z_STREAM_ERROR) {
                ok_ = false;
                return;
            }
            if (flush == Z_FINISH ? result == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0)
                return;
        }
    }

    PngBandWriter::Kind kind_;
    int width_;
    std::vector<unsigned char> row_;
    z_stream z_{};
    bool open_ = false;  // deflateInit2 took the stream: deflateEnd gives it back
    bool ok_ = false;
    Chunk* out_ = nullptr;
    std::size_t used_ = 0;  // of out_'s bytes, already counted into its CRC
};

}  // namespace

struct PngBandWriter::State {
    // A piece compressed, waiting for the ones before it to be written.
    struct Done {
        Chunk chunk{"IDAT"};
        bool ok = false;
        bool done = false;
    };

    QIODevice& device;
    int width;
    int height;
    Kind kind;
    std::size_t row_bytes;
    int piece_rows;
    int rows_written = 0;
    bool failed = false;
    QString error;
    uLong adler = 1;  // of the rows written

    // The one stream of write_rows.
    std::unique_ptr<RowDeflater> deflater;
    std::unique_ptr<Chunk> chunk;

    // The threads of write_drawn. The lock guards what follows it.
    std::vector<std::thread> threads;
    std::mutex lock;
    std::condition_variable work;
    std::condition_variable piece_done;
    int pieces = 0;            // of the picture
    int taken = 0;             // by a thread
    int written = 0;           // to the device
    std::deque<Done> waiting;  // from piece `written` on
    int ahead = 0;             // pieces taken beyond the first not written
    bool stopping = false;

    State(QIODevice& d, int w, int h, Kind k)
        : device(d), width(w), height(h), kind(k), row_bytes(png_row_bytes(w, k)),
          piece_rows(static_cast<int>(
              std::clamp<std::size_t>(kPieceBytes / row_bytes, 1, static_cast<std::size_t>(std::max(h, 1)))))
    {}

    QImage::Format format() const { return format_of(kind); }

    void fail(const QString& reason)
    {
        if (!failed) {
            failed = true;
            error = reason;
        }
    }

    bool write(const unsigned char* data, std::size_t size)
    {
        if (failed)
            return false;
        if (!write_whole(device, reinterpret_cast<const char*>(data), static_cast<qint64>(size)))
            fail(failure_reason(device));
        return !failed;
    }

    bool write_chunk(Chunk& c)
    {
        c.close();
        return write(c.bytes.data(), c.bytes.size());
    }

    // A chunk of the stream that follows all written so far: its rows counted into the picture's
    // Adler-32, which ends the last.
    void follow(Chunk& c, bool closes_stream)
    {
        adler = adler32_combine(adler, c.adler, static_cast<z_off_t>(c.raw_bytes));
        if (closes_stream) {
            unsigned char tail[4];
            put_be32(tail, static_cast<std::uint32_t>(adler));
            c.append(tail, 4);
        }
    }
    bool write_stream(Chunk& c, bool closes_stream)
    {
        follow(c, closes_stream);
        return write_chunk(c);
    }
    // The same cut into chunks of kChunkBytes at most, for the one stream, whose deflate hands
    // out its blocks a few at a time.
    bool write_stream_cut(Chunk& c, bool closes_stream)
    {
        follow(c, closes_stream);
        for (std::size_t at = kChunkHead; at < c.bytes.size();) {
            const std::size_t n = std::min(kChunkBytes, c.bytes.size() - at);
            Chunk part("IDAT");
            part.append(c.bytes.data() + at, n);
            if (!write_chunk(part))
                return false;
            at += n;
        }
        return true;
    }

    bool open_stream()
    {
        deflater = std::make_unique<RowDeflater>(width, kind);
        if (!deflater->ok()) {
            fail(QStringLiteral("out of memory"));
            return false;
        }
        chunk = std::make_unique<Chunk>("IDAT");
        const std::array<unsigned char, 2> header = zlib_header();
        chunk->append(header.data(), header.size());
        deflater->start(*chunk);
        return true;
    }

    // Rows into the one stream, its output written whenever there is a chunk's worth.
    bool stream_rows(const uchar* first, qsizetype stride, int rows)
    {
        if (!deflater && !open_stream())
            return false;
        for (int r = 0; r < rows; ++r) {
            if (!deflater->add(first + r * stride, stride, 1)) {
                fail(QStringLiteral("out of memory"));
                return false;
            }
            ++rows_written;
            if (deflater->produced() < kChunkHead + kChunkBytes)
                continue;
            deflater->settle();
            if (!write_stream_cut(*chunk, false))
                return false;
            chunk = std::make_unique<Chunk>("IDAT");
            deflater->start(*chunk);
        }
        return true;
    }

    // One thread's part of write_drawn: the next piece not taken, drawn and deflated, as long
    // as it is not too far ahead of the pieces written.
    void draw_pieces(const RowPainter& paint)
    {
        RowDeflater d(width, kind);
        QImage rows(width, piece_rows, format());
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            work.wait(held, [this] { return stopping || (taken < pieces && taken < written + ahead); });
            if (stopping)
                return;
            const int n = taken++;
            held.unlock();
            const int first_row = n * piece_rows;
            const int count = std::min(piece_rows, height - first_row);
            Done result;
            try {
                if (n == 0) {
                    const std::array<unsigned char, 2> header = zlib_header();
                    result.chunk.append(header.data(), header.size());
                }
                if (d.ok() && !rows.isNull()) {
                    paint(rows, first_row, count);
                    d.start(result.chunk);
                    result.ok = d.add(rows.constBits(), rows.bytesPerLine(), count)
                                && d.end(n + 1 == pieces ? Z_FINISH : Z_SYNC_FLUSH);
                }
            } catch (const std::bad_alloc&) {
                result.ok = false;
            }
            result.done = true;
            held.lock();
            const auto at = static_cast<std::size_t>(n - written);
            if (waiting.size() <= at)
                waiting.resize(at + 1);
            waiting[at] = std::move(result);
            piece_done.notify_one();
        }
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> held(lock);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads)
            t.join();
        threads.clear();
    }
};

PngBandWriter::PngBandWriter(QIODevice& device, int width, int height, Kind kind)
    : state_(std::make_unique<State>(device, width, height, kind))
{
    State& s = *state_;
    if (width < 1 || height < 1) {
        s.fail(QStringLiteral("a picture of %1 x %2 pixels cannot be written").arg(width).arg(height));
        return;
    }
    unsigned char header[13];
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header + 4, static_cast<std::uint32_t>(height));
    header[8] = kind == Kind::Grey16 ? 16 : 8;  // bits a sample
    header[9] = kind == Kind::Rgb ? 2 : 0;      // colour type: RGB, grey
    header[10] = 0;                             // deflate
    header[11] = 0;                             // the five row filters
    header[12] = 0;                             // not interlaced
    Chunk ihdr("IHDR");
    ihdr.append(header, sizeof header);
    if (s.write(kSignature.data(), kSignature.size()))
        s.write_chunk(ihdr);
}

PngBandWriter::~PngBandWriter() { state_->stop(); }

bool PngBandWriter::write_rows(const QImage& band, int rows)
{
    State& s = *state_;
    if (band.format() != s.format() || band.width() != s.width || rows < 0 || rows > band.height()
        || rows > s.height - s.rows_written)
        s.fail(QStringLiteral("a band does not fit the picture"));
    if (s.failed)
        return false;
    return rows == 0 || s.stream_rows(band.constBits(), band.bytesPerLine(), rows);
}

bool PngBandWriter::write_drawn(const std::function<RowPainter()>& make_painter, ProgressSink& progress, int threads)
{
    State& s = *state_;
    if (s.rows_written != 0)
        s.fail(QStringLiteral("a band does not fit the picture"));
    if (s.failed)
        return false;
    if (progress.cancelled())
        return false;
    s.pieces = (s.height + s.piece_rows - 1) / s.piece_rows;
    const int wanted
        = std::min(threads == all_cores ? QThreadPool::globalInstance()->maxThreadCount() : threads, s.pieces);
    // Enough for every thread to find work while one piece holds up the writing.
    s.ahead = 4 * wanted;
    for (int i = 0; i < wanted && wanted > 1; ++i) {
        try {
            s.threads.emplace_back([&s, paint = make_painter()] { s.draw_pieces(paint); });
        } catch (const std::system_error&) {
            break;  // as many as the system gives
        }
    }

    if (s.threads.empty()) {
        const RowPainter paint = make_painter();
        QImage rows(s.width, s.piece_rows, s.format());
        if (rows.isNull()) {
            s.fail(QStringLiteral("out of memory"));
            return false;
        }
        while (s.rows_written < s.height) {
            if (progress.cancelled())
                return false;
            const int count = std::min(s.piece_rows, s.height - s.rows_written);
            paint(rows, s.rows_written, count);
            if (!s.stream_rows(rows.constBits(), rows.bytesPerLine(), count))
                return false;
            progress.set_value(static_cast<float>(s.rows_written));
        }
        return true;
    }

    std::unique_lock<std::mutex> held(s.lock);
    while (s.written < s.pieces) {
        if (s.waiting.empty() || !s.waiting.front().done) {
            s.piece_done.wait(held);
            continue;
        }
        State::Done next = std::move(s.waiting.front());
        s.waiting.pop_front();
        const int n = s.written++;
        held.unlock();
        s.work.notify_one();  // one more piece may be taken
        if (!next.ok)
            s.fail(QStringLiteral("out of memory"));
        const bool ok = s.write_stream(next.chunk, n + 1 == s.pieces);
        s.rows_written = std::min(s.height, (n + 1) * s.piece_rows);
        progress.set_value(static_cast<float>(s.rows_written));
        if (!ok || progress.cancelled()) {
            s.stop();
            return false;
        }
        held.lock();
    }
    held.unlock();
    s.stop();
    return true;
}

bool PngBandWriter::finish()
{
    State& s = *state_;
    if (!s.failed && s.rows_written != s.height)
        s.fail(QStringLiteral("%1 of its %2 rows were drawn").arg(s.rows_written).arg(s.height));
    if (s.failed)
        return false;
    if (s.deflater) {
        if (!s.deflater->end(Z_FINISH)) {
            s.fail(QStringLiteral("out of memory"));
            return false;
        }
        if (!s.write_stream_cut(*s.chunk, true))
            return false;
    }
    Chunk end("IEND");
    return s.write_chunk(end);
}

const QString& PngBandWriter::error() const { return state_->error; }

}  // namespace quarnel
