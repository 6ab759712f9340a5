/*
 * Writes QImages to disk as baseline or progressive JPEG through libjpeg, as 8- or 16-bit RGB PNG
 * through libpng, and as a four-colour GIF whose LZW data is padded with clear codes up to a byte
 * budget. Each writer first converts the image to a 32- or 64-bit Qt format, then passes it to the
 * library one row at a time. Failures go through Fail, which fills the optional error string and
 * returns false. The GIF writer codes the pixels twice: once plain to measure them, then again
 * behind as many clears as the remaining room holds.
 */
#include "photo_files.h"

#include <png.h>
#include <stdio.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <csetjmp>
#include <vector>

// jpeglib.h wants stdio's FILE and size_t declared first.
#include <jpeglib.h>

namespace dish {
namespace {

// Returns false so callers can write return Fail(...) or closed || Fail(...); error may be null,
// leaving only the result to tell of the failure.
bool Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return false;
}

// manager must stay the first member, because libjpeg is handed &manager as its err pointer and
// JpegExit casts that pointer back to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default fatal-error exit: the message is saved in the struct and control
// jumps back to WriteJpeg's setjmp, which frees the compressor and closes the file.
void JpegExit(j_common_ptr info) {
  auto* e = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, e->message);
  std::longjmp(e->jump, 1);
}

// The image's row as 8-bit RGB.
void RgbRow(const QImage& image, int y, std::vector<uint8_t>& row) {
  // Reads each pixel as a QRgb, so the image must already be in a 32-bit QRgb format; each pixel
  // becomes three bytes, red first.
  row.resize(size_t(image.width()) * 3);
  const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  for (int x = 0; x < image.width(); ++x) {
    row[size_t(3 * x)] = uint8_t(qRed(line[x]));
    row[size_t(3 * x + 1)] = uint8_t(qGreen(line[x]));
    row[size_t(3 * x + 2)] = uint8_t(qBlue(line[x]));
  }
}

}  // namespace

bool WriteJpeg(const QImage& source, const QString& path, const JpegOptions& options, QString* error) {
  const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
  FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!out) return Fail(error, QStringLiteral("cannot write ") + path);
  jpeg_compress_struct info{};
  JpegError e{};
  info.err = jpeg_std_error(&e.manager);
  e.manager.error_exit = JpegExit;
  std::vector<uint8_t> row;
  // setjmp returns nonzero only when JpegExit jumps back after a libjpeg error; the setup below
  // runs after the first, zero return.
  if (setjmp(e.jump)) {
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return Fail(error, path + QStringLiteral(": ") + QString::fromLocal8Bit(e.message));
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = JDIMENSION(image.width());
  info.image_height = JDIMENSION(image.height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);  // YCbCr, chroma halved both ways
  jpeg_set_quality(&info, options.quality, TRUE);
  // Optimized Huffman tables make the file smaller at the cost of an extra pass over the data.
  info.optimize_coding = TRUE;
  if (options.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    RgbRow(image, int(info.next_scanline), row);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // A failing fclose can mean buffered bytes never reached the disk, so it counts as a write
  // failure.
  const bool closed = std::fclose(out) == 0;
  return closed || Fail(error, QStringLiteral("cannot write ") + path);
}

bool WritePng(const QImage& source, const QString& path, int depth, QString* error) {
  // The 16-bit path reads four uint16 samples a pixel (red, green, blue, padding); any other depth
  // goes through RGB32.
  const QImage image = depth == 16 ? source.convertToFormat(QImage::Format_RGBX64)
                                   : source.convertToFormat(QImage::Format_RGB32);
  FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
  if (!out) return Fail(error, QStringLiteral("cannot write ") + path);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The short-circuit keeps setjmp from being reached when either struct could not be created.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
    return Fail(error, QStringLiteral("libpng cannot write ") + path);
  }
  png_init_io(png, out);
  png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), depth, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Three samples a pixel at one or two bytes each: a width of 1000 at 16 bits gives 6000 bytes.
  std::vector<uint8_t> row(size_t(image.width()) * 3 * size_t(depth / 8));
  for (int y = 0; y < image.height(); ++y) {
    if (depth == 16) {
      const auto* line = reinterpret_cast<const uint16_t*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x)
        for (int c = 0; c < 3; ++c) {  // big-endian samples
          // The padding sample at 4 * x + 3 is skipped; 0x1234 is written as 0x12 then 0x34, the
          // big-endian order PNG stores.
          const uint16_t v = line[4 * x + c];
          row[size_t(6 * x + 2 * c)] = uint8_t(v >> 8);
          row[size_t(6 * x + 2 * c + 1)] = uint8_t(v);
        }
    } else {
      RgbRow(image, y, row);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(out) == 0;
  return closed || Fail(error, QStringLiteral("cannot write ") + path);
}

namespace {

// GIF's LZW codes, packed from the lowest bit up.
class CodeWriter {
 public:
  // Each code is ORed in above the bits still pending, and whole bytes leave from the low end, so
  // two 3-bit codes of 4 make the byte 0x24 (100 100 in binary).
  void Put(int code, int bits) {
    acc_ |= uint64_t(code) << used_;
    used_ += bits;
    bits_ += bits;
    while (used_ >= 8) {
      bytes.push_back(uint8_t(acc_));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  void Flush() {
    if (used_ > 0) bytes.push_back(uint8_t(acc_));
    acc_ = 0;
    used_ = 0;
  }
  int64_t Bits() const { return bits_; }
  std::vector<uint8_t> bytes;

 private:
  uint64_t acc_ = 0;
  int used_ = 0;
  int64_t bits_ = 0;
};

// Colour indices 0 to 3 need two bits, which puts the clear code at 4, the end code at 5 and the
// first new string at 6.
constexpr int kMinCodeSize = 2;  // four colours
constexpr int kClear = 1 << kMinCodeSize, kEnd = kClear + 1;

// The pixels' codes after `clears` clear codes: a plain LZW coder of four
// symbols (a new code for every new string, the table begun again when full).
void CodePixels(const std::vector<uint8_t>& pixels, int64_t clears, CodeWriter& out) {
  // Each leading clear is 3 bits wide, the width a decoder expects right after a clear, so each
  // one only restarts the decoder and adds no pixels.
  for (int64_t i = 0; i < clears; ++i) out.Put(kClear, kMinCodeSize + 1);
  // table[code][symbol] holds the code of that string extended by the symbol, or -1 if it has none
  // yet; 4096 rows cover every 12-bit code.
  std::vector<std::array<int16_t, 4>> table(4096);
  auto reset = [&] {
    for (auto& t : table) t.fill(-1);
  };
  reset();
  int codeSize = kMinCodeSize + 1, last = kEnd;
  out.Put(kClear, codeSize);
  int current = pixels.empty() ? -1 : pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const int c = pixels[i];
    if (table[size_t(current)][size_t(c)] >= 0) {
      current = table[size_t(current)][size_t(c)];
      continue;
    }
    out.Put(current, codeSize);
    table[size_t(current)][size_t(c)] = int16_t(++last);
    // The width grows once the newest code no longer fits: when last reaches 8 under 3-bit codes,
    // the following codes take 4 bits.
    if (last >= (1 << codeSize)) ++codeSize;
    // 4095 is the largest 12-bit code, so the table is full; the clear is written at 12 bits and
    // coding restarts at 3 bits.
    if (last == 4095) {
      out.Put(kClear, 12);
      reset();
      codeSize = kMinCodeSize + 1;
      last = kEnd;
    }
    current = c;
  }
  // With no pixels, current stays -1 and only a clear and an end code are written.
  if (current >= 0) out.Put(current, codeSize);
  out.Put(kEnd, codeSize);
  out.Flush();
}

// Four colours for the image: the means of its quarters by brightness.
std::array<QRgb, 4> FourColours(const QImage& image, std::vector<uint8_t>& pixels) {
  std::vector<int> lumas;
  lumas.reserve(size_t(image.width()) * size_t(image.height()));
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) lumas.push_back(qGray(line[x]));
  }
  std::vector<int> sorted = lumas;
  std::sort(sorted.begin(), sorted.end());
  // The lumas at the quarter, half and three-quarter points of the sorted list split the pixels
  // into four bands; a pixel equal to a bound falls in the lower band.
  const int bounds[3] = {sorted[sorted.size() / 4], sorted[sorted.size() / 2], sorted[sorted.size() * 3 / 4]};
  std::array<int64_t, 4> r{}, g{}, b{}, n{};
  pixels.resize(lumas.size());
  size_t i = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x, ++i) {
      const int q = lumas[i] <= bounds[0] ? 0 : lumas[i] <= bounds[1] ? 1 : lumas[i] <= bounds[2] ? 2 : 3;
      pixels[i] = uint8_t(q);
      r[size_t(q)] += qRed(line[x]);
      g[size_t(q)] += qGreen(line[x]);
      b[size_t(q)] += qBlue(line[x]);
      ++n[size_t(q)];
    }
  }
  std::array<QRgb, 4> colours{};
  for (size_t q = 0; q < 4; ++q) {
    // Many equal lumas can leave a band empty; dividing by 1 then gives it black rather than
    // dividing by zero.
    const int64_t m = std::max<int64_t>(n[q], 1);
    colours[q] = qRgb(int(r[q] / m), int(g[q] / m), int(b[q] / m));
  }
  return colours;
}

void Le16(QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }

}  // namespace

bool WriteClearCodeGif(const QImage& source, const QString& path, int64_t fileBytes, QString* error) {
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  std::vector<uint8_t> pixels;
  const std::array<QRgb, 4> colours = FourColours(image, pixels);

  QByteArray head("GIF89a");
  Le16(head, image.width());
  Le16(head, image.height());
  // 0x80 marks a global colour table, 0x10 sets the colour resolution, and the size field 1 means
  // 2^(1+1) = 4 entries; the two zeros after it are the background index and the aspect ratio.
  head.append(char(0x80 | 0x10 | (kMinCodeSize - 1)));  // a global table of four colours
  head.append('\0').append('\0');
  for (QRgb c : colours) head.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
  head.append(',');
  Le16(head, 0);
  Le16(head, 0);
  Le16(head, image.width());
  Le16(head, image.height());
  head.append('\0');
  head.append(char(kMinCodeSize));
  // The coded bytes come in blocks of up to 255, each after its length; a
  // zero length ends them, and ';' the file.
  auto fileSize = [&](int64_t dataBytes) { return head.size() + dataBytes + (dataBytes + 254) / 255 + 2; };

  CodeWriter plain;
  CodePixels(pixels, 0, plain);
  // fileSize counts one length byte per started 255 data bytes, so 510 data bytes cost two length
  // bytes plus the terminator and ';'.
  const int64_t room = fileBytes - fileSize(int64_t(plain.bytes.size()));
  if (room < 0) return Fail(error, QStringLiteral("the picture's own codes take more than the size asked for"));
  // Every 256 file bytes carry 255 data bytes, and each clear costs 3 bits: a room of 3000 bytes
  // gives 2988 bytes, which is 23904 bits, or 7968 clears.
  int64_t clears = room * 255 / 256 * 8 / (kMinCodeSize + 1);
  CodeWriter coded;
  CodePixels(pixels, clears, coded);
  while (clears > 0 && fileSize(int64_t(coded.bytes.size())) > fileBytes) {
    // Eight 3-bit clears are exactly 3 bytes, so each step trims 3 data bytes and leaves the pixel
    // codes at the same bit offsets.
    clears -= 8;
    coded = CodeWriter();
    CodePixels(pixels, clears, coded);
  }

  QFile out(path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return Fail(error, QStringLiteral("cannot write ") + path);
  QByteArray data = head;
  data.reserve(qsizetype(fileSize(int64_t(coded.bytes.size()))));
  for (size_t at = 0; at < coded.bytes.size(); at += 255) {
    const size_t n = std::min<size_t>(255, coded.bytes.size() - at);
    data.append(char(n));
    data.append(reinterpret_cast<const char*>(coded.bytes.data() + at), qsizetype(n));
  }
  data.append('\0').append(';');
  // A short write or a failed flush is reported as a failure; QFile closes the file when it goes
  // out of scope.
  if (out.write(data) != data.size() || !out.flush())
    return Fail(error, QStringLiteral("cannot write ") + path);
  return true;
}

}  // namespace dish
