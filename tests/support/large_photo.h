#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <cstdlib>
#include <cstring>
#include <random>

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

// A progressive colour photo stand-in of 8000 x 6000 (chroma halved both
// ways, as Qt writes it): gradients under noise, which JPEG cannot drop, of
// nearly 8 MB. Made once per test program (some seconds).
inline const QByteArray& NoisyProgressivePhoto() {
  static const QByteArray bytes = [] {
    QImage image(8000, 6000, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int n = int(random() % 33);
        line[x] = qRgb((x / 8 + n) & 255, (y / 8 + n) & 255, (x + y + n) & 255);
      }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(62);
    writer.setProgressiveScanWrite(true);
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
