#include "appearance/picture.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace cellora {

namespace {

// Qt refuses to allocate more than this for one decoded image; our own pixel limit comes first,
// so this only has to leave room for it.
constexpr int AllocationLimitMb = 256;

}  // namespace

QSize keptPictureSize(QSize original) {
    const int longer = std::max(original.width(), original.height());
    if (longer <= PictureLongestSide) return original;
    const double scale = double(PictureLongestSide) / longer;
    return QSize(std::max(1, int(std::lround(original.width() * scale))),
                 std::max(1, int(std::lround(original.height() * scale))));
}

PictureRead readPicture(QIODevice& device) {
    PictureRead read;
    if (QImageReader::allocationLimit() < AllocationLimitMb)
        QImageReader::setAllocationLimit(AllocationLimitMb);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    // The header tells the size without decoding anything.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        read.problem = PictureRead::Problem::Unreadable;
        return read;
    }
    if (qint64(size.width()) * size.height() > MaxPicturePixels) {
        read.problem = PictureRead::Problem::TooLarge;
        return read;
    }
    // JPEG decodes straight to the smaller size; the other formats are scaled after decoding.
    const QSize kept = keptPictureSize(size);
    if (kept != size) reader.setScaledSize(kept);
    if (!reader.read(&read.image) || read.image.isNull()) {
        read.image = QImage();
        read.problem = PictureRead::Problem::Unreadable;
        return read;
    }
    // A rotated picture (autoTransform) swaps its sides after scaling.
    const QSize turned = keptPictureSize(read.image.size());
    if (turned != read.image.size())
        read.image = read.image.scaled(turned, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return read;
}

PictureRead readPictureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {QImage(), PictureRead::Problem::Unreadable};
    return readPicture(file);
}

PictureRead pictureFromDataUrl(const QString& url) {
    if (url.size() > MaxStoredPictureChars) return {QImage(), PictureRead::Problem::TooLarge};
    const qsizetype comma = url.indexOf(u',');
    if (!url.startsWith(u"data:image/") || comma < 0 || !url.left(comma).endsWith(u";base64"))
        return {QImage(), PictureRead::Problem::Unreadable};
    QByteArray bytes = QByteArray::fromBase64(url.mid(comma + 1).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readPicture(buffer);
}

QString pictureDataUrl(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(78);
    // JPEG has no transparency: a see-through picture is laid on white first.
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    {
        QPainter p(&opaque);
        p.drawImage(0, 0, image);
    }
    writer.write(opaque);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace cellora
