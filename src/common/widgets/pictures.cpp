#include "common/widgets/pictures.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "common/errors.h"
#include "common/log.h"
#include "common/misc.h"
#include "common/state.h"
#include "common/widgets/boxes.h"
#include "common/pictures/decode.h"
#include "platform/file_replace.h"

namespace kiosk {
namespace {

// No picture is ever drawn larger than the larger screen layout.
constexpr QSize kLargestShown(1080, 960);

// A picture file opened without waiting (a FIFO as a skin or menu picture
// would wait for a writer for ever) and only when it is a regular file;
// anything else reads as no picture.
bool OpenPicture(const QString& path, QFile& file) { return OpenRegularFileToRead(path, file) == 0; }

QImage ReadImage(const QString& path) {
  QFile file;
  if (!OpenPicture(path, file)) return QImage();
  QSize source;
  return DecodePicture(file, [](const QSize&) { return QSize(); }, &source);
}

// The picture in `file` for a width x height control, stretched or fitted.
QImage ReadForControl(QFile& file, int width, int height, bool fit, QSize* source) {
  return DecodePicture(
      file,
      [&](const QSize& own) {
        if (width <= 0 || height <= 0) return QSize();
        if (!fit) return QSize(width, height);
        return own.isValid() && !own.isEmpty() ? FitRect(own, QSize(width, height)).size() : QSize();
      },
      source);
}

// The same for the picture file at path.
QImage ReadForControl(const QString& path, int width, int height, bool fit, QSize* source) {
  QFile file;
  if (!OpenPicture(path, file)) {
    *source = QSize();
    return QImage();
  }
  return ReadForControl(file, width, height, fit, source);
}

// The picture drawn on a background of width x height (-1: its own size). A
// fitted picture's place comes from its own size (source) when it was
// decoded smaller.
QImage Drawn(const QImage& image, const QSize& source, int width, int height, const QColor& background, bool fit) {
  if (width == -1 || height == -1) {
    width = image.width();
    height = image.height();
  }
  if (width <= 0 || height <= 0) Raise(eno::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
  QImage canvas(width, height, QImage::Format_RGB32);
  if (canvas.isNull()) {
    LogPictureMemoryShort(QStringLiteral("picture"), QSize(width, height));
    return QImage();
  }
  canvas.fill(background);
  {
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize own = source.isValid() && !source.isEmpty() ? source : image.size();
    p.drawImage(fit ? FitRect(own, canvas.size()) : canvas.rect(), image);
  }
  return canvas;
}

bool DrawnIfPicture(const QString& path, ImageBox& control, bool fit) {
  QFile file;
  if (!OpenPicture(path, file)) return false;
  const QImage drawn = DrawnOnWhite(file, control.size(), fit);
  if (drawn.isNull()) return false;
  const QPixmap picture = CheckedPixmap(drawn);
  if (picture.isNull()) return false;
  control.setPicture(picture);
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

QPixmap LoadPicture(const QString& path) {
  const QPixmap picture = CheckedPixmap(LoadPictureImage(path));
  if (picture.isNull()) Raise(eno::InvalidPicture, QStringLiteral("Invalid picture"));
  return picture;
}

QPixmap CheckedPixmap(const QImage& image) {
  QPixmap picture = QPixmap::fromImage(image);
  if (picture.isNull() && !image.isNull()) LogPictureMemoryShort(QStringLiteral("pixmap"), image.size());
  return picture;
}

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
  const QPixmap drawn = CheckedPixmap(Drawn(image, source, width, height, background, fit));
  if (drawn.isNull()) Raise(eno::GdipLoad, QStringLiteral("Error loading picture ") + path);
  return drawn;
}

void LoadImageStretch(const QString& path, ImageBox& control) {
  control.setPicture(LoadPictureGdip(path, control.width(), control.height(), Qt::white, false));
}

void LoadImageFit(const QString& path, ImageBox& control) {
  control.setPicture(LoadPictureGdip(path, control.width(), control.height(), Qt::white, true));
}

QImage DrawnOnWhite(QFile& file, QSize box, bool fit) {
  if (box.isEmpty()) return QImage();
  QSize source;
  const QImage image = ReadForControl(file, box.width(), box.height(), fit, &source);
  return image.isNull() ? QImage() : Drawn(image, source, box.width(), box.height(), Qt::white, fit);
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
  return !DecodePicture(buffer, drawn, &source).isNull();
}

void DimBackground(PictureBox& box, QRgb colour, int x, int y) {
  QRgb mask = colour;
  QWidget* window = nullptr;
  QImage under;
  int w = 0, h = 0;
  Quietly([&] {
    if (mask == 0) mask = qRgb(128, 128, 128);
  });
  // The copy is drawn from the window's widgets themselves, so nothing needs
  // repainting first, and no window event runs here (a tap let in would act
  // on the screen beneath the box while its opener waits).
  Quietly([&] { box.hide(); });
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
    if (under.isNull()) LogPictureMemoryShort(QStringLiteral("screen copy"), QSize(w, h));
  });
  Quietly([&] {
    if (w <= 0 || h <= 0) return;
    const QPixmap before = box.picture();
    // Without a copy of the screen, or room for the dimmed one, the box
    // shows undimmed: an earlier copy never stands in for this screen.
    box.setPicture(QPixmap());
    if (under.isNull()) return;
    QImage canvas(w, h, QImage::Format_RGB32);
    if (canvas.isNull()) return LogPictureMemoryShort(QStringLiteral("screen copy"), QSize(w, h));
    canvas.fill(box.backColor());
    {
      QPainter p(&canvas);
      p.drawPixmap(0, 0, before);
      p.drawImage(x, y, under);
    }
    // The mask pen: each channel ANDed with the colour's.
    const QRgb keep = mask | 0xFF000000u;
    for (int row = 0; row < h; ++row) {
      auto* line = reinterpret_cast<QRgb*>(canvas.scanLine(row));
      for (int col = 0; col < w; ++col) line[col] &= keep;
    }
    box.setPicture(CheckedPixmap(canvas));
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
