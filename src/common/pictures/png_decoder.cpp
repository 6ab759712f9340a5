#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <vector>

#include <png.h>

#include "common/pictures/box_filter.h"
#include "common/pictures/decoders.h"

namespace kiosk::decoders {
namespace {

uint32_t Be32(const uchar* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// A PNG's chunks as the decoder is to see them: only those that make the
// pixels (IHDR, PLTE, tRNS, IDAT, IEND, and any other critical one, which
// libpng refuses). Every other chunk (text, colour profiles, suggested
// palettes...) is skipped unread as a whole, so the checksums stay right and
// libpng never holds one.
class PngChunks {
 public:
  explicit PngChunks(QIODevice& in) : in_(in) {}

  // From here on the image data chunks, whole, may take no more than
  // `bytes` in all (those passed on already count).
  void CapImageData(int64_t bytes) { imageDataCap_ = bytes; }

  // Up to `max` bytes of the filtered stream; 0 at its end, -1 when a kept
  // chunk other than image data is longer than any such chunk can be, or
  // the image data goes past its cap.
  qint64 Read(char* data, qint64 max) {
    qint64 n = 0;
    while (n < max) {
      if (head_ == sizeof header_ && pass_ == 0) {
        const int next = NextChunk();
        if (next < 0) return -1;
        if (next == 0) break;
      }
      if (head_ < qint64(sizeof header_)) {
        const qint64 k = std::min<qint64>(max - n, qint64(sizeof header_) - head_);
        std::memcpy(data + n, header_ + head_, size_t(k));
        head_ += k;
        n += k;
        continue;
      }
      const qint64 got = in_.read(data + n, std::min(max - n, pass_));
      if (got <= 0) break;
      pass_ -= got;
      n += got;
    }
    return n;
  }

 private:
  // 1: a chunk's header is ready; 0: the end; -1: refused.
  int NextChunk() {
    for (;;) {
      uchar h[8];
      if (in_.read(reinterpret_cast<char*>(h), 8) != 8) return 0;
      const qint64 length = Be32(h);
      const uchar* type = h + 4;
      const bool critical = (type[0] & 0x20) == 0;
      const bool kept = critical || std::memcmp(type, "tRNS", 4) == 0;
      if (!kept) {
        if (!SkipOn(in_, length + 4)) return 0;
        continue;
      }
      // A palette is at most 768 bytes and its transparency 256.
      if (std::memcmp(type, "IDAT", 4) != 0) {
        if (length > 4096) return -1;
      } else if ((imageData_ += 12 + length) > imageDataCap_) {
        return -1;
      }
      std::memcpy(header_, h, 8);
      head_ = 0;
      pass_ = length + 4;  // its data and checksum
      return 1;
    }
  }

  QIODevice& in_;
  uchar header_[8] = {};
  qint64 head_ = 8;  // how much of header_ is passed on
  qint64 pass_ = 8;  // bytes still to pass on from in_: at first the signature
  int64_t imageData_ = 0, imageDataCap_ = INT64_MAX;
};

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool haveInfo = false, done = false;
  png_uint_32 width = 0, height = 0;
  int64_t rowsDue = 0, rowsHad = 0;
  int64_t imageDataCap = 0;
  bool interlaced = false;
  BoxFilter canvas;
  std::vector<QRgb> line;
  char piece[1 << 12];  // what libpng is fed at a time
};

constexpr int kPassX0[] = {0, 4, 0, 2, 0, 1, 0}, kPassY0[] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDx[] = {8, 8, 4, 4, 2, 2, 1}, kPassDy[] = {8, 8, 8, 4, 4, 2, 2};

int PassSize(int64_t size, int start, int step) { return size > start ? int((size - start + step - 1) / step) : 0; }

int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // grey, palette
  }
}

// The most image data (its chunks whole) that rows of `filtered` bytes can
// need: stored uncompressed (deflate's stored blocks take 5 bytes for every
// 65535, zlib 6 more), in chunks as small as their data (twice that), or a
// chunk a row, and 64 KB to spare. Data past it is refused unread, as for a
// GIF or BMP: empty chunks alone (12 bytes each) would cost the time of a
// photo's check.
int64_t ImageDataCap(int64_t filtered, int64_t rows) {
  const int64_t stored = filtered + 5 * (filtered / 65535 + 1) + 6;
  return 2 * stored + 12 * rows + (int64_t(1) << 16);
}

void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngInfo(png_structp png, png_infop info) {
  auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &job->width, &job->height, &depth, &type, &interlace, nullptr, nullptr);
  if (!WithinPixelCap(job->width, job->height)) png_error(png, "over the pixel cap");
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Without libpng's interlace handling each pass comes as rows of its own,
  // so no full-size picture is needed to weave them.
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(job->width) * 4) png_error(png, "unexpected row");
  job->interlaced = interlace != PNG_INTERLACE_NONE;
  // The rows' bytes as filtered: a filter byte and the row's samples.
  const int64_t bits = int64_t(depth) * Channels(type);
  int64_t filtered = 0;
  for (int pass = 0; pass < (job->interlaced ? 7 : 1); ++pass) {
    const int64_t w = job->interlaced ? PassSize(job->width, kPassX0[pass], kPassDx[pass]) : job->width;
    const int64_t h = job->interlaced ? PassSize(job->height, kPassY0[pass], kPassDy[pass]) : job->height;
    if (w == 0) continue;
    job->rowsDue += h;
    filtered += h * (1 + (w * bits + 7) / 8);
  }
  job->imageDataCap = ImageDataCap(filtered, job->rowsDue);
  job->haveInfo = true;
  png_process_data_pause(png, 1);  // the drawn size is chosen outside libpng
}

void PngRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
  auto* job = static_cast<PngJob*>(png_get_progressive_ptr(png));
  if (row == nullptr || job->done) return;
  const int x0 = job->interlaced ? kPassX0[pass] : 0, dx = job->interlaced ? kPassDx[pass] : 1;
  const int64_t y = job->interlaced ? kPassY0[pass] + int64_t(number) * kPassDy[pass] : number;
  const int count = job->interlaced ? PassSize(job->width, x0, dx) : int(job->width);
  if (y >= job->height) png_error(png, "row out of the picture");
  QRgb* out = job->line.data();
  for (int i = 0; i < count; ++i, row += 4) out[i] = qRgba(row[0], row[1], row[2], row[3]);
  job->canvas.Put(int(y), out, x0, dx, count);
  if (++job->rowsHad == job->rowsDue) job->done = true;
}

// Feeds libpng until it has the header's information (stage 0) or every
// row (stage 1). False on any error. libpng inflates all it is given, so it
// gets small pieces: what follows the last row (data running on, chunks) is
// not read past the piece that holds it (4 KB inflate to at most 4 MB).
bool FeedPng(PngJob& job, PngChunks& chunks, int stage) {
  auto* piece = reinterpret_cast<png_bytep>(job.piece);
  if (setjmp(png_jmpbuf(job.png))) return false;
  // What libpng kept back when it paused goes first.
  if (stage == 1) png_process_data(job.png, job.info, piece, 0);
  while (stage == 0 ? !job.haveInfo : !job.done) {
    const qint64 got = chunks.Read(job.piece, sizeof job.piece);
    if (got <= 0) return false;
    png_process_data(job.png, job.info, piece, size_t(got));
  }
  return true;
}

}  // namespace

QImage DecodePng(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work) {
  PngJob job;
  job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!job.png) return QImage();
  job.info = png_create_info_struct(job.png);
  struct Release {
    PngJob& job;
    ~Release() { png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr); }
  } release{job};
  if (!job.info) return QImage();
  png_set_progressive_read_fn(job.png, &job, PngInfo, PngRow, nullptr);
  PngChunks chunks(in);
  if (!FeedPng(job, chunks, 0)) return QImage();
  chunks.CapImageData(job.imageDataCap);
  *source = QSize(int(job.width), int(job.height));
  const QSize target = TargetFor(*source, drawnFor);
  job.line.resize(job.width);
  if (!job.canvas.Begin(*source, target, !job.interlaced, work)) return QImage();
  if (!FeedPng(job, chunks, 1)) return QImage();
  return job.canvas.Finish();
}

}  // namespace kiosk::decoders
