#pragma once
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

namespace kiosk {

// The most pixels a picture's header may claim: an 8000 x 6000 photo. Every
// reader refuses a larger picture before decoding it, as it refuses a file
// that is no picture.
inline constexpr int64_t kPicturePixelCap = 48'000'000;
// The most a JPEG's decoder may hold, libjpeg's own memory limit: a JPEG
// whose scans must all be read before its first row (progressive, or one
// scan a component) holds 2 bytes per sample of the whole picture, whatever
// size it is drawn at. A progressive 8000 x 6000 photo with its chroma
// halved both ways holds 144 MB; with it kept whole, 288 MB, over the limit.
inline constexpr int64_t kJpegMemoryCap = int64_t(240) << 20;
// The most scans a JPEG may hold, and the most 8 x 8 blocks its scans may
// decode in all: every scan of such a JPEG is a pass over its components'
// blocks, and a few bytes make one. Encoders write up to about ten scans; a
// progressive 8000 x 6000 photo decodes some 6 million blocks.
inline constexpr int kJpegScanCap = 100;
inline constexpr int64_t kJpegBlockBudget = 16'000'000;

// What a picture of its own size `own` is to be decoded at: invalid for its
// own size. A larger size in a direction decodes at the picture's own size
// that way (the caller's painter enlarges what is small anyway).
using DrawnFor = std::function<QSize(const QSize& own)>;

// The work a decode did, counted so that a test or a benchmark can show a
// picture cheap without timing it: each step its decoder took over a source
// pixel (put into the picture, or set by a run-length BMP's run).
struct DecodeWork {
  int64_t pixels = 0;
};

// Decodes the GIF, PNG, JPEG or BMP in `in` (told by its first bytes) with
// its own library, row by row, straight into the size it is drawn at: what
// it holds is that picture, a row or two and, for a JPEG whose scans must
// all be read before its first row, libjpeg's coefficients within its own
// memory limit. Each pixel is decoded once; no Qt scaler or converter (which
// wait on threads that may never start) is used. A null image when the data
// is no such picture or over a cap. The result is RGB32 when every pixel is
// opaque, else ARGB32_Premultiplied. *source: the picture's own size
// (invalid when unknown). Plain code over the device: safe on any thread.
// *work, when given, counts what it did.
QImage DecodePicture(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork* work = nullptr);

// Logs a picture or a screen copy that its memory could not be had for
// (what it was, at what size), from any thread: the record is written on
// the window's thread. The caller goes on without it.
void LogPictureMemoryShort(const QString& what, QSize size) noexcept;

}  // namespace kiosk
