#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QRgb>
#include <cstdint>
#include <functional>
#include <utility>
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
// pixels): a decoder that reads the data to its end inflates them all.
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
// 2,500 per byte at most, the frame's rectangle notwithstanding), of LZW
// code size codeSize (2 to 8), after `clears` clear codes.
QByteArray GifWalking(QSize screen, QSize frame, qint64 pixels, int codeSize = 8, qint64 clears = 0);

// The colours of a picture's four quarters: top left, top right, bottom
// left, bottom right. A picture drawn upside down or mirrored shows them in
// other places. A colour of alpha 0 is transparent where the format has
// transparency (PNG with alpha or a palette, GIF); every other colour must be
// opaque.
struct Quarters {
  QRgb topLeft, topRight, bottomLeft, bottomRight;
  QRgb At(int x, int y, QSize size) const;
};

// A PNG of `size` in quarters, in the layout asked for: colour type 0 (grey:
// the colours' grey), 2 (RGB), 3 (palette, with a tRNS chunk for a
// transparent quarter), 4 or 6 (with alpha); depth 8 or 16 (palette: 8);
// Adam7-interlaced or not; with the ancillary chunks given (type, data)
// before its image data. Equal rows are compressed once, so that 8000 x 6000
// of any layout takes at most some hundreds of KB.
struct PngLayout {
  int colourType = 2;
  int depth = 8;
  bool interlaced = false;
  std::vector<std::pair<QByteArray, QByteArray>> chunks = {};
};
QByteArray QuartersPng(QSize size, const Quarters& colours, const PngLayout& layout);

// The data of an iCCP chunk (a small RGB matrix profile, compressed) and of
// an sPLT chunk of `entries` colours of 16 bits a sample.
QByteArray IccpData();
QByteArray SpltData(int entries);

// A GIF89a of `size` in quarters written with giflib: a colour table of the
// four colours, one frame, and for a transparent quarter a graphic control
// extension naming its colour. The frame covers `frame` of the screen (the
// rest is transparent; empty: all of it), its lines interlaced when asked.
// With restorePrevious, that extension asks for the frame to be restored to
// the picture before it, and a second frame (1 x 1) follows.
struct GifLayout {
  bool interlaced = false;
  QRect frame = {};
  bool restorePrevious = false;
};
QByteArray QuartersGif(QSize size, const Quarters& colours, const GifLayout& layout = {});

// A one-frame GIF89a written with giflib's encoder: a global colour table of
// `palette` (its size a power of two from 2 to 256, which sets the LZW code
// size: 2 to 8), the frame at `frame` of the screen, its pixel at (x, y) of
// the screen the entry index(x, y), its lines given in interlaced order when
// asked; a palette entry of alpha 0 is named the transparent colour.
QByteArray IndexedGif(QSize screen, QRect frame, const std::vector<QRgb>& palette, bool interlaced,
                      const std::function<int(int x, int y)>& index);

// The first frame of a GIF as giflib's own reader (DGifSlurp, which reads
// its lines with DGifGetLine) decodes it, on the picture the kiosk draws:
// the screen, or the frame's reach where that goes past it; transparent
// where the frame does not reach or has its transparent colour. ARGB32; null
// when giflib refuses the file.
QImage GiflibFirstFrame(const QByteArray& gif);

// A GIF of `size` in quarters (LZW code size 2, or 1 for quarters of two
// colours) whose data is `leading` clear codes and then each pixel as a code
// of its own after `between` more: 3 bits a code at code size 2, for the
// table never grows between them. 8 MB of clear codes hold some 22 million.
QByteArray ClearCodeGif(QSize size, const Quarters& colours, qint64 leading, int between, int codeSize = 2);

// A BMP of `size` in quarters: bits 4 or 8 (a palette of the four colours),
// 8 with rle (RLE8, bottom-up only), 16 (5-6-5 bit fields), 24, or 32 (bit
// fields in the order red, green, blue from the lowest byte, which is not
// the usual one); stored bottom-up, or top-down (a negative height). An RLE8
// one has pastRowEnd more runs of 255 pixels after each row's own, all past
// the row's end (2 bytes each), before the row's end of line.
struct BmpLayout {
  int bits = 24;
  bool rle = false;
  bool topDown = false;
  qint64 pastRowEnd = 0;
};
QByteArray QuartersBmp(QSize size, const Quarters& colours, const BmpLayout& layout);

// An RLE8 BMP of `size` (each side at least 2) whose stream is run-length
// deltas and runs: a delta from the start to the middle of the top half's
// first row, there a run of `colour` to the row's end, and in each row above
// it a delta past the left half and a run of `colour`. What no run reaches
// has the palette's first colour, `ground`: the top right quarter is
// `colour`, the rest `ground`.
QByteArray DeltaBmp(QSize size, QRgb ground, QRgb colour);

// An RLE8 BMP of `size` whose data is an end of the bitmap alone: every
// pixel has the palette's first colour.
QByteArray EndedRunLengthBmp(QSize size);

// A run-length BMP of `size`, RLE8 (bits 8) or RLE4 (bits 4), whose pixel
// (x, y), counted from the top, is the palette entry index(x, y), coded as an
// encoder that runs over each stored row to its padded width (its bytes
// rounded up to 32 bits, the padding's pixels index 0) writes it: equal
// pixels in runs of up to 255 (in RLE4 runs of one index), or, with
// absolute, three or more pixels outside such runs given one by one in
// absolute runs of up to 255, padded to 16 bits; an end of line after each
// row and the end of the bitmap after the last. Its palette is
// RunLengthPalette(bits): 256 or 16 colours, all different.
QByteArray PaddedRunLengthBmp(QSize size, int bits, bool absolute, const std::function<int(int x, int y)>& index);
std::vector<QRgb> RunLengthPalette(int bits);

// A JPEG of `size` in quarters, encoded by libjpeg: grey or colour (chroma
// halved both ways, or kept whole with fullChroma), sequential or
// progressive, Huffman- or arithmetic-coded, with a restart marker every
// restartRows rows of blocks (0: none). With texture, every pixel is moved
// by a fine pattern of up to 6 levels, as a photo's detail, so that every
// block holds coded data (and the data holds stuffed FF bytes).
struct JpegLayout {
  bool colour = true;
  // Four components of CMYK as Adobe's writers store it (inverted, with an
  // Adobe marker), coded as such or, with ycck, as YCCK; colour is then moot.
  bool cmyk = false;
  bool ycck = false;
  bool fullChroma = false;
  bool progressive = false;
  bool arithmetic = false;
  int quality = 75;
  int restartRows = 0;
  bool texture = false;
};
QByteArray QuartersJpeg(QSize size, const Quarters& colours, const JpegLayout& layout);

// The JPEG with a fill byte (FF, which a decoder passes over) before each
// marker after the start (every segment, restart and the end), and before
// each stuffed FF 00 of its coded data: where says which (FillAt flags).
enum FillAt { kFillBeforeMarkers = 1, kFillBeforeStuffedBytes = 2 };
QByteArray WithFillBytes(const QByteArray& jpeg, int where);
// How many stuffed FF 00 pairs the JPEG's coded data holds.
int StuffedBytes(const QByteArray& jpeg);

// The JPEG with segments (marker, body) put right after its start marker.
QByteArray WithSegmentsAfterStart(const QByteArray& jpeg, const std::vector<std::pair<uchar, QByteArray>>& segments);
// COM segments of `bytes` in all (65,533 bytes of text each, the last one
// the rest).
std::vector<std::pair<uchar, QByteArray>> CommentSegments(qint64 bytes);

// A baseline colour JPEG claiming `claimed` without subsampling whose frame
// is coded one scan per component (2 bits a block): its decoder holds every
// coefficient of the picture before its first row, 2 bytes per sample.
QByteArray ScanPerComponentJpeg(QSize claimed);

// The PNG with the data of its first chunk of `type` made `bytes` long
// (zeros after what it held), its checksum made right.
QByteArray WithChunkGrown(const QByteArray& png, const char* type, qsizetype bytes);

// The PNG with its image data cut into chunks of `piece` bytes, after
// `emptyBefore` image data chunks of none.
QByteArray WithImageDataSplit(const QByteArray& png, qsizetype piece, qsizetype emptyBefore);

// Bytes as a device that counts what a reader takes from it: opened
// read-only and unbuffered, so that each byte read (a peek too) is counted
// once; a seek reads nothing.
class CountingBuffer : public QBuffer {
 public:
  explicit CountingBuffer(const QByteArray& bytes);
  qint64 bytesRead() const { return read_; }

 protected:
  qint64 readData(char* data, qint64 max) override;

 private:
  qint64 read_ = 0;
};

// How much the peak resident memory grows while step runs, in bytes: the
// kernel's high-water mark is first set back to the current size. -1 when
// the kernel refuses that; never less than 0 otherwise.
int64_t PeakGrowth(const std::function<void()>& step);

// The process's peak resident memory so far (VmHWM), in bytes; -1 when unknown.
int64_t PeakResident();

}  // namespace kiosk::test
