#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>
#include <cstring>

namespace kiosk::test {

// A 48-megapixel photo (8000 x 6000 JPEG, left half red, right half blue) of
// less than 1 MB: within the download cap, but a full decode (192 MB) is over
// Qt 6.4's image allocation limit of 128 MB. Made once per test program.
inline const QByteArray& LargePhoto() {
  static const QByteArray bytes = [] {
    // Drawn in an 8-bit picture (48 MB); the JPEG holds colour all the same.
    QImage image(8000, 6000, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    for (int y = 0; y < image.height(); ++y) {
      uchar* line = image.scanLine(y);
      std::memset(line, 0, 4000);
      std::memset(line + 4000, 1, 4000);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(30);
    return writer.write(image) ? out : QByteArray();
  }();
  return bytes;
}

// Colours equal within JPEG's error.
inline bool Near(const QColor& a, const QColor& b, int tolerance = 12) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace kiosk::test
