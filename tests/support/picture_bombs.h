#pragma once
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

namespace kiosk::test {

// A progressive JPEG of 16 x 16 pixels whose frame header claims `claimed`: a
// few hundred bytes. Decoding it still takes the claimed size's whole
// coefficient buffer, 2 bytes per sample: grey, or colour with the chroma
// halved both ways as Qt writes it, or with fullChroma kept whole (4:4:4).
QByteArray ProgressiveJpegClaiming(QSize claimed, bool colour, bool fullChroma = false);

// The same JPEG with its last scan repeated `extraScans` more times: each
// scan is a pass over every block of the claimed size.
QByteArray ProgressiveJpegWithScans(QSize claimed, int extraScans, bool colour = false, bool fullChroma = false);

// A JPEG written marker by marker: one quantisation table of ones; for the
// Huffman processes a DC table whose one code ("0") is a difference of 0 and
// an AC table whose one code ("0") is an end of band (in a progressive scan a
// run of 16384 blocks, with 14 more bits of run length). Every component uses
// table 0. `process` is the frame marker's second byte: 0xC0 baseline, 0xC1
// extended, 0xC2 progressive, 0xC9 / 0xCA the arithmetic-coded ones;
// `restartInterval` MCUs between restart markers (0: none).
struct MadeScan {
  std::vector<int> components;  // indexes into the frame's components
  int ss = 0, se = 63, ah = 0, al = 0;
  QByteArray data;  // the coded data as it stands
};
struct Sampling {
  int h = 1, v = 1;
};
QByteArray MadeJpeg(uchar process, QSize size, const std::vector<Sampling>& components,
                    const std::vector<MadeScan>& scans, int restartInterval = 0);

// Zero bytes holding `bits` bits: with the tables above, every block of a
// sequential scan takes 2 bits, of a DC scan 1, and an AC scan 15 bits per
// 16384 blocks.
QByteArray ZeroBits(int64_t bits);

// A progressive CMYK JPEG (four components, none subsampled) claiming
// `claimed`, with one DC scan and no coded data: some 150 bytes, but its
// decoder holds 2 bytes per sample for all four components.
QByteArray ProgressiveCmykJpeg(QSize claimed);

// A progressive grey JPEG claiming `claimed`: a DC scan, a first AC scan and
// then refinement scans of the AC band, `scans` in all, each an end-of-band
// run over every block (some 80 bytes a scan at 8000 x 6000).
QByteArray RefiningJpeg(QSize claimed, int scans);

// A progressive grey JPEG claiming `claimed`: a DC scan and then first AC
// scans, `scans` in all, without coded data but with a restart after every
// block: each restart a step of its own.
QByteArray RestartingJpeg(QSize claimed, int scans);

// The JPEG with bytes that are no segment (junk, a restart marker) before
// each scan's header, as the decoder passes over.
QByteArray WithJunkBeforeScans(const QByteArray& jpeg);

// An arithmetic-coded sequential JPEG claiming `claimed`, its chroma halved
// both ways, of `scans` scans of the luma alone and no coded data (10 bytes a
// scan): each scan decodes every luma block all the same.
QByteArray ArithmeticJpeg(QSize claimed, int scans);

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
