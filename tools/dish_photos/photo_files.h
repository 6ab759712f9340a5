#pragma once
#include <QImage>
#include <QString>
#include <cstdint>

// Picture files written by the formats' own libraries (libjpeg, libpng) and,
// for the GIF whose coded data is mostly clear codes, by our own LZW coder.
// Each returns false with a message in error when the file cannot be written.
namespace dish {

struct JpegOptions {
  int quality = 85;
  bool progressive = false;  // libjpeg's own progression (10 scans for colour)
  // Chroma halved both ways (4:2:0), as cameras and phones write it.
};
bool WriteJpeg(const QImage& image, const QString& path, const JpegOptions& options, QString* error);

// An RGB PNG of 8 bits a sample, or of 16 from an RGBX64 image.
bool WritePng(const QImage& image, const QString& path, int depth, QString* error);

// A one-frame GIF of the image in four colours (two-bit pixels, so three-bit
// codes) whose coded data begins with as many clear codes as make the file
// `fileBytes` long (as near as a byte allows), then codes its pixels.
bool WriteClearCodeGif(const QImage& image, const QString& path, int64_t fileBytes, QString* error);

}  // namespace dish
