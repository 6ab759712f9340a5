#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>

namespace kiosk::test {

// A progressive JPEG of 16 x 16 pixels whose frame header claims `claimed`: a
// few hundred bytes. Decoding it still takes the claimed size's whole
// coefficient buffer, 2 bytes per sample: grey, or colour with the chroma
// halved both ways as Qt writes it, or with fullChroma kept whole (4:4:4).
QByteArray ProgressiveJpegClaiming(QSize claimed, bool colour, bool fullChroma = false);

// The same JPEG with its last scan repeated `extraScans` more times: each
// scan is a pass over every block of the claimed size.
QByteArray ProgressiveJpegWithScans(QSize claimed, int extraScans, bool colour = false, bool fullChroma = false);

// An 8-bit RGB PNG, black, of `size`, complete to its last row: about 1.2 MB
// at 20000 x 20000. With extraRows, its image data goes on for that many
// rows more than its header claims (about 1 KB per 1,000 rows of 1,000
// pixels): the decoder inflates them all, to no purpose.
QByteArray BlackPng(QSize size, qint64 extraRows = 0);

// An 8-bit RGB PNG of `size`, its left half red and its right half blue:
// about 36 KB at 8000 x 6000. Qt decodes it row by row at the size it is
// drawn.
QByteArray HalvesPng(QSize size);

// An 8-bit RGB PNG of `size`, interlaced (Adam7), whose pixel (x, y) is
// (x, y, x + y), each modulo 256.
QByteArray InterlacedPng(QSize size);

// A PNG as Qt writes `image`, with `chunks` text chunks of `type` after its
// header: "tEXt" (plain), "zTXt" or "iTXt" (compressed), each holding
// `textBytes` bytes of text once inflated (compressed ones of zeros: about
// 1 KB per MB; the text is "aaa...").
QByteArray PngWithText(const QImage& image, const char* type, int chunks, qsizetype textBytes);

// A one-frame GIF whose logical screen is `screen` and whose frame is
// `frame`, with LZW data that decodes to at least `pixels` pixels (some
// 2,500 per byte at most, the frame's rectangle notwithstanding).
QByteArray GifWalking(QSize screen, QSize frame, qint64 pixels);

// How much the peak resident memory grows while step runs, in bytes: the
// kernel's high-water mark is first set back to the current size. -1 when
// the kernel refuses that.
int64_t PeakGrowth(const std::function<void()>& step);

// The process's peak resident memory so far (VmHWM), in bytes; -1 when unknown.
int64_t PeakResident();

}  // namespace kiosk::test
