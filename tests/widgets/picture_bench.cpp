// The download check (IsPicture) and a menu tile's draw (LoadImageStretch at
// the tile picture's 132 x 70) for the costliest pictures each format and
// each JPEG cap let past, and for the bombs they refuse, against an ordinary
// 8000 x 6000 photo's check in the same run (x_photo_check: the time as a
// multiple of it). The costliest accepted cases are found by the check
// itself: the largest size or scan count it still takes.
//   picture_bench [benchmark flags]  times each case;
//   picture_bench --peak             runs each case once in a fresh process
//                                    and prints how far its peak resident
//                                    memory (VmHWM) rose, and the time, also
//                                    as multiples of the photo's check.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <random>

#include "common/http.h"
#include "common/widgets/boxes.h"
#include "common/widgets/pictures.h"
#include "support/large_photo.h"
#include "support/picture_bombs.h"
#include "support/runtime_folder.h"

namespace {

using namespace kiosk;

constexpr QSize kAtCap(8000, 6000);
constexpr QSize kTilePicture(132, 70);

QByteArray Written(const QImage& image, const char* format, int quality, bool progressive) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  return writer.write(image) ? out : QByteArray();
}

// The largest n in [from, to] whose make(n) the check takes (from when
// none is), by bisection: the costlier n, the more the check refuses.
template <class Make>
QByteArray Largest(int from, int to, Make make) {
  while (from < to) {
    const int mid = from + (to - from + 1) / 2;
    if (IsPicture(make(mid)))
      from = mid;
    else
      to = mid - 1;
  }
  return make(from);
}

// An 8-bit RGBA PNG of 8000 x 6000: gradients with one byte in `every` made
// noise, so that it packs to nearly the byte cap (the most data to inflate).
QByteArray SpeckledPng(int every) {
  QImage image(kAtCap, QImage::Format_RGBA8888);
  std::mt19937 random(11);
  for (int y = 0; y < image.height(); ++y) {
    uchar* line = image.scanLine(y);
    for (qsizetype b = 0; b < image.bytesPerLine(); ++b)
      line[b] = random() % every == 0 ? uchar(random()) : uchar((b / 16 + y / 8) * 3);
  }
  return Written(image, "png", 50, false);
}

// A 16 x 16 PNG with as many text chunks of `type` as the byte cap holds,
// each of textBytes once inflated.
QByteArray TextPng(const char* type, qsizetype textBytes) {
  QImage small(16, 16, QImage::Format_RGB32);
  small.fill(Qt::darkCyan);
  const QByteArray one = test::PngWithText(small, type, 1, textBytes);
  const qsizetype plain = test::PngWithText(small, type, 0, textBytes).size();
  return test::PngWithText(small, type, int((kPictureCap - plain) / (one.size() - plain)), textBytes);
}

struct Case {
  const char* name;
  std::function<QByteArray()> make;
};

constexpr test::Quarters kColours{qRgb(220, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 210), qRgb(240, 200, 20)};
constexpr test::Quarters kWithHole{qRgb(220, 30, 30), qRgb(30, 160, 40), qRgb(40, 60, 210), qRgba(0, 0, 0, 0)};

// A GIF of 1000 x 1000 whose data is as many clear codes as the byte cap
// holds beside its pixels, each after a clear code of its own.
QByteArray ClearCodesToTheByteCap() {
  const QSize frame(1000, 1000);
  const qint64 pixels = test::ClearCodeGif(frame, kColours, 0, 1).size();
  return test::ClearCodeGif(frame, kColours, (kPictureCap - pixels - 4096) * 8 / 3 * 255 / 256, 1);
}

// An RLE8 BMP of `size` of noise, coded as an encoder that codes each row's
// padding to 32 bits as pixels and runs of one for the noise writes it.
QByteArray NoisyPaddedBmp(QSize size) {
  return test::PaddedRunLengthBmp(size, 8, false, [](int x, int y) {
    return int(((uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u)) >> 7) % 256;
  });
}

// A PNG of 300 x 200 whose image data runs on past its last row, as far as
// the byte cap holds.
QByteArray PngRunningOnToTheByteCap() {
  const qsizetype plain = test::BlackPng({300, 200}).size();
  const qsizetype perRow = (test::BlackPng({300, 200}, 10'000).size() - plain) / 10'000 + 1;
  return test::BlackPng({300, 200}, (kPictureCap - plain) / perRow - 1000);
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"photo_8000x6000_baseline_jpeg", [] { return test::LargePhoto(); }},
      {"progressive_colour_photo_8000x6000", [] { return test::NoisyProgressivePhoto(); }},
      {"baseline_444_photo_8000x6000",
       [] { return test::QuartersJpeg(kAtCap, kColours, {.fullChroma = true, .quality = 50}); }},
      // The most a JPEG may hold: four components held whole, as many rows
      // as the memory cap allows.
      {"progressive_cmyk_jpeg_8000_wide_at_the_memory_cap",
       [] { return Largest(8, 6000 / 8, [](int rows) { return test::ProgressiveCmykJpeg({8000, 8 * rows}); }) ; }},
      // The most a JPEG may decode: refinement scans over every block, as
      // many as the block budget allows at 8000 x 6000, and as many as the
      // scan cap allows over as many blocks as the budget then leaves.
      {"progressive_grey_jpeg_8000x6000_refinement_scans_at_the_block_budget",
       [] { return Largest(2, kJpegScanCap, [](int n) { return test::RefiningJpeg(kAtCap, n); }); }},
      {"progressive_grey_jpeg_8000_wide_scan_cap_refinement_scans_at_the_block_budget",
       [] { return Largest(8, 6000 / 8, [](int rows) { return test::RefiningJpeg({8000, 8 * rows}, kJpegScanCap); }); }},
      // The costliest pictures of the other formats: the most data to
      // inflate, the most samples, interlacing, a frame kept for disposal.
      {"rgba_png_8000x6000", [] { return SpeckledPng(170); }},
      {"rgba_png_16_bit_8000x6000",
       [] { return test::QuartersPng(kAtCap, kWithHole, test::PngLayout{6, 16}); }},
      {"interlaced_rgb_png_8000x6000",
       [] { return test::QuartersPng(kAtCap, kColours, test::PngLayout{2, 8, true}); }},
      {"gif_8000x6000", [] { return test::QuartersGif(kAtCap, kColours); }},
      {"gif_5792x5792_restored_to_previous_with_transparency",
       [] { return test::QuartersGif({5792, 5792}, kWithHole, {.restorePrevious = true}); }},
      {"rle8_bmp_8000x6000", [] { return test::QuartersBmp(kAtCap, kColours, test::BmpLayout{8, true}); }},
      // Clear codes, which cost giflib a reset of its whole table each: as
      // many as the byte cap holds before a 1000 x 1000 frame's pixels
      // (refused: past what its pixels can need); three before each pixel
      // (12 bits a pixel, the most a frame may take); as many as the byte cap
      // holds before an 8000 x 6000 frame of long strings.
      {"gif_1000x1000_of_8_mb_of_clear_codes_then_its_pixels", [] { return ClearCodesToTheByteCap(); }},
      {"gif_1000x1000_of_three_clear_codes_before_each_pixel",
       [] { return test::ClearCodeGif({1000, 1000}, kColours, 0, 3); }},
      {"gif_8000x6000_of_8_mb_of_clear_codes_then_long_strings",
       [] { return test::GifWalking(kAtCap, kAtCap, 48'000'000, 2, (kPictureCap - 65536) * 8 / 3 * 255 / 256); }},
      // Runs past their rows' ends, which were stepped pixel by pixel: 8 MB
      // of them in a 16 x 16 one (refused: past what runs of one pixel
      // need), 40 MB in a local one; as many as 2 bytes a pixel take in a
      // 2000 x 2000 one, and as the byte cap holds in an 8000 x 6000 one.
      {"rle8_bmp_16x16_of_8_mb_of_runs_past_its_rows_ends",
       [] { return test::QuartersBmp({16, 16}, kColours, {8, true, false, (kPictureCap - 1024) / 32 - 8}); }},
      {"local_rle8_bmp_16x16_of_40_mb_of_runs_past_its_rows_ends",
       [] { return test::QuartersBmp({16, 16}, kColours, {8, true, false, (qint64(40) << 20) / 32}); }},
      {"rle8_bmp_2000x2000_of_runs_past_its_rows_ends_to_2_bytes_a_pixel",
       [] { return test::QuartersBmp({2000, 2000}, kColours, {8, true, false, 2000 - 8}); }},
      {"rle8_bmp_8000x6000_of_runs_past_its_rows_ends_to_the_byte_cap",
       [] {
         const qint64 plain = test::QuartersBmp(kAtCap, kColours, {8, true}).size();
         return test::QuartersBmp(kAtCap, kColours, {8, true, false, (kPictureCap - plain) / 2 / 6000});
       }},
      // Rows coded to their stored width, the padding as pixels (refused
      // when the cap paid for the picture's own width only): 1 pixel wide,
      // noise 97 wide, and as many rows of that noise as the byte cap holds;
      // beside them noise 2000 wide, which the cap took before (its padding
      // is none).
      {"rle8_bmp_1x600_its_rows_padding_coded_as_pixels", [] { return NoisyPaddedBmp({1, 600}); }},
      {"rle8_bmp_97x61_of_noise_its_rows_padding_coded_as_pixels", [] { return NoisyPaddedBmp({97, 61}); }},
      {"rle8_bmp_97x40000_of_noise_its_rows_padding_coded_as_pixels", [] { return NoisyPaddedBmp({97, 40000}); }},
      {"rle8_bmp_2000x2000_of_noise", [] { return NoisyPaddedBmp({2000, 2000}); }},
      // Pixels no data codes: a run-length BMP of an end of the bitmap
      // alone, and a GIF screen around a frame of 1 x 1 or 1 x 6000 (which
      // put every pixel of the screen through the filter).
      {"rle8_bmp_8000x6000_of_an_end_of_the_bitmap_alone", [] { return test::EndedRunLengthBmp(kAtCap); }},
      {"gif_8000x6000_screen_of_a_1x1_frame", [] { return test::GifWalking(kAtCap, {1, 1}, 1); }},
      {"gif_8000x6000_screen_of_a_1x6000_frame", [] { return test::GifWalking(kAtCap, {1, 6000}, 6000); }},
      // A local picture only (over the byte cap): the tile alone is timed.
      {"local_24_bit_bmp_8000x6000_top_down",
       [] { return test::QuartersBmp(kAtCap, kColours, test::BmpLayout{24, false, true}); }},
      // Data the reader never decodes: text, image data past the last row,
      // LZW data walking past the frame.
      {"png_16x16_with_compressed_text_to_the_byte_cap", [] { return TextPng("zTXt", 7'500'000); }},
      {"png_16x16_with_empty_text_chunks_to_the_byte_cap", [] { return TextPng("tEXt", 0); }},
      {"png_300x200_with_data_running_on_to_the_byte_cap", [] { return PngRunningOnToTheByteCap(); }},
      // Empty image data chunks before the data (refused: past what its
      // rows can need), and a larger picture's data a byte a chunk.
      {"png_16x16_of_8_mb_of_empty_image_data_chunks",
       [] { return test::WithImageDataSplit(test::QuartersPng({16, 16}, kColours, {}), 1 << 20, (kPictureCap - 4096) / 12); }},
      {"png_1000x1000_of_its_image_data_a_byte_a_chunk",
       [] { return test::WithImageDataSplit(test::QuartersPng({1000, 1000}, kColours, {}), 1, 0); }},
      {"gif_1x1_walking_100000000_pixels", [] { return test::GifWalking({1, 1}, {1, 1}, 100'000'000); }},
      // Refused.
      {"refused_progressive_cmyk_jpeg_claiming_8000x6000", [] { return test::ProgressiveCmykJpeg(kAtCap); }},
      {"refused_progressive_444_jpeg_claiming_8000x6000",
       [] { return test::ProgressiveJpegClaiming(kAtCap, true, true); }},
      {"refused_baseline_444_jpeg_claiming_8000x6000_a_scan_per_component",
       [] { return test::ScanPerComponentJpeg(kAtCap); }},
      {"refused_progressive_grey_jpeg_8000x6000_99_refinement_scans", [] { return test::RefiningJpeg(kAtCap, 99); }},
      {"refused_progressive_grey_jpeg_800x600_2001_refinement_scans",
       [] { return test::RefiningJpeg({800, 600}, 2001); }},
      {"refused_progressive_grey_jpeg_8000x6000_over_the_scan_cap",
       [] { return test::ProgressiveJpegWithScans(kAtCap, kJpegScanCap); }},
      {"refused_arithmetic_jpeg_8000x6000_99_scans", [] { return test::ArithmeticJpeg(kAtCap, 99); }},
      {"refused_arithmetic_photo_8000x6000",
       [] { return test::QuartersJpeg(kAtCap, kColours, {.arithmetic = true, .texture = true}); }},
      {"refused_arithmetic_photo_8000x6000_with_fill_bytes",
       [] {
         return test::WithFillBytes(test::QuartersJpeg(kAtCap, kColours, {.arithmetic = true, .texture = true}),
                                    test::kFillBeforeStuffedBytes);
       }},
      {"refused_progressive_444_jpeg_claiming_20000x20000",
       [] { return test::ProgressiveJpegClaiming({20000, 20000}, true, true); }},
  };
  return cases;
}

// Each case's bytes, made once and kept as a file.
QString g_folder;
QString FileOf(size_t i) { return QDir(g_folder).filePath(QString::number(i) + QStringLiteral(".png")); }

QByteArray Bytes(size_t i) {
  QFile f(FileOf(i));
  if (f.open(QIODevice::ReadOnly)) return f.readAll();
  const QByteArray bytes = Cases()[i].make();
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return bytes;
}

bool Check(const QByteArray& bytes, const QString&) { return IsPicture(bytes); }

bool Tile(const QByteArray&, const QString& path) {
  ImageBox box;
  box.resize(kTilePicture);
  try {
    LoadImageStretch(path, box);
    return true;
  } catch (...) {
    return false;
  }
}

using Operation = bool (*)(const QByteArray&, const QString&);
struct Op {
  const char* name;
  Operation run;
};
const Op kOps[] = {{"check", Check}, {"tile", Tile}};

// The photo's check, per run, in ms: it runs first.
double g_photoCheckMs = 0;

void Run(benchmark::State& state, size_t i, Operation op) {
  const QByteArray bytes = Bytes(i);
  // A download is never over the byte cap; a local picture may be.
  if (bytes.isEmpty() || (op == Check && bytes.size() > kPictureCap)) {
    state.SkipWithError("not made, or a check over the byte cap");
    return;
  }
  bool accepted = false;
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) accepted = op(bytes, FileOf(i));
  const double ms = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations());
  if (i == 0 && op == Check) g_photoCheckMs = ms;
  state.counters["bytes"] = double(bytes.size());
  state.counters["accepted"] = accepted;
  if (g_photoCheckMs > 0) state.counters["x_photo_check"] = ms / g_photoCheckMs;
}

// One case and operation, once, in this fresh process: peak resident memory
// before and after, and the time.
int PeakOne(const QString& file, const QString& opName) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return 1;
  const QByteArray bytes = f.readAll();
  for (const Op& op : kOps) {
    if (opName != QLatin1String(op.name)) continue;
    const int64_t before = test::PeakResident();
    QElapsedTimer timer;
    timer.start();
    const bool accepted = op.run(bytes, file);
    const qint64 ms = timer.elapsed();
    const int64_t after = test::PeakResident();
    std::printf("%s %.1f %lld %lld\n", accepted ? "accepted" : "refused", double(after - before) / (1 << 20),
                (long long)ms, (long long)(after >> 20));
    return 0;
  }
  return 1;
}

int Peaks() {
  std::printf("%-80s %-6s %9s %-9s %12s %9s %12s %8s %8s\n", "case", "op", "bytes", "result", "peak_rise_MB", "time_ms",
              "process_MB", "x_peak", "x_time");
  double photoPeak = 0, photoMs = 0;  // the photo's check: the first case, first op
  for (size_t i = 0; i < Cases().size(); ++i) {
    const QByteArray bytes = Bytes(i);
    for (const Op& op : kOps) {
      if (op.run == Check && bytes.size() > kPictureCap) continue;  // never downloaded
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak-one"), FileOf(i), QLatin1String(op.name)});
      child.waitForFinished(-1);
      const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
      if (child.exitCode() != 0 || out.size() != 4) return 1;
      const double peak = out[1].toDouble(), ms = std::max(out[2].toDouble(), 1.0);
      if (photoPeak == 0) {
        photoPeak = peak;
        photoMs = ms;
      }
      std::printf("%-80s %-6s %9lld %-9s %12s %9s %12s %8.1f %8.1f\n", Cases()[i].name, op.name, (long long)bytes.size(),
                  out[0].constData(), out[1].constData(), out[2].constData(), out[3].constData(), peak / photoPeak,
                  ms / photoMs);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
  kiosk::test::PrivateRuntimeFolder runtime;
  QApplication app(argc, argv);
  if (argc == 4 && QLatin1String(argv[1]) == QLatin1String("--peak-one")) return PeakOne(argv[2], argv[3]);
  QTemporaryDir folder;
  g_folder = folder.path();
  if (argc == 2 && QLatin1String(argv[1]) == QLatin1String("--peak")) return Peaks();
  for (size_t i = 0; i < Cases().size(); ++i)
    for (const Op& op : kOps)
      benchmark::RegisterBenchmark((std::string(op.name) + "/" + Cases()[i].name).c_str(),
                                   [i, run = op.run](benchmark::State& s) { Run(s, i, run); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
