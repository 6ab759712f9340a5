#pragma once
#include <QImage>
#include <QIODevice>
#include <QSize>
#include <functional>

namespace kiosk {

// What a picture of its own size `own` is to be decoded at: invalid for its
// own size. A larger size in a direction decodes at the picture's own size
// that way (the caller's painter enlarges what is small anyway).
using DrawnFor = std::function<QSize(const QSize& own)>;

// Decodes the GIF, PNG, JPEG or BMP in `in` (told by its first bytes) with
// its own library, row by row, straight into the size it is drawn at: what
// it holds is that picture, a row or two and, for a JPEG whose scans must
// all be read before its first row, libjpeg's coefficients within its own
// memory limit. Each pixel is decoded once; no Qt scaler or converter (which
// wait on threads that may never start) is used. A null image when the data
// is no such picture or over a cap (see pictures.h). The result is RGB32
// when every pixel is opaque, else ARGB32_Premultiplied. *source: the
// picture's own size (invalid when unknown).
QImage DecodePicture(QIODevice& in, const DrawnFor& drawnFor, QSize* source);

}  // namespace kiosk
