#include "common/widgets/picture_decoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

#include "common/widgets/pictures.h"

namespace kiosk {
namespace {

// A picture decoded at its own size (a skin, or one no larger than it is
// drawn) may take what Qt's own readers allowed a decoded image.
constexpr int64_t kOwnSizeBytesCap = int64_t(128) << 20;

// A JPEG file larger than this is refused unread: its coded bytes cost time
// in proportion to their number, which no library limit bounds.
constexpr qint64 kJpegFileCap = qint64(64) << 20;

// BMP has no size limit of its own; the other formats' is 65535 a side.
constexpr int kBmpSideCap = 65535;

// The pixels of a picture's rows, summed into the size it is drawn at, each
// target pixel the mean of the source pixels it covers (premultiplied, so
// that a transparent pixel gives no colour to its neighbours). At its own
// size the rows are written straight into the picture.
class Canvas {
 public:
  static bool Fits(QSize own, QSize target) {
    return target != own || int64_t(own.width()) * own.height() * 4 <= kOwnSizeBytesCap;
  }

  // `ordered`: the rows of each target row come one after another (top-down
  // or bottom-up), so one row of sums is held; else all of them.
  bool Begin(QSize own, QSize target, bool ordered) {
    own_ = own;
    target_ = target;
    direct_ = target == own;
    ordered_ = ordered;
    if (!Fits(own, target)) return false;
    image_ = QImage(target, QImage::Format_ARGB32_Premultiplied);
    if (image_.isNull()) return false;
    image_.fill(Qt::transparent);
    if (direct_) return true;
    xmap_.resize(size_t(own.width()));
    columns_.assign(size_t(target.width()), 0);
    for (int x = 0; x < own.width(); ++x) ++columns_[size_t(xmap_[size_t(x)] = Scale(x, own.width(), target.width()))];
    rows_.assign(size_t(target.height()), 0);
    for (int y = 0; y < own.height(); ++y) ++rows_[size_t(Scale(y, own.height(), target.height()))];
    const size_t held = size_t(target.width()) * 4 * (ordered ? 1 : size_t(target.height()));
    sums_.assign(held, 0);
    return true;
  }

  // Pixels x0, x0 + dx, ... of row y (ARGB, not premultiplied).
  void Put(int y, const QRgb* pixels, int x0, int dx, int count) {
    if (direct_) {
      auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
      for (int i = 0, x = x0; i < count; ++i, x += dx) line[x] = Premultiplied(pixels[i]);
      return;
    }
    const int ty = Scale(y, own_.height(), target_.height());
    if (ordered_ && ty != held_) {
      if (held_ >= 0) Flush(held_, 0);
      held_ = ty;
    }
    uint64_t* row = sums_.data() + (ordered_ ? 0 : size_t(ty) * size_t(target_.width()) * 4);
    for (int i = 0, x = x0; i < count; ++i, x += dx) {
      const QRgb p = Premultiplied(pixels[i]);
      uint64_t* s = row + size_t(xmap_[size_t(x)]) * 4;
      s[0] += qAlpha(p);
      s[1] += qRed(p);
      s[2] += qGreen(p);
      s[3] += qBlue(p);
    }
  }

  // The picture, once every row has been put.
  QImage Finish() {
    if (!direct_) {
      if (ordered_ && held_ >= 0) Flush(held_, 0);
      if (!ordered_)
        for (int ty = 0; ty < target_.height(); ++ty) Flush(ty, size_t(ty) * size_t(target_.width()) * 4);
    }
    if (opaque_) image_.reinterpretAsFormat(QImage::Format_RGB32);
    return image_;
  }

 private:
  static int Scale(int at, int from, int to) { return int(int64_t(at) * to / from); }

  QRgb Premultiplied(QRgb p) {
    if (qAlpha(p) == 255) return p;
    opaque_ = false;
    return qPremultiply(p);
  }

  void Flush(int ty, size_t at) {
    auto* line = reinterpret_cast<QRgb*>(image_.scanLine(ty));
    uint64_t* s = sums_.data() + at;
    for (int tx = 0; tx < target_.width(); ++tx, s += 4) {
      const uint64_t n = uint64_t(columns_[size_t(tx)]) * uint64_t(rows_[size_t(ty)]);
      if (n == 0) continue;
      const auto mean = [&](int c) { return int((s[c] + n / 2) / n); };
      line[tx] = qRgba(mean(1), mean(2), mean(3), mean(0));
      std::fill(s, s + 4, 0);
    }
  }

  QSize own_, target_;
  bool direct_ = true, ordered_ = true, opaque_ = true;
  QImage image_;
  std::vector<int> xmap_;
  std::vector<uint32_t> columns_, rows_;  // source pixels each target column, row covers
  std::vector<uint64_t> sums_;            // alpha, red, green, blue of each target pixel held
  int held_ = -1;                         // the target row of the sums held (ordered)
};

// The size a picture of `own` is decoded at, at most its own each way.
QSize TargetFor(const QSize& own, const DrawnFor& drawnFor) {
  const QSize drawn = drawnFor(own);
  if (!drawn.isValid()) return own;
  return drawn.expandedTo(QSize(1, 1)).boundedTo(own);
}

bool WithinPixelCap(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width * height <= kPicturePixelCap;
}

// Passes over bytes of a file or of bytes in memory without holding them;
// false when they run past its end (a file is then left at its end).
bool SkipOn(QIODevice& in, qint64 bytes) {
  // A seek drops the file's read buffer: only worth it over a long way.
  if (!in.isSequential() && bytes > (1 << 16)) {
    const qint64 to = in.pos() + bytes;
    return in.seek(std::min(to, in.size())) && to <= in.size();
  }
  char scrap[1 << 14];
  while (bytes > 0) {
    const qint64 got = in.read(scrap, std::min<qint64>(bytes, sizeof scrap));
    if (got <= 0) return false;
    bytes -= got;
  }
  return true;
}

uint32_t Be32(const uchar* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// ---- PNG ----------------------------------------------------------------

// A PNG's chunks as the decoder is to see them: only those that make the
// pixels (IHDR, PLTE, tRNS, IDAT, IEND, and any other critical one, which
// libpng refuses). Every other chunk (text, colour profiles, suggested
// palettes...) is skipped unread as a whole, so the checksums stay right and
// libpng never holds one.
class PngChunks {
 public:
  explicit PngChunks(QIODevice& in) : in_(in) {}

  // Up to `max` bytes of the filtered stream; 0 at its end, -1 when a kept
  // chunk other than image data is longer than any such chunk can be.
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
      if (std::memcmp(type, "IDAT", 4) != 0 && length > 4096) return -1;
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
};

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool haveInfo = false, done = false;
  png_uint_32 width = 0, height = 0;
  int64_t rowsDue = 0, rowsHad = 0;
  bool interlaced = false;
  Canvas canvas;
  std::vector<QRgb> line;
  char piece[1 << 12];  // what libpng is fed at a time
};

constexpr int kPassX0[] = {0, 4, 0, 2, 0, 1, 0}, kPassY0[] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDx[] = {8, 8, 4, 4, 2, 2, 1}, kPassDy[] = {8, 8, 8, 4, 4, 2, 2};

int PassSize(int64_t size, int start, int step) { return size > start ? int((size - start + step - 1) / step) : 0; }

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
  if (!job->interlaced) {
    job->rowsDue = job->height;
  } else {
    for (int pass = 0; pass < 7; ++pass)
      if (PassSize(job->width, kPassX0[pass], kPassDx[pass]) > 0)
        job->rowsDue += PassSize(job->height, kPassY0[pass], kPassDy[pass]);
  }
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

QImage DecodePng(QIODevice& in, const DrawnFor& drawnFor, QSize* source) {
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
  *source = QSize(int(job.width), int(job.height));
  const QSize target = TargetFor(*source, drawnFor);
  job.line.resize(job.width);
  if (!job.canvas.Begin(*source, target, !job.interlaced)) return QImage();
  if (!FeedPng(job, chunks, 1)) return QImage();
  return job.canvas.Finish();
}

// ---- GIF ----------------------------------------------------------------

int GifRead(GifFileType* gif, GifByteType* bytes, int length) {
  const qint64 got = static_cast<QIODevice*>(gif->UserData)->read(reinterpret_cast<char*>(bytes), length);
  return got < 0 ? 0 : int(got);
}

// The first frame only: a read shows no other. The picture is the logical
// screen, or the frame's reach where that goes past it; the rest of the
// screen is transparent.
QImage DecodeGif(QIODevice& in, const DrawnFor& drawnFor, QSize* source) {
  int error = 0;
  GifFileType* gif = DGifOpen(&in, GifRead, &error);
  if (!gif) return QImage();
  struct Close {
    GifFileType* gif;
    ~Close() {
      int e = 0;
      DGifCloseFile(gif, &e);
    }
  } close{gif};
  int transparent = -1;
  bool frame = false;
  while (!frame) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return QImage();
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return QImage();
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) transparent = (block[1] & 1) ? block[4] : -1;
      while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return QImage();
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) return QImage();
      frame = true;
    } else {
      return QImage();  // the end, without a frame
    }
  }
  const GifImageDesc& d = gif->Image;
  const int64_t reachX = int64_t(d.Left) + d.Width, reachY = int64_t(d.Top) + d.Height;
  if (d.Width <= 0 || d.Height <= 0) return QImage();
  // Within the cap, so are the screen and the frame's reach.
  const QSize own(int(std::max<int64_t>(gif->SWidth, reachX)), int(std::max<int64_t>(gif->SHeight, reachY)));
  if (!WithinPixelCap(own.width(), own.height())) return QImage();
  *source = own;

  QRgb palette[256];
  std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  for (int i = 0; map && i < std::min(map->ColorCount, 256); ++i)
    palette[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
  if (transparent >= 0) palette[transparent] = qRgba(0, 0, 0, 0);

  Canvas canvas;
  if (!canvas.Begin(own, TargetFor(own, drawnFor), !d.Interlace)) return QImage();
  std::vector<GifPixelType> indexes(size_t(d.Width));
  std::vector<QRgb> row(size_t(own.width()), qRgba(0, 0, 0, 0));
  const auto clearRow = [&](int y) { canvas.Put(y, row.data(), 0, 1, own.width()); };
  for (int y = 0; y < d.Top; ++y) clearRow(y);
  // An interlaced frame's lines come in four passes.
  static constexpr int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  const int passes = d.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int first = d.Interlace ? start[pass] : 0, every = d.Interlace ? step[pass] : 1;
    for (int line = first; line < d.Height; line += every) {
      if (DGifGetLine(gif, indexes.data(), d.Width) != GIF_OK) return QImage();
      for (int x = 0; x < d.Width; ++x) row[size_t(d.Left + x)] = palette[indexes[size_t(x)]];
      canvas.Put(d.Top + line, row.data(), 0, 1, own.width());
    }
  }
  std::fill(row.begin(), row.end(), qRgba(0, 0, 0, 0));
  for (int y = int(reachY); y < own.height(); ++y) clearRow(y);
  return canvas.Finish();
}

// ---- JPEG ---------------------------------------------------------------

struct JpegJob {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  std::jmp_buf jump{};
  jpeg_source_mgr source{};
  QIODevice* in = nullptr;
  char buffer[1 << 16];
  jpeg_progress_mgr progress{};
  int scanCharged = 0;
  int64_t blocks = 0;
  Canvas canvas;
  std::vector<JSAMPLE> row;
  std::vector<QRgb> line;
};

JpegJob& JobOf(j_common_ptr cinfo) { return *static_cast<JpegJob*>(cinfo->client_data); }

void JpegErrorExit(j_common_ptr cinfo) { std::longjmp(JobOf(cinfo).jump, 1); }
void JpegMessage(j_common_ptr) {}

void JpegInit(j_decompress_ptr) {}
void JpegTerm(j_decompress_ptr) {}

boolean JpegFill(j_decompress_ptr cinfo) {
  JpegJob& job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
  qint64 got = job.in->read(job.buffer, sizeof job.buffer);
  if (got <= 0) {
    // The data ends early: an end of image, as libjpeg's own readers insert.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    job.buffer[0] = char(0xFF);
    job.buffer[1] = char(JPEG_EOI);
    got = 2;
  }
  job.source.next_input_byte = reinterpret_cast<const JOCTET*>(job.buffer);
  job.source.bytes_in_buffer = size_t(got);
  return TRUE;
}

// Segments the decoder does not keep (comments, APPn) are passed over
// unread.
void JpegSkip(j_decompress_ptr cinfo, long count) {
  JpegJob& job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
  if (count <= 0) return;
  if (size_t(count) <= job.source.bytes_in_buffer) {
    job.source.next_input_byte += count;
    job.source.bytes_in_buffer -= size_t(count);
    return;
  }
  const qint64 left = count - qint64(job.source.bytes_in_buffer);
  job.source.bytes_in_buffer = 0;
  SkipOn(*job.in, left);  // past the end, the next fill gives the end of image
}

// Counts each scan as libjpeg starts it: the scans, and the blocks they
// decode in all. A scan is a pass over every block of its components; a few
// bytes make one.
void JpegProgress(j_common_ptr common) {
  JpegJob& job = JobOf(common);
  const j_decompress_ptr cinfo = &job.cinfo;
  if (cinfo->input_scan_number == job.scanCharged) return;
  job.scanCharged = cinfo->input_scan_number;
  if (cinfo->input_scan_number > kJpegScanCap) ERREXIT(cinfo, JERR_NOTIMPL);
  // One component's own blocks, or whole MCUs of several.
  int64_t blocks = 0;
  if (cinfo->comps_in_scan == 1) {
    blocks = int64_t(cinfo->cur_comp_info[0]->width_in_blocks) * cinfo->cur_comp_info[0]->height_in_blocks;
  } else {
    const int64_t wide = 8 * cinfo->max_h_samp_factor, high = 8 * cinfo->max_v_samp_factor;
    int64_t perMcu = 0;
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
      perMcu += cinfo->cur_comp_info[i]->h_samp_factor * cinfo->cur_comp_info[i]->v_samp_factor;
    blocks = (cinfo->image_width + wide - 1) / wide * ((cinfo->image_height + high - 1) / high) * perMcu;
  }
  job.blocks += blocks;
  if (job.blocks > kJpegBlockBudget) ERREXIT(cinfo, JERR_NOTIMPL);
}

// The smallest eighth of the picture at least as large as the target.
unsigned EighthsFor(const QSize& own, const QSize& target) {
  for (unsigned m = 1; m < 8; ++m)
    if ((int64_t(own.width()) * m + 7) / 8 >= target.width() && (int64_t(own.height()) * m + 7) / 8 >= target.height())
      return m;
  return 8;
}

// The work inside libjpeg, between setjmp and any error's longjmp: only
// plain data lives in this frame.
bool RunJpeg(JpegJob& job, const DrawnFor& drawnFor, QSize* source) {
  j_decompress_ptr cinfo = &job.cinfo;
  if (setjmp(job.jump)) return false;
  jpeg_create_decompress(cinfo);  // keeps err and client_data
  cinfo->mem->max_memory_to_use = long(kJpegMemoryCap);
  cinfo->src = &job.source;
  cinfo->progress = &job.progress;
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // Arithmetic coding is not read: no web browser reads it, so no store
  // serves it, and its refinement scans cost several times a Huffman one's.
  if (cinfo->arith_code) return false;
  if (!WithinPixelCap(cinfo->image_width, cinfo->image_height)) return false;
  *source = QSize(int(cinfo->image_width), int(cinfo->image_height));
  const QSize target = TargetFor(*source, drawnFor);
  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  if (cmyk) {
    cinfo->out_color_space = JCS_CMYK;
  } else {
    cinfo->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  }
  cinfo->scale_num = EighthsFor(*source, target);
  cinfo->scale_denom = 8;
  // Refused before any scan is decoded when it cannot be drawn.
  jpeg_calc_output_dimensions(cinfo);
  if (!Canvas::Fits(QSize(int(cinfo->output_width), int(cinfo->output_height)),
                    target.boundedTo(QSize(int(cinfo->output_width), int(cinfo->output_height)))))
    return false;
  if (!jpeg_start_decompress(cinfo)) return false;
  const QSize decoded(int(cinfo->output_width), int(cinfo->output_height));
  const QSize shrunk = target.boundedTo(decoded);
  job.row.resize(size_t(cinfo->output_width) * size_t(cinfo->output_components));
  job.line.resize(cinfo->output_width);
  if (!job.canvas.Begin(decoded, shrunk, true)) return false;
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = int(cinfo->output_scanline);
    JSAMPROW rows[] = {job.row.data()};
    if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
    const JSAMPLE* p = job.row.data();
    if (cmyk) {
      // Stored inverted, as Adobe's writers do (and libjpeg passes it on).
      for (QRgb& out : job.line) {
        const int k = p[3];
        out = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
        p += 4;
      }
    } else {
      std::memcpy(job.line.data(), p, job.line.size() * sizeof(QRgb));
    }
    job.canvas.Put(y, job.line.data(), 0, 1, decoded.width());
  }
  // What follows the last row is never read.
  return true;
}

QImage DecodeJpeg(QIODevice& in, const DrawnFor& drawnFor, QSize* source) {
  if (!in.isSequential() && in.size() > kJpegFileCap) return QImage();
  auto job = std::make_unique<JpegJob>();
  job->in = &in;
  job->cinfo.client_data = job.get();
  job->cinfo.err = jpeg_std_error(&job->err);
  job->err.error_exit = JpegErrorExit;
  job->err.output_message = JpegMessage;
  job->source.init_source = JpegInit;
  job->source.fill_input_buffer = JpegFill;
  job->source.skip_input_data = JpegSkip;
  job->source.resync_to_restart = jpeg_resync_to_restart;
  job->source.term_source = JpegTerm;
  job->progress.progress_monitor = JpegProgress;
  bool ok = false;
  try {
    ok = RunJpeg(*job, drawnFor, source);
  } catch (...) {
    jpeg_destroy_decompress(&job->cinfo);
    throw;
  }
  jpeg_destroy_decompress(&job->cinfo);
  return ok ? job->canvas.Finish() : QImage();
}

// ---- BMP ----------------------------------------------------------------

uint32_t Le32(const uchar* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
int Le16(const uchar* p) { return p[0] | (p[1] << 8); }

// A colour mask of a bit-field BMP: where its bits are and how many.
struct Mask {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  explicit Mask(uint32_t m = 0) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits < 32 - shift && ((m >> (shift + bits)) & 1)) ++bits;
  }
  int Of(uint32_t v, int none) const {
    if (!mask) return none;
    const uint32_t x = (v & mask) >> shift;
    const uint32_t most = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return int((uint64_t(x) * 255 + most / 2) / most);
  }
};

bool ReadExactly(QIODevice& in, uchar* data, qint64 count) {
  return in.read(reinterpret_cast<char*>(data), count) == count;
}

QImage DecodeBmp(QIODevice& in, const DrawnFor& drawnFor, QSize* source) {
  uchar file[14], head[124] = {};
  if (!ReadExactly(in, file, 14) || !ReadExactly(in, head, 4)) return QImage();
  const uint32_t offset = Le32(file + 10), headSize = Le32(head);
  if (headSize != 12 && (headSize < 40 || headSize > 124)) return QImage();
  if (!ReadExactly(in, head + 4, headSize - 4)) return QImage();
  int64_t width, height;
  int depth;
  uint32_t compression = 0, colours = 0;
  if (headSize == 12) {
    width = Le16(head + 4);
    height = Le16(head + 6);
    depth = Le16(head + 10);
  } else {
    width = int32_t(Le32(head + 4));
    height = int32_t(Le32(head + 8));
    depth = Le16(head + 14);
    compression = Le32(head + 16);
    colours = Le32(head + 32);
  }
  const bool topDown = height < 0;
  height = topDown ? -height : height;
  if (width <= 0 || height <= 0 || width > kBmpSideCap || height > kBmpSideCap || !WithinPixelCap(width, height))
    return QImage();
  const bool rle = compression == 1 || compression == 2;
  if (compression > 3 || (rle && (topDown || depth != (compression == 1 ? 8 : 4))) ||
      (compression == 3 && depth != 16 && depth != 32))
    return QImage();
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return QImage();

  Mask red(0x7C00), green(0x3E0), blue(0x1F), alpha;  // 16 bits without fields: 5 each
  if (depth == 32) red = Mask(0xFF0000), green = Mask(0xFF00), blue = Mask(0xFF);
  if (compression == 3) {
    uchar fields[12];
    const uchar* f = head + 40;
    if (headSize == 40) {
      if (!ReadExactly(in, fields, 12)) return QImage();
      f = fields;
    }
    red = Mask(Le32(f));
    green = Mask(Le32(f + 4));
    blue = Mask(Le32(f + 8));
    if (headSize >= 56) alpha = Mask(Le32(head + 52));
  }
  QRgb palette[256];
  std::fill(std::begin(palette), std::end(palette), qRgb(0, 0, 0));
  if (depth <= 8) {
    const int entries = colours == 0 || colours > (1u << depth) ? 1 << depth : int(colours);
    const int each = headSize == 12 ? 3 : 4;
    for (int i = 0; i < entries; ++i) {
      uchar c[4];
      if (!ReadExactly(in, c, each)) return QImage();
      palette[i] = qRgb(c[2], c[1], c[0]);
    }
  }
  if (in.isSequential() ? in.pos() > offset : offset > in.size() || !in.seek(offset)) return QImage();
  while (in.isSequential() && in.pos() < offset) {
    uchar scrap;
    if (!ReadExactly(in, &scrap, 1)) return QImage();
  }

  const QSize own(static_cast<int>(width), static_cast<int>(height));
  *source = own;
  Canvas canvas;
  if (!canvas.Begin(own, TargetFor(own, drawnFor), true)) return QImage();
  std::vector<QRgb> line(static_cast<size_t>(width));
  const auto rowAt = [&](int64_t row) { return int(topDown ? row : height - 1 - row); };

  if (rle) {
    // Rows bottom-up; a pixel no run reaches has the first colour.
    std::vector<uchar> indexes(static_cast<size_t>(width), 0);
    int64_t row = 0, x = 0;
    const auto endRow = [&] {
      for (int64_t i = 0; i < width; ++i) line[size_t(i)] = palette[indexes[size_t(i)]];
      canvas.Put(rowAt(row), line.data(), 0, 1, int(width));
      std::fill(indexes.begin(), indexes.end(), 0);
      ++row;
      x = 0;
    };
    const auto set = [&](int index) {
      if (x < width) indexes[size_t(x)] = uchar(index);
      ++x;
    };
    while (row < height) {
      uchar pair[2];
      if (!ReadExactly(in, pair, 2)) return QImage();
      if (pair[0] > 0) {
        for (int i = 0; i < pair[0]; ++i) set(depth == 8 ? pair[1] : (i % 2 == 0 ? pair[1] >> 4 : pair[1] & 15));
      } else if (pair[1] == 0) {
        endRow();
      } else if (pair[1] == 1) {
        while (row < height) endRow();
      } else if (pair[1] == 2) {
        uchar delta[2];
        if (!ReadExactly(in, delta, 2)) return QImage();
        for (int down = 0; down < delta[1] && row < height; ++down) {
          const int64_t keep = x;
          endRow();
          x = keep;
        }
        x += delta[0];
      } else {
        const int count = pair[1];
        const int bytes = depth == 8 ? count : (count + 1) / 2;
        uchar run[256];
        if (!ReadExactly(in, run, bytes + (bytes & 1))) return QImage();
        for (int i = 0; i < count; ++i) set(depth == 8 ? run[i] : (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 15));
      }
    }
    return canvas.Finish();
  }

  const int64_t stride = (width * depth + 31) / 32 * 4;
  std::vector<uchar> bytes(static_cast<size_t>(stride));
  for (int64_t row = 0; row < height; ++row) {
    if (!ReadExactly(in, bytes.data(), stride)) return QImage();
    const uchar* p = bytes.data();
    for (int64_t x = 0; x < width; ++x) {
      QRgb& out = line[size_t(x)];
      switch (depth) {
        case 1: out = palette[(p[x / 8] >> (7 - x % 8)) & 1]; break;
        case 4: out = palette[(p[x / 2] >> (x % 2 ? 0 : 4)) & 15]; break;
        case 8: out = palette[p[x]]; break;
        case 24: out = qRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]); break;
        default: {
          const uint32_t v = depth == 16 ? uint32_t(Le16(p + 2 * x)) : Le32(p + 4 * x);
          out = qRgba(red.Of(v, 0), green.Of(v, 0), blue.Of(v, 0), alpha.Of(v, 255));
        }
      }
    }
    canvas.Put(rowAt(row), line.data(), 0, 1, int(width));
  }
  return canvas.Finish();
}

}  // namespace

QImage DecodePicture(QIODevice& in, const DrawnFor& drawnFor, QSize* source) try {
  *source = QSize();
  const QByteArray head = in.peek(8);
  if (head == QByteArray("\x89PNG\r\n\x1a\n", 8)) return DecodePng(in, drawnFor, source);
  if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return DecodeGif(in, drawnFor, source);
  if (head.startsWith("\xFF\xD8")) return DecodeJpeg(in, drawnFor, source);
  if (head.startsWith("BM")) return DecodeBmp(in, drawnFor, source);
  return QImage();
} catch (const std::bad_alloc&) {
  return QImage();
}

}  // namespace kiosk
