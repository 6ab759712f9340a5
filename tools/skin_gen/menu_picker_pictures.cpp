// The menu picker's pictures: both window backgrounds (their artwork lies
// under the picker's transparent command areas), the tile and the cart row.
#include "art.h"
#include "menu/picker_layout.h"

namespace skin {

namespace {

using kiosk::PickerLayout;

const QColor kBand = colour::ink;
const QColor kPanel(0xEF, 0xE8, 0xE0);
const QColor kKey(0x55, 0x49, 0x3E);

QRectF F(const QRect& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }

void Key(QPainter& p, const QRect& r, const QString& text, const QColor& fill, const QColor& ink, int px) {
  RoundedBox(p, F(r).adjusted(3, 3, -3, -3), 10, fill);
  Text(p, F(r), text, Rounded(px), ink);
}

void DrawBackground(QPainter& p, const QSize& size, const PickerLayout& l) {
  p.fillRect(QRect(QPoint(0, 0), size), colour::paper);
  p.fillRect(0, 0, size.width(), 94, kBand);
  // Cancel corner and the tab page arrows.
  Key(p, l.commands[6], QStringLiteral("✕"), colour::accent, colour::white, 34);
  Key(p, l.commands[0], QStringLiteral("◀"), kKey, colour::white, 22);
  Key(p, l.commands[1], QStringLiteral("▶"), kKey, colour::white, 22);
  // Tile page arrows above and below the page label.
  Key(p, l.commands[2], QStringLiteral("▲"), kKey, colour::white, 26);
  Key(p, l.commands[3], QStringLiteral("▼"), kKey, colour::white, 26);
  // The cart panel: title, list frame, scroll keys, count and total.
  const QRect& h = l.shadowHole;
  RoundedBox(p, QRectF(h.left(), h.top(), h.width() - 1, h.height() - 1), 10, kPanel, colour::line, 2);
  const QRect v = l.cartViewport;
  Text(p, QRectF(v.left(), h.top() + 4, v.width(), v.top() - h.top() - 8), QStringLiteral("주문 내역"), Gothic(20, true),
       colour::ink);
  Key(p, l.commands[4], QStringLiteral("▲ 위로"), kKey, colour::white, 18);
  Key(p, l.commands[5], QStringLiteral("▼ 아래로"), kKey, colour::white, 18);
  Text(p, QRectF(h.left() + 6, l.itemCount.top(), l.itemCount.left() - h.left() - 6, l.itemCount.height()),
       QStringLiteral("수량"), Gothic(15, true), colour::muted, Qt::AlignLeft | Qt::AlignVCenter);
  // The hand-back key: the label writes its caption over it.
  RoundedBox(p, F(l.commands[7]).adjusted(-4, -4, 4, 4), 14, colour::accent);
  // Countdown ground.
  RoundedBox(p, F(l.countdown), 10, colour::white, colour::line, 2);
}

}  // namespace

void AddMenuPickerPictures(Registry& pictures) {
  for (bool wide : {false, true}) {
    const PickerLayout& l = kiosk::PickerLayoutFor(wide);
    pictures.push_back({QString::fromUtf16(l.backgroundFile), QSize(l.width, l.height),
                        [&l](QPainter& p, const QSize& s) { DrawBackground(p, s, l); }});
  }
  pictures.push_back({QString::fromUtf16(kiosk::피커그림::메뉴), QSize(kiosk::kTileWidth, kiosk::kTileHeight),
                      [](QPainter& p, const QSize& s) {
                        p.fillRect(QRect(QPoint(0, 0), s), colour::white);
                        p.fillRect(0, 70, s.width(), 2, colour::accent);
                        p.setPen(QPen(colour::line, 2));
                        p.setBrush(Qt::NoBrush);
                        p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 10, 10);
                      }});
  pictures.push_back({QString::fromUtf16(kiosk::피커그림::주문줄), QSize(kiosk::kCartRowWidth, kiosk::kCartRowHeight),
                      [](QPainter& p, const QSize& s) {
                        p.fillRect(QRect(QPoint(0, 0), s), QColor(0xF2, 0xF2, 0xF2));
                        RoundedBox(p, QRectF(1, 1, s.width() - 2, s.height() - 2), 8, colour::white, colour::line, 1);
                        // The delete corner.
                        Text(p, QRectF(149, 0, 40, 36), QStringLiteral("✕"), Gothic(18, true), colour::muted);
                      }});
}

}  // namespace skin
