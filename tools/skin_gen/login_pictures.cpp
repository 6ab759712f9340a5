// The store login window's pictures: its background with the field frames,
// the toggle captions and the login button, and the waiting picture.
#include <QPainterPath>
#include <cmath>

#include "art.h"

namespace skin {
namespace {

// 450 x 515. The controls lie over it: the ID and password boxes at
// (51, 243) and (51, 309), 342 x 38; the toggles at (42, 367) and
// (230, 367), 29 x 29; the app name label at (130, 170); the login label at
// (50, 439), 350 x 76, which covers the button in the ink colour while the
// login is not available.
void LoginBackground(QPainter& p, const QSize& size) {
  const QRectF all(QPointF(0, 0), size);
  p.fillRect(all, colour::paper);

  // Emblem: a waiting ticket on an accent disc.
  const QPointF centre(225, 78);
  p.setPen(Qt::NoPen);
  p.setBrush(colour::accent);
  p.drawEllipse(centre, 48, 48);
  QPainterPath ticket;
  ticket.addRoundedRect(QRectF(centre.x() - 27, centre.y() - 19, 54, 38), 6, 6);
  QPainterPath notches;
  notches.addEllipse(QPointF(centre.x() - 27, centre.y()), 7, 7);
  notches.addEllipse(QPointF(centre.x() + 27, centre.y()), 7, 7);
  p.setBrush(colour::white);
  p.drawPath(ticket.subtracted(notches));
  p.setPen(QPen(colour::accent, 3, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i < 3; ++i) {
    const qreal y = centre.y() - 9 + i * 9;
    p.drawLine(QPointF(centre.x() - 14, y), QPointF(centre.x() + (i == 1 ? 6 : 14), y));
  }

  Text(p, QRectF(0, 134, 450, 34), QStringLiteral("매장 로그인"), Rounded(26), colour::ink);

  // Field captions and frames around the borderless boxes.
  Text(p, QRectF(51, 219, 342, 19), QStringLiteral("매장 아이디"), Gothic(13, true), colour::muted,
       Qt::AlignLeft | Qt::AlignVCenter);
  RoundedBox(p, QRectF(47, 239.5, 350, 46), 9, colour::white, colour::line, 2);
  Text(p, QRectF(51, 287, 342, 18), QStringLiteral("비밀번호"), Gothic(13, true), colour::muted,
       Qt::AlignLeft | Qt::AlignVCenter);
  RoundedBox(p, QRectF(47, 305.5, 350, 46), 9, colour::white, colour::line, 2);

  // Toggle captions to the right of the toggles.
  Text(p, QRectF(78, 367, 146, 29), QStringLiteral("로그인 정보 저장"), Gothic(15, true), colour::ink,
       Qt::AlignLeft | Qt::AlignVCenter);
  Text(p, QRectF(266, 367, 150, 29), QStringLiteral("자동 로그인"), Gothic(15, true), colour::ink,
       Qt::AlignLeft | Qt::AlignVCenter);

  // The footer band and the login button in it.
  p.fillRect(QRectF(0, 420, 450, size.height() - 420), colour::ink);
  RoundedBox(p, QRectF(58, 448, 334, 58), 12, colour::accent);
  p.setPen(Qt::NoPen);
  p.setBrush(colour::accentDark);
  p.drawRoundedRect(QRectF(58, 500, 334, 6), 3, 3);
  Text(p, QRectF(58, 448, 334, 54), QStringLiteral("로그인"), Rounded(28), colour::white);
}

// 64 x 64: the waiting picture shown while the login request runs.
void WaitPicture(QPainter& p, const QSize& size) {
  p.fillRect(QRectF(QPointF(0, 0), size), colour::white);
  const QPointF c(size.width() / 2.0, size.height() / 2.0);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4 - M_PI / 2;
    QColor dot = colour::accent;
    dot.setAlphaF(0.25 + 0.75 * i / 7.0);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    const qreal r = 3.0 + i * 0.45;
    p.drawEllipse(QPointF(c.x() + 22 * std::cos(a), c.y() + 22 * std::sin(a)), r, r);
  }
}

}  // namespace

void AddLoginPictures(Registry& pictures) {
  pictures.push_back({QStringLiteral("0001.gif"), QSize(450, 515), LoginBackground});
  pictures.push_back({QStringLiteral("0106.gif"), QSize(64, 64), WaitPicture});
}

}  // namespace skin
