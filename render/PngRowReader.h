#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

namespace quarnel {

// Reads a PNG picture from a device a band of rows at a time through libpng, so that a picture of
// any height costs the memory of one band. Every complaint of libpng's is taken in and none is
// printed: an error or a warning (a damaged chunk, a wrong check sum, picture data that ends early
// or goes on too long) refuses the picture, and error() says why. The rows come as grey or RGB
// samples of 8 or 16 bits; a palette is looked up, fewer bits than 8 are widened to 8, and alpha,
// transparency, gamma and the colour chunks are left out, as the picture's pixels are taken as
// they stand.
class PngRowReader {
public:
    enum class Samples {
        Grey8,
        Grey16,  // big-endian, as PNG keeps them
        Rgb8,
        Rgb16,  // big-endian
    };

    explicit PngRowReader(QIODevice& device);
    ~PngRowReader();
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    // Reads the picture's header; false on a failure.
    bool start();
    int width() const;
    int height() const;
    bool interlaced() const;
    Samples samples() const;
    qint64 row_bytes() const;

    // The next `rows` rows of a picture that is not interlaced, one after another in `into`.
    bool read_rows(unsigned char* into, int rows);
    // All rows of an interlaced picture, whose passes need every row at hand.
    bool read_all(unsigned char* into);
    // Once all rows are read: the rest of the file to its end chunk.
    bool finish();

    const QString& error() const;

    struct State;  // libpng's handles and what went wrong; opaque

private:
    std::unique_ptr<State> state_;
};

}  // namespace quarnel
