/*
 * Builds image files for tests, byte by byte or through Qt's, giflib's and libjpeg's encoders:
 * JPEGs whose headers claim sizes or scan counts out of line with their data, PNGs whose zlib
 * stream repeats one pre-compressed row many times, GIFs of hand-packed LZW codes, and BMPs in
 * plain and run-length layouts. Shared helpers append big- or little-endian integers, CRC-checked
 * PNG chunks and length-prefixed JPEG segments. Every Quarters builder takes its palette from
 * PaletteOf and its indices from IndexOf, so a palette and the indices that name it always agree.
 * Rewriters change existing files: they add fill bytes or segments, pad a chunk or split image
 * data. GiflibFirstFrame decodes a GIF back for comparison, and CountingBuffer and PeakGrowth
 * measure the bytes read and the memory used while a step runs.
 */
#include "support/picture_bombs.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace kiosk::test {
namespace {

// The offset of the first segment with this marker (0xFFxx), -1 if none.
qsizetype Segment(const QByteArray& jpeg, uchar marker) {
  // Starts after the two-byte start marker. Each step skips the marker pair plus the big-endian
  // length, which counts its own two bytes but not the marker: a segment at 2 with length 0x0043
  // puts the next one at 2 + 2 + 67 = 71. Any byte other than FF where a marker should be ends the
  // search, so scan data stops it; at + 4 keeps the length bytes in range.
  for (qsizetype at = 2; at + 4 <= jpeg.size();) {
    if (uchar(jpeg[at]) != 0xFF) return -1;
    if (uchar(jpeg[at + 1]) == marker) return at;
    at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
  }
  return -1;
}

// Overwrites two existing bytes with v's low 16 bits, high byte first; at + 1 must already lie
// inside b, since nothing is appended.
void PutBe16(QByteArray& b, qsizetype at, int v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v);
}

void AppendBe32(QByteArray& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.append(char(v >> shift));
}

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
  // The length counts only the data. The CRC covers the four type bytes plus the data, so type
  // must point at four readable bytes.
  AppendBe32(png, uint32_t(data.size()));
  const QByteArray body = QByteArray(type, 4) + data;
  png += body;
  AppendBe32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// What deflate gives for `in` with this flush mode.
QByteArray Deflated(z_stream& z, const QByteArray& in, int flush) {
  // The caller initialises z, and its state carries from call to call, so output can refer back to
  // earlier input unless a full flush came between. All of in is given at once, and output is
  // drained in 64 KB pieces until deflate leaves room in the buffer, meaning it has nothing more
  // for this flush.
  QByteArray out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
  z.avail_in = uInt(in.size());
  char buffer[1 << 16];
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    deflate(&z, flush);
    out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
  } while (z.avail_out == 0);
  return out;
}

// The length field counts the body plus its own two bytes, so a body can hold at most 65533 bytes;
// CommentSegments splits at that size.
void AppendSegment(QByteArray& jpeg, uchar marker, const QByteArray& body) {
  jpeg.append(char(0xFF)).append(char(marker));
  jpeg.append(char((body.size() + 2) >> 8)).append(char(body.size() + 2));
  jpeg += body;
}

}  // namespace

// Assembles a minimal JPEG: one quantisation table, a frame header under marker process (0xC0
// baseline, 0xC2 progressive, 0xC9 arithmetic), Huffman tables for Huffman processes, an optional
// restart interval, then each scan's header followed by its data exactly as given. No byte
// stuffing is added to the data.
QByteArray MadeJpeg(uchar process, QSize size, const std::vector<Sampling>& components,
                    const std::vector<MadeScan>& scans, int restartInterval) {
  QByteArray jpeg("\xFF\xD8", 2);
  // Table byte 0 means 8-bit precision, table 0; all 64 entries are 1.
  AppendSegment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  QByteArray frame;
  // Precision 8, then height and width as 16-bit big-endian values, so sizes above 65535 keep only
  // their low 16 bits.
  frame.append(char(8)).append(char(size.height() >> 8)).append(char(size.height()));
  frame.append(char(size.width() >> 8)).append(char(size.width())).append(char(components.size()));
  // Component ids are 1-based. The sampling byte holds h in its high nibble and v in its low one,
  // and every component uses quantisation table 0.
  for (size_t c = 0; c < components.size(); ++c)
    frame.append(char(c + 1)).append(char(components[c].h << 4 | components[c].v)).append('\0');
  AppendSegment(jpeg, process, frame);
  // Markers from 0xC8 up are arithmetic-coded and carry no Huffman tables.
  if (process < 0xC8) {
    // Class and table, 16 counts of codes by length, the symbols.
    const QByteArray one = QByteArray(1, '\1') + QByteArray(15, '\0');
    // DC table 0 has a single code of length 1 for symbol 0, so each 0 bit decodes as a DC
    // difference of zero.
    AppendSegment(jpeg, 0xC4, QByteArray(1, '\0') + one + QByteArray(1, '\0'));
    // AC table 0 (class 1) also has a single length-1 code, for symbol 0xE0. In a progressive scan
    // that is an end-of-band run with 14 extra bits, which RefiningJpeg relies on.
    AppendSegment(jpeg, 0xC4, QByteArray(1, '\x10') + one + QByteArray(1, '\xE0'));
  }
  // The restart interval, in MCUs, as a 16-bit value; zero or less writes no segment.
  if (restartInterval > 0)
    AppendSegment(jpeg, 0xDD, QByteArray(1, char(restartInterval >> 8)) + QByteArray(1, char(restartInterval)));
  // Each scan header: the count of components, each component's id with table pair 0/0, the
  // spectral start and end, then Ah and Al in one byte. The scan's coded bytes follow it directly.
  for (const MadeScan& scan : scans) {
    QByteArray header(1, char(scan.components.size()));
    for (int c : scan.components) header.append(char(c + 1)).append('\0');
    header.append(char(scan.ss)).append(char(scan.se)).append(char(scan.ah << 4 | scan.al));
    AppendSegment(jpeg, 0xDA, header);
    jpeg += scan.data;
  }
  return jpeg + QByteArray("\xFF\xD9", 2);
}

// Rounds up to whole bytes: 9 bits give 2 zero bytes. Under MadeJpeg's tables every zero bit
// decodes as that table's single code.
QByteArray ZeroBits(int64_t bits) { return QByteArray(qsizetype((bits + 7) / 8), '\0'); }

// One progressive DC scan over four default-sampled components with no coded data at all. The
// claimed size and the four components are all a decoder learns before the data ends.
QByteArray ProgressiveCmykJpeg(QSize claimed) {
  return MadeJpeg(0xC2, claimed, std::vector<Sampling>(4), {{{0, 1, 2, 3}, 0, 0, 0, 0, {}}});
}

QByteArray RefiningJpeg(QSize claimed, int scans) {
  // The count of 8x8 blocks in the one component: 100 x 20 gives 13 * 3 = 39.
  const int64_t blocks = int64_t((claimed.width() + 7) / 8) * ((claimed.height() + 7) / 8);
  // Each 15 bits, the one-bit 0xE0 code plus 14 zero extra bits, ends the bands of 2^14 = 16384
  // blocks. The count of such runs is rounded up: 39 blocks need one run, which is 15 bits, so 2
  // bytes.
  const QByteArray runs = ZeroBits((blocks + 16383) / 16384 * 15);
  // A DC first scan with one zero bit per block, then an AC first scan over bands 1 to 63 at Al 1.
  // Each scan beyond those is an AC refinement (Ah 1, Al 0) that reuses the same runs.
  std::vector<MadeScan> made{{{0}, 0, 0, 0, 0, ZeroBits(blocks)}, {{0}, 1, 63, 0, 1, runs}};
  while (int(made.size()) < scans) made.push_back({{0}, 1, 63, 1, 0, runs});
  // Trims to scans, keeping at least one scan: scans of 0 or 1 leave only the DC scan.
  made.resize(size_t(std::max(scans, 1)));
  return MadeJpeg(0xC2, claimed, {{}}, made);
}

QByteArray RestartingJpeg(QSize claimed, int scans) {
  // One DC scan with a zero bit per block, then AC scans that carry no data. The header asks for a
  // restart after every MCU, yet no restart marker appears anywhere in the data.
  const int64_t blocks = int64_t((claimed.width() + 7) / 8) * ((claimed.height() + 7) / 8);
  std::vector<MadeScan> made{{{0}, 0, 0, 0, 0, ZeroBits(blocks)}};
  while (int(made.size()) < scans) made.push_back({{0}, 1, 63, 0, 0, {}});
  return MadeJpeg(0xC2, claimed, {{}}, made, 1);
}

QByteArray WithJunkBeforeScans(const QByteArray& jpeg) {
  // QByteArray::replace puts the same fixed run of bytes in front of every FF DA in the file, so
  // each scan header is preceded by extra bytes.
  QByteArray out = jpeg;
  return out.replace(QByteArray("\xFF\xDA", 2), QByteArray("\x00\x12\xFF\xD3\x55\xFF\xFF\xDA", 8));
}

QByteArray ArithmeticJpeg(QSize claimed, int scans) {
  // An arithmetic-coded frame of three components, the first given {2, 2} sampling. It holds scans
  // identical scans over component 0 alone, each covering bands 0 to 63, with no data.
  return MadeJpeg(0xC9, claimed, {{2, 2}, {}, {}}, std::vector<MadeScan>(size_t(scans), MadeScan{{0}, 0, 63, 0, 0, {}}));
}

// Qt's progressive JPEG writer encodes a real 16x16 grey picture. Then the frame header's height
// and width are rewritten to the claimed size, so the header promises far more pixels than the
// data holds.
QByteArray ProgressiveJpegClaiming(QSize claimed, bool colour, bool fullChroma) {
  QImage image(16, 16, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
  image.fill(Qt::gray);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  // Empty when Qt cannot write JPEG.
  if (!writer.write(image)) return {};
  const qsizetype sof = Segment(jpeg, 0xC2);  // progressive frame header
  if (sof < 0) return {};
  // Offsets in the frame segment: marker at 0, length at 2, precision at 4, height at 5, width at
  // 7, component count at 9. The first component's id is at 10 and its sampling byte at 11.
  PutBe16(jpeg, sof + 5, claimed.height());
  PutBe16(jpeg, sof + 7, claimed.width());
  if (colour && fullChroma) jpeg[sof + 11] = char(0x11);  // luma sampled as the chroma: 1 x 1
  return jpeg;
}

QByteArray ProgressiveJpegWithScans(QSize claimed, int extraScans, bool colour, bool fullChroma) {
  const QByteArray jpeg = ProgressiveJpegClaiming(claimed, colour, fullChroma);
  // The last scan runs from its header to the end marker. It is copied extraScans times before the
  // end marker, so a decoder meets many more scans than the encoder wrote.
  const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");  // the last scan, up to the end marker
  const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
  // Empty when the claiming step failed or either marker is missing.
  if (last < 0 || end < last) return {};
  QByteArray out = jpeg.left(end);
  const QByteArray scan = jpeg.mid(last, end - last);
  out.reserve(out.size() + scan.size() * extraScans + 2);
  for (int i = 0; i < extraScans; ++i) out += scan;
  return out + jpeg.mid(end);
}

namespace {

// A zlib stream of rows, each given once with how often it comes: each is
// compressed once, after a full flush, which leaves the output byte-aligned
// and referring to nothing before it, and then repeated.
QByteArray ZlibOfRuns(const std::vector<std::pair<QByteArray, qint64>>& runs) {
  z_stream z{};
  // Raw deflate (window bits -15) with memory level 9. The zlib header and the Adler-32 trailer
  // are written by hand, so the checksum can cover repetitions that were compressed only once.
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  QByteArray out("\x78\xDA", 2);  // zlib header: deflate, 32 KB window, best compression
  // The running Adler-32 of every uncompressed byte. adler32_combine folds in one row's sum per
  // repetition using only the row's length, so a row repeated a million times costs one
  // compression and a million combines, never the inflated data.
  uLong sum = adler32(0, nullptr, 0);
  for (const auto& [row, count] : runs) {
    // A count of zero or less adds nothing.
    if (count <= 0) continue;
    // The full flush ends the output on a byte boundary and clears the history. Each copy of
    // packed then decodes on its own, so count copies decode to the row count times.
    const QByteArray packed = Deflated(z, row, Z_FULL_FLUSH);
    const uLong rowSum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(row.constData()), uInt(row.size()));
    out.reserve(out.size() + packed.size() * qsizetype(count) + 64);
    for (qint64 i = 0; i < count; ++i) {
      out += packed;
      sum = adler32_combine(sum, rowSum, z_off_t(row.size()));
    }
  }
  // Finishing on empty input writes the final block that ends the deflate stream.
  out += Deflated(z, {}, Z_FINISH);
  deflateEnd(&z);
  // The zlib trailer: Adler-32 in big-endian order.
  AppendBe32(out, uint32_t(sum));
  return out;
}

QByteArray PngOf(QSize size, int depth, int colourType, bool interlaced,
                 const std::vector<std::pair<QByteArray, QByteArray>>& chunks, const QByteArray& zlib) {
  // An empty zlib stream, which ZlibOfRuns returns on failure, gives an empty file.
  if (zlib.isEmpty()) return {};
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  AppendBe32(ihdr, uint32_t(size.width()));
  AppendBe32(ihdr, uint32_t(size.height()));
  // Depth and colour type, then compression method 0, filter method 0 and the interlace flag.
  ihdr.append(char(depth)).append(char(colourType)).append('\0').append('\0').append(char(interlaced ? 1 : 0));
  AppendChunk(png, "IHDR", ihdr);
  // Each extra chunk goes between IHDR and the single IDAT, in the order given; its type needs
  // four bytes.
  for (const auto& [type, data] : chunks) AppendChunk(png, type.constData(), data);
  AppendChunk(png, "IDAT", zlib);
  AppendChunk(png, "IEND", {});
  return png;
}

// An 8-bit RGB PNG of `size` whose every row is `rgb` (3 bytes a pixel),
// with extraRows more in its image data than its header claims.
QByteArray SameRowsPng(QSize size, const QByteArray& rgb, qint64 extraRows) {
  // Each row is filter byte 0 followed by the RGB bytes. A 4 x 2 picture with extraRows 3 holds 5
  // rows of 13 bytes.
  return PngOf(size, 8, 2, false, {}, ZlibOfRuns({{QByteArray(1, '\0') + rgb, size.height() + extraRows}}));
}

}  // namespace

// Qt writes the image first. Its first 33 bytes are the 8-byte signature plus IHDR (4 + 4 + 13 + 4
// = 25), and that is where the chunks copies of one text chunk go.
QByteArray PngWithText(const QImage& image, const char* type, int chunks, qsizetype textBytes) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  // Empty when Qt cannot write it or the result is too short to hold a header.
  if (!QImageWriter(&buffer, "png").write(image) || png.size() < 33) return {};
  const QByteArray text(textBytes, 'a');
  QByteArray data;
  if (qstrcmp(type, "tEXt") == 0) {
    // The keyword with its terminating zero makes 8 bytes, and the text follows uncompressed.
    data = QByteArray("Comment", 8) + QByteArray(textBytes, 'a');
  } else {
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return {};
    // The text is compressed once, and every copy of the chunk reuses the result.
    const QByteArray packed = Deflated(z, text, Z_FINISH);
    deflateEnd(&z);
    // keyword, then zTXt: method; iTXt: compressed, method, no language, no translated keyword
    data = qstrcmp(type, "zTXt") == 0 ? QByteArray("Comment\0\0", 9) + packed
                                      : QByteArray("Comment\0\1\0\0\0", 12) + packed;
  }
  QByteArray chunk;
  AppendChunk(chunk, type, data);
  QByteArray out = png.left(33);  // the signature and the header chunk
  out.reserve(png.size() + chunk.size() * chunks);
  for (int i = 0; i < chunks; ++i) out += chunk;
  return out + png.mid(33);
}

namespace {

// The GIF with its frame's LZW data in sub-blocks of up to 255 bytes, the
// frame's end and the file's.
QByteArray EndedGif(QByteArray gif, const QByteArray& data) {
  // Reserves room for the data, one length byte per 255 bytes, and the end bytes.
  gif.reserve(gif.size() + data.size() + data.size() / 255 + 4);
  // Sub-blocks of at most 255 bytes, each preceded by its length: 600 bytes become 255, 255 and
  // 90.
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const qsizetype n = qMin<qsizetype>(255, data.size() - at);
    gif.append(char(n));
    gif.append(data.constData() + at, n);
  }
  // The zero-length block ends the frame's data, and ';' is the GIF trailer.
  gif.append('\0');
  gif.append(';');
  return gif;
}

}  // namespace

// Hand-packs a GIF with one frame: signature, logical screen, a two-entry global table, one image
// descriptor with frame's size, then LZW codes built to decode into long strings.
QByteArray GifWalking(QSize screen, QSize frame, qint64 pixels, int codeSize, qint64 clears) {
  QByteArray gif("GIF89a");
  const auto le16 = [&gif](int v) {
    gif.append(char(v & 0xFF));
    gif.append(char(v >> 8));
  };
  le16(screen.width());
  le16(screen.height());
  gif.append("\x80\0\0", 3);  // a global colour table of two entries
  gif.append("\0\0\0\xFF\xFF\xFF", 6);
  // The image separator, then the frame at 0, 0.
  gif.append(',');
  le16(0);
  le16(0);
  le16(frame.width());
  le16(frame.height());
  // Packed field 0: no local colour table and no interlacing.
  gif.append('\0');
  gif.append(char(codeSize));  // LZW minimum code size
  // Each code names the entry made just before it, one pixel longer: once
  // the table is full, its last entry (4,095 less the clear code's pixels)
  // again and again.
  QByteArray data;
  data.reserve(qsizetype(clears * (codeSize + 1) / 8 + 4096));
  uint32_t bits = 0;
  int held = 0;
  // Codes go into the accumulator at its low end, as GIF's LZW packs them, and whole bytes leave
  // from its bottom. At most 7 left-over bits plus a 12-bit code always fit in 32 bits.
  const auto put = [&](int code, int size) {
    bits |= uint32_t(code) << held;
    for (held += size; held >= 8; held -= 8, bits >>= 8) data.append(char(bits & 0xFF));
  };
  // The clear code is 2^codeSize, the end code is one more, and the first free table entry follows
  // the end code.
  const int clear = 1 << codeSize;
  int width = codeSize + 1, next = clear + 2, limit = 2 * clear;
  // Sends clears + 1 clear codes, all at the starting width, since a clear adds no entry.
  for (qint64 i = 0; i <= clears; ++i) put(clear, width);
  // A first literal of index 0, one pixel, which adds no entry.
  put(0, width);
  qint64 decoded = 1;
  // Each code names next, the entry not yet made, which a decoder builds as the previous string
  // plus its first pixel, so each code decodes one pixel longer than the last: 2, 3, 4 and on.
  // With codeSize 2, entries run from 6 to 4095, and the last one is 4095 - 4 = 4091 pixels long.
  for (int length = 2; decoded < pixels; length = qMin(length + 1, 4095 - clear)) {
    // Once the table is full, code 4095 is sent again and again.
    put(next < 4096 ? next : 4095, width);
    decoded += length;
    // The width grows when next reaches 2^width: with codeSize 2 it goes from 3 to 4 bits as next
    // reaches 8. It never passes 12 bits, because limit stops at 4096.
    if (next < 4096 && ++next >= limit && limit < 4096) {
      limit *= 2;
      ++width;
    }
  }
  put(clear + 1, width);  // end of information
  // The last partial byte, padded with zero bits.
  if (held > 0) data.append(char(bits & 0xFF));
  return EndedGif(gif, data);
}

QByteArray BlackPng(QSize size, qint64 extraRows) {
  // One all-zero RGB row of 3 * width bytes.
  return SameRowsPng(size, QByteArray(3 * qsizetype(size.width()), '\0'), extraRows);
}

QByteArray HalvesPng(QSize size) {
  QByteArray rgb;
  rgb.reserve(3 * qsizetype(size.width()));
  // The left half is red and the right half blue; an odd width gives blue the extra column, so
  // width 5 has 2 red columns and 3 blue.
  for (int x = 0; x < size.width(); ++x) rgb.append(x < size.width() / 2 ? QByteArray("\xFF\0\0", 3) : QByteArray("\0\0\xFF", 3));
  return SameRowsPng(size, rgb, 0);
}

QByteArray InterlacedPng(QSize size) {
  // The Adam7 first column and row of each pass, then the steps between them.
  static constexpr int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  QByteArray raw;
  for (int pass = 0; pass < 7; ++pass)
    for (int y = y0[pass]; y < size.height(); y += dy[pass]) {
      // A pass with no column inside the width adds no rows, not even filter bytes. Passes that
      // start below the height add none either, because their y loop never runs.
      if (x0[pass] >= size.width()) break;
      raw.append('\0');  // filter: none
      for (int x = x0[pass]; x < size.width(); x += dx[pass]) {
        // Each pixel holds its own position, red x, green y and blue x + y, each modulo 256, so a
        // test can check where every pixel landed.
        raw.append(char(x));
        raw.append(char(y));
        raw.append(char(x + y));
      }
    }
  // compress2 writes a zlib stream, header and trailer included, into a buffer sized by
  // compressBound; the buffer is then cut to the actual length.
  uLongf packedSize = compressBound(uLong(raw.size()));
  QByteArray packed(qsizetype(packedSize), '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.constData()),
                uLong(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(qsizetype(packedSize));
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  AppendBe32(ihdr, uint32_t(size.width()));
  AppendBe32(ihdr, uint32_t(size.height()));
  ihdr.append("\x08\x02\x00\x00\x01", 5);  // 8 bits, RGB, deflate, no filter variant, Adam7
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", packed);
  AppendChunk(png, "IEND", {});
  return png;
}

QRgb Quarters::At(int x, int y, QSize size) const {
  // Integer halves: for width 5, x 0 and 1 are left and 2 to 4 right.
  const bool left = x < size.width() / 2, top = y < size.height() / 2;
  return top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
}

namespace {

// The Adam7 passes: first column and row, then the steps between them.
constexpr int kPassX0[] = {0, 4, 0, 2, 0, 1, 0}, kPassY0[] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDx[] = {8, 8, 4, 4, 2, 2, 1}, kPassDy[] = {8, 8, 8, 4, 4, 2, 2};

// The low 16 bits, high byte first.
void AppendBe16(QByteArray& b, int v) { b.append(char(v >> 8)).append(char(v)); }
void AppendLe16(QByteArray& b, int v) { b.append(char(v)).append(char(v >> 8)); }
void AppendLe32(QByteArray& b, uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) b.append(char(v >> shift));
}

// The four quarters' colours, each once, in order: a palette.
std::vector<QRgb> PaletteOf(const Quarters& c) {
  // Keeps the first appearance of each colour in the order top-left, top-right, bottom-left,
  // bottom-right, so four equal colours give a palette of one.
  std::vector<QRgb> out;
  for (const QRgb colour : {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight})
    if (std::find(out.begin(), out.end(), colour) == out.end()) out.push_back(colour);
  return out;
}
int IndexOf(const std::vector<QRgb>& palette, QRgb colour) {
  // A colour not in the palette gives palette.size().
  return int(std::find(palette.begin(), palette.end(), colour) - palette.begin());
}

}  // namespace

// Every row within one half of a pass is the same, so each pass adds at most two runs to
// ZlibOfRuns, whatever the size.
QByteArray QuartersPng(QSize size, const Quarters& colours, const PngLayout& layout) {
  const std::vector<QRgb> palette = PaletteOf(colours);
  const auto sample = [&](QByteArray& row, int value) {
    row.append(char(value));
    // At 16 bits the byte is written twice, which is v * 257: 0x80 becomes 0x8080 and 255 becomes
    // 65535.
    if (layout.depth == 16) row.append(char(value));  // v * 257
  };
  const auto pixel = [&](QByteArray& row, QRgb c) {
    // Colour types 0 grey, 2 RGB, 3 a one-byte palette index, 4 grey and alpha, 6 RGBA; any other
    // type writes no pixel bytes.
    switch (layout.colourType) {
      case 0: sample(row, qGray(c)); break;
      case 2: sample(row, qRed(c)), sample(row, qGreen(c)), sample(row, qBlue(c)); break;
      case 3: row.append(char(IndexOf(palette, c))); break;
      case 4: sample(row, qGray(c)), sample(row, qAlpha(c)); break;
      case 6: sample(row, qRed(c)), sample(row, qGreen(c)), sample(row, qBlue(c)), sample(row, qAlpha(c)); break;
    }
  };
  // Each pass's rows: those of the top half, then those of the bottom half.
  std::vector<std::pair<QByteArray, qint64>> runs;
  // Without interlacing there is one pass over every column and row.
  for (int pass = 0; pass < (layout.interlaced ? 7 : 1); ++pass) {
    const int x0 = layout.interlaced ? kPassX0[pass] : 0, dx = layout.interlaced ? kPassDx[pass] : 1;
    const int y0 = layout.interlaced ? kPassY0[pass] : 0, dy = layout.interlaced ? kPassDy[pass] : 1;
    // A pass with no pixel in the image is left out.
    if (x0 >= size.width() || y0 >= size.height()) continue;
    for (const bool top : {true, false}) {
      // The top half is rows [0, h/2) and the bottom half [h/2, h).
      const int from = top ? 0 : size.height() / 2, to = top ? size.height() / 2 : size.height();
      // A pass's rows are y0 + k * dy, so those in [from, to) number ceil((to - y0) / dy) -
      // ceil((from - y0) / dy), each term clamped at 0. Take h 10 and a pass from row 4 stepping
      // 8: the top gives 1 - 0 = 1 row (row 4), the bottom 1 - 1 = 0.
      const qint64 rows = qint64(std::max(0, (to - y0 + dy - 1) / dy)) - std::max(0, (from - y0 + dy - 1) / dy);
      QByteArray row(1, '\0');  // filter: none
      // Colours are taken at the half's first row, and every row in the half shares them.
      for (int x = x0; x < size.width(); x += dx) pixel(row, colours.At(x, from, size));
      runs.emplace_back(row, rows);
    }
  }
  std::vector<std::pair<QByteArray, QByteArray>> chunks = layout.chunks;
  // A palette image also gets PLTE and, after its trailing opaque entries are dropped, tRNS; with
  // every entry opaque there is no tRNS. Both come after the layout's own chunks.
  if (layout.colourType == 3) {
    QByteArray plte, trns;
    for (const QRgb c : palette) plte.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    for (const QRgb c : palette) trns.append(char(qAlpha(c)));
    while (!trns.isEmpty() && uchar(trns.back()) == 255) trns.chop(1);
    chunks.emplace_back("PLTE", plte);
    if (!trns.isEmpty()) chunks.emplace_back("tRNS", trns);
  }
  return PngOf(size, layout.depth, layout.colourType, layout.interlaced, chunks, ZlibOfRuns(runs));
}

QByteArray IccpData() {
  // A version 2 display profile: sRGB's primaries (adapted to D50) and a
  // gamma of 2.2 for each channel.
  const auto fixed = [](QByteArray& b, double v) { AppendBe32(b, uint32_t(int32_t(v * 65536 + 0.5))); };
  // fixed writes a 16.16 number rounded half up. An XYZ tag is its signature, 4 zero bytes, then
  // three such numbers: 20 bytes.
  const auto xyz = [&](double x, double y, double z) {
    QByteArray t("XYZ \0\0\0\0", 8);
    fixed(t, x), fixed(t, y), fixed(t, z);
    return t;
  };
  // A curve tag: signature, 4 zero bytes, a count of 1, then a single 8.8 gamma, padded to 16
  // bytes.
  QByteArray curve("curv\0\0\0\0", 8);
  AppendBe32(curve, 1);
  AppendBe16(curve, 0x0233);  // 2.2 in 8.8
  curve.append(2, '\0');     // to a 4-byte boundary
  const std::vector<std::pair<const char*, QByteArray>> tags{
      {"wtpt", xyz(0.9642, 1.0, 0.8249)}, {"rXYZ", xyz(0.4361, 0.2225, 0.0139)}, {"gXYZ", xyz(0.3851, 0.7169, 0.0971)},
      {"bXYZ", xyz(0.1431, 0.0606, 0.7141)}, {"rTRC", curve}, {"gTRC", curve}, {"bTRC", curve}};
  QByteArray table, data;
  // The first tag's data follows the 128-byte header, the 4-byte count and 12 bytes per entry: 7
  // tags put it at 128 + 4 + 84 = 216.
  const qsizetype first = 128 + 4 + 12 * qsizetype(tags.size());
  AppendBe32(table, uint32_t(tags.size()));
  for (const auto& [signature, body] : tags) {
    table.append(signature, 4);
    // Each entry gives the tag's offset from the profile's start and its size; the three curve
    // tags each get their own copy of the data.
    AppendBe32(table, uint32_t(first + data.size()));
    AppendBe32(table, uint32_t(body.size()));
    data += body;
  }
  QByteArray header(128, '\0');
  const auto put = [&header](int at, const QByteArray& bytes) { header.replace(at, bytes.size(), bytes); };
  QByteArray n;
  // The header starts with the whole profile's size.
  AppendBe32(n, uint32_t(128 + table.size() + data.size()));
  put(0, n);
  put(8, QByteArray("\x02\x10\0\0", 4));  // version 2.1
  // Device class at 12, colour space at 16 and connection space at 20, the 'acsp' signature at 36
  // and the illuminant at 68.
  put(12, "mntr");
  put(16, "RGB ");
  put(20, "XYZ ");
  put(36, "acsp");
  QByteArray d50;
  fixed(d50, 0.9642), fixed(d50, 1.0), fixed(d50, 0.8249);
  put(68, d50);
  const QByteArray profile = header + table + data;
  // The whole profile is compressed as one zlib stream for the iCCP chunk.
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return {};
  const QByteArray packed = Deflated(z, profile, Z_FINISH);
  deflateEnd(&z);
  return QByteArray("ICC profile\0\0", 13) + packed;  // name, its end, compression method 0
}

// After the 11-byte head, each entry takes 10 bytes: red, green, blue, alpha and frequency, each
// 16-bit. Three entries make 41 bytes, with frequencies falling from entries to 1.
QByteArray SpltData(int entries) {
  QByteArray out("Suggested\0\x10", 11);  // name, its end, 16 bits a sample
  for (int i = 0; i < entries; ++i) {
    for (int channel = 0; channel < 3; ++channel) AppendBe16(out, (i * (channel + 1) * 997) & 0xFFFF);
    AppendBe16(out, 0xFFFF);  // alpha
    AppendBe16(out, entries - i);  // frequency
  }
  return out;
}

namespace {

int GifToBytes(GifFileType* gif, const GifByteType* data, int length) {
  // giflib's write callback: UserData is the QByteArray passed to EGifOpen. Returning length
  // reports every byte as written.
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
  return length;
}

}  // namespace

namespace {

// One frame (and with restorePrevious a second of 1 x 1) written by giflib's
// encoder; see IndexedGif.
QByteArray WrittenGif(QSize screen, QRect frame, const std::vector<QRgb>& palette, bool interlaced,
                      bool restorePrevious, const std::function<int(int, int)>& index) {
  // The colour table is rounded up to a power of two of at least 2: 3 colours give 4 and 1 gives
  // 2. The unused entries stay zero.
  int size = 2;
  while (size < int(palette.size())) size *= 2;
  std::vector<GifColorType> table(static_cast<size_t>(size));  // a power of two
  int transparent = NO_TRANSPARENT_COLOR;
  for (size_t i = 0; i < palette.size(); ++i) {
    table[i] = {GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])), GifByteType(qBlue(palette[i]))};
    // The last palette colour with zero alpha becomes the transparent index.
    if (qAlpha(palette[i]) == 0) transparent = int(i);
  }
  ColorMapObject* map = GifMakeMapObject(size, table.data());
  if (!map) return {};
  QByteArray out;
  int error = 0;
  // &out becomes UserData, so GifToBytes appends everything the encoder writes to out.
  GifFileType* gif = EGifOpen(&out, GifToBytes, &error);
  if (!gif) {
    GifFreeMapObject(map);
    return {};
  }
  // Makes the header GIF89a, which graphics control extensions need.
  EGifSetGifVersion(gif, true);
  // A graphics control extension with the given disposal, a delay of 10 hundredths and the given
  // transparent index.
  const auto control = [gif](int disposal, int transparentIndex) {
    GraphicsControlBlock block{};
    block.DisposalMode = disposal;
    block.DelayTime = 10;
    block.TransparentColor = transparentIndex;
    GifByteType extension[4];
    EGifGCBToExtension(&block, extension);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
  };
  // Colour resolution 8, background index 0 and the global map.
  bool ok = EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, map) == GIF_OK;
  // The control block is written only for a restore frame or a transparent colour.
  if (restorePrevious || transparent != NO_TRANSPARENT_COLOR)
    ok = ok && control(restorePrevious ? DISPOSE_PREVIOUS : DISPOSAL_UNSPECIFIED, transparent);
  ok = ok && EGifPutImageDesc(gif, frame.x(), frame.y(), frame.width(), frame.height(), interlaced, nullptr) == GIF_OK;
  // giflib's encoder takes the lines in the order they are stored.
  std::vector<int> order;
  // GIF interlacing stores rows 0, 8, 16…, then 4, 12…, then 2, 6…, then 1, 3…, so with height 5
  // the lines go 0, 4, 2, 1, 3.
  static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
    for (int y = interlaced ? start[pass] : 0; y < frame.height(); y += interlaced ? step[pass] : 1) order.push_back(y);
  std::vector<GifPixelType> line(size_t(frame.width()));
  for (size_t i = 0; ok && i < order.size(); ++i) {
    // index receives screen coordinates, the frame's offset added.
    for (int x = 0; x < frame.width(); ++x) line[size_t(x)] = GifPixelType(index(frame.x() + x, frame.y() + order[i]));
    ok = EGifPutLine(gif, line.data(), frame.width()) == GIF_OK;
  }
  // A second 1 x 1 frame at the origin, whose disposal restores what was there before it.
  if (restorePrevious) {
    GifPixelType one = 0;
    ok = ok && control(DISPOSE_PREVIOUS, NO_TRANSPARENT_COLOR) &&
         EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr) == GIF_OK && EGifPutLine(gif, &one, 1) == GIF_OK;
  }
  // Closing comes first in the expression, so the handle is freed even after a failed step; the
  // bytes are kept only when every step succeeded.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok ? out : QByteArray();
}

// A read cursor over the bytes for giflib's decoder.
struct GifBytes {
  const QByteArray* bytes;
  qsizetype at = 0;
};

int GifFromBytes(GifFileType* gif, GifByteType* data, int length) {
  auto* in = static_cast<GifBytes*>(gif->UserData);
  // Copies what is asked or what remains, whichever is less, so at the end the callback returns a
  // short count.
  const int n = int(std::min<qsizetype>(length, in->bytes->size() - in->at));
  std::memcpy(data, in->bytes->constData() + in->at, size_t(n));
  in->at += n;
  return n;
}

}  // namespace

QByteArray QuartersGif(QSize size, const Quarters& colours, const GifLayout& layout) {
  const std::vector<QRgb> palette = PaletteOf(colours);
  // An empty layout frame means the frame covers the whole screen.
  const QRect frame = layout.frame.isEmpty() ? QRect(QPoint(0, 0), size) : layout.frame;
  return WrittenGif(size, frame, palette, layout.interlaced, layout.restorePrevious,
                    [&](int x, int y) { return IndexOf(palette, colours.At(x, y, size)); });
}

QByteArray IndexedGif(QSize screen, QRect frame, const std::vector<QRgb>& palette, bool interlaced,
                      const std::function<int(int x, int y)>& index) {
  // The same as QuartersGif's encoding path, but with caller-given indices and no restore frame.
  return WrittenGif(screen, frame, palette, interlaced, false, index);
}

QImage GiflibFirstFrame(const QByteArray& bytes) {
  GifBytes in{&bytes};
  int error = 0;
  // in must outlive the decoder, since every read goes through it.
  GifFileType* gif = DGifOpen(&in, GifFromBytes, &error);
  if (!gif) return {};
  QImage out;
  // The whole file is decoded, but only frame 0 is drawn.
  if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& d = frame.ImageDesc;
    GraphicsControlBlock control{};
    // Frame 0's transparent index, when it has a control block.
    const int transparent =
        DGifSavedExtensionToGCB(gif, 0, &control) == GIF_OK ? control.TransparentColor : NO_TRANSPARENT_COLOR;
    // The frame's local colour table wins over the global one.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    // The canvas covers both the screen and the frame, and is transparent where the frame draws
    // nothing.
    out = QImage(std::max(gif->SWidth, d.Left + d.Width), std::max(gif->SHeight, d.Top + d.Height),
                 QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        const int i = frame.RasterBits[size_t(y) * size_t(d.Width) + size_t(x)];
        // An index outside the map draws black, and the transparent index draws fully clear.
        const GifColorType c = map && i < map->ColorCount ? map->Colors[i] : GifColorType{0, 0, 0};
        out.setPixel(d.Left + x, d.Top + y, i == transparent ? qRgba(0, 0, 0, 0) : qRgb(c.Red, c.Green, c.Blue));
      }
  }
  // Reached after every successful open.
  DGifCloseFile(gif, &error);
  return out;
}

QByteArray ClearCodeGif(QSize size, const Quarters& colours, qint64 leading, int between, int minCodeSize) {
  std::vector<QRgb> palette = PaletteOf(colours);
  // The palette is padded with black to 2^minCodeSize entries, and the header's size field
  // minCodeSize - 1 states that many entries.
  palette.resize(size_t(1) << minCodeSize, qRgb(0, 0, 0));
  QByteArray gif("GIF89a");
  const auto le16 = [&gif](int v) { gif.append(char(v & 0xFF)).append(char(v >> 8)); };
  le16(size.width());
  le16(size.height());
  gif.append(char(0x80 | (minCodeSize - 1))).append("\0\0", 2);  // a global colour table of the palette
  for (const QRgb c : palette) gif.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  gif.append(',');
  le16(0), le16(0), le16(size.width()), le16(size.height());
  gif.append('\0');
  gif.append(char(minCodeSize));
  const int clear = 1 << minCodeSize;
  QByteArray data;
  // Allows about 3 bits per code as a first guess; the array grows beyond it when needed.
  data.reserve(qsizetype((leading + int64_t(size.width()) * size.height() * (between + 1)) * 3 / 8 + 16));
  uint32_t bits = 0;
  // The code width and table state follow what a decoder builds, so every code is packed at the
  // width the decoder expects.
  int held = 0, codeSize = minCodeSize + 1, next = clear + 2, limit = 2 * clear;
  bool first = true;
  // Each pixel is its own literal, preceded by between clears, and leading clears open the data.
  const auto put = [&](int code) {
    bits |= uint32_t(code) << held;
    for (held += codeSize; held >= 8; held -= 8, bits >>= 8) data.append(char(bits & 0xFF));
    if (code == clear) {
      // A clear resets the width, the next entry and the limit, and marks the next code as first.
      codeSize = minCodeSize + 1, next = clear + 2, limit = 2 * clear, first = true;
      return;
    }
    // Each code after the first one since a clear makes an entry; codes
    // widen once the next entry needs a wider one.
    if (!first && next < 4096) ++next;
    first = false;
    // The width grows when next reaches 2^width, to 12 bits at most. With minCodeSize 2 (clear 4,
    // next 6), the third literal after a clear brings next to 8 and the width to 4.
    if (next >= limit && limit < 4096) limit *= 2, ++codeSize;
  };
  for (qint64 i = 0; i < leading; ++i) put(clear);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      for (int i = 0; i < between; ++i) put(clear);
      put(IndexOf(palette, colours.At(x, y, size)));
    }
  // The end code, at the width in use.
  put(clear + 1);
  if (held > 0) data.append(char(bits & 0xFF));
  return EndedGif(gif, data);
}

QByteArray QuartersBmp(QSize size, const Quarters& colours, const BmpLayout& layout) {
  const int w = size.width(), h = size.height(), bits = layout.bits;
  const std::vector<QRgb> palette = PaletteOf(colours);
  QByteArray extra;  // the palette or the bit fields, after the header
  // Up to 8 bits, a palette of blue, green, red, 0 quads. 16 bits gets 5-6-5 masks. 32 bits gets
  // masks with red in the lowest byte, and 24 bits gets nothing.
  if (bits <= 8) {
    for (const QRgb c : palette) extra.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  } else if (bits == 16) {
    AppendLe32(extra, 0xF800), AppendLe32(extra, 0x07E0), AppendLe32(extra, 0x001F);
  } else if (bits == 32) {
    AppendLe32(extra, 0x000000FF), AppendLe32(extra, 0x0000FF00), AppendLe32(extra, 0x00FF0000);
  }
  // Rows are padded to 4 bytes: 5 pixels at 24 bits is 15 bytes, stored as 16; at 4 bits it is 20
  // bits, stored as 4 bytes.
  const qsizetype stride = (qsizetype(w) * bits + 31) / 32 * 4;
  // One stored row of the top half or of the bottom half.
  const auto rowOf = [&](bool top) {
    QByteArray row(stride, '\0');
    for (int x = 0; x < w; ++x) {
      const QRgb c = colours.At(x, top ? 0 : h - 1, size);
      const int index = IndexOf(palette, c);
      char* p = row.data();
      switch (bits) {
        // At 4 bits the even pixel takes the high nibble. At 16 bits the value is 5-6-5, stored
        // low byte first; 24 bits is blue, green, red; 32 bits is red, green, blue and a zero
        // byte, to match the masks.
        case 4: p[x / 2] = char(p[x / 2] | (x % 2 ? index : index << 4)); break;
        case 8: p[x] = char(index); break;
        case 16: {
          const int v = (qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3;
          p[2 * x] = char(v), p[2 * x + 1] = char(v >> 8);
          break;
        }
        case 24: p[3 * x] = char(qBlue(c)), p[3 * x + 1] = char(qGreen(c)), p[3 * x + 2] = char(qRed(c)); break;
        case 32: p[4 * x] = char(qRed(c)), p[4 * x + 1] = char(qGreen(c)), p[4 * x + 2] = char(qBlue(c)); break;
      }
    }
    return row;
  };
  QByteArray rle;
  if (layout.rle) {
    // Each row as runs of at most 255 pixels of one index, then its end.
    const auto runsOf = [&](bool top) {
      QByteArray row;
      for (int x = 0; x < w;) {
        const int index = IndexOf(palette, colours.At(x, top ? 0 : h - 1, size));
        // A run never crosses the middle or exceeds 255 pixels: width 600 gives 255, 45, then 255,
        // 45.
        const int n = std::min(255, (x < w / 2 ? w / 2 : w) - x);
        row.append(char(n)).append(char(index));
        x += n;
      }
      // pastRowEnd extra runs of 255 pixels of index 0 go beyond the width, before the end-of-line
      // pair.
      for (qint64 i = 0; i < layout.pastRowEnd; ++i) row.append(char(255)).append('\0');
      return row + QByteArray(2, '\0');
    };
    const QByteArray top = runsOf(true), bottom = runsOf(false);
    rle.reserve(h / 2 * (top.size() + bottom.size()) + top.size() + 2);
    // Stored row s shows image row h - 1 - s: with h 4, stored rows 0 and 1 are the bottom half.
    for (int stored = 0; stored < h; ++stored) rle += h - 1 - stored < h / 2 ? top : bottom;  // bottom-up
    rle.append('\0').append('\1');  // the end of the picture
  }
  const qsizetype pixels = layout.rle ? rle.size() : stride * h;
  // 14 bytes of file header, 40 of info header, then the palette or masks.
  const uint32_t offset = uint32_t(14 + 40 + extra.size());
  QByteArray head("BM", 2);
  AppendLe32(head, uint32_t(offset + pixels));
  AppendLe32(head, 0);
  AppendLe32(head, offset);
  AppendLe32(head, 40);
  AppendLe32(head, uint32_t(w));
  // A negative height marks top-down storage.
  AppendLe32(head, uint32_t(layout.topDown ? -h : h));
  AppendLe16(head, 1);
  AppendLe16(head, bits);
  // Compression 1 (RLE8) for run data, 3 (bit fields) for 16 and 32 bits, otherwise 0.
  AppendLe32(head, layout.rle ? 1 : (bits == 16 || bits == 32) ? 3 : 0);
  AppendLe32(head, uint32_t(pixels));
  AppendLe32(head, 2835), AppendLe32(head, 2835);  // 72 dpi
  // Colours used: the palette's size, or 0 when there is none.
  AppendLe32(head, bits <= 8 ? uint32_t(palette.size()) : 0);
  AppendLe32(head, 0);
  head += extra;
  if (layout.rle) return head + rle;
  // Rows copied straight into place: an 8000 x 6000 one is 144 MB.
  QByteArray bmp(offset + pixels, Qt::Uninitialized);
  std::memcpy(bmp.data(), head.constData(), size_t(head.size()));
  const QByteArray top = rowOf(true), bottom = rowOf(false);
  for (int stored = 0; stored < h; ++stored) {
    // Top-down files store image row y at position y; otherwise they are stored bottom-up.
    const int y = layout.topDown ? stored : h - 1 - stored;
    std::memcpy(bmp.data() + offset + stride * stored, (y < h / 2 ? top : bottom).constData(), size_t(stride));
  }
  return bmp;
}

QByteArray DeltaBmp(QSize size, QRgb ground, QRgb colour) {
  const int w = size.width(), h = size.height();
  QByteArray rle;
  // Deltas of at most 255 each way: right, then down (rows are stored bottom-up).
  const auto delta = [&rle](int right, int down) {
    while (right > 0 || down > 0) {
      const int r = std::min(right, 255), d = std::min(down, 255);
      // The escape 00 02 followed by the right and down offsets.
      rle.append('\0').append('\2').append(char(r)).append(char(d));
      right -= r, down -= d;
    }
  };
  const auto run = [&rle](int count) {
    // Runs of index 1 of at most 255 pixels: 300 becomes 255 and 45.
    for (; count > 0; count -= 255) rle.append(char(std::min(count, 255))).append('\1');
  };
  // From the start (the bottom row's left) to the middle of the top half's
  // first stored row, then a run to its end.
  const int firstTop = h - h / 2;  // the stored rows below the top half
  // With h 5, h / 2 is 2 and firstTop 3, so stored rows 3 and 4 are the top half.
  delta(w / 2, firstTop);
  run(w - w / 2);
  for (int row = firstTop + 1; row < h; ++row) {
    // End of line moves to the next stored row at x 0, and the delta then moves right to the
    // middle again.
    rle.append('\0').append('\0');
    delta(w / 2, 0);
    run(w - w / 2);
  }
  rle.append('\0').append('\1');
  QByteArray extra;
  for (const QRgb c : {ground, colour})
    extra.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  const uint32_t offset = uint32_t(14 + 40 + extra.size());
  QByteArray bmp("BM", 2);
  AppendLe32(bmp, uint32_t(offset + rle.size()));
  AppendLe32(bmp, 0);
  AppendLe32(bmp, offset);
  AppendLe32(bmp, 40);
  AppendLe32(bmp, uint32_t(w));
  AppendLe32(bmp, uint32_t(h));
  AppendLe16(bmp, 1);
  AppendLe16(bmp, 8);
  AppendLe32(bmp, 1);  // RLE8
  AppendLe32(bmp, uint32_t(rle.size()));
  AppendLe32(bmp, 2835), AppendLe32(bmp, 2835);
  // Two colours used: ground at index 0 and colour at index 1.
  AppendLe32(bmp, 2);
  AppendLe32(bmp, 0);
  return bmp + extra + rle;
}

QByteArray EndedRunLengthBmp(QSize size) {
  // A black run-length picture, of which only the headers and palette are kept.
  const QByteArray bmp = QuartersBmp(size, {qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(0, 0, 0)}, {8, true});
  // The pixel data offset, little-endian at bytes 10 to 13. Only the end-of-picture pair follows
  // it, while the header's size fields still count the full run data.
  const uint32_t offset = uchar(bmp[10]) | uchar(bmp[11]) << 8 | uchar(bmp[12]) << 16 | uint32_t(uchar(bmp[13])) << 24;
  return bmp.left(offset) + QByteArray("\0\1", 2);
}

std::vector<QRgb> RunLengthPalette(int bits) {
  // 2^bits entries. At 4 bits that is 16 entries in steps of 16: red rises 0 to 240 as blue falls
  // 255 to 15.
  const int entries = 1 << bits, step = 256 / entries;
  std::vector<QRgb> palette;
  for (int i = 0; i < entries; ++i) palette.push_back(qRgb(i * step, i * 97 % 256, 255 - i * step));
  return palette;
}

QByteArray PaddedRunLengthBmp(QSize size, int bits, bool absolute, const std::function<int(int x, int y)>& index) {
  const int w = size.width(), h = size.height();
  // The width in pixels rounded up to whole 32-bit words: 5 pixels at 4 bits is 8 pixels, and at 8
  // bits also 8. Pixels past the width get index 0.
  const int padded = (w * bits + 31) / 32 * 32 / bits;
  QByteArray rle;
  std::vector<int> row(static_cast<size_t>(padded));
  for (int stored = 0; stored < h; ++stored) {
    for (int x = 0; x < padded; ++x) row[size_t(x)] = x < w ? index(x, h - 1 - stored) : 0;
    for (int x = 0; x < padded;) {
      // Equal pixels from x, at most 255.
      int run = 1;
      while (x + run < padded && run < 255 && row[size_t(x + run)] == row[size_t(x)]) ++run;
      int given = 0;  // pixels up to the next two equal ones
      while (absolute && run == 1 && x + given < padded && given < 255 &&
             !(x + given + 1 < padded && row[size_t(x + given + 1)] == row[size_t(x + given)]))
        ++given;
      // Absolute mode needs at least 3 pixels, since counts 1 and 2 after a zero byte are the
      // delta and end escapes. Shorter stretches fall through to runs.
      if (given >= 3) {
        rle.append('\0').append(char(given));
        QByteArray bytes;
        for (int i = 0; i < given; ++i) {
          const int v = row[size_t(x + i)];
          if (bits == 8)
            bytes.append(char(v));
          else if (i % 2 == 0)
            bytes.append(char(v << 4));
          else
            bytes.back() = char(bytes.back() | v);
        }
        // Absolute data is padded to an even count of bytes.
        if (bytes.size() % 2) bytes.append('\0');
        rle += bytes;
        x += given;
        continue;
      }
      const int v = row[size_t(x)];
      // A run is its count and its value; at 4 bits both nibbles hold the index, so the run
      // repeats it.
      rle.append(char(run)).append(char(bits == 8 ? v : v << 4 | v));
      x += run;
    }
    // End of line after each stored row, bottom row first.
    rle.append('\0').append('\0');
  }
  rle.append('\0').append('\1');
  const std::vector<QRgb> palette = RunLengthPalette(bits);
  QByteArray extra;
  for (const QRgb c : palette) extra.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
  const uint32_t offset = uint32_t(14 + 40 + extra.size());
  QByteArray bmp("BM", 2);
  AppendLe32(bmp, uint32_t(offset + rle.size()));
  AppendLe32(bmp, 0);
  AppendLe32(bmp, offset);
  AppendLe32(bmp, 40);
  AppendLe32(bmp, uint32_t(w));
  AppendLe32(bmp, uint32_t(h));
  AppendLe16(bmp, 1);
  AppendLe16(bmp, bits);
  AppendLe32(bmp, bits == 8 ? 1 : 2);  // RLE8, RLE4
  AppendLe32(bmp, uint32_t(rle.size()));
  AppendLe32(bmp, 2835), AppendLe32(bmp, 2835);
  AppendLe32(bmp, uint32_t(palette.size()));
  AppendLe32(bmp, 0);
  return bmp + extra + rle;
}

namespace {

// The manager comes first, so the err pointer libjpeg passes back can be cast to JpegError.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Runs step; false when libjpeg raised an error in it (its error exit jumps
// back here). Nothing in step may need destroying.
bool UnderJpegErrors(JpegError& error, const std::function<void()>& step) {
  // setjmp returns 0 at first and non-zero when error_exit jumps back.
  if (setjmp(error.jump)) return false;
  step();
  return true;
}

// A fine pattern of -3 to 3 levels, as a photo's detail.
int Texture(int x, int y) { return int(((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) >> 13) % 7 - 3; }

}  // namespace

QByteArray QuartersJpeg(QSize size, const Quarters& colours, const JpegLayout& layout) {
  struct Encoder {
    // All of libjpeg's state lives in one object outside the frames that longjmp skips, so cleanup
    // can run after an error.
    jpeg_compress_struct cinfo{};
    JpegError error{};
    unsigned char* buffer = nullptr;
    unsigned long bytes = 0;
    std::vector<JSAMPLE> row;
  } e;
  e.cinfo.err = jpeg_std_error(&e.error.manager);
  // Jumps back to UnderJpegErrors instead of the default exit.
  e.error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
  const int channels = layout.cmyk ? 4 : layout.colour ? 3 : 1;
  e.row.resize(size_t(size.width()) * size_t(channels));
  jpeg_create_compress(&e.cinfo);
  // libjpeg's errors jump back here, past no frame with anything to destroy.
  const auto encode = [&] {
    jpeg_compress_struct& cinfo = e.cinfo;
    // libjpeg allocates and grows the output buffer itself, and e.buffer and e.bytes hold the
    // result after finishing; free releases it.
    jpeg_mem_dest(&cinfo, &e.buffer, &e.bytes);
    cinfo.image_width = JDIMENSION(size.width());
    cinfo.image_height = JDIMENSION(size.height());
    cinfo.input_components = channels;
    cinfo.in_color_space = layout.cmyk ? JCS_CMYK : layout.colour ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);  // CMYK in: CMYK coded, with an Adobe marker
    if (layout.cmyk && layout.ycck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    // Luma sampled 1 x 1 like the chroma, so colour is not subsampled.
    if (layout.colour && layout.fullChroma) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
    cinfo.arith_code = layout.arithmetic ? TRUE : FALSE;
    // A restart after every that many MCU rows; 0 means none.
    cinfo.restart_in_rows = layout.restartRows;
    if (layout.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      const int y = int(cinfo.next_scanline);
      for (int x = 0; x < size.width(); ++x) {
        const QRgb c = colours.At(x, y, size);
        const int moved = layout.texture ? Texture(x, y) : 0;
        const auto level = [moved](int v) { return JSAMPLE(std::clamp(v + moved, 0, 255)); };
        if (channels == 4) {
          // Inverted as Adobe stores it: 255 - ink. The black is what the
          // brightest primary lacks; each other ink what it lacks beside it.
          const int most = std::max({qRed(c), qGreen(c), qBlue(c)});
          // Scales a component against the brightest, rounding: with most 200, a value of 100
          // gives (25500 + 100) / 200 = 128.
          const auto share = [most](int v) { return most == 0 ? 0 : (v * 255 + most / 2) / most; };
          JSAMPLE* p = e.row.data() + 4 * size_t(x);
          p[0] = level(share(qRed(c))), p[1] = level(share(qGreen(c))), p[2] = level(share(qBlue(c)));
          p[3] = level(most);
        } else if (channels == 1) {
          e.row[size_t(x)] = level(qGray(c));
        } else {
          e.row[3 * size_t(x)] = level(qRed(c));
          e.row[3 * size_t(x) + 1] = level(qGreen(c));
          e.row[3 * size_t(x) + 2] = level(qBlue(c));
        }
      }
      // One scanline per call, in order; next_scanline counts the rows written.
      JSAMPROW rows[] = {e.row.data()};
      jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
  };
  // On a libjpeg error the result is empty. Destroying and freeing run on both paths.
  const bool ok = UnderJpegErrors(e.error, encode);
  const QByteArray out = ok ? QByteArray(reinterpret_cast<const char*>(e.buffer), qsizetype(e.bytes)) : QByteArray();
  jpeg_destroy_compress(&e.cinfo);
  std::free(e.buffer);
  return out;
}

QByteArray WithFillBytes(const QByteArray& jpeg, int where) {
  // Either flag inserts FF fill bytes: before each marker, or before each stuffed FF 00 in coded
  // data.
  const bool beforeMarkers = where & kFillBeforeMarkers, beforeStuffed = where & kFillBeforeStuffedBytes;
  const auto* b = reinterpret_cast<const uchar*>(jpeg.constData());
  const qsizetype n = jpeg.size();
  QByteArray out = jpeg.left(2);  // the start marker
  out.reserve(n + n / 64);
  qsizetype at = 2;
  // The walk stops at the first byte that is not FF where a marker belongs; everything from there
  // is copied as it is.
  while (at + 1 < n && b[at] == 0xFF) {
    const uchar marker = b[at + 1];
    // End of image, the eight restart markers and 0x01 stand alone, without a length.
    const bool alone = marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01;
    // A length cut off by the end of the file takes the rest of it.
    const qsizetype length = alone ? 2 : at + 3 < n ? 2 + ((b[at + 2] << 8) | b[at + 3]) : n - at;
    if (beforeMarkers) out.append(char(0xFF));
    out.append(jpeg.mid(at, length));
    at += length;
    if (marker == 0xD9) break;
    // Coded data follows only a scan header or a restart marker.
    if (marker != 0xDA && !(marker >= 0xD0 && marker <= 0xD7)) continue;
    // Coded data, up to the next marker: FF 00 is a stuffed FF; FF FF a fill byte already.
    while (at < n) {
      const auto* ff = static_cast<const uchar*>(std::memchr(b + at, 0xFF, size_t(n - at)));
      const qsizetype stop = ff ? ff - b : n;
      out.append(jpeg.constData() + at, stop - at);
      at = stop;
      if (at + 1 >= n) break;
      if (b[at + 1] == 0x00) {
        if (beforeStuffed) out.append(char(0xFF));
        out.append(jpeg.constData() + at, 2);
        at += 2;
      } else if (b[at + 1] == 0xFF) {
        // Only the first FF is written here. The second is looked at again and may begin a marker.
        out.append(char(0xFF));
        ++at;
      } else {
        break;  // a marker
      }
    }
  }
  out.append(jpeg.mid(at));
  return out;
}

int StuffedBytes(const QByteArray& jpeg) {
  // Each FF 00 in coded data gains one byte, so the growth is their count.
  return int(WithFillBytes(jpeg, kFillBeforeStuffedBytes).size() - jpeg.size());
}

QByteArray WithSegmentsAfterStart(const QByteArray& jpeg, const std::vector<std::pair<uchar, QByteArray>>& segments) {
  QByteArray out = jpeg.left(2);
  // Inserted right after the start marker, in the order given.
  for (const auto& [marker, body] : segments) AppendSegment(out, marker, body);
  return out + jpeg.mid(2);
}

std::vector<std::pair<uchar, QByteArray>> CommentSegments(qint64 bytes) {
  std::vector<std::pair<uchar, QByteArray>> out;
  // 65533 is the largest body a segment holds: 70000 bytes become 65533 and 4467.
  for (; bytes > 0; bytes -= 65533) out.emplace_back(0xFE, QByteArray(qsizetype(std::min<qint64>(bytes, 65533)), 'c'));
  return out;
}

QByteArray ScanPerComponentJpeg(QSize claimed) {
  const int64_t blocks = int64_t((claimed.width() + 7) / 8) * ((claimed.height() + 7) / 8);
  std::vector<MadeScan> scans;
  // Baseline, three components, one scan each over all 64 coefficients, two zero bits per block
  // (one DC code, one AC code).
  for (int c = 0; c < 3; ++c) scans.push_back({{c}, 0, 63, 0, 0, ZeroBits(2 * blocks)});
  return MadeJpeg(0xC0, claimed, std::vector<Sampling>(3), scans);
}

QByteArray WithChunkGrown(const QByteArray& png, const char* type, qsizetype bytes) {
  // Walks chunk by chunk after the signature, each chunk being 12 bytes plus its data; only the
  // first chunk of the type is grown.
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const qsizetype length = qsizetype(uint32_t(uchar(png[at])) << 24 | uint32_t(uchar(png[at + 1])) << 16 |
                                       uint32_t(uchar(png[at + 2])) << 8 | uchar(png[at + 3]));
    if (png.mid(at + 4, 4) == QByteArray(type, 4)) {
      QByteArray data = png.mid(at + 8, length);
      // Pads with zeros to at least bytes and never shrinks: 10 data bytes grown to 100 gain 90.
      // The CRC is recomputed. Empty when no chunk of the type is found.
      data.append(QByteArray(std::max<qsizetype>(0, bytes - data.size()), '\0'));
      QByteArray chunk;
      AppendChunk(chunk, type, data);
      return png.left(at) + chunk + png.mid(at + 12 + length);
    }
    at += 12 + length;
  }
  return {};
}

QByteArray WithImageDataSplit(const QByteArray& png, qsizetype piece, qsizetype emptyBefore) {
  QByteArray before, data, after;
  for (qsizetype at = 8; at + 12 <= png.size();) {
    const qsizetype length = qsizetype(uint32_t(uchar(png[at])) << 24 | uint32_t(uchar(png[at + 1])) << 16 |
                                       uint32_t(uchar(png[at + 2])) << 8 | uchar(png[at + 3]));
    const QByteArray chunk = png.mid(at, 12 + length);
    // IDAT data is joined in order. Other chunks go before it until data first appears, and after
    // it from then on.
    if (chunk.mid(4, 4) == "IDAT") data += chunk.mid(8, length);
    else (data.isEmpty() ? before : after) += chunk;
    at += 12 + length;
  }
  // Empty when there is no image data or piece is not positive.
  if (data.isEmpty() || piece <= 0) return {};
  QByteArray out = png.left(8) + before;
  out.reserve(out.size() + 12 * emptyBefore + data.size() * (1 + 12 / piece) + after.size() + 12);
  // emptyBefore zero-length IDATs, then the data in pieces of piece bytes.
  for (qsizetype i = 0; i < emptyBefore; ++i) AppendChunk(out, "IDAT", {});
  for (qsizetype at = 0; at < data.size(); at += piece) AppendChunk(out, "IDAT", data.mid(at, piece));
  return out + after;
}

CountingBuffer::CountingBuffer(const QByteArray& bytes) {
  setData(bytes);
  // Unbuffered keeps QIODevice from reading ahead, so readData sees only what a reader asks for.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 CountingBuffer::readData(char* data, qint64 max) {
  const qint64 got = QBuffer::readData(data, max);
  // read_ adds up the bytes actually delivered.
  if (got > 0) read_ += got;
  return got;
}

int64_t PeakResident() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  // VmHWM is the peak resident size in kB, returned in bytes; -1 when it cannot be read.
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

int64_t PeakGrowth(const std::function<void()>& step) {
  // Freed memory the heap still holds would take the step's allocations
  // without growing the resident size: it is given back first.
  malloc_trim(0);
  // "5" sets the high-water mark back to the current resident size.
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const bool reset = ::write(fd, "5", 1) == 1;
  ::close(fd);
  const int64_t before = PeakResident();
  // -1 when the reset or the first reading failed.
  if (!reset || before < 0) return -1;
  step();
  // The kernel's counts are approximate (kept per CPU): on a busy machine
  // the mark after a step that grew nothing can read below the one before.
  return std::max<int64_t>(0, PeakResident() - before);
}

}  // namespace kiosk::test
