#include "render/HeightsFromPicture.h"

#include "model/TerrainMap.h"
#include "render/AreaSums.h"

#include <QDir>

#include <cstdint>

namespace quarnel {

namespace {

// The luma summed over each cell's part of the picture.
class HeightSums final : public LumaSink {
public:
    void begin(const PictureShape& shape) override
    {
        grey16_ = shape.grey16;
        sums_.begin(shape.width, shape.height);
    }

    void take(int top, int rows, int left, int count, const std::uint32_t* luma) override
    {
        sums_.take(top, rows, left, count, [luma](std::size_t k, int) { return luma[k]; });
    }

    // The mean luma, 0 to 65,535,000, in whole numbers rounded half up: of a 16-bit grey picture
    // the mean sample, 0 to 65,535, its high byte into the first height byte and its low byte into
    // the second; of any other, brought to 0 to 255, into both.
    void write(ElevationMap& heights)
    {
        sums_.finish();
        const std::int64_t area = sums_.area();
        std::uint8_t* bytes = heights.bytes().data();
        for (std::size_t i = 0; i < std::size_t{TerrainMap::cell_count}; ++i) {
            const std::int64_t sum = sums_.sum(i, 0);
            if (grey16_) {
                const auto sample = static_cast<std::uint16_t>((2 * sum + 1000 * area) / (2000 * area));
                bytes[2 * i] = static_cast<std::uint8_t>(sample >> 8);
                bytes[2 * i + 1] = static_cast<std::uint8_t>(sample & 0xFF);
            } else {
                const std::int64_t whole = area * 65'535'000;
                bytes[2 * i] = bytes[2 * i + 1] = static_cast<std::uint8_t>((2 * sum * 255 + whole) / (2 * whole));
            }
        }
    }

private:
    AreaSums<1> sums_;
    bool grey16_ = false;
};

}  // namespace

bool heights_from_image(const QImage& picture, ElevationMap& heights, ProgressSink& progress)
{
    progress.set_maximum(static_cast<float>(picture.height()));
    if (picture.width() < 1 || picture.height() < 1)
        return true;
    HeightSums sums;
    if (luma_of_image(picture, sums, progress).end != ReadEnd::done)
        return false;
    sums.write(heights);
    return true;
}

namespace {

// The heights once the read has ended; a refusal is told with the picture's name.
bool heights_from_read(const PictureRead& read, const QString& name, HeightSums& sums, ElevationMap& heights,
                       MessageReporter& messages)
{
    if (read.end == ReadEnd::refused)
        messages.show_error(
            QStringLiteral("Cannot read the picture \"%1\": %2").arg(QDir::toNativeSeparators(name), read.reason));
    if (read.end != ReadEnd::done)
        return false;
    sums.write(heights);
    return true;
}

}  // namespace

bool heights_from_picture(const QString& path, ElevationMap& heights, ProgressSink& progress, MessageReporter& messages)
{
    HeightSums sums;
    const PictureRead read = read_picture_luma(path, height_picture_limits, sums, progress);
    return heights_from_read(read, path, sums, heights, messages);
}

bool heights_from_picture_data(const QByteArray& bytes, const QString& name, ElevationMap& heights,
                               ProgressSink& progress, MessageReporter& messages)
{
    HeightSums sums;
    const PictureRead read = read_picture_luma_data(bytes, height_picture_limits, sums, progress);
    return heights_from_read(read, name, sums, heights, messages);
}

}  // namespace quarnel
