#pragma once
// What the format decoders share (inside the picture reader only).
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <cstdint>

#include "common/pictures/decode.h"

namespace kiosk::decoders {

QImage DecodePng(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work);
QImage DecodeGif(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work);
QImage DecodeJpeg(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work);
QImage DecodeBmp(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work);

// The size a picture of `own` is decoded at, at most its own each way.
QSize TargetFor(const QSize& own, const DrawnFor& drawnFor);

bool WithinPixelCap(int64_t width, int64_t height);

// Passes over bytes of a file or of bytes in memory without holding them;
// false when they run past its end (a file is then left at its end).
bool SkipOn(QIODevice& in, qint64 bytes);

}  // namespace kiosk::decoders
