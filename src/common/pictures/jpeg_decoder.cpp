#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "common/pictures/box_filter.h"
#include "common/pictures/decoders.h"

namespace kiosk::decoders {
namespace {

// A JPEG file larger than this is refused unread: its coded bytes cost time
// in proportion to their number, which no library limit bounds.
constexpr qint64 kJpegFileCap = qint64(64) << 20;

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
  BoxFilter canvas;
  std::vector<JSAMPLE> row;
  std::vector<QRgb> line;
  DecodeWork* work = nullptr;
  bool memoryShort = false;  // libjpeg could not allocate what it needed
};

JpegJob& JobOf(j_common_ptr cinfo) { return *static_cast<JpegJob*>(cinfo->client_data); }

void JpegErrorExit(j_common_ptr cinfo) {
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) JobOf(cinfo).memoryShort = true;
  std::longjmp(JobOf(cinfo).jump, 1);
}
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
  if (!BoxFilter::Fits(QSize(int(cinfo->output_width), int(cinfo->output_height)),
                    target.boundedTo(QSize(int(cinfo->output_width), int(cinfo->output_height)))))
    return false;
  if (!jpeg_start_decompress(cinfo)) return false;
  const QSize decoded(int(cinfo->output_width), int(cinfo->output_height));
  const QSize shrunk = target.boundedTo(decoded);
  job.row.resize(size_t(cinfo->output_width) * size_t(cinfo->output_components));
  job.line.resize(cinfo->output_width);
  if (!job.canvas.Begin(decoded, shrunk, true, *job.work)) return false;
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

}  // namespace

QImage DecodeJpeg(QIODevice& in, const DrawnFor& drawnFor, QSize* source, DecodeWork& work) {
  if (!in.isSequential() && in.size() > kJpegFileCap) return QImage();
  auto job = std::make_unique<JpegJob>();
  job->in = &in;
  job->work = &work;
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
  if (job->memoryShort) LogPictureMemoryShort(QStringLiteral("decode"), *source);
  return ok ? job->canvas.Finish() : QImage();
}

}  // namespace kiosk::decoders
