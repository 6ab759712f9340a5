#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

// The skin set's pictures: each window's issue adds its own to the registry.
namespace skin {

struct Picture {
  QString name;  // file name in skin2, e.g. "0001.gif"
  QSize size;    // the size of the control it fills
  std::function<void(QPainter&, const QSize&)> draw;
};
using Registry = std::vector<Picture>;

void AddLoginPictures(Registry& pictures);
void AddMainWindowPictures(Registry& pictures);
void AddAdminPictures(Registry& pictures);
void AddMenuPickerPictures(Registry& pictures);

// Every picture of the set, in file-name order.
Registry AllPictures();
// One picture drawn on an opaque canvas of its size.
QImage Render(const Picture& picture);

// The house style: flat, warm, high contrast for a touch screen.
namespace colour {
inline const QColor ink(0x2D, 0x24, 0x1D);      // text; also the login button's cover
inline const QColor muted(0x7A, 0x6E, 0x64);    // secondary text
inline const QColor paper(0xFB, 0xF8, 0xF4);    // window ground
inline const QColor line(0xD9, 0xD0, 0xC7);     // frames
inline const QColor accent(0xE8, 0x6A, 0x1E);   // buttons, marks
inline const QColor accentDark(0xC4, 0x55, 0x12);
inline const QColor white(0xFF, 0xFF, 0xFF);
}  // namespace colour

// Korean fonts of fonts-nanum at a pixel size.
QFont Gothic(int pixels, bool bold = false);
QFont Rounded(int pixels, bool bold = true);

void Text(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& c,
          Qt::Alignment align = Qt::AlignCenter);
void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QColor& fill, const QColor& frame = QColor(),
                qreal frameWidth = 0);

}  // namespace skin
