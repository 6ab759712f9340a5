#include "common/widgets/pictures.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>
#include <zlib.h>

#include "common/errors.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/widgets/jpeg_cost.h"
#include "platform/file_replace.h"

namespace kiosk {
namespace {

// No picture is ever drawn larger than the larger screen layout.
constexpr QSize kLargestShown(1080, 960);

// A JPEG file larger than this is refused unread: its coded bytes alone would
// exceed the work budget, and it is not read into memory whole.
constexpr qint64 kJpegFileCap = qint64(64) << 20;

// Read from the whole file's markers; the reader goes on from where it was.
bool JpegTooCostly(QIODevice& device, QSize scaledTo) {
  if (device.size() > kJpegFileCap) return true;
  const qint64 at = device.pos();
  if (!device.seek(0)) return true;
  const QByteArray bytes = device.readAll();
  device.seek(at);
  const JpegCost cost = JpegCostOf(bytes, scaledTo, kJpegScanCap);
  return !cost.readable || cost.scans > kJpegScanCap || cost.memory >= kJpegMemoryCap || cost.work > kJpegWorkBudget;
}

// The formats the kiosk shows, told by the bytes' own signature (a store's
// "100.png" may hold a JPEG): no other handler Qt has (ICO, XPM, XBM, PNM)
// is given a file to read.
QByteArray FormatOf(QIODevice& device) {
  const QByteArray head = device.peek(8);
  if (head == QByteArray("\x89PNG\r\n\x1a\n", 8)) return "png";
  if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
  if (head.startsWith("\xFF\xD8")) return "jpeg";
  if (head.startsWith("BM")) return "bmp";
  return {};
}

uint32_t Be32(const uchar* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

// The bytes a PNG's image data inflates to, from its header chunk's data:
// each row (of each interlace pass) a filter byte and its samples.
qint64 PngRowBytes(const uchar* ihdr) {
  const qint64 width = Be32(ihdr), height = Be32(ihdr + 4);
  const int depth = ihdr[8], type = ihdr[9];
  const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const auto rows = [&](qint64 w, qint64 h) { return w > 0 && h > 0 ? h * (1 + (w * channels * depth + 7) / 8) : 0; };
  if (ihdr[12] == 0) return rows(width, height);
  static constexpr int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  qint64 total = 0;
  for (int pass = 0; pass < 7; ++pass)
    total += rows((width - x0[pass] + dx[pass] - 1) / dx[pass], (height - y0[pass] + dy[pass] - 1) / dy[pass]);
  return total;
}

// Skips bytes of a file or of bytes in memory.
bool SkipBytes(QIODevice& in, qint64 bytes) {
  // A seek drops the file's read buffer: only worth it over a long way.
  if (!in.isSequential() && bytes > (1 << 16)) return in.seek(in.pos() + bytes);
  char scrap[1 << 14];
  while (bytes > 0) {
    const qint64 got = in.read(scrap, qMin<qint64>(bytes, sizeof scrap));
    if (got <= 0) return false;
    bytes -= got;
  }
  return true;
}

// A PNG chunk's header: its data's length and its type.
bool NextPngChunk(QIODevice& in, qint64* length, QByteArray* type) {
  uchar h[8];
  if (in.read(reinterpret_cast<char*>(h), 8) != 8) return false;
  *length = Be32(h);
  *type = QByteArray(reinterpret_cast<const char*>(h + 4), 4);
  return true;
}

// Whether a PNG's image data inflates to more than its rows (and 1 MB of
// room): libpng inflates all of it, to the end, for nothing (seconds for a
// few MB). Data too short to reach that far (deflate makes at most 1,032
// bytes of one) is not inflated here. The device is put back where it was.
bool PngDataRunsOn(QIODevice& device) {
  const qint64 at = device.pos();
  qint64 rowBytes = -1, packed = 0, length = 0;
  QByteArray type;
  if (!device.seek(8)) return false;
  while (NextPngChunk(device, &length, &type)) {
    if (type == "IHDR" && length == 13) {
      const QByteArray ihdr = device.peek(13);
      if (ihdr.size() == 13) rowBytes = PngRowBytes(reinterpret_cast<const uchar*>(ihdr.constData()));
    }
    if (type == "IDAT") packed += length;
    if (type == "IEND" || !SkipBytes(device, length + 4)) break;
  }
  const qint64 limit = rowBytes + (1 << 20);
  bool runsOn = false;
  z_stream z{};
  if (rowBytes >= 0 && packed > limit / 1032 && device.seek(8) && inflateInit(&z) == Z_OK) {
    int status = Z_OK;
    qint64 inflated = 0;
    while (status == Z_OK && !runsOn && NextPngChunk(device, &length, &type) && type != "IEND") {
      if (type != "IDAT") {
        if (!SkipBytes(device, length + 4)) break;
        continue;
      }
      for (qint64 left = length; left > 0 && status == Z_OK && !runsOn;) {
        char in[1 << 14];
        const qint64 got = device.read(in, qMin<qint64>(left, sizeof in));
        if (got <= 0) break;
        left -= got;
        z.next_in = reinterpret_cast<Bytef*>(in);
        z.avail_in = uInt(got);
        while (z.avail_in > 0 && status == Z_OK && !runsOn) {
          uchar out[1 << 15];
          z.next_out = out;
          z.avail_out = sizeof out;
          status = inflate(&z, Z_NO_FLUSH);  // at the end, or at data libpng refuses as well: done
          inflated += qint64(sizeof out - z.avail_out);
          runsOn = inflated > limit;
        }
      }
      if (!SkipBytes(device, 4)) break;  // the checksum
    }
    inflateEnd(&z);
  }
  device.seek(at);
  return runsOn;
}

// A PNG as its decoder is to see it, read as it goes (a local file of any
// size is never held whole): without its text chunks, which libpng would
// inflate and keep beside the picture (up to 8 MB each, hundreds of them)
// although text plays no part in what is drawn. Whole chunks are dropped, so
// every checksum stays right.
class PngWithoutText : public QIODevice {
 public:
  explicit PngWithoutText(QIODevice& png) : in_(png) {}
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char* data, qint64 max) override {
    qint64 n = 0;
    while (n < max) {
      if (head_ == sizeof header_ && pass_ == 0 && !NextChunk()) break;
      if (head_ < qsizetype(sizeof header_)) {
        const qint64 k = qMin<qint64>(max - n, qsizetype(sizeof header_) - head_);
        std::memcpy(data + n, header_ + head_, size_t(k));
        head_ += k;
        n += k;
        continue;
      }
      const qint64 got = in_.read(data + n, qMin(max - n, pass_));
      if (got <= 0) break;
      pass_ -= got;
      n += got;
    }
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  // Reads the next chunk's header, dropping text chunks; false at the end.
  bool NextChunk() {
    qint64 length = 0;
    QByteArray type;
    while (NextPngChunk(in_, &length, &type)) {
      if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
        if (!SkipBytes(in_, length + 4)) return false;
        continue;
      }
      for (int i = 0; i < 4; ++i) header_[i] = uchar(length >> (24 - 8 * i));
      std::memcpy(header_ + 4, type.constData(), 4);
      head_ = 0;
      pass_ = length + 4;  // its data and checksum
      return true;
    }
    return false;
  }

  QIODevice& in_;
  uchar header_[8] = {};
  qsizetype head_ = 8;  // how much of header_ is passed on
  qint64 pass_ = 8;     // bytes of the chunk still to pass on from in_: at first the signature
};

// A GIF's bytes, read as they go.
class ByteStream {
 public:
  explicit ByteStream(QIODevice& device) : device_(device) {}
  int Next() {
    if (at_ == buffer_.size() && !Fill()) return -1;
    return uchar(buffer_[at_++]);
  }
  bool Skip(qint64 n) {
    while (n > 0) {
      if (at_ == buffer_.size() && !Fill()) return false;
      const qsizetype k = qsizetype(qMin<qint64>(n, buffer_.size() - at_));
      at_ += k;
      n -= k;
    }
    return true;
  }
  int Le16() {
    const int low = Next(), high = Next();
    return low < 0 || high < 0 ? -1 : low | (high << 8);
  }

 private:
  bool Fill() {
    buffer_ = device_.read(1 << 16);
    at_ = 0;
    return !buffer_.isEmpty();
  }
  QIODevice& device_;
  QByteArray buffer_;
  qsizetype at_ = 0;
};

// The pixels that the LZW data of a GIF frame decodes to, as Qt's decoder
// walks them, up to just past the cap: each code yields up to 4,095 pixels
// (some 2,500 per byte), which the decoder walks whatever the frame's size.
int64_t LzwPixels(ByteStream& in, int minimum) {
  if (minimum < 0 || minimum > 12) return 0;  // refused by the decoder itself
  const int clear = 1 << minimum, end = clear + 1;
  int codeSize = minimum + 1, next = clear + 2, limit = 2 * clear;
  std::vector<uint16_t> length(4096, 1);
  const auto lengthOf = [&](int code) { return code >= clear + 2 && code < 4096 ? int(length[code]) : 1; };
  bool first = true;
  int previous = 0;
  uint32_t bits = 0;
  int held = 0;
  int64_t pixels = 0;
  for (int block = in.Next(); block > 0; block = in.Next()) {
    for (int i = 0; i < block; ++i) {
      const int byte = in.Next();
      if (byte < 0) return pixels;
      bits |= uint32_t(byte) << held;
      for (held += 8; held >= codeSize;) {
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        held -= codeSize;
        if (code == clear) {
          codeSize = minimum + 1;
          next = clear + 2;
          limit = 2 * clear;
          first = true;
        } else if (code == end) {
          return pixels;  // the rest of the data is not decoded
        } else if (first) {
          pixels += 1;
          previous = code;
          first = false;
        } else {
          pixels += code >= next ? lengthOf(previous) + 1 : lengthOf(code);
          if (next < 4096) {
            length[next] = uint16_t(qMin(lengthOf(previous) + 1, 4096));
            if (++next >= limit && limit < 4096) {
              limit *= 2;
              ++codeSize;
            }
          }
          previous = code;
        }
        if (pixels > kPicturePixelCap) return pixels;
      }
    }
  }
  return pixels;
}

// The most pixels Qt's GIF decoder holds or walks for the picture: its
// logical screen, the first frame's reach (left + width by top + height, the
// screen the decoder takes when it disbelieves the logical one) and the
// pixels its data decodes to. A read decodes the first frame only, so the
// frames after it cost nothing here. The device is put back where it was.
int64_t GifPixels(QIODevice& device) {
  const qint64 at = device.pos();
  if (!device.seek(0)) return kPicturePixelCap + 1;
  ByteStream in(device);
  int64_t most = -1;
  if (in.Skip(6)) {
    const int64_t width = in.Le16(), height = in.Le16();
    const int flags = in.Next();
    if (flags >= 0 && in.Skip(2) && (!(flags & 0x80) || in.Skip(3 * (2 << (flags & 7))))) {
      most = width * height;
      for (int introducer = in.Next(); introducer == '!' || introducer == ',';) {
        if (introducer == '!') {
          in.Next();  // the extension's label, then its blocks
          int block;
          while ((block = in.Next()) > 0)
            if (!in.Skip(block)) break;
          if (block != 0) break;
          introducer = in.Next();
          continue;
        }
        const int64_t left = in.Le16(), top = in.Le16(), w = in.Le16(), h = in.Le16();
        const int frameFlags = in.Next();
        if (frameFlags < 0) break;
        most = std::max(most, (left + w) * (top + h));
        if ((frameFlags & 0x80) && !in.Skip(3 * (2 << (frameFlags & 7)))) break;
        most = std::max(most, LzwPixels(in, in.Next()));
        break;
      }
    }
  }
  device.seek(at);
  return most;
}

// What a picture of its own size `own` (invalid when unknown) is decoded at.
using DrawnFor = std::function<QSize(const QSize& own)>;

// Every picture is read here, from the file (or bytes) open in `file`. Only
// GIF, PNG, JPEG and BMP are read, as the bytes' signature tells. A picture
// is decoded at the size it is drawn (an invalid drawn size: at its own), so
// that a large photo (tens of megapixels) stays within Qt's image allocation
// limit; a smaller one is decoded as it is. That limit counts only the
// decoded picture, not what the decoder holds or walks meanwhile, so a
// picture is refused before decoding, a null image as for a file that is no
// picture, when its header claims more than kPicturePixelCap pixels or no
// size, when it is a JPEG of more than kJpegScanCap scans or whose decoding
// would hold kJpegMemoryCap or take more than kJpegWorkBudget (read from its
// markers), or a GIF whose screen, first frame or frame data reach past the
// pixel cap. A PNG is decoded without its text, and refused when its
// image data runs on past its rows. A decoder that runs out of memory refuses
// the picture too. *source: the picture's own size (invalid when unknown).
QImage ReadAtSize(QIODevice& file, const DrawnFor& drawnFor, QSize* source) try {
  *source = QSize();
  const QByteArray format = FormatOf(file);
  if (format.isEmpty()) return QImage();
  if (format == "gif" && GifPixels(file) > kPicturePixelCap) return QImage();
  PngWithoutText png(file);
  if (format == "png" && !png.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return QImage();
  QImageReader reader(format == "png" ? static_cast<QIODevice*>(&png) : &file, format);
  reader.setAutoDetectImageFormat(false);
  reader.setAutoTransform(false);
  *source = reader.size();
  const QSize drawn = drawnFor(*source);
  if (!source->isValid() || int64_t(source->width()) * source->height() > kPicturePixelCap) return QImage();
  if (format == "png" && PngDataRunsOn(file)) return QImage();
  const QSize target = drawn.expandedTo(QSize(1, 1));
  const bool scaled = drawn.isValid() && (target.width() < source->width() || target.height() < source->height());
  if (format == "jpeg" && JpegTooCostly(file, scaled ? target : QSize())) return QImage();
  if (scaled) reader.setScaledSize(target);
  return reader.read();
} catch (const std::bad_alloc&) {
  return QImage();
}

// A picture file opened without waiting (a FIFO as a skin or menu picture
// would wait for a writer for ever) and only when it is a regular file;
// anything else reads as no picture.
bool OpenPicture(const QString& path, QFile& file) { return OpenRegularFileToRead(path, file) == 0; }

QImage ReadImage(const QString& path) {
  QFile file;
  if (!OpenPicture(path, file)) return QImage();
  QSize source;
  return ReadAtSize(file, [](const QSize&) { return QSize(); }, &source);
}

// The picture file for a width x height control, stretched or fitted.
QImage ReadForControl(const QString& path, int width, int height, bool fit, QSize* source) {
  QFile file;
  if (!OpenPicture(path, file)) {
    *source = QSize();
    return QImage();
  }
  return ReadAtSize(
      file,
      [&](const QSize& own) {
        if (width <= 0 || height <= 0) return QSize();
        if (!fit) return QSize(width, height);
        return own.isValid() && !own.isEmpty() ? FitRect(own, QSize(width, height)).size() : QSize();
      },
      source);
}

// The picture drawn on a background of width x height (-1: its own size). A
// fitted picture's place comes from its own size (source) when it was
// decoded smaller.
QPixmap Drawn(const QImage& image, const QSize& source, int width, int height, const QColor& background, bool fit) {
  if (width == -1 || height == -1) {
    width = image.width();
    height = image.height();
  }
  if (width <= 0 || height <= 0) Raise(eno::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
  QImage canvas(width, height, QImage::Format_RGB32);
  canvas.fill(background);
  {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize own = source.isValid() && !source.isEmpty() ? source : image.size();
    p.drawImage(fit ? FitRect(own, canvas.size()) : canvas.rect(), image);
  }
  return QPixmap::fromImage(canvas);
}

bool DrawnIfPicture(const QString& path, ImageBox& control, bool fit) {
  if (!QFileInfo(path).isFile()) return false;
  QSize source;
  const QImage image = ReadForControl(path, control.width(), control.height(), fit, &source);
  if (image.isNull()) return false;
  control.setPicture(Drawn(image, source, control.width(), control.height(), Qt::white, fit));
  return true;
}

template <class F>
void Quietly(F&& step) {
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

QImage LoadPictureImage(const QString& path) {
  QImage image = ReadImage(path);
  if (image.isNull()) Raise(eno::InvalidPicture, QStringLiteral("Invalid picture"));
  return image;
}

QPixmap LoadPicture(const QString& path) { return QPixmap::fromImage(LoadPictureImage(path)); }

QRect FitRect(const QSize& picture, const QSize& box) {
  if (picture.width() <= 0 || picture.height() <= 0 || box.width() <= 0 || box.height() <= 0)
    Raise(eno::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
  const double ratio = double(picture.width()) / picture.height();
  const double boxRatio = double(box.width()) / box.height();
  int64_t w, h;
  if (boxRatio < ratio) {
    w = box.width();
    h = RoundHalfEven(box.width() / ratio);
  } else {
    w = RoundHalfEven(box.height() * ratio);
    h = box.height();
  }
  const int64_t x = RoundHalfEven((box.width() - w) / 2.0);
  const int64_t y = RoundHalfEven((box.height() - h) / 2.0);
  return QRect(int(x), int(y), int(w), int(h));
}

QPixmap LoadPictureGdip(const QString& path, int width, int height, const QColor& background, bool fit) {
  QSize source;
  const QImage image = ReadForControl(path, width, height, fit, &source);
  if (image.isNull()) Raise(eno::GdipLoad, QStringLiteral("Error loading picture ") + path);
  return Drawn(image, source, width, height, background, fit);
}

void LoadImageStretch(const QString& path, ImageBox& control) {
  control.setPicture(LoadPictureGdip(path, control.width(), control.height(), Qt::white, false));
}

void LoadImageFit(const QString& path, ImageBox& control) {
  control.setPicture(LoadPictureGdip(path, control.width(), control.height(), Qt::white, true));
}

bool LoadImageStretchIfPicture(const QString& path, ImageBox& control) { return DrawnIfPicture(path, control, false); }

bool LoadImageFitIfPicture(const QString& path, ImageBox& control) { return DrawnIfPicture(path, control, true); }

bool IsPicture(const QByteArray& bytes) {
  if (bytes.isEmpty()) return false;
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return false;
  QSize source;
  // Checked as it will be drawn: never larger than the screen.
  const auto drawn = [](const QSize& own) {
    return own.isValid() && !own.isEmpty() ? own.scaled(kLargestShown, Qt::KeepAspectRatio) : QSize();
  };
  return !ReadAtSize(buffer, drawn, &source).isNull();
}

void DimBackground(PictureBox& box, QRgb colour, int x, int y) {
  QRgb mask = colour;
  QWidget* window = nullptr;
  QImage under;
  int w = 0, h = 0;
  Quietly([&] {
    if (mask == 0) mask = qRgb(128, 128, 128);
  });
  Quietly([&] {
    box.hide();
    QCoreApplication::processEvents();
  });
  Quietly([&] { window = box.window(); });
  Quietly([&] {
    w = box.innerSize().width();
    h = box.innerSize().height();
  });
  Quietly([&] {
    if (!window || w <= 0 || h <= 0) return;
    const QPoint at = box.parentWidget() ? box.parentWidget()->mapTo(window, box.pos()) : QPoint(0, 0);
    QPixmap shot = window->grab(QRect(at, QSize(w, h)));
    shot.setDevicePixelRatio(1);
    under = shot.toImage().convertToFormat(QImage::Format_RGB32);
  });
  Quietly([&] {
    if (w <= 0 || h <= 0) return;
    QImage canvas(w, h, QImage::Format_RGB32);
    canvas.fill(box.backColor());
    {
      QPainter p(&canvas);
      p.drawPixmap(0, 0, box.picture());
      if (!under.isNull()) p.drawImage(x, y, under);
    }
    // The mask pen: each channel ANDed with the colour's.
    const QRgb keep = mask | 0xFF000000u;
    for (int row = 0; row < h; ++row) {
      auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(row));
      for (int col = 0; col < w; ++col) line[col] &= keep;
    }
    box.setPicture(QPixmap::fromImage(canvas));
  });
  Quietly([&] { box.show(); });
}

QRegion RoundedRegion(int w, int h, int ellipse) {
  QPainterPath path;
  // Qt's radius is half the width of the classic corner ellipse.
  path.addRoundedRect(QRectF(0, 0, w, h), ellipse / 2.0, ellipse / 2.0);
  return QRegion(path.toFillPolygon().toPolygon(), Qt::WindingFill);
}

void FormRound(QWidget& window, double radius, bool) {
  Steps s(QStringLiteral("lib_misc"), QStringLiteral("FormRound"), ErrorPolicy::Log());
  int w = 0, h = 0;
  QRegion region;
  s(1, [&] {
    const int tx = G.m_TwipsPerPixelX, ty = G.m_TwipsPerPixelY;
    if (tx == 0 || ty == 0) Raise(eno::DivisionByZero, QStringLiteral("Division by zero"));
    // The outer size in the toolkit's units, back to pixels.
    w = int((int64_t(window.frameGeometry().width()) * tx) / tx);
    h = int((int64_t(window.frameGeometry().height()) * ty) / ty);
  });
  s(2, [&] { region = RoundedRegion(w + 1, h + 1, int(RoundHalfEven(radius))); });
  s(3, [&] { window.setMask(region); });
}

void ComboDisplayNo2(QWidget& window, QComboBox& list, int16_t n) {
  int erl = 0;
  auto step = [&](int number, auto&& statement) {
    erl = number;
    try {
      statement();
    } catch (const KioskError& e) {
      WriteLogSafe(QStringLiteral("E)lib_combo_list->ComboDisplayNo2[") + QString::number(erl) + QStringLiteral("](") +
                   QString::number(e.number()) + QStringLiteral(")") + e.description());
    } catch (const std::exception& e) {
      WriteLogSafe(QStringLiteral("E)lib_combo_list->ComboDisplayNo2[") + QString::number(erl) + QStringLiteral("](") +
                   QString::number(eno::InvalidCall) + QStringLiteral(")") + QString::fromUtf8(e.what()));
    }
  };
  (void)window;  // positions are in pixels already
  // Qt sizes the opened list itself from the number of entries it may show.
  QRect kept;
  step(1, [&] { kept = list.geometry(); });
  step(2, [&] {
    if (n < 0) Raise(eno::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    list.setMaxVisibleItems(n);
  });
  step(3, [&] { list.setGeometry(kept.x(), kept.y(), kept.width(), list.height()); });
}

}  // namespace kiosk
