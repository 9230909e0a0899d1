#pragma once

#include "model/ProgressSink.h"

#include <QIODevice>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace quarnel {

// Writes a PNG picture to a device a band of rows at a time, so that a picture of any height costs
// the memory of a few bands: 40,960 x 20,480 pixels at 64 pixels a cell would take over 3 GB as
// one image.
//
// A large picture is drawn and compressed on every core: its rows are cut into pieces of about
// half a megabyte, each drawn and deflated on a thread from an empty window and ended by a sync
// flush, as parallel gzip tools do, and the pieces are written in their order as the one zlib
// stream of the picture, its Adler-32 put together from theirs. Deflate is nearly all of a large
// export's work: one stream on one core took nine seconds at 64 pixels a cell. Only the calling
// thread writes to the device and talks to the progress.
class PngBandWriter {
public:
    enum class Kind {
        Rgb,     // bands are Format_RGB32; written as 8-bit RGB
        Grey,    // bands are Format_Grayscale8; written as 8-bit grey
        Grey16,  // bands are Format_Grayscale16; written as 16-bit grey
    };

    // As many threads as the application's thread pool may run: one a core the process may run on,
    // unless the application holds its pool to fewer.
    static constexpr int all_cores = 0;

    // Draws rows first_row .. first_row + count - 1 of the picture into the first `count` rows of
    // `rows`, an image as wide as the picture in the format of its kind.
    using RowPainter = std::function<void(QImage& rows, int first_row, int count)>;

    PngBandWriter(QIODevice& device, int width, int height, Kind kind);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter&) = delete;
    PngBandWriter& operator=(const PngBandWriter&) = delete;

    // The first `rows` rows of the band, which is as wide as the picture, compressed on this thread
    // into one stream. False once anything failed; error() then says why.
    bool write_rows(const QImage& band, int rows);

    // All the rows of the picture instead, drawn on `threads` threads (1: one stream on this
    // thread, as for a picture of a piece or less), each with a painter of its own that
    // make_painter, called on this thread, gives it. Progress: the rows written so far. Cancelled,
    // it stops within a piece and returns false with no error.
    bool write_drawn(const std::function<RowPainter()>& make_painter, ProgressSink& progress, int threads = all_cores);

    // Ends the picture once all its rows are written.
    bool finish();

    const QString& error() const;

    struct State;  // the stream, the threads and what went wrong; opaque

private:
    std::unique_ptr<State> state_;
};

}  // namespace quarnel
