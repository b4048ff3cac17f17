#pragma once
// The wallpaper picture: read from a file the user chose, or back from the settings store where
// it is kept as a "data:image/" URL. A picture is never trusted: its size is read from its header
// before anything is decoded, one too large to decode is refused instead of taking gigabytes of
// memory, and one that does not decode is refused too. Pictures are kept at most 1600 pixels
// along their longer side, as JPEG.

#include <QImage>
#include <QString>

class QIODevice;

namespace cellora {

// Larger pictures are not decoded at all (about 200 MB once decoded).
inline constexpr qint64 MaxPicturePixels = 50'000'000;
// The longer side of a kept picture; smaller ones keep their size.
inline constexpr int PictureLongestSide = 1600;
// The settings store keeps a picture's text up to this length; a longer one is not kept.
inline constexpr qsizetype MaxStoredPictureChars = 4'000'000;

struct PictureRead {
    enum class Problem { None, Unreadable, TooLarge };
    QImage image;
    Problem problem = Problem::None;
};

// A picture file (PNG, JPEG, WebP), scaled down to 1600 pixels along its longer side.
PictureRead readPictureFile(const QString& path);
// The same from any device holding a picture's bytes.
PictureRead readPicture(QIODevice& device);
// A stored picture: "data:image/...;base64," and the bytes.
PictureRead pictureFromDataUrl(const QString& url);
// The picture as a JPEG data URL at quality 78.
QString pictureDataUrl(const QImage& image);
// The size a picture is kept at: scaled by min(1, 1600 / its longer side), sides rounded.
QSize keptPictureSize(QSize original);

}  // namespace cellora
