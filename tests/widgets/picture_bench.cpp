// The download check (IsPicture) and a menu tile's draw (LoadImageStretch at
// the tile picture's 132 x 70) for the costliest pictures within the byte cap
// and the pixel, scan, memory and work caps, against an ordinary 8000 x 6000
// photo's check in the same run (x_photo_check: the time as a multiple of it).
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
#include "common/widgets/jpeg_cost.h"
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

// Whether the check would take the JPEG, by its markers.
bool WithinJpegCaps(const QByteArray& jpeg) {
  QBuffer buffer;
  buffer.setData(jpeg);
  buffer.open(QIODevice::ReadOnly);
  const QSize own = QImageReader(&buffer).size();
  const JpegCost cost = JpegCostOf(jpeg, own.scaled(1080, 960, Qt::KeepAspectRatio), kJpegScanCap);
  return cost.readable && cost.scans <= kJpegScanCap && cost.memory < kJpegMemoryCap && cost.work <= kJpegWorkBudget;
}

// The largest n for which make(n) is within the caps.
template <class Make>
QByteArray Largest(int from, int to, Make make) {
  int n = from;
  while (n < to && WithinJpegCaps(make(n + 1))) ++n;
  return make(n);
}

// An 8-bit RGBA PNG (the PNGs Qt reads row by row at the drawn size; the
// others it decodes whole, over its allocation limit at this size): gradients
// with one byte in `every` made noise, so that it packs to nearly the byte cap.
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

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"photo_8000x6000_baseline_jpeg", [] { return test::LargePhoto(); }},
      {"progressive_colour_photo_8000x6000", [] { return test::NoisyProgressivePhoto(); }},
      {"rgba_png_8000x6000", [] { return SpeckledPng(170); }},
      {"progressive_grey_jpeg_claiming_8000x6000", [] { return test::ProgressiveJpegClaiming(kAtCap, false); }},
      // The most each JPEG way may still take: memory (four components held
      // whole, as many rows as the caps allow), and work (as many costly
      // scans as the work budget allows, Huffman- and arithmetic-coded).
      {"progressive_cmyk_jpeg_8000_wide_at_the_memory_cap",
       [] { return Largest(64, 6000, [](int h) { return test::ProgressiveCmykJpeg({8000, h}); }); }},
      {"progressive_grey_jpeg_8000x6000_refinement_scans_at_the_work_cap",
       [] { return Largest(2, kJpegScanCap, [](int n) { return test::RefiningJpeg(kAtCap, n); }); }},
      {"arithmetic_jpeg_8000x6000_scans_at_the_work_cap",
       [] { return Largest(1, kJpegScanCap, [](int n) { return test::ArithmeticJpeg(kAtCap, n); }); }},
      {"refused_progressive_cmyk_jpeg_claiming_8000x6000", [] { return test::ProgressiveCmykJpeg(kAtCap); }},
      {"refused_progressive_444_jpeg_claiming_8000x6000",
       [] { return test::ProgressiveJpegClaiming(kAtCap, true, true); }},
      {"refused_progressive_grey_jpeg_8000x6000_99_refinement_scans", [] { return test::RefiningJpeg(kAtCap, 99); }},
      {"refused_arithmetic_jpeg_8000x6000_99_scans", [] { return test::ArithmeticJpeg(kAtCap, 99); }},
      {"refused_progressive_grey_jpeg_8000x6000_over_the_scan_cap",
       [] { return test::ProgressiveJpegWithScans(kAtCap, kJpegScanCap); }},
      {"refused_progressive_444_jpeg_claiming_20000x20000",
       [] { return test::ProgressiveJpegClaiming({20000, 20000}, true, true); }},
      // Text chunks up to the byte cap, dropped before decoding: megabytes of
      // compressed text each, or as many empty ones as fit.
      {"png_16x16_with_compressed_text_to_the_byte_cap", [] { return TextPng("zTXt", 7'500'000); }},
      {"png_16x16_with_empty_text_chunks_to_the_byte_cap", [] { return TextPng("tEXt", 0); }},
      // Image data that inflates to just within what is let past the rows.
      {"png_300x200_with_data_running_on_1_mb",
       [] { return test::BlackPng({300, 200}, (1 << 20) / (1 + 3 * 300) - 1); }},
      // LZW data decoding to as many pixels as the cap lets the decoder walk,
      // on a screen as large as Qt's allocation limit takes.
      {"gif_1x1_walking_the_pixel_cap", [] { return test::GifWalking({1, 1}, {1, 1}, kPicturePixelCap - 4096); }},
      {"gif_5600x5600_walking_the_pixel_cap",
       [] { return test::GifWalking({5600, 5600}, {5600, 5600}, kPicturePixelCap - 4096); }},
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
  if (bytes.isEmpty() || bytes.size() > kPictureCap) {
    state.SkipWithError("not made, or over the byte cap");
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
  std::printf("%-66s %-6s %8s %-9s %12s %9s %12s %8s %8s\n", "case", "op", "bytes", "result", "peak_rise_MB", "time_ms",
              "process_MB", "x_peak", "x_time");
  double photoPeak = 0, photoMs = 0;  // the photo's check: the first case, first op
  for (size_t i = 0; i < Cases().size(); ++i) {
    const QByteArray bytes = Bytes(i);
    for (const Op& op : kOps) {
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
      std::printf("%-66s %-6s %8lld %-9s %12s %9s %12s %8.1f %8.1f\n", Cases()[i].name, op.name, (long long)bytes.size(),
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
