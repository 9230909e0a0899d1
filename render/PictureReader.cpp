#include "render/PictureReader.h"

#include "files/FileSystem.h"
#include "render/AllocationLimit.h"

#include <QBuffer>
#include <QImageReader>

namespace quarnel {

namespace {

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
    return read_picture_data(file.bytes, limits);
}

PictureRead read_picture_data(const QByteArray& bytes, const PictureLimits& limits)
{
    PictureRead result;
    if (bytes.size() > limits.file_bytes) {
        result.reason = QStringLiteral("it is %1 bytes long, more than the %2 it may be")
                            .arg(bytes.size())
                            .arg(limits.file_bytes);
        return result;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    set_allocation_limit_once();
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
