// The settings window's face and the PIN pad's key pictures.
#include "art.h"

namespace skin {
namespace {

// 1024 x 768: a title band, the close mark in the top-right corner (the
// close area lies at 962, 0, 63 x 64) and a ground for the panels.
void SettingsFace(QPainter& p, const QSize& size) {
  const QRectF all(QPointF(0, 0), size);
  p.fillRect(all, colour::line);
  p.fillRect(QRectF(0, 0, size.width(), 76), colour::ink);
  Text(p, QRectF(24, 0, 600, 76), QStringLiteral("환경 설정"), Rounded(34), colour::white,
       Qt::AlignLeft | Qt::AlignVCenter);
  RoundedBox(p, QRectF(968, 8, 50, 50), 10, colour::accent);
  p.setPen(QPen(colour::white, 5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(981, 21), QPointF(1005, 45));
  p.drawLine(QPointF(981, 45), QPointF(1005, 21));
}

// 140 x 85 keys: entry keys light, command keys in the accent colour;
// pressed faces darker.
void Key(QPainter& p, const QSize& size, const QColor& fill, const QColor& frame) {
  p.fillRect(QRectF(QPointF(0, 0), size), colour::white);
  RoundedBox(p, QRectF(3, 3, size.width() - 6, size.height() - 6), 14, fill, frame, 2);
}

}  // namespace

void AddAdminPictures(Registry& pictures) {
  pictures.push_back({QStringLiteral("0201.gif"), QSize(1024, 768), SettingsFace});
  pictures.push_back({QStringLiteral("c027.gif"), QSize(140, 85),
                      [](QPainter& p, const QSize& s) { Key(p, s, colour::paper, colour::line); }});
  pictures.push_back({QStringLiteral("c028.gif"), QSize(140, 85),
                      [](QPainter& p, const QSize& s) { Key(p, s, colour::line, colour::muted); }});
  pictures.push_back({QStringLiteral("c029.gif"), QSize(140, 85),
                      [](QPainter& p, const QSize& s) { Key(p, s, colour::accent, colour::accentDark); }});
  pictures.push_back({QStringLiteral("c030.gif"), QSize(140, 85),
                      [](QPainter& p, const QSize& s) { Key(p, s, colour::accentDark, colour::ink); }});
}

}  // namespace skin
