#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

#include <memory>

namespace quarnel {

// Writes a PNG picture to a device a band of rows at a time, through libpng, so that a picture of
// any height costs the memory of one band: 40,960 x 20,480 pixels at 64 pixels a cell would take
// over 3 GB as one image.
class PngBandWriter {
public:
    enum class Kind {
        Rgb,     // bands are Format_RGB32; written as 8-bit RGB
        Grey,    // bands are Format_Grayscale8; written as 8-bit grey
        Grey16,  // bands are Format_Grayscale16; written as 16-bit grey
    };

    PngBandWriter(QIODevice& device, int width, int height, Kind kind);
    ~PngBandWriter();
    PngBandWriter(const PngBandWriter&) = delete;
    PngBandWriter& operator=(const PngBandWriter&) = delete;

    // The first `rows` rows of the band, which is as wide as the picture. False once anything
    // failed; error() then says why.
    bool write_rows(const QImage& band, int rows);
    // Ends the picture once all its rows are written.
    bool finish();

    const QString& error() const;

    struct State;  // libpng's handles and what went wrong; opaque

private:
    std::unique_ptr<State> state_;
};

}  // namespace quarnel
