#include "support/picture_bombs.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

namespace kiosk::test {
namespace {

// The offset of the first segment with this marker (0xFFxx), -1 if none.
qsizetype Segment(const QByteArray& jpeg, uchar marker) {
  for (qsizetype at = 2; at + 4 <= jpeg.size();) {
    if (uchar(jpeg[at]) != 0xFF) return -1;
    if (uchar(jpeg[at + 1]) == marker) return at;
    at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
  }
  return -1;
}

void PutBe16(QByteArray& b, qsizetype at, int v) {
  b[at] = char(v >> 8);
  b[at + 1] = char(v);
}

void AppendBe32(QByteArray& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.append(char(v >> shift));
}

void AppendChunk(QByteArray& png, const char* type, const QByteArray& data) {
  AppendBe32(png, uint32_t(data.size()));
  const QByteArray body = QByteArray(type, 4) + data;
  png += body;
  AppendBe32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// What deflate gives for `in` with this flush mode.
QByteArray Deflated(z_stream& z, const QByteArray& in, int flush) {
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

void AppendSegment(QByteArray& jpeg, uchar marker, const QByteArray& body) {
  jpeg.append(char(0xFF)).append(char(marker));
  jpeg.append(char((body.size() + 2) >> 8)).append(char(body.size() + 2));
  jpeg += body;
}

}  // namespace

QByteArray MadeJpeg(uchar process, QSize size, const std::vector<Sampling>& components,
                    const std::vector<MadeScan>& scans, int restartInterval) {
  QByteArray jpeg("\xFF\xD8", 2);
  AppendSegment(jpeg, 0xDB, QByteArray(1, '\0') + QByteArray(64, '\1'));
  QByteArray frame;
  frame.append(char(8)).append(char(size.height() >> 8)).append(char(size.height()));
  frame.append(char(size.width() >> 8)).append(char(size.width())).append(char(components.size()));
  for (size_t c = 0; c < components.size(); ++c)
    frame.append(char(c + 1)).append(char(components[c].h << 4 | components[c].v)).append('\0');
  AppendSegment(jpeg, process, frame);
  if (process < 0xC8) {
    // Class and table, 16 counts of codes by length, the symbols.
    const QByteArray one = QByteArray(1, '\1') + QByteArray(15, '\0');
    AppendSegment(jpeg, 0xC4, QByteArray(1, '\0') + one + QByteArray(1, '\0'));
    AppendSegment(jpeg, 0xC4, QByteArray(1, '\x10') + one + QByteArray(1, '\xE0'));
  }
  if (restartInterval > 0)
    AppendSegment(jpeg, 0xDD, QByteArray(1, char(restartInterval >> 8)) + QByteArray(1, char(restartInterval)));
  for (const MadeScan& scan : scans) {
    QByteArray header(1, char(scan.components.size()));
    for (int c : scan.components) header.append(char(c + 1)).append('\0');
    header.append(char(scan.ss)).append(char(scan.se)).append(char(scan.ah << 4 | scan.al));
    AppendSegment(jpeg, 0xDA, header);
    jpeg += scan.data;
  }
  return jpeg + QByteArray("\xFF\xD9", 2);
}

QByteArray ZeroBits(int64_t bits) { return QByteArray(qsizetype((bits + 7) / 8), '\0'); }

QByteArray ProgressiveCmykJpeg(QSize claimed) {
  return MadeJpeg(0xC2, claimed, std::vector<Sampling>(4), {{{0, 1, 2, 3}, 0, 0, 0, 0, {}}});
}

QByteArray RefiningJpeg(QSize claimed, int scans) {
  const int64_t blocks = int64_t((claimed.width() + 7) / 8) * ((claimed.height() + 7) / 8);
  const QByteArray runs = ZeroBits((blocks + 16383) / 16384 * 15);
  std::vector<MadeScan> made{{{0}, 0, 0, 0, 0, ZeroBits(blocks)}, {{0}, 1, 63, 0, 1, runs}};
  while (int(made.size()) < scans) made.push_back({{0}, 1, 63, 1, 0, runs});
  made.resize(size_t(std::max(scans, 1)));
  return MadeJpeg(0xC2, claimed, {{}}, made);
}

QByteArray RestartingJpeg(QSize claimed, int scans) {
  const int64_t blocks = int64_t((claimed.width() + 7) / 8) * ((claimed.height() + 7) / 8);
  std::vector<MadeScan> made{{{0}, 0, 0, 0, 0, ZeroBits(blocks)}};
  while (int(made.size()) < scans) made.push_back({{0}, 1, 63, 0, 0, {}});
  return MadeJpeg(0xC2, claimed, {{}}, made, 1);
}

QByteArray WithJunkBeforeScans(const QByteArray& jpeg) {
  QByteArray out = jpeg;
  return out.replace(QByteArray("\xFF\xDA", 2), QByteArray("\x00\x12\xFF\xD3\x55\xFF\xFF\xDA", 8));
}

QByteArray ArithmeticJpeg(QSize claimed, int scans) {
  return MadeJpeg(0xC9, claimed, {{2, 2}, {}, {}}, std::vector<MadeScan>(size_t(scans), MadeScan{{0}, 0, 63, 0, 0, {}}));
}

QByteArray ProgressiveJpegClaiming(QSize claimed, bool colour, bool fullChroma) {
  QImage image(16, 16, colour ? QImage::Format_RGB32 : QImage::Format_Grayscale8);
  image.fill(Qt::gray);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(true);
  if (!writer.write(image)) return {};
  const qsizetype sof = Segment(jpeg, 0xC2);  // progressive frame header
  if (sof < 0) return {};
  PutBe16(jpeg, sof + 5, claimed.height());
  PutBe16(jpeg, sof + 7, claimed.width());
  if (colour && fullChroma) jpeg[sof + 11] = char(0x11);  // luma sampled as the chroma: 1 x 1
  return jpeg;
}

QByteArray ProgressiveJpegWithScans(QSize claimed, int extraScans, bool colour, bool fullChroma) {
  const QByteArray jpeg = ProgressiveJpegClaiming(claimed, colour, fullChroma);
  const qsizetype last = jpeg.lastIndexOf("\xFF\xDA");  // the last scan, up to the end marker
  const qsizetype end = jpeg.lastIndexOf("\xFF\xD9");
  if (last < 0 || end < last) return {};
  QByteArray out = jpeg.left(end);
  const QByteArray scan = jpeg.mid(last, end - last);
  out.reserve(out.size() + scan.size() * extraScans + 2);
  for (int i = 0; i < extraScans; ++i) out += scan;
  return out + jpeg.mid(end);
}

// An 8-bit RGB PNG of `size` whose every row is `rgb` (3 bytes a pixel),
// with extraRows more in its image data than its header claims.
QByteArray SameRowsPng(QSize size, const QByteArray& rgb, qint64 extraRows) {
  // Every row is the same (filter 0, then the pixels), so it is compressed
  // once and repeated: after a full flush, deflate's output for the next row
  // is byte-aligned and refers to nothing before it.
  const QByteArray row = QByteArray(1, '\0') + rgb;
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return {};
  const QByteArray first = Deflated(z, row, Z_FULL_FLUSH);  // with the stream's header
  const QByteArray next = Deflated(z, row, Z_FULL_FLUSH);
  const QByteArray third = Deflated(z, row, Z_FULL_FLUSH);
  QByteArray tail = Deflated(z, {}, Z_FINISH);  // the last block, then the checksum of three rows
  deflateEnd(&z);
  if (next != third || tail.size() < 4) return {};
  tail.chop(4);
  const uLong rowSum = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(row.constData()), uInt(row.size()));
  uLong sum = rowSum;
  QByteArray idat = first;
  idat.reserve(first.size() + next.size() * qsizetype(size.height() + extraRows) + tail.size() + 4);
  for (qint64 y = 1; y < size.height() + extraRows; ++y) {
    idat += next;
    sum = adler32_combine(sum, rowSum, z_off_t(row.size()));
  }
  idat += tail;
  AppendBe32(idat, uint32_t(sum));

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  QByteArray ihdr;
  AppendBe32(ihdr, uint32_t(size.width()));
  AppendBe32(ihdr, uint32_t(size.height()));
  ihdr.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter variant, not interlaced
  AppendChunk(png, "IHDR", ihdr);
  AppendChunk(png, "IDAT", idat);
  AppendChunk(png, "IEND", {});
  return png;
}

QByteArray PngWithText(const QImage& image, const char* type, int chunks, qsizetype textBytes) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter(&buffer, "png").write(image) || png.size() < 33) return {};
  const QByteArray text(textBytes, 'a');
  QByteArray data;
  if (qstrcmp(type, "tEXt") == 0) {
    data = QByteArray("Comment", 8) + QByteArray(textBytes, 'a');
  } else {
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return {};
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

QByteArray GifWalking(QSize screen, QSize frame, qint64 pixels) {
  QByteArray gif("GIF89a");
  const auto le16 = [&gif](int v) {
    gif.append(char(v & 0xFF));
    gif.append(char(v >> 8));
  };
  le16(screen.width());
  le16(screen.height());
  gif.append("\x80\0\0", 3);  // a global colour table of two entries
  gif.append("\0\0\0\xFF\xFF\xFF", 6);
  gif.append(',');
  le16(0);
  le16(0);
  le16(frame.width());
  le16(frame.height());
  gif.append('\0');
  gif.append(char(8));  // LZW minimum code size
  // Each code names the entry made just before it, one pixel longer: once
  // the table is full, its last entry (3,839 pixels) again and again.
  QByteArray data;
  uint32_t bits = 0;
  int held = 0;
  const auto put = [&](int code, int size) {
    bits |= uint32_t(code) << held;
    for (held += size; held >= 8; held -= 8, bits >>= 8) data.append(char(bits & 0xFF));
  };
  int codeSize = 9, next = 258, limit = 512;
  put(256, codeSize);  // clear
  put(0, codeSize);
  qint64 decoded = 1;
  for (int length = 2; decoded < pixels; length = qMin(length + 1, 4095 - 256)) {
    put(next < 4096 ? next : 4095, codeSize);
    decoded += length;
    if (next < 4096 && ++next >= limit && limit < 4096) {
      limit *= 2;
      ++codeSize;
    }
  }
  put(257, codeSize);  // end of information
  if (held > 0) data.append(char(bits & 0xFF));
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const qsizetype n = qMin<qsizetype>(255, data.size() - at);
    gif.append(char(n));
    gif.append(data.mid(at, n));
  }
  gif.append('\0');
  gif.append(';');
  return gif;
}

QByteArray BlackPng(QSize size, qint64 extraRows) {
  return SameRowsPng(size, QByteArray(3 * qsizetype(size.width()), '\0'), extraRows);
}

QByteArray HalvesPng(QSize size) {
  QByteArray rgb;
  rgb.reserve(3 * qsizetype(size.width()));
  for (int x = 0; x < size.width(); ++x) rgb.append(x < size.width() / 2 ? QByteArray("\xFF\0\0", 3) : QByteArray("\0\0\xFF", 3));
  return SameRowsPng(size, rgb, 0);
}

QByteArray InterlacedPng(QSize size) {
  static constexpr int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  QByteArray raw;
  for (int pass = 0; pass < 7; ++pass)
    for (int y = y0[pass]; y < size.height(); y += dy[pass]) {
      if (x0[pass] >= size.width()) break;
      raw.append('\0');  // filter: none
      for (int x = x0[pass]; x < size.width(); x += dx[pass]) {
        raw.append(char(x));
        raw.append(char(y));
        raw.append(char(x + y));
      }
    }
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

int64_t PeakResident() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return -1;
}

int64_t PeakGrowth(const std::function<void()>& step) {
  // "5" sets the high-water mark back to the current resident size.
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const bool reset = ::write(fd, "5", 1) == 1;
  ::close(fd);
  const int64_t before = PeakResident();
  if (!reset || before < 0) return -1;
  step();
  return PeakResident() - before;
}

}  // namespace kiosk::test
