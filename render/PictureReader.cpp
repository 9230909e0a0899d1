#include "render/PictureReader.h"

#include "files/FileSystem.h"

#include <QBuffer>
#include <QImageReader>

namespace quarnel {

namespace {

// QImageReader's limit is one setting for the whole process; each read sets its own and puts the
// previous one back, so that callers with other limits are not affected.
class AllocationLimit {
public:
    explicit AllocationLimit(int mb) : previous_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(mb);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

QString reader_reason(const QImageReader& reader)
{
    const QString reason = reader.errorString();
    return reason.isEmpty() ? QStringLiteral("it is not a picture that can be read") : reason;
}

}  // namespace

PictureRead read_picture(const QString& path, const PictureLimits& limits)
{
    PictureRead result;
    ReadLimits file_limits;
    file_limits.refuse_above = limits.file_bytes;
    FileRead file = read_regular_file(path, file_limits);
    if (!file.ok) {
        result.reason = file.reason;
        return result;
    }
    QBuffer buffer(&file.bytes);
    buffer.open(QIODevice::ReadOnly);
    const AllocationLimit allocation(limits.allocation_mb);
    QImageReader reader(&buffer);
    // A photo's orientation tag turns it as picture viewers show it.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > limits.pixels) {
        result.reason = QStringLiteral("it is %1 x %2 pixels, more than the %3 pixels a picture may have")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(limits.pixels);
        return result;
    }
    if (!reader.read(&result.image)) {
        result.image = QImage();
        result.reason = reader_reason(reader);
        return result;
    }
    // Some formats tell their size only by decoding; the decoded picture is held to the limit too.
    if (static_cast<qint64>(result.image.width()) * result.image.height() > limits.pixels) {
        result.reason = QStringLiteral("it is %1 x %2 pixels, more than the %3 pixels a picture may have")
                            .arg(result.image.width())
                            .arg(result.image.height())
                            .arg(limits.pixels);
        result.image = QImage();
    }
    return result;
}

}  // namespace quarnel
